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

// Each test starts one review, edits the comments, waits until the reflowed text is on the screen
// and then leaves with OK. The report can be read only after that, so comments() comes after
// finishWhenShown().
class MemoReviewTest : public AppTest {
protected:
    // Starts a review, goes to the comments and types there (Ins first for insert mode).
    void startInComments(bool insert) {
        session = std::make_unique<PtySession>(options({"game.zip"}));
        ASSERT_TRUE(session->waitForText("Press Tab to change Fields. F10 to finish"))
            << session->screenText();
        session->key("Alt-c");
        // Positions here are column first, then row; rowText takes the row first, then the first
        // and last column. Without this wait the keys could reach the field that had the cursor
        // before.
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
    // The report's comments, from its label to its end.
    std::string comments() {
        // The report goes both to standard output and to GAME.QC, and the two must be the same.
        // This helper returns a value, so it can use EXPECT_ but not ASSERT_; a missing label
        // gives an empty string, since substr(npos) would throw.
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
    // The cursor is on the c, so the three Dels must take c, d and e. The word moves up a row on
    // the way, and the later Dels must find the cursor moved with it.
    keys({"Home", "Right", "Right", "Del", "Del", "Del"});
    finishWhenShown(eightWords + "abfghijk");
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          " + eightWords + "abfghijk \r\n"
              "          rest\r\n");
}

TEST_F(MemoReviewTest, BackspaceAfterAPullUpDeletesTheCharactersBeforeTheCursor) {
    startInComments(true);
    session->keys(eightWords + "abcdefghijk rest");
    ASSERT_TRUE(session->waitForTextAt(10, 20, "abcdefghijk rest")) << session->screenText();
    // Here the cursor is on the d, and c, b and a go in turn, leaving defghijk.
    keys({"Home", "Right", "Right", "Right", "Backspace", "Backspace", "Backspace"});
    finishWhenShown(eightWords + "defghijk");
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          " + eightWords + "defghijk \r\n"
              "          rest\r\n");
}

TEST_F(MemoReviewTest, AnOvertypedSpaceThatPullsItsWordUpLeavesTheCursorAfterIt) {
    startInComments(false);
    session->keys("hello " + std::string(46, 'w'));
    ASSERT_TRUE(session->waitForTextAt(10, 20, std::string(46, 'w'))) << session->screenText();
    keys({"Home", "Right", "Right"});
    // The blank replaces the third w, so 46 letters become 2, a blank and 43. The short word joins
    // hello on row 19, and the Z must follow it there and not overwrite one of the 43.
    session->keys(" Z");
    finishWhenShown("hello ww Z");
    EXPECT_EQ(comments(),
              "Comments:            \r\n"
              "          hello ww Z\r\n"
              "          " + std::string(43, 'w') + "\r\n");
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

}  // namespace
