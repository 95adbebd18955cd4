// Every file of a release's listing, held compactly: a 100 000-file release is as many
// fixed-size records and the names' bytes, with no string object or heap block per file.
// The names sit one after another in large blocks; the records in a deque, so the listing
// grows without copying what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One file of the listing, as a value.
struct ReleaseEntry {
    int volume = 0;    // index into the release's volumes
    std::string name;  // the entry's path, cleaned for showing (code page 437)
    int64_t size = 0;  // uncompressed bytes, as the directory says (0 when unknown)
    int64_t time = 0;  // modification time, seconds since 1970 (0 = none)
    int32_t day = 0;   // its Julian day (local time); 0 = none
    bool encrypted = false;
    // The CRC-32 of its data, once a test has read all of it; none before, or where the
    // test could not (an encrypted file, a read that failed).
    std::optional<uint32_t> crc32;
};

class ReleaseEntries {
public:
    std::size_t count() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    int volume(std::size_t i) const { return records_[i].volume; }
    std::string_view name(std::size_t i) const;
    int64_t size(std::size_t i) const { return records_[i].size; }
    int64_t time(std::size_t i) const { return records_[i].time; }
    int32_t day(std::size_t i) const { return records_[i].day; }
    bool encrypted(std::size_t i) const { return (records_[i].flags & encryptedFlag) != 0; }
    std::optional<uint32_t> crc32(std::size_t i) const;
    // Entry i as a value (its name copied).
    ReleaseEntry operator[](std::size_t i) const;

    void add(const ReleaseEntry& entry);
    // Adds every entry of `more`, which is emptied.
    void append(ReleaseEntries& more);
    void setCrc32(std::size_t i, uint32_t crc);
    void clear();

    // The bytes it holds (records, name blocks and their index), for the benchmark.
    std::size_t bytesHeld() const;

private:
    static constexpr uint8_t encryptedFlag = 1;
    static constexpr uint8_t crcFlag = 2;
    // Names go into blocks of this size; a longer one gets a block of its own.
    static constexpr std::size_t blockSize = 64 * 1024;

    struct Record {
        int64_t size;
        int64_t time;
        uint32_t block;   // where its name starts: the block
        uint32_t offset;  // and the offset in it (names end with a NUL: a cleaned name has none)
        int32_t day;
        uint32_t crc;
        int32_t volume;
        uint8_t flags;
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
    };

    void addRecord(const Record& shape, std::string_view name);

    std::deque<Record> records_;
    std::vector<Block> blocks_;
};
