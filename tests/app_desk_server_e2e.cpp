// The real qcreview on a desk on a throwaway PostgreSQL server (scripts/with-postgres.sh):
// the server down at start, gone during the form, restarted between F3 and F10; the program
// under a reviewer's role with no more than SELECT, INSERT and UPDATE; --list byte for byte
// as from an SQLite desk of the same reviews, through --copy-desk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "release/test_archives.h"

namespace {

using release_test::Format;
using release_test::TestFile;
using release_test::writeArchive;

bool psql(const std::string& sql, const std::string& database = "postgres") {
    const std::string command =
        "psql -qAt -v ON_ERROR_STOP=1 -d " + database + " -c \"" + sql + "\" >/dev/null";
    return std::system(command.c_str()) == 0;
}

// Stops, starts or restarts the throwaway cluster pg_virtualenv made.
// A restart is a fast stop, then a start: pg_ctlcluster's own restart can find the old
// server not yet gone on a loaded machine ("Cluster is already running").
bool cluster(const std::string& action) {
    if (action == "restart") return cluster("stop") && cluster("start");
    const char* version = std::getenv("PGVERSION");
    if (!version) return false;
    const std::string command = std::string("pg_ctlcluster ") + version + " regress " + action +
                                (action == "start" ? "" : " -m fast") + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string serverUri(const std::string& database, const std::string& user = "") {
    const char* host = std::getenv("PGHOST");
    const char* port = std::getenv("PGPORT");
    return "postgresql://" + (user.empty() ? "" : user + "@") + (host ? host : "localhost") + ":" +
           (port ? port : "5432") + "/" + database;
}

class ServerDeskTest : public AppTest {
protected:
    void SetUp() override {
        if (!std::getenv("QC_TEST_POSTGRES")) {
            GTEST_SKIP() << "no throwaway PostgreSQL server (run through scripts/with-postgres.sh)";
        }
        AppTest::SetUp();
        static std::atomic<int> made{0};
        database = "qcdesk_app_" + std::to_string(getpid()) + "_" + std::to_string(++made);
        ASSERT_TRUE(psql("CREATE DATABASE " + database + " ENCODING 'UTF8' TEMPLATE template0"));
        desk = serverUri(database);
        writeArchive((directory / "game.zip").string(), Format::zip,
                     {TestFile{"README.TXT", "read me\r\n"}, TestFile{"GAME.EXE", "MZ..."}});
    }
    void TearDown() override {
        session.reset();
        if (!database.empty()) {
            cluster("start");  // a case that failed half-way may have left it stopped
            psql("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
        }
        AppTest::TearDown();
    }

    harness::SessionOptions withDesk(std::vector<std::string> arguments,
                                     const std::string& at = "") {
        harness::SessionOptions o = options(std::move(arguments));
        o.environment.emplace_back("QCREVIEW_DESK", at.empty() ? desk : at);
        return o;
    }
    struct Run {
        int status = -1;
        std::string out;
        std::string err;
    };
    Run command(harness::SessionOptions o) {
        harness::PtySession run(o);
        Run result;
        result.status = run.waitForExit();
        result.out = run.standardOutput();
        result.err = run.standardError();
        return result;
    }
    // The form on game.zip, the start box closed if one shows.
    void openForm(harness::SessionOptions o) {
        session = std::make_unique<harness::PtySession>(o);
        ASSERT_TRUE(session->waitForText(formReady)) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        if (session->screenText().find(" Desk ") != std::string::npos) {
            session->key("Enter");
            ASSERT_TRUE(session->waitForGone(" Desk "));
        }
    }
    // Types the handle and finishes; the report is on standard output and in GAME.QC.
    void finishAs(const std::string& handle) {
        session->keys(handle);
        ASSERT_TRUE(session->waitForQuiet());
        session->key("F10");
        EXPECT_EQ(session->waitForExit(std::chrono::seconds(30)), 0);
        const std::string by = "Review Completed by:    " + handle;
        EXPECT_NE(session->standardOutput().find(by), std::string::npos);
        EXPECT_NE(readFile(directory / "GAME.QC").find(by), std::string::npos);
    }
    void expectDeskFailureLine() {
        const std::string err = session->standardError();
        EXPECT_EQ(err.rfind("qcreview: desk " + desk + ": ", 0), 0u) << err;
        EXPECT_NE(err.find("; add the review later with qcreview --add-to-desk GAME.QC\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    }
    std::string listed(const std::string& at = "") {
        const Run list = command(withDesk({"--list", "--all"}, at));
        EXPECT_LE(list.status, 1) << list.err;
        return list.out;
    }

    std::string database;
    std::string desk;
};

TEST_F(ServerDeskTest, AServerDownAtStartHoldsNothingUpAndF10SaysSo) {
    ASSERT_EQ(command(withDesk({"--init-desk"})).status, 0);
    ASSERT_TRUE(cluster("stop"));
    openForm(withDesk({"game.zip"}));
    finishAs("Zed");
    expectDeskFailureLine();
    ASSERT_TRUE(cluster("start"));
    EXPECT_EQ(listed(), "");
}

TEST_F(ServerDeskTest, AServerGoneDuringTheFormHoldsNothingUpAndF10SaysSo) {
    ASSERT_EQ(command(withDesk({"--init-desk"})).status, 0);
    openForm(withDesk({"game.zip"}));
    ASSERT_TRUE(cluster("stop"));
    finishAs("Zed");
    expectDeskFailureLine();
    ASSERT_TRUE(cluster("start"));
    EXPECT_EQ(listed(), "");
}

TEST_F(ServerDeskTest, AServerRestartedBetweenF3AndF10StillGetsTheReview) {
    ASSERT_EQ(command(withDesk({"--init-desk"})).status, 0);
    openForm(withDesk({"game.zip"}));
    session->key("F3");
    ASSERT_TRUE(session->waitForText("GAME.EXE")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    session->key("Esc");
    ASSERT_TRUE(session->waitForGone("GAME.EXE")) << session->screenText();
    ASSERT_TRUE(cluster("restart"));
    finishAs("Zed");
    EXPECT_EQ(session->standardError(), "");
    EXPECT_NE(listed().find("GAME      Zed"), std::string::npos) << listed();
}

// The README's roles: the owner makes the desk, the reviewer only reads, adds and updates;
// the password comes from PGPASSWORD, never the URI.
TEST_F(ServerDeskTest, AReviewerRoleWithSelectInsertAndUpdateDoesEverything) {
    const std::string owner = "qc_owner_" + database;
    const std::string reviewer = "qc_reviewer_" + database;
    ASSERT_TRUE(psql("CREATE ROLE " + owner + " LOGIN PASSWORD 'owner-pw'"));
    ASSERT_TRUE(psql("CREATE ROLE " + reviewer + " LOGIN PASSWORD 'reviewer-pw'"));
    ASSERT_TRUE(psql("ALTER DATABASE " + database + " OWNER TO " + owner));
    ASSERT_TRUE(psql("ALTER SCHEMA public OWNER TO " + owner, database));
    harness::SessionOptions init = withDesk({"--init-desk"}, serverUri(database, owner));
    init.environment.emplace_back("PGPASSWORD", "owner-pw");
    ASSERT_EQ(command(init).status, 0);
    const std::string grants = "GRANT CONNECT ON DATABASE " + database + " TO " + reviewer +
                               "; GRANT USAGE ON SCHEMA public TO " + reviewer +
                               "; GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA public TO " +
                               reviewer;
    ASSERT_TRUE(std::system(("PGPASSWORD=owner-pw psql -qAt -v ON_ERROR_STOP=1 -U " + owner +
                             " -d " + database + " -c \"" + grants + "\" >/dev/null")
                                .c_str()) == 0);

    const std::string asReviewer = serverUri(database, reviewer);
    auto reviewerRun = [&](std::vector<std::string> arguments) {
        harness::SessionOptions o = withDesk(std::move(arguments), asReviewer);
        o.environment.emplace_back("PGPASSWORD", "reviewer-pw");
        return o;
    };
    openForm(reviewerRun({"game.zip"}));
    finishAs("Zed");
    EXPECT_EQ(session->standardError(), "");
    // Again: the start box names the first review, the lease came and went, both are kept.
    openForm(reviewerRun({"game.zip"}));
    finishAs("Amy");
    EXPECT_EQ(session->standardError(), "");
    fs::copy_file(directory / "GAME.QC", directory / "AGAIN.QC");
    const Run added = command(reviewerRun({"--add-to-desk", "AGAIN.QC", "game.zip"}));
    EXPECT_EQ(added.status, 0) << added.out << added.err;
    const Run list = command(reviewerRun({"--list", "--all"}));
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("Amy"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Zed"), std::string::npos) << list.out;
    session.reset();
    psql("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    database.clear();
    psql("DROP ROLE IF EXISTS " + reviewer);
    psql("DROP ROLE IF EXISTS " + owner);
}

TEST_F(ServerDeskTest, ACopiedDeskListsByteForByteAsTheFileItCameFrom) {
    const std::string file = (directory / "QCDESK.DB").string();
    ASSERT_EQ(command(withDesk({"--init-desk"}, file)).status, 0);
    ASSERT_EQ(command(withDesk({"--init-desk"})).status, 0);
    const std::string handles[] = {"Zed", "Amy", "x');DROP TABLE r;--", "O'Brien"};
    for (const std::string& handle : handles) {
        openForm(withDesk({"game.zip"}, file));
        finishAs(handle);
    }

    const Run copied = command(withDesk({"--copy-desk", file, desk}));
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(copied.out,
              "copied 6 rows (4 reviews and 2 files) from " + file + " to " + desk + "\n");
    const Run again = command(withDesk({"--copy-desk", file, desk}));
    EXPECT_EQ(again.out,
              "copied 0 rows (0 reviews and 0 files) from " + file + " to " + desk + "\n");

    for (const std::vector<std::string>& list : {std::vector<std::string>{"--list"},
                                                 {"--list", "--all"},
                                                 {"--list", "--all", "--csv"},
                                                 {"--list", "G?M[A-F]"}}) {
        SCOPED_TRACE(list.back());
        const Run fromFile = command(withDesk(list, file));
        const Run fromServer = command(withDesk(list));
        EXPECT_EQ(fromServer.status, fromFile.status);
        EXPECT_FALSE(fromFile.out.empty());
        EXPECT_EQ(fromServer.out, fromFile.out);
    }

    // A password on the command line is refused before anything is opened.
    const Run refused =
        command(withDesk({"--copy-desk", file, "postgresql://zed:s3cret@localhost/desk"}));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.find("s3cret"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("~/.pgpass"), std::string::npos) << refused.err;
}

}  // namespace
