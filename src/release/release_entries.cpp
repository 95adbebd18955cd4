#include "release/release_entries.h"

#include <algorithm>
#include <limits>

std::string_view ReleaseEntries::name(std::size_t i) const {
    const Chunk& chunk = chunks_[i / chunkRecords];
    return chunk.names.c_str() + chunk.records[i % chunkRecords].name;
}

std::optional<uint32_t> ReleaseEntries::crc32(std::size_t i) const {
    const Record& r = record(i);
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
    if (chunks_.empty() || chunks_.back().count == chunkRecords) {
        // The full chunk's names give back what their growth left over.
        if (!chunks_.empty()) chunks_.back().names.shrink_to_fit();
        Chunk chunk;
        chunk.records = std::make_unique<Record[]>(chunkRecords);
        chunks_.push_back(std::move(chunk));
    }
    Chunk& chunk = chunks_.back();
    // A chunk's names stay far below 4 GB (a thousand paths); one past it is cut there.
    const std::size_t room = std::numeric_limits<uint32_t>::max() - chunk.names.size();
    Record r = shape;
    r.name = static_cast<uint32_t>(chunk.names.size());
    chunk.names.append(name.substr(0, room > 0 ? room - 1 : 0)).push_back('\0');
    chunk.records[chunk.count++] = r;
    ++count_;
}

void ReleaseEntries::add(const ReleaseEntry& entry) {
    Record r{};
    r.size = entry.size;
    r.time = entry.time;
    r.day = entry.day;
    // A release has a handful of volumes; the index is kept in 16 bits, one out of range as
    // one out of range.
    r.volume = entry.volume >= 0 && entry.volume < 0xFFFF ? static_cast<uint16_t>(entry.volume)
                                                          : uint16_t{0xFFFF};
    r.flags = entry.encrypted ? encryptedFlag : 0;
    if (entry.crc32) {
        r.flags |= crcFlag;
        r.crc = *entry.crc32;
    }
    addRecord(r, entry.name);
}

void ReleaseEntries::append(ReleaseEntries& more) {
    if (chunks_.empty() || chunks_.back().count == chunkRecords) {
        // Taken over whole: only the last chunk of either is ever partly filled.
        if (!chunks_.empty()) chunks_.back().names.shrink_to_fit();
        for (Chunk& chunk : more.chunks_) chunks_.push_back(std::move(chunk));
        count_ += more.count_;
    } else {
        for (std::size_t i = 0; i < more.count(); ++i) addRecord(more.record(i), more.name(i));
    }
    more.clear();
}

void ReleaseEntries::appendFullChunks(ReleaseEntries& more) {
    if (!chunks_.empty() && chunks_.back().count != chunkRecords) return;
    std::size_t full = 0;
    while (full < more.chunks_.size() && more.chunks_[full].count == chunkRecords) ++full;
    if (full == 0) return;
    for (std::size_t c = 0; c < full; ++c) {
        more.chunks_[c].names.shrink_to_fit();
        chunks_.push_back(std::move(more.chunks_[c]));
    }
    more.chunks_.erase(more.chunks_.begin(),
                       more.chunks_.begin() + static_cast<std::ptrdiff_t>(full));
    count_ += full * chunkRecords;
    more.count_ -= full * chunkRecords;
}

void ReleaseEntries::setCrc32(std::size_t i, uint32_t crc) {
    Record& r = chunks_[i / chunkRecords].records[i % chunkRecords];
    r.crc = crc;
    r.flags |= crcFlag;
}

void ReleaseEntries::clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    count_ = 0;
}

std::size_t ReleaseEntries::bytesHeld() const {
    std::size_t bytes = chunks_.capacity() * sizeof(Chunk);
    for (const Chunk& c : chunks_) bytes += chunkRecords * sizeof(Record) + c.names.capacity();
    return bytes;
}
