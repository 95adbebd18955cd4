// The comments memo of a whole review in a real terminal: what the reviewer edits there is
// what the report says, byte for byte.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using harness::PtySession;

// The help shown at the foot of the screen while the comments have the cursor; startInComments
// takes it as the sign that typing will land there.
const std::string commentsHelp = "- PLEASE ENTER A FEW LINES THAT DESCRIBE WHAT THIS PROGRAM DOES.";

class MemoReviewTest : public AppTest {
protected:
    // Starts a review, goes to the comments and types there (Ins first for insert mode).
    void startInComments(bool insert) {
        session = std::make_unique<PtySession>(options({"game.zip"}));
        ASSERT_TRUE(session->waitForText("Press Tab to change Fields. F10 to finish"))
            << session->screenText();
        session->key("Alt-c");
        ASSERT_TRUE(session->waitForTextAt(8, 25, commentsHelp)) << session->screenText();
        if (insert) session->key("Ins");
    }
    void keys(const std::vector<std::string>& names) {
        for (const std::string& name : names) session->key(name);
    }
    // Waits for the memo's first row to begin with the text, then finishes with OK.
    void finishWhenShown(const std::string& firstRow) {
        ASSERT_TRUE(session->waitForTextAt(10, 19, firstRow)) << session->screenText();
        session->click(67, 20);  // OK
        ASSERT_EQ(session->waitForExit(), 0) << session->screenText();
    }
    // Waits until the memo's text row (19-22) reads exactly this, padded to its 49 columns.
    void waitForRow(int row, const std::string& text) {
        std::string shown = text.substr(0, 49);
        shown.resize(49, ' ');
        ASSERT_TRUE(session->waitForTextAt(10, row, shown)) << session->screenText();
    }
    void finish() {
        session->click(67, 20);  // OK
        ASSERT_EQ(session->waitForExit(), 0) << session->screenText();
    }
    // The report's comments, from its label to its end.
    std::string comments() {
        const std::string output = session->standardOutput();
        const auto at = output.find("Comments:");
        EXPECT_NE(at, std::string::npos) << output;
        EXPECT_EQ(readFile(directory / "GAME.QC"), output);
        return at == std::string::npos ? std::string() : output.substr(at);
    }
};

// Forty characters with the last blank. An 11-letter word after it would need 51 columns and wraps
// to row 20; cut to 8 letters it needs 48 and is pulled up to row 19.
const std::string eightWords = "aaaa bbbb cccc dddd eeee ffff gggg hhhh ";

TEST_F(MemoReviewTest, DelAfterAPullUpDeletesTheCharactersTheCursorIsOn) {
    startInComments(true);
    session->keys(eightWords + "abcdefghijk rest");
    ASSERT_TRUE(session->waitForTextAt(10, 20, "abcdefghijk rest")) << session->screenText();
    keys({"Home", "Right", "Right", "Del", "Del", "Del"});
    finishWhenShown(eightWords + "abfghijk");
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          " +
                  eightWords +
                  "abfghijk \r\n"
                  "          rest\r\n");
}

TEST_F(MemoReviewTest, BackspaceAfterAPullUpDeletesTheCharactersBeforeTheCursor) {
    startInComments(true);
    session->keys(eightWords + "abcdefghijk rest");
    ASSERT_TRUE(session->waitForTextAt(10, 20, "abcdefghijk rest")) << session->screenText();
    keys({"Home", "Right", "Right", "Right", "Backspace", "Backspace", "Backspace"});
    finishWhenShown(eightWords + "defghijk");
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          " +
                  eightWords +
                  "defghijk \r\n"
                  "          rest\r\n");
}

TEST_F(MemoReviewTest, AnOvertypedSpaceThatPullsItsWordUpLeavesTheCursorAfterIt) {
    startInComments(false);
    session->keys("hello " + std::string(46, 'w'));
    ASSERT_TRUE(session->waitForTextAt(10, 20, std::string(46, 'w'))) << session->screenText();
    keys({"Home", "Right", "Right"});
    session->keys(" Z");
    finishWhenShown("hello ww Z");
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          hello ww Z\r\n"
              "          " +
                  std::string(43, 'w') + "\r\n");
}

TEST_F(MemoReviewTest, LinesTypedOneUnderAnotherKeepTheirWordsApart) {
    startInComments(true);
    session->keys("first");
    keys({"Down", "Home"});
    session->keys("second");
    keys({"Down", "Home"});
    session->keys("third");
    ASSERT_TRUE(session->waitForTextAt(10, 21, "third")) << session->screenText();
    // The words stand on rows of their own while edited; the report fills them into one line,
    // where a blank must part them.
    EXPECT_EQ(session->rowText(20, 10, 15), "second");
    finishWhenShown("first");
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          first second third\r\n");
}

const std::string x42(42, 'x');
const std::string x49(49, 'x');
const std::string x50(50, 'x');

// A word longer than the line is cut at the width and goes on in the next line; editing
// either part of it keeps it one word, on the screen and in the report.
TEST_F(MemoReviewTest, DelInTheFirstPartOfACutWordKeepsItOneWord) {
    startInComments(false);
    session->keys(std::string(52, 'x'));
    waitForRow(20, "xx");
    keys({"Up", "Home", "Del", "Del", "Del"});
    waitForRow(20, "");
    finish();
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          " +
                  x49 + "\r\n");
}

TEST_F(MemoReviewTest, DelInALongWordOfLettersAndDigitsKeepsItOneWord) {
    startInComments(false);
    session->keys("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    waitForRow(20, "YZ0123456789");
    keys({"Up", "Home"});
    for (int i = 0; i < 13; ++i) session->key("Del");
    waitForRow(20, "");
    finish();
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          nopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\n");
}

TEST_F(MemoReviewTest, ASpaceInACutWordPartsItThereAndNowhereElse) {
    startInComments(true);
    session->keys(std::string(52, 'x'));
    waitForRow(20, "xx");
    keys({"Up", "Home"});
    for (int i = 0; i < 10; ++i) session->key("Right");
    session->keys(" ");
    waitForRow(20, x42);
    finish();
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          xxxxxxxxxx \r\n"
              "          " +
                  x42 + "\r\n");
}

TEST_F(MemoReviewTest, ALineTypedUpToTheWidthStaysAWordOfItsOwn) {
    startInComments(false);
    session->keys(x49);
    keys({"Down", "Home"});
    session->keys("data");
    waitForRow(20, "data");
    keys({"Up", "End"});
    session->keys("x");
    ASSERT_TRUE(session->waitUntil([&] { return session->cursorColumn() == 60; }))
        << session->screenText();
    finish();
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          " +
                  x50 +
                  "\r\n"
                  "          data\r\n");
}

// The memo has five lines: a paste fills what fits, character by character, and what does
// not fit is refused with one bell; nothing that was taken is pushed out again.
TEST_F(MemoReviewTest, APasteOf200WordsFillsTheFiveLinesWithOneBell) {
    startInComments(false);
    std::string paste;
    for (int i = 0; i < 20; ++i) {
        if (i > 0) paste += ' ';
        paste += "alpha beta gamma delta epsilon zeta eta theta iota kappa";
    }
    const std::vector<std::string> full = {"alpha beta gamma delta epsilon zeta eta theta ",
                                           "iota kappa alpha beta gamma delta epsilon zeta ",
                                           "eta theta iota kappa alpha beta gamma delta ",
                                           "epsilon zeta eta theta iota kappa alpha beta ",
                                           "gamma delta epsilon zeta eta theta iota kappa alph"};
    ASSERT_TRUE(session->waitForQuiet());
    const int bellsBefore = session->bells();
    session->write(paste);  // one write, as a terminal hands on a paste
    // The window follows the cursor to the fifth line.
    waitForRow(22, full[4]);
    ASSERT_TRUE(session->waitForQuiet());
    for (int row = 19; row <= 22; ++row) waitForRow(row, full[static_cast<std::size_t>(row - 18)]);
    EXPECT_EQ(session->bells() - bellsBefore, 1);
    finish();
    std::string report = "Comments:            \r\n";
    for (const std::string& line : full) report += "          " + line + "\r\n";
    EXPECT_EQ(comments(), report);
}

}  // namespace
