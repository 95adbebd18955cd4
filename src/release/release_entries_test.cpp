#include "release/release_entries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ReleaseEntry entry(int i) {
    ReleaseEntry e;
    e.volume = i % 3;
    e.name = "DIR" + std::to_string(i % 7) + "/FILE" + std::to_string(i) + ".TXT";
    e.size = int64_t{i} * 1000003;
    e.time = 866376000 + i;
    e.day = 2450000 + i % 11;
    e.encrypted = i % 5 == 0;
    if (i % 4 == 0) e.crc32 = 0xCBF43926u ^ static_cast<uint32_t>(i);
    return e;
}

// Entries first..last as added one by one, for comparison.
void expectEntries(const ReleaseEntries& entries, int first, int last) {
    ASSERT_EQ(entries.count(), static_cast<std::size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) {
        SCOPED_TRACE(i);
        const std::size_t at = static_cast<std::size_t>(i - first);
        const ReleaseEntry e = entry(i);
        EXPECT_EQ(entries.name(at), e.name);
        EXPECT_EQ(entries.volume(at), e.volume);
        EXPECT_EQ(entries.size(at), e.size);
        EXPECT_EQ(entries.time(at), e.time);
        EXPECT_EQ(entries.day(at), e.day);
        EXPECT_EQ(entries.encrypted(at), e.encrypted);
        EXPECT_EQ(entries.crc32(at), e.crc32);
        EXPECT_EQ(entries[at].name, e.name);
    }
}

TEST(ReleaseEntriesTest, EveryEntryReadsBackAcrossChunksHoweverItCameIn) {
    struct Case {
        const char* name;
        int taken;   // entries already held before the rest comes in
        int more;    // entries that come in then, in one piece
        bool whole;  // append (else appendFullChunks, then append for what it left)
    };
    const Case cases[] = {
        {"added one by one", 2500, 0, true},
        {"into an empty listing", 0, 2500, true},
        {"after a partly filled chunk", 700, 2500, true},
        {"after full chunks", 2048, 2500, true},
        {"full chunks first, the rest after", 2048, 2500, false},
        {"full chunks first, after a partly filled one", 700, 2500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseEntries entries;
        for (int i = 0; i < c.taken; ++i) entries.add(entry(i));
        ReleaseEntries more;
        for (int i = c.taken; i < c.taken + c.more; ++i) more.add(entry(i));
        if (!c.whole) {
            entries.appendFullChunks(more);
            // Only what fills chunks is taken; the rest waits in `more`.
            EXPECT_EQ(entries.count() + more.count(), static_cast<std::size_t>(c.taken + c.more));
            if (c.taken % 1024 == 0) {
                EXPECT_EQ(more.count(), std::size_t{2500 % 1024});
            }
        }
        entries.append(more);
        EXPECT_TRUE(more.empty());
        expectEntries(entries, 0, c.taken + c.more - 1);
        // The records are 32 bytes: with their names, the listing holds little more.
        EXPECT_LT(entries.bytesHeld(), entries.count() * (32 + 40) + 64 * 1024);
    }
}

TEST(ReleaseEntriesTest, CrcsVolumesOutOfRangeAndNamesWithANul) {
    ReleaseEntries entries;
    for (int i = 0; i < 1500; ++i) entries.add(entry(i));
    entries.setCrc32(1, 7);
    entries.setCrc32(1400, 0);
    EXPECT_EQ(entries.crc32(1), 7u);
    EXPECT_EQ(entries.crc32(1400), 0u);
    EXPECT_EQ(entries.crc32(3), std::nullopt);

    ReleaseEntry odd;
    odd.name = std::string("BEFORE\0AFTER", 12);
    odd.volume = -1;
    entries.add(odd);
    odd.volume = 70000;
    entries.add(odd);
    EXPECT_EQ(entries.name(1500), "BEFORE");
    // Out of range stays out of range, never another volume.
    EXPECT_EQ(entries.volume(1500), 0xFFFF);
    EXPECT_EQ(entries.volume(1501), 0xFFFF);

    entries.clear();
    EXPECT_TRUE(entries.empty());
    entries.add(entry(9));
    expectEntries(entries, 9, 9);
}

}  // namespace
