// Every file of a release's listing, held compactly: a 100 000-file release is as many
// records of 32 bytes and the names' bytes, with no string object or heap block per file.
// They sit in chunks of a thousand records, each with its names one after another, so the
// listing grows without copying what it holds, and a listing handed over from the worker
// moves its full chunks instead of copying them.
#pragma once

#include <cstddef>
#include <cstdint>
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
    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    int volume(std::size_t i) const { return record(i).volume; }
    std::string_view name(std::size_t i) const;
    int64_t size(std::size_t i) const { return record(i).size; }
    int64_t time(std::size_t i) const { return record(i).time; }
    int32_t day(std::size_t i) const { return record(i).day; }
    bool encrypted(std::size_t i) const { return (record(i).flags & encryptedFlag) != 0; }
    std::optional<uint32_t> crc32(std::size_t i) const;
    // Entry i as a value (its name copied).
    ReleaseEntry operator[](std::size_t i) const;

    void add(const ReleaseEntry& entry);
    // Adds every entry of `more`, which is emptied: its chunks are taken over where they
    // fit, copied otherwise.
    void append(ReleaseEntries& more);
    // Adds the full chunks of `more` (all but its last, partly filled one), which keeps the
    // rest: moved, where this one's last chunk is full; else nothing is taken.
    void appendFullChunks(ReleaseEntries& more);
    void setCrc32(std::size_t i, uint32_t crc);
    void clear();

    // The bytes it holds (records, names and the chunks' index), for the benchmark.
    std::size_t bytesHeld() const;

private:
    static constexpr uint8_t encryptedFlag = 1;
    static constexpr uint8_t crcFlag = 2;
    // Records to a chunk: a chunk's records are one allocation, its names another.
    static constexpr std::size_t chunkRecords = 1024;

    // 32 bytes.
    struct Record {
        int64_t size;
        int64_t time;
        uint32_t name;  // where its name starts in its chunk's names (each ends with a NUL)
        int32_t day;
        uint32_t crc;
        uint16_t volume;
        uint8_t flags;
    };
    struct Chunk {
        std::unique_ptr<Record[]> records;
        std::size_t count = 0;
        std::string names;
    };

    const Record& record(std::size_t i) const {
        return chunks_[i / chunkRecords].records[i % chunkRecords];
    }
    void addRecord(const Record& shape, std::string_view name);

    std::vector<Chunk> chunks_;
    std::size_t count_ = 0;
};
