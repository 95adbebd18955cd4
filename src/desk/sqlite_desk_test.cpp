/*
 * Runs the shared desk store tests against SQLite desks, then checks what belongs to a desk kept
 * in one file: its creation, refusal of files that are not desks, schema upgrades, damage, locking
 * and read-only use. Cases built on SqliteDeskTest get a scratch folder of their own, with `path`
 * naming the desk file inside it. A case usually prepares that file with initDesk, write or raw
 * SQL, opens it through the Desk interface, and then looks at the file with SQL again to see what
 * was really stored. The last part repeats this from a child process that lacks write permission.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "desk/desk_libraries_testing.h"
#include "desk/desk_store_test.h"
#include "desk/sqlite_library.h"
#include "desk/stores.h"

namespace {

// A fresh folder under the temporary directory, removed with everything in it.
std::string scratchFolder() {
    // An empty TMPDIR counts as unset; otherwise the folder would be created at the root of the
    // file system.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qcdesk-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards. An
    // empty string tells the caller that no folder was made.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Undoes the path building: "/tmp/qcdesk-ab12cd/NAME" gives "/tmp/qcdesk-ab12cd", the folder to
// remove together with whatever SQLite put beside the desk.
std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// The shared tests reach SQLite through these entries: a name, a function that makes a desk and
// returns its path, one that runs SQL on it, and one that removes it. When no desk can be made,
// the path comes back empty and `skip` holds the reason.
const DeskStoreFactory sqliteDeskFactory = {
    "Sqlite",
    [](std::string& skip) -> std::string {
        const std::string folder = scratchFolder();
        if (folder.empty()) {
            skip = "no temporary folder";
            return {};
        }
        const std::string path = folder + "/" + defaultDeskFileName;
        const DeskResult made = initDesk(path);
        if (!made) {
            skip = "initDesk: " + made.reason;
            return {};
        }
        return path;
    },
    [](const std::string& where, const std::string& sql) { return runSqliteSql(where, sql); },
    [](const std::string& where) { std::filesystem::remove_all(folderOf(where)); },
};

}  // namespace

// The parameter is a pointer, so the factory has to outlive test registration; as a
// namespace-scope constant it lasts for the whole program.
INSTANTIATE_TEST_SUITE_P(Sqlite, DeskStoreTest, testing::Values(&sqliteDeskFactory),
                         deskFactoryName);

namespace {

// A scratch folder for the cases only SQLite's file has.
class SqliteDeskTest : public testing::Test {
protected:
    void SetUp() override {
        folder = scratchFolder();
        // A fatal failure in SetUp keeps the test body from running, so no case works with an
        // empty folder name.
        ASSERT_FALSE(folder.empty());
        path = folder + "/" + defaultDeskFileName;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Besides opening the desk, this checks on each call that the returned pointer and result.ok
    // agree. A shorter timeout lets a test meet a locked desk without waiting the default five
    // seconds.
    std::unique_ptr<Desk> open(DeskResult& result, int busyTimeoutMs = deskBusyTimeoutMs) {
        std::unique_ptr<Desk> desk = openSqliteDesk(path, result, {busyTimeoutMs});
        EXPECT_EQ(desk != nullptr, result.ok);
        return desk;
    }
    // Reads the file by its path rather than through a Desk, so a test sees what is stored and not
    // what the store reports. The queries in this file select a single column, which gives one
    // string per row.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> got;
        const DeskResult r = runSqliteSql(path, sql, &got);
        EXPECT_TRUE(r.ok) << r.reason;
        return got;
    }
    void write(const std::string& bytes) {
        // The stream is a temporary, closed at the end of the statement, so the bytes have reached
        // the file before anything opens it again. Writing "" leaves a file of zero bytes.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string.
    std::string contents() {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::string folder;
    std::string path;
};

DeskReview someReview(const std::string& name) {
    DeskReview r;
    r.name = name;
    r.reviewer = "Zed";
    r.report = "report\r\n";
    r.finishedAt = 1000;
    return r;
}

TEST(DeskWhereTest, AServerDeskIsAPostgresUri) {
    struct Case {
        const char* where;
        bool server;
    };
    const Case cases[] = {
        {"postgresql://desk.example/qc", true},
        {"postgres://u@h:5432/qc?sslmode=require", true},
        {"POSTGRESQL://h/qc", true},
        {"QCDESK.DB", false},
        {"/srv/desk/postgresql://x", false},
        {"postgresql:/x", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(isServerDesk(c.where), c.server);
    }
}

TEST_F(SqliteDeskTest, InitMakesAWalDeskAndNothingBesideIt) {
    ASSERT_TRUE(initDesk(path).ok);
    EXPECT_EQ(rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(rows("SELECT value FROM meta WHERE key = 'schema'"),
              std::vector<std::string>{std::to_string(deskSchemaVersion)});
    std::vector<std::string> names;
    // In WAL mode SQLite keeps side files next to the database while a connection is open and
    // removes them when the last one closes. A listing with just the desk file therefore also
    // shows that the connections used so far were closed.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{defaultDeskFileName});
    DeskResult result;
    EXPECT_TRUE(open(result));
}

TEST_F(SqliteDeskTest, InitRefusesAnythingAlreadyThere) {
    write("someone's file");
    DeskResult result = initDesk(path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "already exists");
    EXPECT_EQ(contents(), "someone's file");

    // A desk already there is not made again either, nor a dangling link followed.
    std::filesystem::remove(path);
    // The link's target does not exist, so a check that follows links would report the path as
    // free, and creating the desk would then make "elsewhere". The refusal has to come from the
    // link itself.
    ASSERT_EQ(symlink((folder + "/elsewhere").c_str(), path.c_str()), 0);
    EXPECT_EQ(initDesk(path).reason, "already exists");
    EXPECT_FALSE(std::filesystem::exists(folder + "/elsewhere"));
    EXPECT_FALSE(initDesk(folder + "/no/such/folder/QCDESK.DB").ok);
}

TEST_F(SqliteDeskTest, AMissingFileIsNoDeskAndIsNotMade) {
    DeskResult result;
    EXPECT_FALSE(open(result));
    EXPECT_EQ(result.reason, "no such file or directory");
    EXPECT_FALSE(std::filesystem::exists(path));
    // A folder at the desk's path exists but is no file, so it must get a reason different from
    // that of a missing one.
    ASSERT_TRUE(std::filesystem::create_directory(path));
    EXPECT_FALSE(open(result));
    EXPECT_EQ(result.reason, "not a file");
}

TEST_F(SqliteDeskTest, AFileThatIsNoDeskIsRefusedWithItsReason) {
    std::string garbage;
    // A fixed sequence, so that each run tests the same bytes: i = 0 gives 0, i = 1 gives 7919 %
    // 251 = 138. A SQLite file starts with the letter S, so the first byte already rules this one
    // out.
    for (int i = 0; i < 8192; ++i) garbage += static_cast<char>((i * 7919) % 251);
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    // SQLite accepts a file of zero bytes as an empty database, which is why that case fails on
    // the missing schema and not as "not a database". The last case has the meta table but no row
    // in it, which needs a reason of its own.
    const Case cases[] = {
        {"garbage", [&] { write(garbage); }, "file is not a database"},
        {"empty", [&] { write(""); }, "not a desk (it has no desk schema)"},
        {"another database",
         [&] {
             // ASSERT_TRUE returns from the lambda only, so after a failure here the loop still
             // goes on to open the file.
             ASSERT_TRUE(runSqliteSql(path, "CREATE TABLE t (x); INSERT INTO t VALUES (1)").ok);
         },
         "not a desk (it has no desk schema)"},
        {"no version",
         [&] { ASSERT_TRUE(runSqliteSql(path, "CREATE TABLE meta (key TEXT, value INTEGER)").ok); },
         "not a desk (it has no schema version)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        c.make();
        // Comparing all the bytes catches a store that writes before it has recognised the desk:
        // switching a foreign database to WAL, for example, changes its header.
        const std::string before = contents();
        DeskResult result;
        EXPECT_FALSE(open(result));
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(contents(), before);
    }
}

TEST_F(SqliteDeskTest, ADamagedDeskFailsCleanly) {
    ASSERT_TRUE(initDesk(path).ok);
    {
        DeskResult result;
        auto desk = open(result);
        ASSERT_TRUE(desk);
        std::vector<DeskFile> files;
        for (int i = 0; i < 2000; ++i) {
            DeskFile f;
            f.name = numbered("FILE", i) + ".DAT";
            f.size = i;
            files.push_back(f);
        }
        for (int i = 0; i < 50; ++i) {
            DeskReview r = someReview(numbered("R", i));
            r.report.assign(3000, 'x');
            ASSERT_TRUE(desk->addReview(r, files, false).ok);
        }
    }
    // Moves what is in the WAL into the main file and empties the WAL. Pages left there would be
    // read in place of the damaged ones and hide the damage.
    ASSERT_TRUE(runSqliteSql(path, "PRAGMA wal_checkpoint(TRUNCATE)").ok);
    // Every page past the first few overwritten: the schema reads, the rows do not.
    std::string bytes = contents();
    ASSERT_GT(bytes.size(), 64u * 1024);
    // The first 32768 bytes stay, which is eight pages of 4096. From there each byte becomes the
    // low byte of i * 31: 0 at 32768, 31 at 32769, and so on.
    for (std::size_t i = 8 * 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
    write(bytes);

    DeskResult result;
    std::unique_ptr<Desk> desk = open(result);
    // Opening may already run into the damage. That is an accepted outcome as long as a reason is
    // given.
    if (!desk) {
        EXPECT_FALSE(result.reason.empty());
        return;
    }
    const DeskResult listed = desk->listReviews({}, [](const DeskReview&) { return true; });
    std::vector<std::vector<DeskSighting>> sightings;
    const DeskResult looked = desk->seenBefore("X", {{"FILE1.DAT", 1, std::nullopt}}, 6, sightings);
    // Either read may happen to miss the damaged pages, but if both succeed the damage went
    // unnoticed. Whichever fails must pass on SQLite's own message.
    EXPECT_FALSE(listed.ok && looked.ok);
    for (const DeskResult& r : {listed, looked}) {
        if (!r.ok) {
            EXPECT_EQ(r.reason, "database disk image is malformed");
        }
    }
}

TEST_F(SqliteDeskTest, ANewerSchemaIsRefusedNamingBothVersions) {
    ASSERT_TRUE(initDesk(path).ok);
    // The case needs 7 to be above deskSchemaVersion; when the schema reaches that number, this
    // value and the texts below have to grow with it.
    ASSERT_TRUE(runSqliteSql(path, "UPDATE meta SET value = 7 WHERE key = 'schema'").ok);
    DeskResult result;
    EXPECT_FALSE(open(result));
    EXPECT_EQ(result.reason, "desk schema version 7 is newer than this program's " +
                                 std::to_string(deskSchemaVersion));
    EXPECT_EQ(rows("SELECT value FROM meta"), std::vector<std::string>{"7"});
}

TEST_F(SqliteDeskTest, AnOlderDeskIsBroughtUpToDate) {
    // The oldest desk there is: its version and nothing else.
    ASSERT_TRUE(runSqliteSql(path,
                             "CREATE TABLE meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                             "INSERT INTO meta VALUES ('schema', 0)")
                    .ok);
    DeskResult result;
    // Opening is what upgrades. The desk stays open while rows() looks at the file, and the review
    // added and read back shows that the upgraded tables can be used.
    std::unique_ptr<Desk> desk = open(result);
    ASSERT_TRUE(desk) << result.reason;
    EXPECT_EQ(rows("SELECT value FROM meta WHERE key = 'schema'"),
              std::vector<std::string>{std::to_string(deskSchemaVersion)});
    EXPECT_EQ(rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    ASSERT_TRUE(desk->addReview(someReview("GAME12"), {}, false).ok);
    std::optional<DeskReview> latest;
    ASSERT_TRUE(desk->latestReview("GAME12", latest).ok);
    EXPECT_TRUE(latest);
}

TEST_F(SqliteDeskTest, AnUpgradeThatFailsChangesNothing) {
    // A step that cannot be taken (its table is in the way) leaves the older desk as it was.
    ASSERT_TRUE(runSqliteSql(path,
                             "CREATE TABLE meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                             "INSERT INTO meta VALUES ('schema', 0);"
                             "CREATE TABLE leases (x)")
                    .ok);
    DeskResult result;
    EXPECT_FALSE(open(result));
    EXPECT_EQ(result.reason, "table leases already exists");
    EXPECT_EQ(rows("SELECT value FROM meta"), std::vector<std::string>{"0"});
    // The table list would show any table an earlier step had created, so version and tables
    // together prove that the whole upgrade was rolled back and not just its last step.
    EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (std::vector<std::string>{"leases", "meta"}));
}

TEST_F(SqliteDeskTest, TextIsKeptAsUtf8AndReportsAsTheirBytes) {
    ASSERT_TRUE(initDesk(path).ok);
    DeskResult result;
    auto desk = open(result);
    ASSERT_TRUE(desk);
    DeskReview r = someReview("GAME12");
    r.reviewer = "Z\x82\x94 \xc9\xcd\xbb";  // code page 437
    r.comments = "line\r\nline";
    r.report = "Z\x82\x94";
    ASSERT_TRUE(desk->addReview(r, {}, false).ok);
    EXPECT_EQ(rows("SELECT reviewer FROM reviews"), std::vector<std::string>{"Zéö ╔═╗"});
    // "5A8294" is the report byte for byte; converted to UTF-8 like the reviewer it would read
    // 5AC3A9C3B6. The comment's 0D0A shows that its line ending is kept too.
    EXPECT_EQ(rows("SELECT hex(comments) || ' ' || hex(report) FROM reviews"),
              std::vector<std::string>{"6C696E650D0A6C696E65 5A8294"});
    // Text another tool typed comes back in code page 437, what it lacks as "_".
    ASSERT_TRUE(runSqliteSql(path, "UPDATE reviews SET reviewer = 'Zé €'").ok);
    std::optional<DeskReview> latest;
    ASSERT_TRUE(desk->latestReview("GAME12", latest).ok);
    // The é comes back as 0x82, while the euro sign has no place in code page 437 and turns into
    // "_".
    EXPECT_EQ(latest->reviewer, "Z\x82 _");
}

TEST_F(SqliteDeskTest, ALockedDeskFailsAfterTheBusyTimeoutAndStillReads) {
    ASSERT_TRUE(initDesk(path).ok);
    DeskResult result;
    // A tenth of a second, as the two refused changes below may each wait out the timeout.
    std::unique_ptr<Desk> desk = open(result, 100);
    ASSERT_TRUE(desk);
    ASSERT_TRUE(desk->addReview(someReview("BEFORE"), {}, false).ok);

    // Another run holds the desk's write lock.
    const SqliteLibrary* lib = loadSqliteLibrary();
    sqlite3* other = nullptr;
    ASSERT_EQ(lib->open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and leaving the transaction open holds it
    // until the COMMIT below. The INSERT names no columns, so its seven values must match the
    // leases table; a new column there means a new value here.
    ASSERT_EQ(lib->exec(other,
                        "BEGIN IMMEDIATE; INSERT INTO leases VALUES "
                        "('X', 't', 'u', 'h', '', 0, 0)",
                        nullptr, nullptr, nullptr),
              SQLITE_OK);

    const DeskResult locked = desk->addReview(someReview("DURING"), {}, false);
    EXPECT_FALSE(locked.ok);
    EXPECT_EQ(locked.reason, "database is locked");
    std::vector<DeskLease> others;
    EXPECT_FALSE(desk->holdLease({"X", "mine", "u", "h", "", 0}, others).ok);
    std::optional<DeskReview> latest;
    // In WAL mode a writer does not block readers, so this succeeds while the lock is still held.
    ASSERT_TRUE(desk->latestReview("BEFORE", latest).ok);
    EXPECT_TRUE(latest);

    ASSERT_EQ(lib->exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    lib->close_v2(other);
    ASSERT_TRUE(desk->addReview(someReview("AFTER"), {}, false).ok);
    // A refused change must not turn up later, once the lock is gone. `latest` still holds the
    // review read earlier, so latestReview also has to empty it when it finds nothing.
    ASSERT_TRUE(desk->latestReview("DURING", latest).ok);
    EXPECT_FALSE(latest);
}

TEST_F(SqliteDeskTest, AMissingLibraryIsNamed) {
    ASSERT_TRUE(initDesk(path).ok);
    setSqliteLibraryNameForTesting("libqc-no-such-sqlite.so.0");
    DeskResult result;
    EXPECT_FALSE(open(result));
    EXPECT_EQ(result.reason, "the SQLite library (libqc-no-such-sqlite.so.0) is not installed");
    EXPECT_FALSE(initDesk(folder + "/OTHER.DB").ok);
    // Null brings the real library name back, which the last open confirms. Without this, later
    // cases in the same process would still look for the missing library.
    setSqliteLibraryNameForTesting(nullptr);
    EXPECT_TRUE(open(result));
}

}  // namespace

namespace {

// Runs `body` in a child that cannot write the desk: as another user when the tests run as
// root (whom no mode bit stops), else with the file's write bits off. The child's status:
// 0 when every expectation held, else the line of the first that failed.
int asReader(const std::string& folder, const std::string& path, const std::function<int()>& body) {
    // With the folder closed to writing as well, SQLite cannot create side files there. The
    // folder's new mode also lets another user in, which mkdtemp's owner-only mode would not.
    chmod(path.c_str(), 0444);
    chmod(folder.c_str(), 0555);
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first, because a process that has given up root may no longer
        // change it. Status 99 marks a child that could not become the other user.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        // _exit ends the child right here, without exit handlers and without returning into the
        // test run it was copied from.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The modes go back before returning, so that the parent can open the desk for writing and the
    // fixture can remove the folder.
    chmod(folder.c_str(), 0755);
    chmod(path.c_str(), 0644);
    // A child ended by a signal gives 100 plus the signal's number, such as 109 for SIGKILL.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SqliteDeskTest, AReadOnlyDeskReadsAndRefusesChanges) {
    ASSERT_TRUE(initDesk(path).ok);
    {
        DeskResult result;
        auto desk = open(result);
        ASSERT_TRUE(desk);
        ASSERT_TRUE(desk->addReview(someReview("GAME12"), {}, false).ok);
    }
    chmod(folder.c_str(), 0755);
    // A failed expectation in the child would be recorded in the child's memory and lost, so the
    // body reports through its return value and opens the desk without the fixture's checking
    // helper.
    const int status = asReader(folder, path, [&]() -> int {
        DeskResult result;
        std::unique_ptr<Desk> desk = openSqliteDesk(path, result);
        if (!desk) {
            std::fprintf(stderr, "open: %s\n", result.reason.c_str());
            return __LINE__;
        }
        std::optional<DeskReview> latest;
        if (!desk->latestReview("GAME12", latest).ok || !latest) return __LINE__;
        const DeskResult added = desk->addReview(someReview("GAME13"), {}, false);
        if (added.ok) return __LINE__;
        if (added.reason != "attempt to write a readonly database") return __LINE__;
        return 0;
    });
    EXPECT_EQ(status, 0);
    DeskResult result;
    auto desk = open(result);
    ASSERT_TRUE(desk);
    std::optional<DeskReview> latest;
    ASSERT_TRUE(desk->latestReview("GAME13", latest).ok);
    EXPECT_FALSE(latest);
}

}  // namespace
