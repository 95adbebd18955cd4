// The PostgreSQL store on a real, throwaway server (scripts/with-postgres.sh): the desk's
// shared table, and what only a server has — roles, a server that goes away, many runs at
// once, the password kept out of every message.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "desk/desk_copy.h"
#include "desk/desk_libraries_testing.h"
#include "desk/desk_store_test.h"
#include "desk/postgres_uri.h"
#include "desk/pq_library.h"
#include "desk/stores.h"

namespace {

// Whether the run was given a throwaway server; skipped without one (a plain ctest on a
// machine with no pg_virtualenv), failed when one was given and cannot be reached.
bool haveServer() { return std::getenv("QC_TEST_POSTGRES") != nullptr; }

const char* const noServer =
    "no throwaway PostgreSQL server (run through scripts/with-postgres.sh)";

// The URI of a database of the throwaway server, the host, port, user and password left to
// the PG* variables pg_virtualenv set.
std::string uriOf(const std::string& database, const std::string& user = "",
                  const std::string& password = "") {
    std::string uri = "postgresql://";
    if (!user.empty()) uri += user + (password.empty() ? "" : ":" + password) + "@";
    const char* host = std::getenv("PGHOST");
    const char* port = std::getenv("PGPORT");
    uri += host ? host : "localhost";
    if (port) uri += std::string(":") + port;
    return uri + "/" + database;
}

// SQL run straight on a database as the server's superuser, outside the store; `rows` gets
// each row's first column.
DeskResult runSqlAt(const std::string& uri, const std::string& sql,
                    std::vector<std::string>* rows = nullptr) {
    const PqLibrary* lib = loadPqLibrary();
    if (!lib) return DeskResult::failure(pqLibraryProblem());
    const char* keywords[] = {"dbname", nullptr};
    const char* values[] = {uri.c_str(), nullptr};
    PGconn* conn = lib->connectdbParams(keywords, values, 1);
    DeskResult result;
    if (lib->status(conn) != CONNECTION_OK) {
        result = DeskResult::failure(lib->errorMessage(conn));
    } else {
        PGresult* r = lib->execParams(conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        const ExecStatusType status = lib->resultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            result = DeskResult::failure(lib->errorMessage(conn));
        } else if (rows) {
            for (int i = 0; i < lib->ntuples(r); ++i) rows->push_back(lib->getvalue(r, i, 0));
        }
        lib->clear(r);
    }
    lib->finish(conn);
    return result;
}

DeskResult runSql(const std::string& database, const std::string& sql,
                  std::vector<std::string>* rows = nullptr) {
    return runSqlAt(uriOf(database), sql, rows);
}

std::vector<std::string> rowsOf(const std::string& database, const std::string& sql) {
    std::vector<std::string> rows;
    const DeskResult r = runSql(database, sql, &rows);
    EXPECT_TRUE(r.ok) << r.reason;
    return rows;
}

// A new, empty database (UTF-8, whatever the cluster's default), named for this process.
std::string freshDatabase(const char* encoding = "UTF8") {
    static std::atomic<int> made{0};
    const std::string name = "qcdesk_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    const DeskResult r = runSql("postgres", "CREATE DATABASE " + name + " ENCODING '" + encoding +
                                                "' LC_COLLATE 'C' LC_CTYPE 'C' "
                                                "TEMPLATE template0");
    EXPECT_TRUE(r.ok) << r.reason;
    return r ? name : "";
}

void dropDatabase(const std::string& database) {
    runSql("postgres", "DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
}

std::string databaseOf(const std::string& uri) { return uri.substr(uri.rfind('/') + 1); }

const DeskStoreFactory postgresDeskFactory = {
    "Postgres",
    [](std::string& skip) -> std::string {
        if (!haveServer()) {
            skip = noServer;
            return {};
        }
        const std::string database = freshDatabase();
        if (database.empty()) return "postgresql:///no-database-made";
        const std::string uri = uriOf(database);
        const DeskResult made = initDesk(uri);
        EXPECT_TRUE(made.ok) << made.reason;
        return uri;
    },
    [](const std::string& where, const std::string& sql) { return runSql(databaseOf(where), sql); },
    [](const std::string& where) { dropDatabase(databaseOf(where)); },
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Postgres, DeskStoreTest, testing::Values(&postgresDeskFactory),
                         deskFactoryName);

namespace {

DeskReview review(const std::string& name, int64_t finishedAt,
                  const std::string& reviewer = "Zed") {
    DeskReview r;
    r.name = name;
    r.title = name + ".ZIP";
    r.reviewer = reviewer;
    r.date = "01/03/27";
    r.passed = true;
    r.rating = 7;
    r.disks = 1;
    r.report = "report of " + name + " by " + reviewer + " at " + std::to_string(finishedAt);
    r.finishedAt = finishedAt;
    r.osUser = "zed";
    r.host = "desk1";
    return r;
}

// A database of its own for each case, dropped after it.
class PostgresDeskTest : public testing::Test {
protected:
    void SetUp() override {
        if (!haveServer()) GTEST_SKIP() << noServer;
        database = freshDatabase();
        ASSERT_FALSE(database.empty());
        uri = uriOf(database);
    }
    void TearDown() override {
        if (!database.empty()) dropDatabase(database);
    }
    std::unique_ptr<Desk> open(const std::string& at) {
        DeskResult result;
        std::unique_ptr<Desk> desk = openDesk(at, result);
        EXPECT_TRUE(result.ok) << result.reason;
        return desk;
    }

    std::string database;
    std::string uri;
};

TEST(PostgresUriTest, ThePasswordNeverShows) {
    struct Case {
        const char* name;
        const char* uri;
        const char* shown;
    };
    const Case cases[] = {
        {"none", "postgresql://zed@db1:5433/desk", "postgresql://zed@db1:5433/desk"},
        {"no user", "postgresql://db1/desk", "postgresql://db1/desk"},
        {"in the user part", "postgresql://zed:s3cret@db1/desk", "postgresql://zed@db1/desk"},
        {"a password alone", "postgresql://:s3cret@db1/desk", "postgresql://db1/desk"},
        {"empty", "postgresql://zed:@db1/desk", "postgresql://zed@db1/desk"},
        {"with '@' and '?' in it", "postgres://zed:a?b@c@db1/desk?sslmode=require",
         "postgres://zed@c@db1/desk?sslmode=require"},
        {"in the query", "postgresql://db1/desk?password=s3cret", "postgresql://db1/desk"},
        {"in the query among others",
         "postgresql://db1/desk?sslmode=verify-full&password=s3cret&connect_timeout=1",
         "postgresql://db1/desk?sslmode=verify-full&connect_timeout=1"},
        {"its key percent-encoded", "postgresql://db1/desk?pass%77ord=s3cret&user=zed",
         "postgresql://db1/desk?user=zed"},
        {"both places", "postgresql://zed:one@db1/desk?password=two", "postgresql://zed@db1/desk"},
        {"several hosts", "postgresql://zed:s3cret@db1:5432,db2:5433/desk",
         "postgresql://zed@db1:5432,db2:5433/desk"},
        {"a passfile is no password", "postgresql://db1/desk?passfile=/home/zed/.pgpass",
         "postgresql://db1/desk?passfile=/home/zed/.pgpass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(deskUriWithoutPassword(c.uri), c.shown);
    }
}

TEST(PostgresUriTest, AMessageQuotingThePasswordLosesIt) {
    EXPECT_EQ(withoutPasswordsOf("postgresql://zed:s%33cret@db1/desk",
                                 "invalid token \"s%33cret\"; s3cret"),
              "invalid token \"***\"; ***");
    EXPECT_EQ(withoutPasswordsOf("postgresql://db1/desk?password=pw", "pw pw"), "*** ***");
    EXPECT_EQ(withoutPasswordsOf("postgresql://db1/desk", "no password here"), "no password here");
}

// Checked before any server is reached: no server needed.
TEST(PostgresLibraryTest, AMissingLibraryIsNamed) {
    setPqLibraryNameForTesting("libqc-no-such-pq.so.5");
    DeskResult result;
    EXPECT_FALSE(openDesk("postgresql://db1/desk", result));
    EXPECT_EQ(result.reason,
              "the PostgreSQL client library (libqc-no-such-pq.so.5) is not installed");
    EXPECT_EQ(initDesk("postgresql://db1/desk").reason, result.reason);
    setPqLibraryNameForTesting(nullptr);
    EXPECT_TRUE(loadPqLibrary()) << pqLibraryProblem();
}

TEST_F(PostgresDeskTest, InitTwiceChangesNothingAndANewerSchemaIsRefused) {
    ASSERT_TRUE(initDesk(uri).ok);
    {
        std::unique_ptr<Desk> desk = open(uri);
        ASSERT_TRUE(desk);
        ASSERT_TRUE(desk->addReview(review("GAME12", 1000), {deskFile("A.EXE", 10)}, false).ok);
    }
    const DeskResult again = initDesk(uri);
    EXPECT_TRUE(again.ok) << again.reason;
    std::unique_ptr<Desk> desk = open(uri);
    ASSERT_TRUE(desk);
    EXPECT_EQ(listed(*desk, {}), (std::vector<std::string>{"GAME12@1000"}));

    ASSERT_TRUE(runSql(database, "UPDATE meta SET value = 9 WHERE key = 'schema'").ok);
    DeskResult result;
    EXPECT_FALSE(openDesk(uri, result));
    EXPECT_EQ(result.reason, "desk schema version 9 is newer than this program's 1");
    EXPECT_FALSE(initDesk(uri).ok);
}

TEST_F(PostgresDeskTest, ADatabaseWithoutTheSchemaIsNoDeskAndAnOlderOneIsBroughtUp) {
    DeskResult result;
    EXPECT_FALSE(openDesk(uri, result));
    EXPECT_EQ(result.reason, "not a desk (it has no desk schema)");

    // A desk made at version 0 (its meta table alone) is brought up as it opens.
    ASSERT_TRUE(
        runSql(database, "CREATE TABLE meta (key text PRIMARY KEY, value integer NOT NULL)").ok);
    ASSERT_TRUE(runSql(database, "INSERT INTO meta VALUES ('schema', 0)").ok);
    std::unique_ptr<Desk> desk = open(uri);
    ASSERT_TRUE(desk);
    EXPECT_EQ(rowsOf(database, "SELECT value FROM meta"), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(desk->addReview(review("GAME12", 1000), {}, false).ok);
}

TEST_F(PostgresDeskTest, ADatabaseNotInUtf8IsRefused) {
    const std::string ascii = freshDatabase("SQL_ASCII");
    ASSERT_FALSE(ascii.empty());
    const DeskResult result = initDesk(uriOf(ascii));
    dropDatabase(ascii);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "the database's encoding is SQL_ASCII; a desk needs UTF8");
}

TEST_F(PostgresDeskTest, TheDeskIsNamedWithoutItsPasswordAndNoMessageHoldsIt) {
    const std::string secret = "Pa55-w0rd-" + std::to_string(getpid());
    ASSERT_TRUE(
        runSql(database, "CREATE ROLE qc_named_" + database + " LOGIN PASSWORD '" + secret + "'")
            .ok);
    const std::string user = "qc_named_" + database;
    ASSERT_TRUE(runSql(database, "ALTER DATABASE " + database + " OWNER TO " + user).ok);
    const std::string withPassword = uriOf(database, user, secret);
    ASSERT_TRUE(initDesk(withPassword).ok);
    std::unique_ptr<Desk> desk = open(withPassword);
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->where(), uriOf(database, user));
    EXPECT_EQ(desk->where().find(secret), std::string::npos);
    desk.reset();

    // A wrong password, a malformed one, a missing database: the reason never quotes it.
    const std::string tries[] = {
        uriOf(database, user, secret + "x"),
        uriOf(database, user, secret + "%zz"),
        uriOf(database + "_missing", user, secret),
        uriOf(database) + "?password=" + secret + "&port=notaport",
    };
    for (const std::string& at : tries) {
        SCOPED_TRACE(deskUriWithoutPassword(at));
        DeskResult result;
        EXPECT_FALSE(openDesk(at, result));
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(result.reason.find(secret), std::string::npos) << result.reason;
        EXPECT_EQ(result.reason.find('\n'), std::string::npos) << result.reason;
    }
    dropDatabase(database);
    database.clear();
    runSql("postgres", "DROP ROLE IF EXISTS " + user);
}

// The roles and grants the README gives: the owner makes the desk, the reviewer only
// selects, inserts and updates.
TEST_F(PostgresDeskTest, AReviewerRoleNeedsOnlySelectInsertAndUpdate) {
    const std::string owner = "qc_owner_" + database;
    const std::string reviewer = "qc_reviewer_" + database;
    ASSERT_TRUE(runSql(database, "CREATE ROLE " + owner + " LOGIN PASSWORD 'o'").ok);
    ASSERT_TRUE(runSql(database, "CREATE ROLE " + reviewer + " LOGIN PASSWORD 'r'").ok);
    ASSERT_TRUE(runSql(database, "ALTER DATABASE " + database + " OWNER TO " + owner).ok);
    ASSERT_TRUE(runSql(database, "ALTER SCHEMA public OWNER TO " + owner).ok);
    ASSERT_TRUE(initDesk(uriOf(database, owner, "o")).ok);
    for (const std::string& grant :
         {"GRANT CONNECT ON DATABASE " + database + " TO " + reviewer,
          "GRANT USAGE ON SCHEMA public TO " + reviewer,
          "GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA public TO " + reviewer}) {
        const DeskResult granted = runSqlAt(uriOf(database, owner, "o"), grant);
        ASSERT_TRUE(granted.ok) << grant << ": " << granted.reason;
    }
    EXPECT_EQ(rowsOf(database,
                     "SELECT count(*) FROM information_schema.table_privileges "
                     "WHERE grantee = '" +
                         reviewer +
                         "' AND privilege_type "
                         "NOT IN ('SELECT', 'INSERT', 'UPDATE')"),
              (std::vector<std::string>{"0"}));

    std::unique_ptr<Desk> desk = open(uriOf(database, reviewer, "r"));
    ASSERT_TRUE(desk);
    DeskAdd added{};
    ASSERT_TRUE(desk->addReview(review("GAME11", 1000),
                                {deskFile("A.EXE", 10), deskFile("B.EXE", 20)}, true, &added)
                    .ok);
    EXPECT_EQ(added, DeskAdd::added);
    ASSERT_TRUE(desk->addReview(review("GAME11", 1000), {}, true, &added).ok);
    EXPECT_EQ(added, DeskAdd::alreadyKept);
    // Recorded again with fewer files: the one left over is gone, without a DELETE.
    ASSERT_TRUE(desk->addReleaseFiles("GAME11", {deskFile("A.EXE", 10, 0xAB)}).ok);
    std::vector<std::vector<DeskSighting>> sightings;
    ASSERT_TRUE(
        desk->seenBefore("GAME12", {{"A.EXE", 10, {}}, {"B.EXE", 20, {}}}, 6, sightings).ok);
    ASSERT_EQ(sightings.size(), 2u);
    EXPECT_EQ(sightings[0].size(), 1u);
    EXPECT_TRUE(sightings[1].empty());
    // Leases taken, renewed, dropped, and a gone one's row taken over.
    std::vector<DeskLease> others;
    ASSERT_TRUE(desk->holdLease({"GAME12", "a", "zed", "desk1", "", 0}, others).ok);
    ASSERT_TRUE(desk->holdLease({"GAME12", "a", "zed", "desk1", "Zed", 0}, others).ok);
    ASSERT_TRUE(desk->dropLease("GAME12", "a").ok);
    ASSERT_TRUE(desk->holdLease({"GAME13", "b", "amy", "desk2", "", 0}, others).ok);
    EXPECT_EQ(rowsOf(database, "SELECT name || ':' || token FROM leases"),
              (std::vector<std::string>{"GAME13:b"}));
    EXPECT_EQ(listed(*desk, {}), (std::vector<std::string>{"GAME11@1000"}));
    std::optional<std::string> handle;
    ASSERT_TRUE(desk->lastHandle("zed", handle).ok);
    EXPECT_EQ(handle, "Zed");
    desk.reset();

    dropDatabase(database);
    database.clear();
    runSql("postgres", "DROP ROLE IF EXISTS " + reviewer);
    runSql("postgres", "DROP ROLE IF EXISTS " + owner);
}

// Runs pg_ctlcluster on the throwaway cluster pg_virtualenv made.
// A restart is a fast stop, then a start: pg_ctlcluster's own restart can find the old
// server not yet gone on a loaded machine ("Cluster is already running").
bool cluster(const std::string& action) {
    if (action == "restart") return cluster("stop") && cluster("start");
    const char* version = std::getenv("PGVERSION");
    if (!version) return false;
    const std::string command = std::string("pg_ctlcluster ") + version + " regress " + action +
                                (action == "stop" ? " -m fast" : "") + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST_F(PostgresDeskTest, AServerAwayFailsEachCallPlainlyAndARestartedOneIsReachedAgain) {
    ASSERT_TRUE(initDesk(uri).ok);
    std::unique_ptr<Desk> desk = open(uri);
    ASSERT_TRUE(desk);
    ASSERT_TRUE(desk->addReview(review("BEFORE", 1000), {}, false).ok);

    // Restarted between two calls: the next call finds the connection dead before it did
    // anything, connects anew and is done once.
    ASSERT_TRUE(cluster("restart"));
    ASSERT_TRUE(desk->addReview(review("AFTER", 2000), {deskFile("A.EXE", 1)}, false).ok);

    // Gone: each call fails with one line, whatever it is.
    ASSERT_TRUE(cluster("stop"));
    std::optional<DeskReview> latest;
    std::vector<DeskLease> others;
    std::vector<std::vector<DeskSighting>> sightings;
    const DeskResult failures[] = {
        desk->addReview(review("AWAY", 3000), {}, false),
        desk->latestReview("BEFORE", latest),
        desk->holdLease({"AWAY", "t", "zed", "desk1", "", 0}, others),
        desk->seenBefore("X", {{"A.EXE", 1, {}}}, 6, sightings),
        desk->listReviews({}, [](const DeskReview&) { return true; }),
    };
    for (const DeskResult& f : failures) {
        EXPECT_FALSE(f.ok);
        EXPECT_FALSE(f.reason.empty());
        EXPECT_EQ(f.reason.find('\n'), std::string::npos) << f.reason;
    }
    DeskResult result;
    EXPECT_FALSE(openDesk(uri, result));
    EXPECT_NE(result.reason.find("connection"), std::string::npos) << result.reason;

    // Back: the same desk works on, and kept what it had.
    ASSERT_TRUE(cluster("start"));
    ASSERT_TRUE(desk->addReview(review("BACK", 4000), {}, false).ok);
    EXPECT_EQ(listed(*desk, {}),
              (std::vector<std::string>{"BACK@4000", "AFTER@2000", "BEFORE@1000"}));
}

// Many runs finishing at the same moment, each its own process and connection, the same
// release among them: every review is kept, none fails.
TEST_F(PostgresDeskTest, TwentyRunsFinishingAtOnceAreAllKept) {
    ASSERT_TRUE(initDesk(uri).ok);
    constexpr int runs = 20;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < runs; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(go[1]);
            DeskResult result;
            std::unique_ptr<Desk> desk = openDesk(uri, result);
            if (!desk) _exit(3);
            char byte;
            if (read(go[0], &byte, 1) != 0) _exit(4);  // the pipe closes: all start at once
            std::vector<DeskFile> files;
            for (int f = 0; f < 50; ++f) files.push_back(deskFile(numbered("F", f), f + i % 3));
            std::vector<DeskLease> others;
            const bool ok =
                desk->holdLease({i % 2 ? "GAME12" : "GAME13", numbered("run", i), "zed",
                                 numbered("desk", i), "Zed", 0},
                                others)
                    .ok &&
                desk->addReview(review(i % 2 ? "GAME12" : "GAME13", 1000 + i, numbered("R", i)),
                                files, i % 4 == 0)
                    .ok &&
                desk->dropLease(i % 2 ? "GAME12" : "GAME13", numbered("run", i)).ok;
            _exit(ok ? 0 : 5);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_EQ(rowsOf(database, "SELECT count(*) FROM reviews"), (std::vector<std::string>{"20"}));
    std::unique_ptr<Desk> desk = open(uri);
    ASSERT_TRUE(desk);
    DeskListQuery all;
    all.all = true;
    EXPECT_EQ(listed(*desk, all).size(), 20u);
}

// The listing's pattern means on the server what it means in an SQLite desk: the same
// names come back from both for every pattern.
TEST_F(PostgresDeskTest, APatternListsTheSameNamesAsInAnSqliteDesk) {
    ASSERT_TRUE(initDesk(uri).ok);
    std::unique_ptr<Desk> server = open(uri);
    ASSERT_TRUE(server);
    char folder[] = "/tmp/qcdesk-glob-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string path = std::string(folder) + "/QCDESK.DB";
    ASSERT_TRUE(initDesk(path).ok);
    std::unique_ptr<Desk> file = open(path);
    ASSERT_TRUE(file);

    const std::string names[] = {"GAME12",
                                 "GAME13",
                                 "game14",
                                 "G.ME",
                                 "A*B",
                                 "A?B",
                                 "A[B",
                                 "A]B",
                                 "A-B",
                                 "A^B",
                                 "A\\B",
                                 "A$B",
                                 "A(B)",
                                 "A|B",
                                 "A{2}",
                                 "A+B",
                                 "\x81"
                                 "BER",
                                 "\x9a"
                                 "BER",
                                 "\xe1",
                                 "GAME",
                                 "G"};
    int64_t at = 1000;
    for (const std::string& name : names) {
        ASSERT_TRUE(server->addReview(review(name, at), {}, false).ok) << name;
        ASSERT_TRUE(file->addReview(review(name, at), {}, false).ok) << name;
        ++at;
    }
    const char* patterns[] = {
        "*",      "GAME*",   "game*", "G?ME*", "*1[23]",       "*[^2]", "[A-G]*", "[G-A]*",
        "A[*]B",  "A[?]B",   "A[[]B", "A[]]B", "A[]-]B",       "A[-]B", "A[^]]B", "A\\B",
        "A$B",    "A(B)",    "A|B",   "A{2}",  "A+B",          "A.B",   "G.ME",   "[",
        "A[B",    "[]",      "[^]",   "\x81*", "[\x80-\x9f]*", "?BER",  "\xe1",   "[a-z]*",
        "*[\\]*", "*[\\^]*", "",      "G",     "GAME",         "*A*",   "[!G]*",  "*[0-9]"};
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        DeskListQuery query;
        query.pattern = pattern;
        query.all = true;
        EXPECT_EQ(listed(*server, query), listed(*file, query));
    }
    file.reset();
    std::system((std::string("rm -rf ") + folder).c_str());
}

}  // namespace

namespace {

// Copying a desk: SQLite into PostgreSQL and back, everything once.
class PostgresDeskCopyTest : public PostgresDeskTest {
protected:
    void SetUp() override {
        PostgresDeskTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(initDesk(uri).ok);
        ASSERT_TRUE(mkdtemp(folder));
        path = std::string(folder) + "/QCDESK.DB";
        back = std::string(folder) + "/BACK.DB";
        ASSERT_TRUE(initDesk(path).ok);
        ASSERT_TRUE(initDesk(back).ok);
    }
    void TearDown() override {
        if (folder[sizeof folder - 2] != 'X') {
            std::system((std::string("rm -rf ") + folder).c_str());
        }
        PostgresDeskTest::TearDown();
    }

    // Everything a desk holds, as one text a line each, in the order it lists them.
    static std::vector<std::string> contents(Desk& desk) {
        std::vector<std::string> lines;
        DeskListQuery every;
        every.all = true;
        every.withReports = true;
        EXPECT_TRUE(desk.listReviews(every,
                                     [&](const DeskReview& r) {
                                         lines.push_back(r.name + "|" + r.reviewer + "|" +
                                                         r.osUser + "|" + r.host + "|" +
                                                         std::to_string(r.finishedAt) + "|" +
                                                         r.report);
                                         return true;
                                     })
                        .ok);
        EXPECT_TRUE(desk.listReleaseFiles([&](const std::string& release, const DeskFile& f) {
                            lines.push_back(release + "/" + f.volumeName + "/" + f.name + "/" +
                                            std::to_string(f.size) + "/" +
                                            (f.crc32 ? std::to_string(*f.crc32) : "-"));
                            return true;
                        })
                        .ok);
        return lines;
    }

    char folder[32] = "/tmp/qcdesk-copy-XXXXXX";
    std::string path;
    std::string back;
};

TEST_F(PostgresDeskCopyTest, EveryReviewAndFileGoesOverOnceAndBackAgain) {
    std::unique_ptr<Desk> file = open(path);
    ASSERT_TRUE(file);
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    DeskReview binary = review("GAME11", 900);
    binary.report = everyByte;
    ASSERT_TRUE(file->addReview(binary,
                                {deskFile("A.EXE", 10, 0x1234), deskFile("\x81"
                                                                         "BER",
                                                                         5)},
                                false)
                    .ok);
    ASSERT_TRUE(file->addReview(review("GAME12", 1000, "Zed"), {}, false).ok);
    ASSERT_TRUE(file->addReview(review("GAME12", 1000, "Amy"), {deskFile("B.EXE", 20)}, false).ok);
    ASSERT_TRUE(file->addReleaseFiles("LOOSE", {deskFile("C.EXE", 30, 7)}).ok);
    std::vector<DeskLease> others;
    ASSERT_TRUE(file->holdLease({"GAME13", "t", "zed", "desk1", "Zed", 0}, others).ok);

    std::unique_ptr<Desk> server = open(uri);
    ASSERT_TRUE(server);
    DeskCopied copied;
    ASSERT_TRUE(copyDesk(*file, *server, copied).ok);
    EXPECT_EQ(copied.reviews, 3);
    EXPECT_EQ(copied.files, 4);
    EXPECT_EQ(contents(*server), contents(*file));
    EXPECT_EQ(rowsOf(database, "SELECT count(*) FROM leases"), (std::vector<std::string>{"0"}));

    // Again: nothing twice.
    ASSERT_TRUE(copyDesk(*file, *server, copied).ok);
    EXPECT_EQ(copied.reviews, 0);
    EXPECT_EQ(copied.files, 0);
    EXPECT_EQ(contents(*server), contents(*file));

    // And back into a new file.
    std::unique_ptr<Desk> returned = open(back);
    ASSERT_TRUE(returned);
    ASSERT_TRUE(copyDesk(*server, *returned, copied).ok);
    EXPECT_EQ(copied.reviews, 3);
    EXPECT_EQ(copied.files, 4);
    EXPECT_EQ(contents(*returned), contents(*file));
}

TEST_F(PostgresDeskCopyTest, ACopyThatFailsKeepsNothingInEitherStore) {
    std::unique_ptr<Desk> file = open(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->addReview(review("GAME12", 1000), {deskFile("A.EXE", 10)}, false).ok);
    ASSERT_TRUE(file->addReleaseFiles("LOOSE", {deskFile("C.EXE", 30)}).ok);

    // The server refuses the files after the review went in.
    ASSERT_TRUE(runSql(database,
                       "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN RAISE EXCEPTION 'no room for files'; END$$")
                    .ok);
    ASSERT_TRUE(runSql(database,
                       "CREATE TRIGGER refuse BEFORE INSERT ON release_files "
                       "FOR EACH ROW EXECUTE FUNCTION refuse()")
                    .ok);
    std::unique_ptr<Desk> server = open(uri);
    ASSERT_TRUE(server);
    DeskCopied copied;
    const DeskResult failed = copyDesk(*file, *server, copied);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.reason, "no room for files");
    EXPECT_EQ(copied.reviews, 0);
    EXPECT_EQ(rowsOf(database, "SELECT count(*) FROM reviews"), (std::vector<std::string>{"0"}));
    // The desk takes the next change as before.
    EXPECT_TRUE(server->addReview(review("AFTER", 2000), {}, false).ok);

    // Likewise into an SQLite desk.
    std::unique_ptr<Desk> returned = open(back);
    ASSERT_TRUE(returned);
    ASSERT_TRUE(returned->addReview(review("KEPT", 500), {}, false).ok);
    returned.reset();
    const DeskResult trigger = runSqliteSql(back,
                                            "CREATE TRIGGER refuse BEFORE INSERT ON release_files "
                                            "BEGIN SELECT RAISE(ABORT, 'no room for files'); END");
    EXPECT_TRUE(trigger.ok) << trigger.reason;
    returned = open(back);
    ASSERT_TRUE(returned);
    ASSERT_TRUE(runSql(database, "DROP TRIGGER refuse ON release_files").ok);
    ASSERT_TRUE(server->addReleaseFiles("SERVER", {deskFile("S.EXE", 1)}).ok);
    EXPECT_FALSE(copyDesk(*server, *returned, copied).ok);
    EXPECT_EQ(contents(*returned),
              (std::vector<std::string>{"KEPT|Zed|zed|desk1|500|report of KEPT by Zed at 500"}));
}

}  // namespace
