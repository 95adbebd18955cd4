// The desk in the real qcreview: --init-desk, a finished review kept and listed (text and
// CSV), the start box (reviewed before, being reviewed now), the remembered handle,
// --add-to-desk of reports and archives, a queue of archives, every way the desk can fail
// with the report still written, and twenty runs finishing at once on one desk.
//
// Every case takes its desk from testDesk(): a fresh SQLite file in the test's folder, or,
// with QCREVIEW_TEST_DESK set (a postgresql:// URI of an empty database), that server.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_fixture.h"
#include "release/test_archives.h"

namespace {

using release_test::Format;
using release_test::TestFile;
using release_test::writeArchive;

std::string host() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// Lines of a text, without their ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

class DeskTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        desk = testDesk();
        server = desk.rfind("postgres", 0) == 0;
    }

    // The one place the desk's location comes from.
    std::string testDesk() const {
        if (const char* uri = std::getenv("QCREVIEW_TEST_DESK"); uri != nullptr && *uri != '\0')
            return uri;
        return (directory / "QCDESK.DB").string();
    }

    harness::SessionOptions withDesk(std::vector<std::string> arguments = {}) {
        harness::SessionOptions o = options(std::move(arguments));
        o.environment.emplace_back("QCREVIEW_DESK", desk);
        return o;
    }

    struct Run {
        int status = -1;
        std::string out;
        std::string err;
    };
    // qcreview with the arguments and the desk, no terminal needed (the desk's commands).
    Run command(std::vector<std::string> arguments,
                std::vector<std::pair<std::string, std::string>> environment = {}) {
        harness::SessionOptions o = withDesk(std::move(arguments));
        for (auto& e : environment) o.environment.push_back(e);
        harness::PtySession run(o);
        Run result;
        result.status = run.waitForExit();
        result.out = run.standardOutput();
        result.err = run.standardError();
        return result;
    }
    void initDesk() {
        const Run init = command({"--init-desk"});
        ASSERT_EQ(init.status, 0) << init.err;
    }

    // A review of game.zip by `handle`, rated `rating` (passed), finished with F10.
    void review(const std::string& handle, int rating, harness::SessionOptions o) {
        session = std::make_unique<harness::PtySession>(o);
        ASSERT_TRUE(session->waitForText(formReady)) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        closeStartBoxIfShown();
        session->keys(handle);
        for (int i = 0; i < 4; ++i) session->key("Tab");
        session->keys(std::to_string(rating));
        session->key("F10");
        ASSERT_EQ(session->waitForExit(), 0) << session->standardError();
    }
    void closeStartBoxIfShown() {
        if (session->screenText().find(" Desk ") != std::string::npos) {
            session->key("Enter");
            ASSERT_TRUE(session->waitForGone(" Desk ")) << session->screenText();
            ASSERT_TRUE(session->waitForQuiet());
        }
    }

    std::string desk;
    bool server = false;
};

TEST_F(DeskTest, InitSaysWhereAndRefusesToOverwrite) {
    const Run first = command({"--init-desk"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("desk created"), std::string::npos) << first.out;
    if (server) return;  // a server's schema is made once, then left as it is
    EXPECT_NE(first.out.find(desk), std::string::npos) << first.out;
    const Run again = command({"--init-desk"});
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.err.find("already exists"), std::string::npos) << again.err;
}

TEST_F(DeskTest, WithoutADeskNothingIsWrittenOrShown) {
    session = std::make_unique<harness::PtySession>(options({"game.zip"}));
    ASSERT_TRUE(session->waitForText(formReady));
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->screenText().find(" Desk "), std::string::npos);
    session->keys("Zed");
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0);
    EXPECT_EQ(session->standardError(), "");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(directory))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"GAME.QC"});
}

TEST_F(DeskTest, FinishedReviewsAreKeptAndListed) {
    initDesk();
    review("Zed", 7, withDesk({"game.zip"}));
    EXPECT_EQ(session->standardError(), "");
    review("Amy", 9, withDesk({"game.zip"}));

    const Run latest = command({"--list"});
    EXPECT_EQ(latest.status, 0) << latest.err;
    const std::vector<std::string> lines = linesOf(latest.out);
    ASSERT_EQ(lines.size(), 1u) << latest.out;
    EXPECT_NE(lines[0].find("GAME      Amy               PASS             9   1"),
              std::string::npos)
        << lines[0];

    const Run all = command({"--list", "--all"});
    EXPECT_EQ(all.status, 0);
    ASSERT_EQ(linesOf(all.out).size(), 2u) << all.out;
    EXPECT_NE(linesOf(all.out)[1].find("Zed"), std::string::npos) << all.out;

    const Run csv = command({"--list", "--all", "--csv"});
    EXPECT_EQ(csv.status, 0);
    const std::vector<std::string> rows = linesOf(csv.out);
    ASSERT_EQ(rows.size(), 3u) << csv.out;
    EXPECT_EQ(rows[0].substr(0, 23), "finished,name,title,rev");
    EXPECT_NE(rows[2].find(",GAME,GAME.ZIP,Zed," + todayText() + ",PASS,,7,1,"), std::string::npos)
        << rows[2];
    EXPECT_NE(csv.out.find("\r\n"), std::string::npos);

    const Run none = command({"--list", "OTHER*"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    const Run matching = command({"--list", "GA*"});
    EXPECT_EQ(matching.status, 0);
}

TEST_F(DeskTest, TheStartBoxSaysWhoReviewedTheNameAndTheHandleIsRemembered) {
    initDesk();
    review("Zed", 7, withDesk({"game.zip"}));

    session = std::make_unique<harness::PtySession>(withDesk({"game.zip"}));
    ASSERT_TRUE(
        session->waitForText("GAME was reviewed " + todayText() + " by Zed: PASS, rating 7."))
        << session->screenText();
    EXPECT_TRUE(session->waitForText("F10 replaces GAME.QC; the desk keeps both."))
        << session->screenText();
    session->key("Enter");
    ASSERT_TRUE(session->waitForGone("was reviewed")) << session->screenText();
    // The remembered handle; the first character typed replaces it.
    EXPECT_TRUE(session->waitForTextAt(24, 3, "Zed ")) << session->screenText();
    session->keys("Q");
    EXPECT_TRUE(session->waitForTextAt(24, 3, "Q   ")) << session->screenText();
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0);

    // End keeps it, to be edited.
    session = std::make_unique<harness::PtySession>(withDesk({"game.zip"}));
    ASSERT_TRUE(session->waitForText("was reviewed"));
    session->key("Esc");
    ASSERT_TRUE(session->waitForGone("was reviewed"));
    session->key("End");
    session->keys("X");
    EXPECT_TRUE(session->waitForTextAt(24, 3, "ZedX ")) << session->screenText();
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(DeskTest, AFailedReviewIsSaidWithItsReason) {
    initDesk();
    session = std::make_unique<harness::PtySession>(withDesk({"game.zip"}));
    ASSERT_TRUE(session->waitForText(formReady));
    ASSERT_TRUE(session->waitForQuiet());
    session->keys("Zed");
    session->key("Alt-f");
    session->key("F10");
    ASSERT_TRUE(session->waitForText("FAILED WAREZ REPORT")) << session->screenText();
    session->key("Enter");  // the first reason
    ASSERT_EQ(session->waitForExit(), 0) << session->standardError();

    session = std::make_unique<harness::PtySession>(withDesk({"game.zip"}));
    EXPECT_TRUE(session->waitForText("by Zed: FAIL (")) << session->screenText();
    session->key("Enter");
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(DeskTest, ASecondRunOnTheSameNameSaysWhoIsOnIt) {
    initDesk();
    harness::PtySession first(withDesk({"game.zip"}));
    ASSERT_TRUE(first.waitForText(formReady));
    ASSERT_TRUE(first.waitForQuiet());
    first.keys("Zed");
    first.key("Tab");
    ASSERT_TRUE(first.waitForTextAt(8, 25, zipHelp));
    // The handle goes with the lease's next renewal, a moment after it is typed.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    session = std::make_unique<harness::PtySession>(withDesk({"game.zip"}));
    EXPECT_TRUE(session->waitForText("GAME is being reviewed by Zed on " + host() + " since"))
        << session->screenText();
    session->key("Enter");
    ASSERT_TRUE(session->waitForGone("being reviewed"));
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0);
    first.key("Esc");
    EXPECT_EQ(first.waitForExit(), 0);

    // Gone with the form: a third run sees nobody.
    session = std::make_unique<harness::PtySession>(withDesk({"game.zip"}));
    ASSERT_TRUE(session->waitForText(formReady));
    ASSERT_TRUE(session->waitForQuiet(std::chrono::milliseconds(500)));
    EXPECT_EQ(session->screenText().find("being reviewed"), std::string::npos);
}

TEST_F(DeskTest, AddToDeskTakesReportsOnceRefusesDraftsAndRecordsArchives) {
    initDesk();
    release_test::writeFile((directory / "GAME12.QC").string(),
                            zedsPassedReport("01/03/27", "A GAME", "          Fun.\r\n"));
    std::string draftText = zedsPassedReport("01/03/27", "A GAME", "          Fun.\r\n");
    draftText.replace(0, draftText.find("\r\n"),
                      "-----Quorvandel Quality Control Review draft-----");
    release_test::writeFile((directory / "OLD.QC.save").string(), draftText);
    writeArchive((directory / "REL.ZIP").string(), Format::zip,
                 {TestFile{"README.TXT", "read me\r\n"}, TestFile{"GAME.EXE", "MZ..."}});

    const Run added = command({"--add-to-desk", "GAME12.QC", "REL.ZIP"});
    EXPECT_EQ(added.status, 0) << added.err;
    EXPECT_NE(added.out.find("GAME12.QC: review added"), std::string::npos) << added.out;
    EXPECT_NE(added.out.find("REL.ZIP: 2 files of REL recorded"), std::string::npos) << added.out;

    const Run again = command({"--add-to-desk", "GAME12.QC"});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("already in the desk"), std::string::npos) << again.out;

    const Run draft = command({"--add-to-desk", "OLD.QC.save"});
    EXPECT_EQ(draft.status, 1);
    EXPECT_NE(draft.err.find("OLD.QC.save: a draft"), std::string::npos) << draft.err;

    const Run listed = command({"--list", "--all"});
    ASSERT_EQ(linesOf(listed.out).size(), 1u) << listed.out;
    EXPECT_NE(listed.out.find("GAME12    Zed               PASS             8   3   A GAME"),
              std::string::npos)
        << listed.out;
}

TEST_F(DeskTest, AQueueReviewsOneArchiveAfterAnother) {
    for (const bool withADesk : {false, true}) {
        SCOPED_TRACE(withADesk ? "with a desk" : "without a desk");
        for (const auto& entry : fs::directory_iterator(directory)) fs::remove_all(entry.path());
        if (withADesk) initDesk();
        harness::SessionOptions o = withADesk ? withDesk({"one.zip", "two.zip", "three.zip"})
                                              : options({"one.zip", "two.zip", "three.zip"});
        session = std::make_unique<harness::PtySession>(o);
        ASSERT_TRUE(session->waitForText("ONE     .ZIP")) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        session->keys("Zed");
        session->key("F10");
        // The next form, User Name kept.
        ASSERT_TRUE(session->waitForText("TWO     .ZIP")) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        EXPECT_EQ(session->rowText(3, 24, 27), "Zed ");
        session->key("Esc");
        EXPECT_EQ(session->waitForExit(), 0);
        EXPECT_TRUE(fs::exists(directory / "ONE.QC"));
        EXPECT_FALSE(fs::exists(directory / "TWO.QC"));
        EXPECT_NE(session->standardOutput().find("Title:                  ONE.ZIP"),
                  std::string::npos);
        EXPECT_NE(session->standardError().find("qcreview: not reviewed: two.zip three.zip\n"),
                  std::string::npos)
            << session->standardError();
    }
}

// Each way the desk can fail: the report and NAME.QC as without a desk, the status 0, and
// one line naming the desk, the reason and the way to add the review later.
TEST_F(DeskTest, EveryDeskFailureStillWritesTheReport) {
    if (server) GTEST_SKIP() << "the server's own failures are the PostgreSQL rows";
    struct Case {
        const char* name;
        std::string location;
        std::function<void(DeskTest&)> prepare;
        std::vector<std::pair<std::string, std::string>> shim;
        const char* reason;
    };
    sqlite3* holder = nullptr;
    const Case cases[] = {
        {"missing folder", (directory / "nowhere" / "QCDESK.DB").string(), nullptr, {}, ""},
        {"missing file", (directory / "QCDESK.DB").string(), nullptr, {}, ""},
        {"corrupt",
         (directory / "QCDESK.DB").string(),
         [this](DeskTest&) {
             release_test::writeFile((directory / "QCDESK.DB").string(), std::string(8192, 'x'));
         },
         {},
         ""},
        {"newer schema",
         (directory / "QCDESK.DB").string(),
         [this](DeskTest&) {
             initDesk();
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open((directory / "QCDESK.DB").c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "UPDATE meta SET value = 99 WHERE key = 'schema'", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         },
         {},
         "desk schema version 99 is newer than this program's"},
        {"locked",
         (directory / "QCDESK.DB").string(),
         [this, &holder](DeskTest&) {
             initDesk();
             ASSERT_EQ(sqlite3_open((directory / "QCDESK.DB").c_str(), &holder), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         {},
         "locked"},
        {"read-only",
         (directory / "QCDESK.DB").string(),
         [this](DeskTest&) { initDesk(); },
         {{"QC_SHIM_READ_ONLY", "QCDESK.DB"}},
         ""},
        {"full",
         (directory / "QCDESK.DB").string(),
         [this](DeskTest&) { initDesk(); },
         {{"QC_SHIM_FULL_DISK", "QCDESK.DB"}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(directory)) fs::remove_all(entry.path());
        if (c.prepare) c.prepare(*this);
        harness::SessionOptions o = options({"game.zip"});
        o.environment.emplace_back("QCREVIEW_DESK", c.location);
        if (!c.shim.empty()) o = withFileShim(o, c.shim);
        session = std::make_unique<harness::PtySession>(o);
        ASSERT_TRUE(session->waitForText(formReady)) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        session->keys("Zed");
        session->key("F10");
        EXPECT_EQ(session->waitForExit(std::chrono::seconds(30)), 0);
        EXPECT_NE(session->standardOutput().find("Review Completed by:    Zed"), std::string::npos);
        EXPECT_NE(readFile(directory / "GAME.QC").find("Review Completed by:    Zed"),
                  std::string::npos);
        const std::string err = session->standardError();
        EXPECT_EQ(err.rfind("qcreview: desk " + c.location + ": ", 0), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_NE(err.find("; add the review later with qcreview --add-to-desk GAME.QC\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(linesOf(err).size(), 1u) << err;
        if (holder != nullptr) {
            sqlite3_close(holder);
            holder = nullptr;
        }
    }
}

TEST_F(DeskTest, TwentyRunsFinishingAtOnceAreAllKept) {
    initDesk();
    constexpr int runs = 20;
    std::vector<std::unique_ptr<harness::PtySession>> sessions;
    for (int i = 0; i < runs; ++i) {
        sessions.push_back(
            std::make_unique<harness::PtySession>(withDesk({"game" + std::to_string(i) + ".zip"})));
    }
    for (auto& s : sessions) {
        ASSERT_TRUE(s->waitForText(formReady)) << s->screenText();
        s->keys("Zed");
    }
    for (auto& s : sessions) ASSERT_TRUE(s->waitForTextAt(24, 3, "Zed"));
    for (auto& s : sessions) s->key("F10");
    for (auto& s : sessions) {
        EXPECT_EQ(s->waitForExit(std::chrono::seconds(60)), 0);
        EXPECT_EQ(s->standardError(), "");
    }
    const Run all = command({"--list", "--all"});
    EXPECT_EQ(linesOf(all.out).size(), static_cast<std::size_t>(runs)) << all.out << all.err;
}

}  // namespace
