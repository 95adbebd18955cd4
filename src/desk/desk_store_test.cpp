/*
 * Checks the Desk interface with value-parameterized tests, so the same expectations hold for each
 * store factory they are instantiated with. SetUp gets a fresh desk from the factory and opens it
 * as `desk`; a test then changes it and reads it back through helpers such as `listed` and `seen`.
 * Some tests open the desk again at `where` to show that the data was stored and not merely
 * remembered. The tests that fork close `desk` first, let the children open their own, and judge
 * the result from a newly opened desk.
 */
#include "desk/desk_store_test.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk/desk_libraries_testing.h"
#include "desk/sqlite_library.h"
#include "desk/stores.h"

// Puts the factory's own name into the test's name, so a failure tells which store it came from.
std::string deskFactoryName(const testing::TestParamInfo<const DeskStoreFactory*>& info) {
    return info.param->name;
}

// An empty `where` from the factory means that its store cannot be tested here, and `skip` then
// carries the reason.
void DeskStoreTest::SetUp() {
    std::string skip;
    where = GetParam()->freshDesk(skip);
    // GTEST_SKIP returns from SetUp, so nothing below runs without a desk; googletest still calls
    // TearDown.
    if (where.empty()) GTEST_SKIP() << skip;
    desk = reopen();
    ASSERT_TRUE(desk);
}

void DeskStoreTest::TearDown() {
    // The desk is closed before the factory discards what lies behind it.
    desk.reset();
    // After a skipped SetUp there is nothing to discard.
    if (!where.empty()) GetParam()->discard(where);
}

// In `desk = reopen()` the new desk is opened before the assignment destroys the old one, so both
// are open for a moment.
std::unique_ptr<Desk> DeskStoreTest::reopen() {
    DeskResult result;
    std::unique_ptr<Desk> opened = openDesk(where, result);
    EXPECT_TRUE(result.ok) << result.reason;
    // A desk must come back exactly when the result is ok: neither a null desk with success nor a
    // desk with a failure passes.
    EXPECT_EQ(opened != nullptr, result.ok);
    return opened;
}

// Takes the prefix by value and appends to that copy: numbered("R", 3) gives "R3".
std::string numbered(std::string prefix, int number) {
    prefix += std::to_string(number);
    return prefix;
}

// Volume name and time are the same in each file made here, so two calls with equal name and size
// describe the same file. Keeping a known CRC-32 depends on those fields matching.
DeskFile deskFile(const std::string& name, int64_t size, std::optional<uint32_t> crc) {
    DeskFile f;
    f.volumeName = "X.ZIP";
    f.name = name;
    f.size = size;
    f.time = 1700000000;
    f.crc32 = crc;
    return f;
}

// Runs SQL directly on an SQLite file, past the Desk interface. A missing file is created, and
// `rows`, when given, gains the first column of each result row.
DeskResult runSqliteSql(const std::string& path, const std::string& sql,
                        std::vector<std::string>* rows) {
    const SqliteLibrary* lib = loadSqliteLibrary();
    if (!lib) return DeskResult::failure(sqliteLibraryProblem());
    sqlite3* db = nullptr;
    if (lib->open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // The message is copied into the result before the handle that owns it is closed. SQLite
        // usually hands out a handle even when opening fails, so it is closed on this path too.
        DeskResult failed = DeskResult::failure(lib->errmsg(db));
        lib->close_v2(db);
        return failed;
    }
    // Captures nothing, so that it converts to the plain function pointer exec takes; `rows`
    // travels through the void pointer instead.
    auto collect = [](void* out, int, char** values, char**) {
        // SQL NULL arrives as a null pointer and is stored as an empty string.
        if (out) static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "");
        // Any value other than 0 would make exec abort.
        return 0;
    };
    DeskResult result;
    if (lib->exec(db, sql.c_str(), collect, rows, nullptr) != SQLITE_OK) {
        // Read before close_v2, as the message belongs to the connection. Rows collected before
        // the error stay in `rows`.
        result = DeskResult::failure(lib->errmsg(db));
    }
    lib->close_v2(db);
    return result;
}

// Reduces a listing to "NAME@finishedAt" strings in the order given, so one comparison checks both
// the choice of reviews and their order.
std::vector<std::string> listed(Desk& desk, const DeskListQuery& query) {
    std::vector<std::string> rows;
    DeskResult result = desk.listReviews(query, [&](const DeskReview& r) {
        rows.push_back(r.name + "@" + std::to_string(r.finishedAt));
        return true;
    });
    EXPECT_TRUE(result.ok) << result.reason;
    return rows;
}

namespace {

// Every byte but NUL, which no field can hold (nothing types it).
std::string everyTextByte() {
    std::string bytes;
    for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// 768 bytes, NUL included, so a report cut at its first NUL or converted as text would not compare
// equal.
std::string everyByte() {
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    }
    return bytes;
}

// A filled-in review in which only the arguments vary. The report is made from name and time but
// not from the reviewer, so two reviews differing only in reviewer have equal report bytes.
DeskReview review(const std::string& name, int64_t finishedAt, const std::string& reviewer = "Zed",
                  bool passed = true) {
    DeskReview r;
    r.name = name;
    r.title = name + ".ZIP";
    r.reviewer = reviewer;
    r.date = "01/03/27";
    r.passed = passed;
    // Follows the rule of DeskReview that a passed review has no reason.
    r.reason = passed ? "" : "Virus";
    r.rating = 7;
    r.disks = 1;
    r.systems = "DOS";
    r.hardware = "VGA";
    r.programType = "GAME";
    r.description = "A game";
    r.comments = "Fine.";
    r.report = "report of " + name + " at " + std::to_string(finishedAt) + "\r\n";
    r.finishedAt = finishedAt;
    r.osUser = "zed";
    r.host = "desk1";
    r.archivePath = name + ".ZIP";
    return r;
}

// Compares field by field, so a failure names the field that differs.
void expectSameReview(const DeskReview& got, const DeskReview& want, bool withReport) {
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.reviewer, want.reviewer);
    EXPECT_EQ(got.date, want.date);
    EXPECT_EQ(got.passed, want.passed);
    EXPECT_EQ(got.reason, want.reason);
    EXPECT_EQ(got.rating, want.rating);
    EXPECT_EQ(got.disks, want.disks);
    EXPECT_EQ(got.systems, want.systems);
    EXPECT_EQ(got.hardware, want.hardware);
    EXPECT_EQ(got.programType, want.programType);
    EXPECT_EQ(got.description, want.description);
    EXPECT_EQ(got.comments, want.comments);
    EXPECT_EQ(got.finishedAt, want.finishedAt);
    EXPECT_EQ(got.osUser, want.osUser);
    EXPECT_EQ(got.host, want.host);
    EXPECT_EQ(got.archivePath, want.archivePath);
    // Without `withReport` the report must be empty, even though `want` has one.
    EXPECT_EQ(got.report, withReport ? want.report : "");
}

// Per query, the releases sighted, as "RELEASE" or "RELEASE:reviewer" with a review.
std::vector<std::vector<std::string>> seen(Desk& desk, const std::string& release,
                                           const std::vector<DeskFileQuery>& files, int most) {
    std::vector<std::vector<DeskSighting>> sightings;
    DeskResult result = desk.seenBefore(release, files, most, sightings);
    EXPECT_TRUE(result.ok) << result.reason;
    // One list is due per query, also for a query that matched nothing; otherwise answers could
    // not be paired with their queries.
    EXPECT_EQ(sightings.size(), files.size());
    std::vector<std::vector<std::string>> names;
    for (const auto& found : sightings) {
        std::vector<std::string> row;
        for (const DeskSighting& s : found) {
            row.push_back(s.latest ? s.release + ":" + s.latest->reviewer : s.release);
            if (s.latest) {
                // A sighting's review comes without its report bytes.
                EXPECT_EQ(s.latest->report, "");
            }
        }
        names.push_back(row);
    }
    return names;
}

using Names = std::vector<std::string>;

TEST_P(DeskStoreTest, AReviewComesBackFieldForField) {
    DeskReview r = review("GAME12", 1700000100);
    // Carries control characters, quotes and the upper half of code page 437 through the
    // conversion to UTF-8 and back.
    r.title = "GAME12.ZIP " + everyTextByte();
    r.reviewer = "Z\x82\x94";  // Zéö in code page 437
    r.description = everyTextByte();
    r.comments = "First paragraph.\r\nSecond \x01\x1b\x7f paragraph.\n";
    r.reason = "\xb0\xb1\xb2 bad";
    r.passed = false;
    r.rating = 3;
    r.disks = 12;
    // The report is not text to the store, so it may hold bytes that no text field does.
    r.report = everyByte();
    ASSERT_TRUE(desk->addReview(r, {}, false).ok);

    std::optional<DeskReview> latest;
    ASSERT_TRUE(desk->latestReview("GAME12", latest).ok);
    ASSERT_TRUE(latest);
    // latestReview leaves the report out, so it is only compared in the listing below.
    expectSameReview(*latest, r, false);

    // Another run sees the same, report bytes exact.
    desk = reopen();
    // Counts the calls, since the comparisons in the callback would also pass if no row came.
    int rows = 0;
    DeskListQuery withReports;
    withReports.withReports = true;
    ASSERT_TRUE(desk->listReviews(withReports,
                                  [&](const DeskReview& got) {
                                      expectSameReview(got, r, true);
                                      ++rows;
                                      return true;
                                  })
                    .ok);
    EXPECT_EQ(rows, 1);
}

TEST_P(DeskStoreTest, AnUnknownNameHasNoReview) {
    // Starts out filled, to show that the lookup empties it when it finds nothing.
    std::optional<DeskReview> latest = review("X", 1);
    ASSERT_TRUE(desk->latestReview("NEVER", latest).ok);
    EXPECT_FALSE(latest);
}

TEST_P(DeskStoreTest, ALaterReviewKeepsTheEarlierOne) {
    ASSERT_TRUE(desk->addReview(review("GAME12", 1000, "Zed"), {}, false).ok);
    ASSERT_TRUE(desk->addReview(review("OTHER", 1500, "Amy"), {}, false).ok);
    ASSERT_TRUE(desk->addReview(review("GAME12", 2000, "Bob", false), {}, false).ok);
    // Kept in the same second: the one kept later is the latest.
    ASSERT_TRUE(desk->addReview(review("TIED", 3000, "First"), {}, false).ok);
    // Both TIED reviews have the same report bytes; they are both kept because onlyIfNew is false.
    ASSERT_TRUE(desk->addReview(review("TIED", 3000, "Second"), {}, false).ok);

    std::optional<DeskReview> latest;
    ASSERT_TRUE(desk->latestReview("GAME12", latest).ok);
    ASSERT_TRUE(latest);
    // Bob's review at 2000 wins over Zed's at 1000, and its failure comes with it.
    EXPECT_EQ(latest->reviewer, "Bob");
    EXPECT_FALSE(latest->passed);
    EXPECT_EQ(latest->reason, "Virus");
    ASSERT_TRUE(desk->latestReview("TIED", latest).ok);
    EXPECT_EQ(latest->reviewer, "Second");

    // The default query lists one review a name, so GAME12@1000 is left out here and appears only
    // with `all`.
    EXPECT_EQ(listed(*desk, {}), (Names{"TIED@3000", "GAME12@2000", "OTHER@1500"}));
    DeskListQuery all;
    all.all = true;
    EXPECT_EQ(listed(*desk, all),
              (Names{"TIED@3000", "TIED@3000", "GAME12@2000", "OTHER@1500", "GAME12@1000"}));
    all.oldestFirst = true;
    EXPECT_EQ(listed(*desk, all),
              (Names{"GAME12@1000", "OTHER@1500", "GAME12@2000", "TIED@3000", "TIED@3000"}));
}

TEST_P(DeskStoreTest, TheSameReportIsAddedOnceWhenAskedOnlyIfNew) {
    const DeskReview r = review("GAME12", 1000);
    DeskAdd outcome = DeskAdd::alreadyKept;
    ASSERT_TRUE(desk->addReview(r, {}, true, &outcome).ok);
    EXPECT_EQ(outcome, DeskAdd::added);
    // Same name and same report bytes as the review just added, so nothing is added.
    ASSERT_TRUE(desk->addReview(r, {}, true, &outcome).ok);
    EXPECT_EQ(outcome, DeskAdd::alreadyKept);

    DeskReview changed = r;
    changed.report.back() = '!';  // one byte differs
    ASSERT_TRUE(desk->addReview(changed, {}, true, &outcome).ok);
    EXPECT_EQ(outcome, DeskAdd::added);
    // The report bytes are still those of `r`; the different name alone makes this a new review.
    DeskReview otherName = r;
    otherName.name = "GAME13";
    ASSERT_TRUE(desk->addReview(otherName, {}, true, &outcome).ok);
    EXPECT_EQ(outcome, DeskAdd::added);
    // A finished run always adds.
    ASSERT_TRUE(desk->addReview(r, {}, false, &outcome).ok);
    EXPECT_EQ(outcome, DeskAdd::added);

    DeskListQuery all;
    all.all = true;
    // Five calls less the one answered alreadyKept leave four: `r`, the changed report, GAME13,
    // and `r` again.
    EXPECT_EQ(listed(*desk, all).size(), 4u);
}

TEST_P(DeskStoreTest, TheLastHandleIsThisUsersLatest) {
    DeskReview a = review("A", 1000, "Zed");
    DeskReview b = review("B", 3000, "Amy");
    DeskReview c = review("C", 2000, "Other");
    c.osUser = "amy";
    // The newest review of user zed has an empty handle. The answer for zed must pass over it and
    // give Amy, at 3000.
    DeskReview unnamed = review("D", 4000, "");
    for (const DeskReview& r : {a, b, c, unnamed}) ASSERT_TRUE(desk->addReview(r, {}, false).ok);

    struct Case {
        const char* osUser;
        std::optional<std::string> handle;
    };
    const Case cases[] = {{"zed", "Amy"}, {"amy", "Other"}, {"nobody", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.osUser);
        // Filled beforehand, so the case of an unknown user shows that the old value is cleared.
        std::optional<std::string> handle = "stale";
        ASSERT_TRUE(desk->lastHandle(c.osUser, handle).ok);
        EXPECT_EQ(handle, c.handle);
    }
}

TEST_P(DeskStoreTest, SeenBeforeByNameAndSizeInOtherReleases) {
    ASSERT_TRUE(desk->addReview(review("GAME10", 1000, "Zed"),
                                {deskFile("SETUP.EXE", 100), deskFile("README.TXT", 10)}, false)
                    .ok);
    ASSERT_TRUE(
        desk->addReleaseFiles("GAME11", {deskFile("SETUP.EXE", 100), deskFile("GAME.DAT", 5000)})
            .ok);
    // Its latest review is the one a sighting names.
    ASSERT_TRUE(desk->addReview(review("GAME10", 2000, "Amy"), {}, false).ok);
    // The release being reviewed holds them too: never a sighting of its own.
    ASSERT_TRUE(desk->addReleaseFiles("GAME12", {deskFile("SETUP.EXE", 100)}).ok);

    const std::vector<DeskFileQuery> queries = {
        {"SETUP.EXE", 100, std::nullopt}, {"README.TXT", 11, std::nullopt},  // another size
        {"readme.txt", 10, std::nullopt},                                    // another name
        {"GAME.DAT", 5000, std::nullopt}, {"NEW.TXT", 1, std::nullopt},
    };
    // GAME10 shows Amy, its reviewer at 2000, and still has the files recorded with its first
    // review. GAME11 has files but no review, so it stands without a reviewer. GAME12 holds
    // SETUP.EXE as well but is the release asked about.
    EXPECT_EQ(seen(*desk, "GAME12", queries, 6),
              (std::vector<Names>{{"GAME10:Amy", "GAME11"}, {}, {}, {"GAME11"}, {}}));
    // No queries give no lists at all.
    EXPECT_EQ(seen(*desk, "GAME12", {}, 6), std::vector<Names>{});
}

TEST_P(DeskStoreTest, SeenBeforeBySizeAndCrcMatchesAnyName) {
    ASSERT_TRUE(desk->addReleaseFiles("GAME10", {deskFile("SETUP.EXE", 100, 0xdeadbeef),
                                                 deskFile("NOCRC.EXE", 100)})
                    .ok);
    ASSERT_TRUE(desk->addReleaseFiles("GAME11", {deskFile("INSTALL.EXE", 100, 0xdeadbeef),
                                                 deskFile("BIG.DAT", 100, 0xffffffff)})
                    .ok);
    const std::vector<DeskFileQuery> queries = {
        {"RENAMED.EXE", 100, 0xdeadbeef},
        {"SETUP.EXE", 100, 0x12345678},  // the name matches, the data does not
        {"X", 100, 0xffffffff},          // the top bit of a CRC survives
        {"X", 101, 0xdeadbeef},
    };
    // The first query finds two differently named files by size and CRC-32. NOCRC.EXE has the
    // right size too, but without a recorded CRC-32 it matches none of these queries.
    EXPECT_EQ(seen(*desk, "GAME12", queries, 6),
              (std::vector<Names>{{"GAME10", "GAME11"}, {}, {"GAME11"}, {}}));
}

TEST_P(DeskStoreTest, SeenBeforeStopsAtMost) {
    // Eight releases hold the file, two more than the limit asked for below.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(desk->addReleaseFiles(numbered("R", i), {deskFile("AD.TXT", 77)}).ok);
    }
    auto found = seen(*desk, "NEW", {{"AD.TXT", 77, std::nullopt}}, 6);
    ASSERT_EQ(found.size(), 1u);
    // The limit cuts after sorting by name, so R6 and R7 are the ones left out.
    EXPECT_EQ(found[0], (Names{"R0", "R1", "R2", "R3", "R4", "R5"}));
    // A limit of 0 still gives the one query its own list, an empty one.
    EXPECT_EQ(seen(*desk, "NEW", {{"AD.TXT", 77, std::nullopt}}, 0), std::vector<Names>{{}});
}

TEST_P(DeskStoreTest, RecordingAReleaseAgainReplacesItsFilesAndKeepsKnownCrcs) {
    ASSERT_TRUE(
        desk->addReleaseFiles("GAME10", {deskFile("A.EXE", 1, 0xaaaa), deskFile("B.EXE", 2, 0xbbbb),
                                         deskFile("GONE.TXT", 3)})
            .ok);
    // Listed again without a test, B changed, GONE.TXT no longer there.
    DeskFile changedB = deskFile("B.EXE", 2);
    // A different time makes this another file to the store, so the CRC-32 recorded for B.EXE must
    // not be carried over.
    changedB.time += 60;
    ASSERT_TRUE(
        desk->addReview(review("GAME10", 1000), {deskFile("A.EXE", 1), changedB}, false).ok);

    // A.EXE is found by the CRC-32 it kept. B.EXE is no longer found by its old one, only by name
    // and size, and GONE.TXT went when the list was replaced.
    EXPECT_EQ(seen(*desk, "NEW",
                   {{"A.EXE", 1, 0xaaaa},
                    {"B.EXE", 2, 0xbbbb},
                    {"GONE.TXT", 3, std::nullopt},
                    {"B.EXE", 2, std::nullopt}},
                   6),
              (std::vector<Names>{{"GAME10:Zed"}, {}, {}, {"GAME10:Zed"}}));

    std::vector<std::string> files;
    ASSERT_TRUE(desk->listReleaseFiles([&](const std::string& release, const DeskFile& f) {
                        files.push_back(release + " " + f.name +
                                        (f.crc32 ? " " + std::to_string(*f.crc32) : ""));
                        return true;
                    })
                    .ok);
    // 43690 is 0xaaaa, kept from the first recording; B.EXE has no number because its CRC-32 was
    // dropped.
    EXPECT_EQ(files, (Names{"GAME10 A.EXE 43690", "GAME10 B.EXE"}));
    // A review without files leaves the release's files as they were.
    ASSERT_TRUE(desk->addReview(review("GAME10", 2000), {}, false).ok);
    EXPECT_EQ(seen(*desk, "NEW", {{"A.EXE", 1, 0xaaaa}}, 6), (std::vector<Names>{{"GAME10:Zed"}}));
}

TEST_P(DeskStoreTest, AFileComesBackFieldForField) {
    DeskFile f;
    f.volume = 2;
    f.volumeName = "GAME12.Z02";
    // The two bytes above 7Fh must survive being stored as UTF-8.
    f.name = "DOCS/\x8e\x99.TXT";
    // 5 * 2^32 is 21474836480; cut to 32 bits it would come back as 0.
    f.size = int64_t{5} << 32;  // past 32 bits
    f.time = 1700000123;
    // The top bit is set, so a detour through a signed 32-bit number would show up as a changed
    // value.
    f.crc32 = 0x80000001;
    ASSERT_TRUE(desk->addReleaseFiles("GAME12", {f}).ok);
    int rows = 0;
    ASSERT_TRUE(desk->listReleaseFiles([&](const std::string& release, const DeskFile& got) {
                        EXPECT_EQ(release, "GAME12");
                        EXPECT_EQ(got.volume, f.volume);
                        EXPECT_EQ(got.volumeName, f.volumeName);
                        EXPECT_EQ(got.name, f.name);
                        EXPECT_EQ(got.size, f.size);
                        EXPECT_EQ(got.time, f.time);
                        EXPECT_EQ(got.crc32, f.crc32);
                        ++rows;
                        return true;
                    })
                    .ok);
    EXPECT_EQ(rows, 1);
}

TEST_P(DeskStoreTest, TheListingTakesAShellPatternOnTheName) {
    int64_t t = 1000;
    // Each name is one second newer than the one before, so the expected lists below run in the
    // reverse of this order.
    for (const char* name : {"GAME1", "GAME10", "GAME11", "GAME2", "TOOL1", "game3", "GA*ME"}) {
        ASSERT_TRUE(desk->addReview(review(name, t++), {}, false).ok);
    }
    struct Case {
        const char* pattern;
        Names names;
    };
    // "GAME*" passes over GA*ME, whose third character is a star and not an M. "GA[*]ME" finds it
    // because a star in brackets stands for itself.
    const Case cases[] = {
        {"GAME*", {"GAME2", "GAME11", "GAME10", "GAME1"}},
        {"GAME1?", {"GAME11", "GAME10"}},
        {"GAME[12]", {"GAME2", "GAME1"}},
        {"GAME1[^0]", {"GAME11"}},
        {"*1", {"TOOL1", "GAME11", "GAME1"}},
        {"game*", {"game3"}},  // case counts
        {"GA[*]ME", {"GA*ME"}},
        {"NOTHING*", {}},
        {"x'); DROP TABLE reviews; --", {}},
    };
    // Each pattern is run as a query of its own with the default order, newest first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        DeskListQuery query;
        query.pattern = c.pattern;
        Names names;
        ASSERT_TRUE(desk->listReviews(query,
                                      [&](const DeskReview& r) {
                                          names.push_back(r.name);
                                          return true;
                                      })
                        .ok);
        EXPECT_EQ(names, c.names);
    }
}

TEST_P(DeskStoreTest, TheListingStopsWhenTheReaderDoes) {
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(desk->addReview(review(numbered("R", i), i), {}, false).ok);
    int rows = 0;
    // The callback answers true for rows 1 and 2 and false for row 3. Stopping early is no
    // failure, so the result is still ok.
    ASSERT_TRUE(desk->listReviews({}, [&](const DeskReview&) { return ++rows < 3; }).ok);
    EXPECT_EQ(rows, 3);
    // And the desk is free for a change straight after.
    ASSERT_TRUE(desk->addReview(review("AFTER", 99), {}, false).ok);
    int files = 0;
    // Two files are recorded, so a count of 1 shows that the listing stopped rather than ran out.
    ASSERT_TRUE(desk->addReleaseFiles("A", {deskFile("1", 1), deskFile("2", 2)}).ok);
    ASSERT_TRUE(
        desk->listReleaseFiles([&](const std::string&, const DeskFile&) { return ++files < 1; })
            .ok);
    EXPECT_EQ(files, 1);
}

TEST_P(DeskStoreTest, TextThatLooksLikeSqlIsStoredAsTyped) {
    // The quote would end a string literal if the text were pasted into a statement, and the rest
    // would then run as SQL.
    const std::string typed = "x'); DROP TABLE reviews; --";
    DeskReview r = review(typed, 1000, typed);
    r.description = "\"; DELETE FROM release_files; " + typed;
    r.osUser = typed;
    // onlyIfNew is true, so the text also goes through the comparison with kept reviews.
    ASSERT_TRUE(desk->addReview(r, {deskFile(typed, 1)}, true).ok);
    ASSERT_TRUE(desk->addReview(review("SAFE", 500), {}, false).ok);

    desk = reopen();
    std::optional<DeskReview> latest;
    ASSERT_TRUE(desk->latestReview(typed, latest).ok);
    ASSERT_TRUE(latest);
    expectSameReview(*latest, r, false);
    std::optional<std::string> handle;
    ASSERT_TRUE(desk->lastHandle(typed, handle).ok);
    EXPECT_EQ(handle, typed);
    // The typed text is used here as file name, release name and reviewer at once.
    EXPECT_EQ(seen(*desk, "OTHER", {{typed, 1, std::nullopt}}, 6),
              (std::vector<Names>{{typed + ":" + typed}}));
    // Both reviews are still listed, so the reviews table was neither dropped nor emptied.
    EXPECT_EQ(listed(*desk, {}), (Names{typed + "@1000", "SAFE@500"}));
    DeskLease lease{typed, typed, typed, typed, typed, 0};
    std::vector<DeskLease> others;
    ASSERT_TRUE(desk->holdLease(lease, others).ok);
    // Another token makes this a second run on the same name, so it sees the first lease.
    lease.token = "other";
    ASSERT_TRUE(desk->holdLease(lease, others).ok);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].handle, typed);
}

// Leaves `since` at 0, because the store sets that time from its own clock.
DeskLease lease(const std::string& name, const std::string& token, const std::string& handle) {
    return {name, token, "zed", "desk1", handle, 0};
}

TEST_P(DeskStoreTest, ALeaseIsSeenByOthersUntilDroppedOrExpired) {
    // Starts with a leftover entry, to show that holdLease replaces the list instead of adding to
    // it.
    std::vector<DeskLease> others = {lease("stale", "", "")};
    ASSERT_TRUE(desk->holdLease(lease("GAME12", "desk1:1:1", ""), others).ok);
    EXPECT_TRUE(others.empty());

    // Another run on the same name sees the first; its handle once typed.
    ASSERT_TRUE(desk->holdLease(lease("GAME12", "desk1:1:1", "Zed"), others).ok);
    DeskLease second = lease("GAME12", "desk2:7:1", "");
    second.host = "desk2";
    second.osUser = "amy";
    ASSERT_TRUE(desk->holdLease(second, others).ok);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].name, "GAME12");
    EXPECT_EQ(others[0].token, "desk1:1:1");
    EXPECT_EQ(others[0].handle, "Zed");
    EXPECT_EQ(others[0].osUser, "zed");
    EXPECT_EQ(others[0].host, "desk1");
    const int64_t now = static_cast<int64_t>(time(nullptr));
    // Allows five seconds between the store's clock and this machine's, and for the calls in
    // between.
    EXPECT_LE(std::abs(others[0].since - now), 5);

    // A lease on another name is no concern of this one.
    ASSERT_TRUE(desk->holdLease(lease("GAME13", "desk3:1:1", ""), others).ok);
    EXPECT_TRUE(others.empty());

    // The first renews: the second still sees it; then it drops it.
    ASSERT_TRUE(desk->holdLease(lease("GAME12", "desk1:1:1", "Zed"), others).ok);
    // A run never sees its own lease among the others: the first gets only the second's.
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].host, "desk2");
    ASSERT_TRUE(desk->dropLease("GAME12", "desk1:1:1").ok);
    // Once the first lease is dropped, renewing the second finds no other on the name.
    ASSERT_TRUE(desk->holdLease(second, others).ok);
    EXPECT_TRUE(others.empty());
}

TEST_P(DeskStoreTest, ALeaseNotRenewedInTimeHasGone) {
    std::vector<DeskLease> others;
    ASSERT_TRUE(desk->holdLease(lease("GAME12", "killed", "Zed"), others).ok);
    // Proves that the lease counts as live before it is aged.
    ASSERT_TRUE(desk->holdLease(lease("GAME12", "alive", "Amy"), others).ok);
    ASSERT_EQ(others.size(), 1u);

    // Just inside its time it lives; at its end it has gone.
    const std::string age = "UPDATE leases SET renewed = renewed - " +
                            std::to_string(deskLeaseSeconds - 10) + " WHERE token = 'killed'";
    // Moves the renewal time back by 110 seconds (120 - 10) instead of waiting. The lease is still
    // live, with about ten seconds to spare for the calls in between.
    ASSERT_TRUE(execute(age).ok);
    ASSERT_TRUE(desk->holdLease(lease("GAME12", "alive", "Amy"), others).ok);
    EXPECT_EQ(others.size(), 1u);
    // Ten more make 120 seconds, exactly the limit, at which a lease counts as gone.
    ASSERT_TRUE(execute("UPDATE leases SET renewed = renewed - 10 WHERE token = 'killed'").ok);
    // Renewing "alive" leaves the renewal time of "killed" alone, so the aging holds.
    ASSERT_TRUE(desk->holdLease(lease("GAME12", "alive", "Amy"), others).ok);
    EXPECT_TRUE(others.empty());
}

// The child's step hook: kills it at the killAt-th step named killStep.
const char* killStep = nullptr;
// Counts down in the child only; after the fork the parent has its own copy, which stays 0.
int killAt = 0;
// The count falls only when the name matches: for "file" and 3 it goes 2, 1, 0, and the third file
// step kills. SIGKILL cannot be caught, so no destructor or rollback runs, as when a machine stops
// the process.
void killAtStep(const char* step) {
    if (std::string(step) == killStep && --killAt == 0) raise(SIGKILL);
}

TEST_P(DeskStoreTest, AChangeKilledHalfWayIsNotKeptAtAll) {
    // The release starts with a file and a review, so a half-made change could show both as new
    // rows and as lost old ones.
    const std::vector<DeskFile> before = {deskFile("OLD.EXE", 1, 0x1111)};
    ASSERT_TRUE(desk->addReleaseFiles("GAME12", before).ok);
    ASSERT_TRUE(desk->addReview(review("GAME12", 1000, "Zed"), {}, false).ok);

    struct Case {
        const char* step;
        int at;
    };
    // The change has one review and three files, so these cases stop it at the review, at the
    // first file and at the last.
    const Case cases[] = {{"review", 1}, {"file", 1}, {"file", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.at));
        // Closed before the fork, so the child does not inherit an open connection that both
        // processes would then use.
        desk.reset();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves only by _exit or the signal, so it never returns into the test runner
        // or runs the parent's exit handlers.
        if (child == 0) {
            killStep = c.step;
            killAt = c.at;
            // Set in the child alone; the parent's hook stays null, and its own changes run
            // through.
            setDeskStepHookForTesting(killAtStep);
            DeskResult result;
            std::unique_ptr<Desk> d = openDesk(where, result);
            if (!d) _exit(3);
            d->addReview(review("GAME12", 2000, "Killed"),
                         {deskFile("NEW1", 1, 1), deskFile("NEW2", 2, 2), deskFile("NEW3", 3, 3)},
                         false);
            _exit(4);  // not killed: the hook never ran
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that ended by itself fails here, and the printed status tells opening failed
        // (exit code 3) from a hook that never fired (4).
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        desk = reopen();
        ASSERT_TRUE(desk);
        std::optional<DeskReview> latest;
        ASSERT_TRUE(desk->latestReview("GAME12", latest).ok);
        ASSERT_TRUE(latest);
        // The killed review was dated 2000 and would be the latest had it been kept.
        EXPECT_EQ(latest->reviewer, "Zed");
        // OLD.EXE is still recorded although the change was replacing the release's files. NEW1 is
        // looked for by name and size, NEW2 by size 2 and CRC-32 2.
        EXPECT_EQ(seen(*desk, "OTHER",
                       {{"OLD.EXE", 1, std::nullopt}, {"NEW1", 1, std::nullopt}, {"", 2, 2u}}, 6),
                  (std::vector<Names>{{"GAME12:Zed"}, {}, {}}));
        // And it takes the next change.
        ASSERT_TRUE(desk->addReview(review("AFTER", 1), {}, false).ok);
    }
}

}  // namespace

namespace {

// Twelve processes write to one desk at once, four reviews each, so changes must wait for one
// another instead of failing.
TEST_P(DeskStoreTest, RunsFinishingAtOnceAreAllKept) {
    constexpr int runs = 12;
    constexpr int reviewsEach = 4;
    // No connection may be open when the children are forked; each opens its own.
    desk.reset();
    std::vector<pid_t> children;
    for (int run = 0; run < runs; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DeskResult result;
            std::unique_ptr<Desk> d = openDesk(where, result);
            if (!d) _exit(3);
            for (int i = 0; i < reviewsEach; ++i) {
                // The time grows with `i`, which gives the four reviews of a run different reports
                // and a clear latest one.
                DeskReview r = review(numbered("RUN", run), 1000 + i);
                std::vector<DeskLease> others;
                // Each exit code marks a step: 3 for opening, 4 for the lease, 5 for the review.
                if (!d->holdLease({r.name, numbered("t", run), "u", "h", "", 0}, others).ok)
                    _exit(4);
                // Each review replaces the file recorded for its release by the one before.
                if (!d->addReview(r, {deskFile(numbered("F", run), i)}, false).ok) _exit(5);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    // Waiting starts only after all are forked, so the runs overlap; waiting inside the first loop
    // would put them in a row.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    desk = reopen();
    ASSERT_TRUE(desk);
    DeskListQuery all;
    all.all = true;
    // 12 runs of 4 reviews give 48 when none is lost.
    EXPECT_EQ(listed(*desk, all).size(), static_cast<std::size_t>(runs * reviewsEach));
    // Each run used one name, so the latest of each name are 12.
    EXPECT_EQ(listed(*desk, {}).size(), static_cast<std::size_t>(runs));
}

}  // namespace
