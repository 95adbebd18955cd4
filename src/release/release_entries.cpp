#include "release/release_entries.h"

#include <algorithm>
#include <cstring>

std::string_view ReleaseEntries::name(std::size_t i) const {
    const Record& r = records_[i];
    return blocks_[r.block].bytes.get() + r.offset;
}

std::optional<uint32_t> ReleaseEntries::crc32(std::size_t i) const {
    const Record& r = records_[i];
    if ((r.flags & crcFlag) == 0) return std::nullopt;
    return r.crc;
}

ReleaseEntry ReleaseEntries::operator[](std::size_t i) const {
    ReleaseEntry e;
    e.volume = volume(i);
    e.name = std::string(name(i));
    e.size = size(i);
    e.time = time(i);
    e.day = day(i);
    e.encrypted = encrypted(i);
    e.crc32 = crc32(i);
    return e;
}

void ReleaseEntries::addRecord(const Record& shape, std::string_view name) {
    // A cleaned name has no NUL; should one come all the same, the name ends there.
    name = name.substr(0, std::min(name.size(), name.find('\0')));
    const std::size_t need = name.size() + 1;
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < need) {
        Block block;
        block.capacity = std::max(blockSize, need);
        block.bytes = std::make_unique<char[]>(block.capacity);
        blocks_.push_back(std::move(block));
    }
    Block& block = blocks_.back();
    Record r = shape;
    r.block = static_cast<uint32_t>(blocks_.size() - 1);
    r.offset = static_cast<uint32_t>(block.used);
    std::memcpy(block.bytes.get() + block.used, name.data(), name.size());
    block.bytes[block.used + name.size()] = '\0';
    block.used += need;
    records_.push_back(r);
}

void ReleaseEntries::add(const ReleaseEntry& entry) {
    Record r{};
    r.size = entry.size;
    r.time = entry.time;
    r.day = entry.day;
    r.volume = entry.volume;
    r.flags = entry.encrypted ? encryptedFlag : 0;
    if (entry.crc32) {
        r.flags |= crcFlag;
        r.crc = *entry.crc32;
    }
    addRecord(r, entry.name);
}

void ReleaseEntries::append(ReleaseEntries& more) {
    if (records_.empty()) {
        // Taken whole: a listing taken in one piece is never held twice.
        records_ = std::move(more.records_);
        blocks_ = std::move(more.blocks_);
        more.clear();
        return;
    }
    for (std::size_t i = 0; i < more.count(); ++i) addRecord(more.records_[i], more.name(i));
    more.clear();
}

void ReleaseEntries::setCrc32(std::size_t i, uint32_t crc) {
    Record& r = records_[i];
    r.crc = crc;
    r.flags |= crcFlag;
}

void ReleaseEntries::clear() {
    records_.clear();
    records_.shrink_to_fit();
    blocks_.clear();
}

std::size_t ReleaseEntries::bytesHeld() const {
    std::size_t bytes = records_.size() * sizeof(Record) + blocks_.capacity() * sizeof(Block);
    for (const Block& b : blocks_) bytes += b.capacity;
    return bytes;
}
