// Whole reviews in a real terminal: qcreview in a pseudo-terminal, its screen read back
// through libvterm, keys and clicks sent as xterm sends them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using AppReviewTest = AppTest;

TEST_F(AppReviewTest, OpeningScreen) {
    start({"/tmp/dl/game12.zip"});
    ASSERT_TRUE(session->waitForQuiet());
    const std::string expected =
        "    ╒══════════════ QUORVANDEL QUALITY CONTROL REVIEW form ═══════════════╕     \n"
        "    │                                                                     │     \n"
        "    │      User Name:                                  Date:  " +
        todayText() +
        "    │     \n"
        "    │       Zip Name:  GAME12  .ZIP                                       │     \n"
        "    │    Description:                                                     │     \n"
        "    │      Num Disks:  1                                   HARDWARE:      │     \n"
        "    │         Rating:                                      [ ] 486        │     \n"
        "    │                                                      [ ] 386        │     \n"
        "    │                                                      [ ] NPU        │     \n"
        "    │                  PROGRAM TYPE:        SYSTEM:        [ ] 8MB        │     \n"
        "    │                  ( ) APPLICATION      [ ] DOS        [ ] 4MB        │     \n"
        "    │   ┌─────────┐    ( ) GAME             [ ] WINDOWS    [ ] SB         │     \n"
        "    │   │(∙) Pass │    ( ) UTILITY          [ ] NT         [ ] MIDI       │     \n"
        "    │   │( ) Fail │    ( ) ADD-ON           [ ] OS/2       [ ] CDROM      │     \n"
        "    │   └─────────┘    ( ) DATA/TEXT        [ ] CONSOLE    [ ] TAPE       │     \n"
        "    │                  (∙) OTHER            [ ] ANY        [ ] NET        │     \n"
        "    │   Comments:                                                         │     \n"
        "    │   ┌──────────────────────────────────────────────────┐              │     \n"
        "    │   │                                                  │              │     \n"
        "    │   │                                                  │      OK   ▄  │     \n"
        "    │   │                                                  │     ▀▀▀▀▀▀▀  │     \n"
        "    │   │                                                  │     Abort ▄  │     \n"
        "    │   └──────────────────────────────────────────────────┘     ▀▀▀▀▀▀▀  │     \n"
        "    ╘═════════════ Press Tab to change Fields. F10 to finish ═════════════╛     \n"
        "       - ENTER YOUR VOXA USER HANDLE                                            ";
    EXPECT_EQ(session->screenText(), expected);
    EXPECT_EQ(session->rowText(4, 24, 35), "GAME12  .ZIP");
    EXPECT_EQ(session->rowText(3, 56, 70), "Date:  " + todayText());
    EXPECT_EQ(session->rowText(13, 10, 18), "(∙) Pass ");
    EXPECT_EQ(session->rowText(20, 65, 72), "  OK   ▄");
    EXPECT_EQ(session->rowText(24, 19, 61), " Press Tab to change Fields. F10 to finish ");
    EXPECT_EQ(session->cursorColumn(), 24);
    EXPECT_EQ(session->cursorRow(), 3);
    // Colours as the terminal shows them: PC blue (1) is ANSI blue (4) once bits 0 and 2
    // swap; light cyan on blue for the frame, light green on black in the focused field.
    const harness::Cell frame = session->cell(5, 2);
    EXPECT_EQ(frame.background.index, 4);
    EXPECT_EQ(frame.foreground.index, 14);
    const harness::Cell field = session->cell(24, 3);
    EXPECT_EQ(field.foreground.index, 10);
    EXPECT_EQ(field.background.index, 0);
    const harness::Cell title = session->cell(25, 1);
    EXPECT_EQ(title.foreground.index, 11);  // yellow
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(AppReviewTest, ACompleteReviewTypedAndClicked) {
    start();
    session->keys("Zed");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed")) << session->screenText();
    toItem("Tab", "- ENTER NAME OF FIRST ZIP FILE");
    session->keys("game12");
    toItem("Tab", "- ENTER A BRIEF DESCRIPTION OF FILE");
    session->keys("A shoot-em-up with 40 levels");
    toItem("Alt-n", "- ENTER THE TOTAL NUMBER OF FILES");
    session->keys("3");
    toItem("Alt-r", "- RATE THIS RELEASE ON A SCALE OF 0-10");
    session->keys("8");
    // A click wins over keys still on their way, so each waits for what came before.
    ASSERT_TRUE(session->waitForTextAt(24, 7, "8")) << session->screenText();
    // A click on GAME in the program-type group.
    session->click(24, 12);
    ASSERT_TRUE(session->waitForTextAt(24, 12, "(∙) GAME")) << session->screenText();
    // Check boxes: DOS and ANY by clicks, then SB and CDROM with the keys.
    session->click(45, 11);
    ASSERT_TRUE(session->waitForTextAt(45, 11, "[X] DOS")) << session->screenText();
    session->click(45, 16);
    ASSERT_TRUE(session->waitForTextAt(45, 16, "[X] ANY")) << session->screenText();
    toItem("Tab", "- MARK ALL SPECIAL HARDWARE REQUIREMENTS");
    for (int i = 0; i < 5; ++i) session->key("Down");
    session->key("Space");
    session->key("Down");
    session->key("Down");
    session->key("Space");
    ASSERT_TRUE(session->waitForTextAt(60, 14, "[X] CDROM")) << session->screenText();
    toItem("Alt-c", "- PLEASE ENTER A FEW LINES THAT DESCRIBE WHAT THIS PROGRAM DOES.");
    session->keys("Fast and loud, with a soundtrack that fits the game well. Runs fine.");
    ASSERT_TRUE(session->waitForTextAt(10, 20, "game well. Runs fine.")) << session->screenText();
    session->click(67, 20);  // OK
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();

    const std::string expected =
        zedsPassedReport(todayText(), "A shoot-em-up with 40 levels",
                         "          Fast and loud, with a soundtrack that fits the \r\n"
                         "          game well. Runs fine.\r\n");
    EXPECT_EQ(session->standardOutput(), expected);
    EXPECT_EQ(readFile(directory / "GAME12.QC"), expected);
    EXPECT_EQ(session->standardError(), "");
    // The terminal is given back before the report is printed.
    EXPECT_FALSE(session->altScreen());
    EXPECT_FALSE(session->mouseReporting());
}

TEST_F(AppReviewTest, AFailedReleaseThroughTheFailureDialog) {
    start({"c:\\files\\abcdefghij.zip"});
    session->keys("Zed");
    toItem("Alt-f", "- SPECIFY WHETHER THIS RELEASE PASSES OR FAILS");
    ASSERT_TRUE(session->waitForTextAt(10, 14, "(∙) Fail")) << session->screenText();
    session->key("F10");
    ASSERT_TRUE(session->waitForTextAt(10, 5, "FAILED WAREZ REPORT")) << session->screenText();
    ASSERT_TRUE(session->waitForTextAt(8, 25, "SELECT REASON FOR FAILURE"))
        << session->screenText();
    session->key("Down");
    session->key("Down");
    ASSERT_TRUE(session->waitForTextAt(10, 7, "(∙) FAKE")) << session->screenText();
    session->key("Enter");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    const std::string output = session->standardOutput();
    EXPECT_NE(output.find("Title:                  ABCDEFGH.ZIP\r\n"
                          "Description:            \r\n"
                          "Number of Disks:        1\r\n"
                          "Type of Program:        OTHER\r\n"
                          "Status:                 FAILED\r\n"
                          "Reason for Failure:     FAKE\r\n"
                          "Operating Systems:      \r\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Rating:"), std::string::npos);
    EXPECT_EQ(readFile(directory / "ABCDEFGH.QC"), output);
}

// The comments are re-wrapped once more when the review is finished: a word typed on the next
// line, where it would have fitted the line above, joins that line in the report.
TEST_F(AppReviewTest, CommentsAreReflowedIntoTheReport) {
    start({"hello.zip"});
    toItem("Alt-c", "- PLEASE ENTER A FEW LINES THAT DESCRIBE WHAT THIS PROGRAM DOES.");
    session->keys("hello ");
    session->key("Down");
    session->keys("world");
    ASSERT_TRUE(session->waitForTextAt(10, 20, "world")) << session->screenText();
    EXPECT_EQ(session->rowText(19, 10, 15), "hello ");  // on screen still two lines
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    const std::string output = session->standardOutput();
    const std::string comments =
        "Comments:            \r\n"
        "          hello world\r\n";
    ASSERT_GE(output.size(), comments.size());
    EXPECT_EQ(output.substr(output.size() - comments.size()), comments) << output;
    EXPECT_EQ(readFile(directory / "HELLO.QC"), output);
}

TEST_F(AppReviewTest, EscAbortsWithoutAFile) {
    start({"game.zip"});
    session->keys("Zed");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed")) << session->screenText();
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0);
    EXPECT_EQ(session->standardOutput(), "");
    EXPECT_EQ(session->standardError(), "Operation Aborted!!\n");
    EXPECT_TRUE(fs::is_empty(directory));
    EXPECT_FALSE(session->altScreen());
}

// The rating refused with the out-of-range box; the box closed by its OK button or by the
// close mark on its top border; the form back as it was, the rating still focused, and the
// rejected text typed over.
TEST_F(AppReviewTest, AnOutOfRangeRatingAndItsRecovery) {
    struct Case {
        const char* name;
        std::string closing;
    };
    const Case cases[] = {
        {"Enter on OK", harness::xtermKey("Enter")},
        // The box is 44 x 10 from (18, 7); the close mark is the "■" of its "[■]".
        {"a click on the close mark",
         harness::sgrMousePress(21, 7) + harness::sgrMouseRelease(21, 7)},
    };
    // The screen, the rating's two cells apart.
    const auto screenApartFromRating = [&] {
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) {
            rows.push_back(row == 7
                               ? session->rowText(row, 1, 23) + "|" + session->rowText(row, 26, 80)
                               : session->rowText(row));
        }
        return rows;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        toItem("Alt-r", "- RATE THIS RELEASE ON A SCALE OF 0-10");
        ASSERT_TRUE(session->waitForQuiet());
        const std::vector<std::string> before = screenApartFromRating();
        session->keys("11");  // full: the field tries to move on and is refused
        ASSERT_TRUE(session->waitForText(" Invalid Input! ")) << session->screenText();
        ASSERT_TRUE(session->waitForText(" The number you entered is out of range. "));
        ASSERT_TRUE(session->waitForText("0 - 10")) << session->screenText();
        ASSERT_TRUE(session->waitForTextAt(20, 7, "[■]")) << session->screenText();
        session->write(c.closing);
        ASSERT_TRUE(session->waitForGone(" Invalid Input! ")) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        // The form beneath is back as it was.
        EXPECT_EQ(session->rowText(12, 5, 75),
                  "│   ┌─────────┐    ( ) GAME             [ ] WINDOWS    [ ] SB         │");
        EXPECT_EQ(screenApartFromRating(), before);
        EXPECT_EQ(session->rowText(7, 24, 25), "11");
        EXPECT_EQ(session->cursorRow(), 7);
        session->keys("7");  // the rejected text is typed over
        ASSERT_TRUE(session->waitForTextAt(24, 7, "7 ")) << session->screenText();
        session->key("F10");
        EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
        EXPECT_NE(
            session->standardOutput().find("Rating:                 [*******---] (7 of 10)\r\n"),
            std::string::npos)
            << session->standardOutput();
        session.reset();
    }
}

TEST_F(AppReviewTest, ReportFileImpossibleToCreate) {
    fs::create_directory(directory / "GAME.QC");
    start({"game.zip"});
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 1);
    EXPECT_NE(session->standardOutput().find("Title:                  GAME.ZIP\r\n"),
              std::string::npos);
    EXPECT_EQ(session->standardError(),
              "Error Opening File GAME.QC.\nqcreview: GAME.QC: Is a directory\n");
}

}  // namespace
