// A review that survives its terminal: qcreview in a pseudo-terminal is cut off in the middle
// (SIGHUP, SIGTERM, the terminal closed), saves NAME.QC.save, and `qcreview --edit` takes the
// draft up again and finishes it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using harness::PtySession;

// Each test drives the real program through a session: keys and clicks go in, the screen is
// awaited after each step, and after the exit the status, both output streams and the files in the
// test's folder are compared byte for byte. The hang-up, terminate and closed-terminal endings
// listed here must leave a draft, while Esc, Abort and Ctrl-C must leave nothing.
// typePartialReview() produces the review that zedsReview() spells out as text, so a change to one
// has to be matched in the other. The later tests write a report or draft by hand and open it with
// --edit, both with good content and with content the program must refuse before it draws
// anything.
enum class Ending { hangUp, terminate, terminalClosed };

// The cases share one typed review, so the expected texts below can be fixed strings in which only
// the heading, the date and the line after the status vary.
class AppDraftTest : public AppTest {
protected:
    // Zed's review of GAME12, not finished: a failed game for DOS with a comment of two
    // lines, the cursor still in the comments.
    void typePartialReview() {
        // The name is given in lower case and with a folder, yet the draft and report are expected
        // as GAME12.* in the test's own folder, so both the path and the case of the argument are
        // covered.
        start({"/tmp/dl/game12.zip"});
        session->keys("Zed");
        ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed")) << session->screenText();
        // toItem() returns once the help line of the new item shows, so the text that follows
        // cannot land in the field before it.
        toItem("Alt-d", "- ENTER A BRIEF DESCRIPTION OF FILE");
        session->keys("A shoot-em-up");
        toItem("Alt-n", "- ENTER THE TOTAL NUMBER OF FILES");
        session->keys("3");
        toItem("Alt-r", "- RATE THIS RELEASE ON A SCALE OF 0-10");
        session->keys("8");
        ASSERT_TRUE(session->waitForTextAt(24, 7, "8")) << session->screenText();
        // Clicks and text checks count columns and rows from 1, column first; the click goes to
        // the very cell where the marker is then expected.
        session->click(24, 12);  // GAME
        ASSERT_TRUE(session->waitForTextAt(24, 12, "(∙) GAME")) << session->screenText();
        session->click(45, 11);  // DOS
        ASSERT_TRUE(session->waitForTextAt(45, 11, "[X] DOS")) << session->screenText();
        toItem("Alt-f", "- SPECIFY WHETHER THIS RELEASE PASSES OR FAILS");
        // No further key is sent after Alt-f: going to the item by its key already selects Fail.
        ASSERT_TRUE(session->waitForTextAt(10, 14, "(∙) Fail")) << session->screenText();
        toItem("Alt-c", "- PLEASE ENTER A FEW LINES THAT DESCRIBE WHAT THIS PROGRAM DOES.");
        session->keys("Fast and loud, with a soundtrack that fits the game well. Runs fine.");
        // The text is longer than one comment line, so its tail is awaited in row 20. Seeing it
        // there shows that the wrap has happened as well as the typing.
        ASSERT_TRUE(session->waitForTextAt(10, 20, "game well. Runs fine."))
            << session->screenText();
        // Output has to settle first, so that the cut-off meets a form that has taken in every
        // key.
        ASSERT_TRUE(session->waitForQuiet());
    }

    void end(Ending ending) {
        switch (ending) {
            case Ending::hangUp: session->signal(SIGHUP); break;
            case Ending::terminate: session->signal(SIGTERM); break;
            case Ending::terminalClosed: session->closeTerminal(); break;
        }
    }

    // The draft's name is the report's name, GAME12.QC, with .save added, so the two can lie side
    // by side in one folder.
    std::string draftPath() { return (directory / "GAME12.QC.save").string(); }
};

// Zed's review as typePartialReview() leaves it, under the heading of a draft or of a
// report; the line after the status holds what differs between the two.
std::string zedsReview(const std::string& heading, const std::string& date,
                       const std::string& afterStatus) {
    // Values start after 24 characters of label and padding, and comment lines are indented by
    // ten. The space before a wrapped line's end stays in the file, as in "fits the ", and so do
    // the two spaces after DOS.
    return heading + "\r\n" +
           "Review Completed by:    Zed\r\n"
           "Date:                   " +
           date +
           "\r\n"
           "Title:                  GAME12.ZIP\r\n"
           "Description:            A shoot-em-up\r\n"
           "Number of Disks:        3\r\n"
           "Type of Program:        GAME\r\n"
           "Status:                 FAILED\r\n" +
           afterStatus +
           "\r\n"
           "Operating Systems:      DOS  \r\n"
           "Hardware Requirements:  \r\n"
           "Comments:            \r\n"
           "          Fast and loud, with a soundtrack that fits the \r\n"
           "          game well. Runs fine.\r\n";
}

// A draft keeps the rating of a failed review; the report has the reason in its place.
std::string expectedDraft(const std::string& date) {
    // The bar has ten places: a rating of 8 gives eight stars and two dashes.
    return zedsReview("-----Quorvandel Quality Control Review draft-----", date,
                      "Rating:                 [********--] (8 of 10)");
}

std::string expectedReport(const std::string& date, const std::string& reason) {
    return zedsReview("-----Quorvandel Quality Control Review form-----", date,
                      "Reason for Failure:     " + reason);
}

const std::string savedLine =
    "qcreview: review saved in GAME12.QC.save; qcreview --edit GAME12.QC.save takes it up again.\n";

TEST_F(AppDraftTest, ACutOffReviewIsSavedAndFinishedLater) {
    struct Case {
        const char* name;
        Ending ending;
        int status;
    };
    const Case cases[] = {
        {"SIGHUP", Ending::hangUp, 128 + SIGHUP},
        {"SIGTERM", Ending::terminate, 128 + SIGTERM},
        {"the terminal closed", Ending::terminalClosed, 128 + SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(directory / "GAME12.QC");
        typePartialReview();
        termios running{};
        const bool terminalStays = c.ending != Ending::terminalClosed;
        if (terminalStays) {
            // Raw while the form runs, so the check below sees the modes put back.
            ASSERT_TRUE(session->terminalModes(running));
            EXPECT_EQ(running.c_lflag & (ECHO | ICANON), 0u);
        }
        end(c.ending);
        EXPECT_EQ(session->waitForExit(), c.status) << session->screenText();
        EXPECT_EQ(session->endingSignal(), 0);  // ended by the program itself
        const std::string date = todayText();
        EXPECT_EQ(readFile(draftPath()), expectedDraft(date));
        EXPECT_EQ(session->standardError(), savedLine);
        EXPECT_EQ(session->standardOutput(), "");
        EXPECT_FALSE(fs::exists(directory / "GAME12.QC"));
        if (terminalStays) {
            // The terminal is given back: modes, screen, mouse.
            termios after{};
            ASSERT_TRUE(session->terminalModes(after));
            EXPECT_NE(after.c_lflag & ECHO, 0u);
            EXPECT_NE(after.c_lflag & ICANON, 0u);
            EXPECT_FALSE(session->altScreen());
            EXPECT_FALSE(session->mouseReporting());
            EXPECT_FALSE(session->bracketedPaste());
            EXPECT_TRUE(session->cursorVisible());
        }

        // Taken up again: every answer is back, the cursor in User Name.
        start({"--edit", draftPath()});
        ASSERT_TRUE(session->waitForQuiet());
        EXPECT_EQ(session->rowText(3, 24, 53), "Zed                           ");
        EXPECT_EQ(session->rowText(3, 56, 70), "Date:  " + date);
        EXPECT_EQ(session->rowText(4, 24, 35), "GAME12  .ZIP");
        EXPECT_EQ(session->rowText(5, 24, 36), "A shoot-em-up");
        EXPECT_EQ(session->rowText(6, 24, 25), "3 ");
        EXPECT_EQ(session->rowText(7, 24, 25), "8 ");
        EXPECT_EQ(session->rowText(13, 10, 18), "( ) Pass ");
        EXPECT_EQ(session->rowText(14, 10, 18), "(∙) Fail ");
        EXPECT_EQ(session->rowText(12, 24, 31), "(∙) GAME");
        EXPECT_EQ(session->rowText(16, 24, 32), "( ) OTHER");
        EXPECT_EQ(session->rowText(11, 45, 51), "[X] DOS");
        EXPECT_EQ(session->rowText(16, 45, 51), "[ ] ANY");
        EXPECT_EQ(session->rowText(19, 10, 56), "Fast and loud, with a soundtrack that fits the ");
        EXPECT_EQ(session->rowText(20, 10, 30), "game well. Runs fine.");
        // In User Name, after its text, as the field puts it on entering.
        EXPECT_EQ(session->cursorColumn(), 24 + 3);
        EXPECT_EQ(session->cursorRow(), 3);

        session->key("F10");
        ASSERT_TRUE(session->waitForTextAt(10, 5, "FAILED WAREZ REPORT")) << session->screenText();
        session->key("Down");
        session->key("Down");
        ASSERT_TRUE(session->waitForTextAt(10, 7, "(∙) FAKE")) << session->screenText();
        session->key("Enter");
        EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
        EXPECT_EQ(readFile((directory / "GAME12.QC").string()), expectedReport(date, "FAKE"));
        EXPECT_EQ(session->standardOutput(), expectedReport(date, "FAKE"));
        EXPECT_FALSE(fs::exists(draftPath()));  // finished: the draft has done its work
    }
}

// A Ctrl-C right behind a hang-up does not take its place: the hang-up is acted on.
TEST_F(AppDraftTest, AHangUpFollowedAtOnceByCtrlCStillSavesTheDraft) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        fs::remove(draftPath());
        typePartialReview();
        session->signal(SIGHUP);
        session->signal(SIGINT);
        EXPECT_EQ(session->waitForExit(), 128 + SIGHUP) << session->screenText();
        EXPECT_EQ(readFile(draftPath()), expectedDraft(todayText()));
        EXPECT_EQ(session->standardError(), savedLine);
    }
}

// Here the signal arrives while the reason dialog is open over the form, so the choice marked
// there has to reach the draft although Enter was not pressed.
TEST_F(AppDraftTest, TheChosenReasonIsKeptWhenTheDialogIsCutOff) {
    typePartialReview();
    session->key("F10");
    ASSERT_TRUE(session->waitForTextAt(10, 5, "FAILED WAREZ REPORT")) << session->screenText();
    session->key("Up");  // FOREIGN
    ASSERT_TRUE(session->waitForTextAt(10, 10, "(∙) FOREIGN")) << session->screenText();
    session->signal(SIGHUP);
    EXPECT_EQ(session->waitForExit(), 128 + SIGHUP);
    const std::string draft = readFile(draftPath());
    // Unlike expectedDraft(), this draft holds both lines, rating first. The rating is still
    // needed when the review is taken up, and the reason is what the dialog must show again.
    EXPECT_NE(draft.find("Rating:                 [********--] (8 of 10)\r\n"
                         "Reason for Failure:     FOREIGN\r\n"),
              std::string::npos)
        << draft;

    // The dialog opens on the reason chosen before: Enter keeps it.
    start({"--edit", draftPath()});
    session->key("F10");
    // No arrow key was sent in this session, so the mark on FOREIGN can only come from the draft.
    ASSERT_TRUE(session->waitForTextAt(10, 10, "(∙) FOREIGN")) << session->screenText();
    session->key("Enter");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_EQ(readFile((directory / "GAME12.QC").string()), expectedReport(todayText(), "FOREIGN"));
    EXPECT_FALSE(fs::exists(draftPath()));
}

TEST_F(AppDraftTest, NothingIsSavedOnEscAbortOrCtrlC) {
    struct Case {
        const char* name;
        int status;
    };
    // These endings are the user's own choice to give up. Ctrl-C still reports 128 plus SIGINT,
    // which is 2, so 130.
    const Case cases[] = {{"Esc", 0}, {"Abort", 0}, {"Ctrl-C", 128 + SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({"game12.zip"});
        // Something is typed first, so that there is an answer that could have been saved.
        session->keys("Zed");
        ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed")) << session->screenText();
        // As a std::string the name is compared by its text; two const char pointers would be
        // compared by address.
        const std::string name = c.name;
        if (name == "Esc") session->key("Esc");
        if (name == "Abort") session->click(66, 22);
        if (name == "Ctrl-C") session->signal(SIGINT);
        EXPECT_EQ(session->waitForExit(), c.status);
        EXPECT_TRUE(fs::is_empty(directory)) << c.name;
    }
}

TEST_F(AppDraftTest, AReportIsReopenedAndWrittenAgain) {
    // A report with a typo in the description, written earlier.
    const std::string old = zedsPassedReport("12/22/26", "A shoot-em-pu",
                                             "          Fast. \r\n"
                                             "          Runs fine.\r\n");
    const std::string report = (directory / "GAME12.QC").string();
    {
        std::FILE* f = std::fopen(report.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(old.data(), 1, old.size(), f);
        std::fclose(f);
    }
    start({"--edit", report});
    // The date is the review's, not today's.
    EXPECT_EQ(session->rowText(3, 56, 70), "Date:  12/22/26");
    toItem("Alt-d", "- ENTER A BRIEF DESCRIPTION OF FILE");
    session->key("End");
    session->key("Backspace");
    session->key("Backspace");
    session->keys("up");
    ASSERT_TRUE(session->waitForTextAt(24, 5, "A shoot-em-up ")) << session->screenText();
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    std::string fixed = old;
    fixed.replace(fixed.find("shoot-em-pu"), 11, "shoot-em-up");
    // The two comment paragraphs stay apart: the re-wrap does not pull "Runs" up.
    EXPECT_EQ(readFile(report), fixed);
    EXPECT_EQ(session->standardOutput(), fixed);
}

// The same report after a UTF-8 editor: a byte-order mark in front, the accents in UTF-8,
// the trailing spaces trimmed. It is read as the report it was, and written in code page 437.
TEST_F(AppDraftTest, AReportEditedInUtf8IsReadAsUtf8) {
    const std::string edited =
        "\xEF\xBB\xBF-----Quorvandel Quality Control Review form-----\r\n"
        "Review Completed by:    Zed\r\n"
        "Date:                   12/22/26\r\n"
        "Title:                  GAME12.ZIP\r\n"
        "Description:            Un jeu tr\xC3\xA8s rapide\r\n"
        "Number of Disks:        3\r\n"
        "Type of Program:        GAME\r\n"
        "Status:                 PASSED\r\n"
        "Rating:                 [********--] (8 of 10)\r\n"
        "Operating Systems:      DOS  ANY\r\n"
        "Hardware Requirements:\r\n"
        "Comments:\r\n"
        "          Rapide, \xC3\xA7"
        "a marche.\r\n";
    const std::string report = (directory / "GAME12.QC").string();
    {
        std::FILE* f = std::fopen(report.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(edited.data(), 1, edited.size(), f);
        std::fclose(f);
    }
    start({"--edit", report});
    ASSERT_TRUE(session->waitForTextAt(24, 5, "Un jeu très rapide")) << session->screenText();
    EXPECT_EQ(session->rowText(11, 45, 51), "[X] DOS");
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    const std::string expected =
        "-----Quorvandel Quality Control Review form-----\r\n"
        "Review Completed by:    Zed\r\n"
        "Date:                   12/22/26\r\n"
        "Title:                  GAME12.ZIP\r\n"
        "Description:            Un jeu tr\x8As rapide\r\n"
        "Number of Disks:        3\r\n"
        "Type of Program:        GAME\r\n"
        "Status:                 PASSED\r\n"
        "Rating:                 [********--] (8 of 10)\r\n"
        "Operating Systems:      DOS  ANY  \r\n"
        "Hardware Requirements:  \r\n"
        "Comments:            \r\n"
        "          Rapide, \x87"
        "a marche.\r\n";
    EXPECT_EQ(readFile(report), expected);
    EXPECT_EQ(session->standardOutput(), expected);
}

TEST_F(AppDraftTest, EscLeavesTheReopenedFileAsItWas) {
    const std::string draft = expectedDraft("12/22/26");
    {
        std::FILE* f = std::fopen(draftPath().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(draft.data(), 1, draft.size(), f);
        std::fclose(f);
    }
    start({"--edit", draftPath()});
    // Typing right after the field is entered replaces "Zed", which is why the new name is awaited
    // from column 24 on. The changed form then differs from the file that Esc must leave alone.
    session->keys("Someone else");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Someone else")) << session->screenText();
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0);
    EXPECT_EQ(readFile(draftPath()), draft);
    EXPECT_FALSE(fs::exists(directory / "GAME12.QC"));
}

// A draft saved with a rating out of range: F10 stops at the rating's Invalid Input box, as
// leaving the field would, and nothing is written until the rating is put right.
TEST_F(AppDraftTest, AReopenedNumberOutOfRangeIsCheckedOnFinishing) {
    std::string draft = expectedDraft("12/22/26");
    const std::string bar = "[********--] (8 of 10)";
    draft.replace(draft.find(bar), bar.size(), "12");
    {
        std::FILE* f = std::fopen(draftPath().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(draft.data(), 1, draft.size(), f);
        std::fclose(f);
    }
    start({"--edit", draftPath()});
    session->key("F10");
    ASSERT_TRUE(session->waitForText("Invalid Input!")) << session->screenText();
    ASSERT_TRUE(session->waitForText("0 - 10")) << session->screenText();
    EXPECT_TRUE(session->waitForTextAt(8, 25, "- RATE THIS RELEASE ON A SCALE OF 0-10"))
        << session->screenText();
    EXPECT_FALSE(fs::exists(directory / "GAME12.QC"));
    EXPECT_EQ(readFile(draftPath()), draft);  // the draft stays

    session->key("Enter");  // the box's OK
    ASSERT_TRUE(session->waitForGone("Invalid Input!")) << session->screenText();
    session->keys("8");  // typed over the refused text
    ASSERT_TRUE(session->waitForTextAt(24, 7, "8 ")) << session->screenText();
    session->key("F10");
    ASSERT_TRUE(session->waitForTextAt(10, 5, "FAILED WAREZ REPORT")) << session->screenText();
    session->key("Enter");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_NE(
        readFile((directory / "GAME12.QC").string()).find("Description:            A shoot-em-up"),
        std::string::npos);
    EXPECT_FALSE(fs::exists(draftPath()));
}

// Finishing removes the draft that was read and nothing else: not /dev/stdin that a draft
// was read through, not a link to a draft, not what the link points to.
TEST_F(AppDraftTest, OnlyTheDraftReadIsRemoved) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string standardInput;
        const char* link;  // made to point at the draft, when given
        bool draftRemoved;
    };
    const std::string link = (directory / "LINK.save").string();
    const Case cases[] = {
        {"the draft itself", {"--edit", draftPath()}, "", nullptr, true},
        {"the draft through /dev/stdin", {"--edit", "/dev/stdin"}, draftPath(), nullptr, false},
        {"a link to the draft", {"--edit", link}, "", "LINK.save", false},
    };
    const std::string draft = expectedDraft("12/22/26");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(directory / "GAME12.QC");
        fs::remove(link);
        {
            std::FILE* f = std::fopen(draftPath().c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(draft.data(), 1, draft.size(), f);
            std::fclose(f);
        }
        if (c.link != nullptr) fs::create_symlink("GAME12.QC.save", link);
        harness::SessionOptions o = options(c.arguments);
        o.standardInputPath = c.standardInput;
        session = std::make_unique<PtySession>(o);
        ASSERT_TRUE(session->waitForText(formReady)) << session->screenText();
        session->key("F10");
        ASSERT_TRUE(session->waitForTextAt(10, 5, "FAILED WAREZ REPORT")) << session->screenText();
        session->key("Enter");
        EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
        EXPECT_TRUE(fs::exists(directory / "GAME12.QC"));
        EXPECT_EQ(fs::exists(draftPath()), !c.draftRemoved);
        if (c.link != nullptr) {
            EXPECT_TRUE(fs::is_symlink(link));
        }
        EXPECT_TRUE(fs::exists("/dev/stdin"));
    }
}

// A good report with line `index` (0 the heading) replaced, or cut after `keep` lines.
std::string reportWith(std::size_t index, const std::string& line, std::size_t keep = 99) {
    std::vector<std::string> lines = {
        "-----Quorvandel Quality Control Review form-----",
        "Review Completed by:    Zed",
        "Date:                   12/22/26",
        "Title:                  GAME12.ZIP",
        "Description:            A shoot-em-up",
        "Number of Disks:        3",
        "Type of Program:        GAME",
        "Status:                 PASSED",
        "Rating:                 [********--] (8 of 10)",
        "Operating Systems:      DOS  ",
        "Hardware Requirements:  SB   ",
        "Comments:            ",
        "          Fast.",
    };
    if (index < lines.size()) lines[index] = line;
    if (index == lines.size()) lines.push_back(line);
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < keep; ++i) text += lines[i] + "\r\n";
    return text;
}

TEST_F(AppDraftTest, ABadFileEndsTheRunBeforeTheTerminalIsTouched) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;  // after "qcreview: FILE"
    };
    const std::string many = reportWith(13, "          2") +
                             "          3\r\n          4\r\n"
                             "          5\r\n          6\r\n";
    const Case cases[] = {
        {"empty", "", ":1: the file is empty, not a review report or draft of qcreview"},
        {"wrong first line", reportWith(0, "Quorvandel Review"),
         ":1: not a review report or draft of qcreview (its first line reads \"-----Quorvandel "
         "Quality Control Review form-----\" or \"-----Quorvandel Quality Control Review "
         "draft-----\")"},
        {"lines ending in LF", "-----Quorvandel Quality Control Review form-----\nZed\n",
         ":1: the line ends in LF alone (every line ends in CR LF)"},
        {"unknown program type", reportWith(6, "Type of Program:        GAMES"),
         ":7: unknown program type \"GAMES\""},
        {"unknown system", reportWith(9, "Operating Systems:      DOS  AMIGA  "),
         ":10: unknown system name \"AMIGA\""},
        {"unknown hardware", reportWith(10, "Hardware Requirements:  GPU   "),
         ":11: unknown hardware name \"GPU\""},
        {"a value longer than its field", reportWith(3, "Title:                  TOOLONGNAME.ZIP"),
         ":4: the zip name is longer than its field (11 characters, at most 8)"},
        {"more comment lines than the memo holds", many,
         ":18: more comment lines than the memo holds (5)"},
        {"an escape sequence", reportWith(4, "Description:            \x1b]2;owned\x07"),
         ":5: a control character (1Bh) in the line"},
        {"a UTF-8 character the PC character set lacks",
         reportWith(4, "Description:            \xE6\x97\xA5\xE6\x9C\xAC"),
         ":5: the character U+65E5 is not in the PC character set (code page 437)"},
        {"cut short", reportWith(0, "-----Quorvandel Quality Control Review form-----", 5),
         ":6: the file ends where the \"Number of Disks:\" line should be"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (directory / ("BAD" + std::to_string(++n) + ".QC")).string();
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
            std::fclose(f);
        }
        session = std::make_unique<PtySession>(options({"--edit", path}));
        EXPECT_EQ(session->waitForExit(), 2);
        EXPECT_EQ(session->standardError(), "qcreview: " + path + c.error + "\n");
        EXPECT_EQ(session->terminalOutput(), "");  // not a byte to the terminal
        EXPECT_EQ(session->standardOutput(), "");
        EXPECT_EQ(readFile(path), c.bytes);  // the file as it was
    }
    const std::string missing = (directory / "NONE.QC").string();
    session = std::make_unique<PtySession>(options({"--edit", missing}));
    EXPECT_EQ(session->waitForExit(), 2);
    EXPECT_EQ(session->standardError(),
              "qcreview: " + missing + ": cannot be opened: No such file or directory\n");
    EXPECT_EQ(session->terminalOutput(), "");
    // Nothing but the bad files themselves: no report, no draft.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), n);
}

TEST_F(AppDraftTest, EditTakesOneFileAndNothingMore) {
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const Case cases[] = {
        {{"--edit"}, "qcreview: --edit needs the FILE to open, a report or a draft\n"},
        {{"--edit", "A.QC", "B.ZIP"},
         "qcreview: --edit takes one FILE and nothing after it (the form takes its archive "
         "name from the file)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        session = std::make_unique<PtySession>(options(c.arguments));
        EXPECT_EQ(session->waitForExit(), 2);
        // One line of reason, then where help is; not the whole usage text.
        EXPECT_EQ(session->standardError(), c.reason + "Try 'qcreview --help'.\n");
        EXPECT_EQ(session->terminalOutput(), "");
    }
}

}  // namespace

namespace {

// A signal while the report file is being flushed to a slow disk (the preloaded shim makes
// fsync take its time): a hang-up or a kill lets the write finish and then ends the run with
// its status; Ctrl-C or another deadly signal ends it at once, the unfinished file taken
// with it. Never is a temporary file left.
TEST_F(AppDraftTest, ASignalWhileTheReportIsFlushed) {
    struct Case {
        const char* name;
        int signalNumber;  // 0: the terminal closed
        int status;
        int endingSignal;  // the signal the program died of, 0 when it exited
        bool reportWritten;
    };
    const Case cases[] = {
        {"SIGHUP", SIGHUP, 129, 0, true},
        {"SIGTERM", SIGTERM, 143, 0, true},
        {"the terminal closed", 0, 129, 0, true},
        {"Ctrl-C", SIGINT, 130, SIGINT, false},
        {"SIGUSR1", SIGUSR1, 128 + SIGUSR1, SIGUSR1, false},
    };
    harness::TemporaryFolder marks("qc-mark");
    const fs::path mark = marks.path / "in-fsync";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(directory)) fs::remove(entry.path());
        fs::remove(mark);
        {
            std::FILE* f = std::fopen((directory / "GAME12.QC").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("the earlier review", f);
            std::fclose(f);
        }
        session = std::make_unique<PtySession>(withFileShim(
            options({"game12.zip"}),
            {{"QC_SHIM_SLOW_FSYNC_MS", "700"}, {"QC_SHIM_FSYNC_MARK", mark.string()}}));
        ASSERT_TRUE(session->waitForText(formReady)) << session->screenText();
        session->keys("Zed");
        ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed")) << session->screenText();
        session->key("F10");
        ASSERT_TRUE(session->waitUntil([&] { return fs::exists(mark); }, PtySession::defaultTimeout,
                                       std::chrono::milliseconds(5)));
        if (c.signalNumber != 0) {
            session->signal(c.signalNumber);
        } else {
            session->closeTerminal();
        }
        EXPECT_EQ(session->waitForExit(), c.status) << session->standardError();
        EXPECT_EQ(session->endingSignal(), c.endingSignal);
        const std::string report = readFile((directory / "GAME12.QC").string());
        if (c.reportWritten) {
            EXPECT_EQ(report, session->standardOutput());
            EXPECT_NE(report.find("Review Completed by:    Zed\r\n"), std::string::npos);
            EXPECT_EQ(report.substr(report.size() - 23), "Comments:            \r\n");
        } else {
            EXPECT_EQ(report, "the earlier review");
        }
        // The report file alone: no temporary file, no draft.
        EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);
    }
}

}  // namespace
