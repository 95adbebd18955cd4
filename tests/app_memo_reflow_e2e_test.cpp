// Word wrap in the Comments memo, key by key, as the terminal shows it: rows whose words
// move sideways are shifted on the terminal, and the picture must stay exactly the one the
// form draws, the border and the rest of the form on those rows included.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using harness::PtySession;
using namespace std::chrono_literals;

constexpr const char* paragraph =
    "The release installs cleanly from both archives and runs well on a plain 386 "
    "with four megabytes; sound works with the SB driver, but setup forgets the port "
    "chosen after a restart.";

// Two cells that look the same: a blank shows its foreground (and bold) only when it is
// underlined or reversed, so the writer need not resend a blank whose foreground changed.
bool sameCell(const harness::Cell& a, const harness::Cell& b) {
    const bool blanks = a.character == U' ' && b.character == U' ' && !a.reverse && !b.reverse &&
                        !a.underline && !b.underline;
    if (blanks) return a.background == b.background && a.blink == b.blink;
    return a.character == b.character && a.foreground == b.foreground &&
           a.background == b.background && a.bold == b.bold && a.reverse == b.reverse &&
           a.underline == b.underline;
}

class AppMemoReflowTest : public AppTest {
protected:
    // One key in one write, and its frame on the screen before the next.
    void keyAndWait(const std::string& bytes) {
        const std::string before = session->screenText();
        const int column = session->cursorColumn();
        const int row = session->cursorRow();
        session->write(bytes);
        session->waitUntil(
            [&] {
                return session->screenText() != before || session->cursorColumn() != column ||
                       session->cursorRow() != row;
            },
            2000ms);
        ASSERT_TRUE(session->waitForIdle());
    }
    // The cells of rows 19-22 outside the memo's text and scroll-bar columns.
    std::vector<harness::Cell> besideTheText() {
        std::vector<harness::Cell> cells;
        for (int row = 19; row <= 22; ++row) {
            for (int column = 1; column <= 80; ++column) {
                if (column >= 10 && column <= 59) continue;
                cells.push_back(session->cell(column, row));
            }
        }
        return cells;
    }
    // The memo's text rows, their colours, and everything beside them as it was at first.
    void expectMemo(const std::vector<std::string>& expected);

    std::vector<harness::Cell> beside;
    harness::Cell textCell;
};

TEST_F(AppMemoReflowTest, WordsWrappedPulledUpAndPushedDownShowTheMemoExactly) {
    session = std::make_unique<PtySession>(options({"game.zip"}));
    ASSERT_TRUE(session->waitForText("- ENTER YOUR VOXA USER HANDLE")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    keyAndWait(harness::xtermKey("Alt-c"));
    ASSERT_EQ(session->cursorRow(), 19);
    beside = besideTheText();
    textCell = session->cell(10, 19);

    for (const char* c = paragraph; *c != '\0'; ++c) keyAndWait(std::string(1, *c));
    EXPECT_EQ(session->rowText(19, 10, 58), "The release installs cleanly from both archives  ");
    EXPECT_EQ(session->rowText(22, 10, 58), "the port chosen after a restart.                 ");

    for (int i = 0; i < 3; ++i) keyAndWait(harness::xtermKey("Up"));
    keyAndWait(harness::xtermKey("Home"));
    for (int i = 0; i < 30; ++i) keyAndWait(harness::xtermKey("Right"));
    for (int i = 0; i < 24; ++i) keyAndWait(harness::xtermKey("Backspace"));

    expectMemo({
        "The rerom both archives and runs well on a plain ",
        "386 with four megabytes; sound works with the SB ",
        "driver, but setup forgets the port chosen after a",
        "restart.                                         ",
    });
    EXPECT_EQ(session->cursorRow(), 19);
    EXPECT_EQ(session->cursorColumn(), 16);

    // In insert mode the words typed there push the rows' words to the right and down.
    keyAndWait(harness::xtermKey("Ins"));
    for (const char c : std::string("quite quickly, ")) keyAndWait(std::string(1, c));
    expectMemo({
        "The requite quickly, rom both archives and runs  ",
        "well on a plain 386 with four megabytes; sound   ",
        "works with the SB driver, but setup forgets the  ",
        "port chosen after a restart.                     ",
    });
    EXPECT_EQ(session->cursorRow(), 19);
    EXPECT_EQ(session->cursorColumn(), 31);
}

void AppMemoReflowTest::expectMemo(const std::vector<std::string>& expected) {
    for (int row = 19; row <= 22; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(session->rowText(row, 10, 58), expected[static_cast<std::size_t>(row - 19)]);
        for (int column = 10; column <= 58; ++column) {
            const harness::Cell cell = session->cell(column, row);
            EXPECT_TRUE(cell.foreground == textCell.foreground &&
                        cell.background == textCell.background)
                << "column " << column << " has another colour";
        }
    }
    const std::vector<harness::Cell> besideAfter = besideTheText();
    ASSERT_EQ(besideAfter.size(), beside.size());
    for (std::size_t i = 0; i < beside.size(); ++i) {
        EXPECT_TRUE(sameCell(besideAfter[i], beside[i])) << "cell " << i << " beside the text";
    }
}

// Every cell of the terminal and the cursor, to compare two pictures.
std::vector<harness::Cell> wholeScreen(PtySession& session) {
    session.pump();
    std::vector<harness::Cell> cells;
    for (int row = 1; row <= session.rows(); ++row) {
        for (int column = 1; column <= session.columns(); ++column) {
            cells.push_back(session.cell(column, row));
        }
    }
    return cells;
}

TEST_F(AppMemoReflowTest, RandomEditingShowsWhatAWholeRedrawShows) {
    // Keys of every kind into the memo, each in a write of its own so that each makes its
    // own frame; then the too-small notice and back, which redraws the whole picture from
    // nothing: the picture built change by change must be that one, cell for cell.
    session = std::make_unique<PtySession>(options({"game.zip"}));
    ASSERT_TRUE(session->waitForText("- ENTER YOUR VOXA USER HANDLE")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    keyAndWait(harness::xtermKey("Alt-c"));
    const std::vector<std::string> keys = {"Backspace", "Del",  "Enter", "Left", "Right",
                                           "Up",        "Down", "Home",  "End",  "Ins"};
    const std::vector<std::string> words = {"a ", "disk ",      "sound ", "installs ",
                                            "x",  "megabytes ", " "};
    unsigned seed = 2026;
    auto next = [&seed](std::size_t below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::size_t>((seed >> 16) % below);
    };
    for (int i = 0; i < 160; ++i) {
        if (next(3) == 0) {
            session->key(keys[next(keys.size())]);
        } else {
            session->keys(std::string(1, words[next(words.size())][0]));
            const std::string& word = words[next(words.size())];
            for (std::size_t k = 1; k < word.size(); ++k) {
                session->waitForQuiet(10ms);
                session->keys(std::string(1, word[k]));
            }
        }
        session->waitForQuiet(10ms);
    }
    ASSERT_TRUE(session->waitForQuiet(200ms));
    // The edits did move text sideways on the terminal (a delete, then an insert).
    const std::string& output = session->terminalOutput();
    EXPECT_NE(output.find("P\x1b["), std::string::npos);
    EXPECT_NE(output.find("@"), std::string::npos);
    const std::vector<harness::Cell> built = wholeScreen(*session);
    const int cursorColumn = session->cursorColumn();
    const int cursorRow = session->cursorRow();

    session->resize(60, 20);
    ASSERT_TRUE(session->waitForText("Please make the terminal at least 80"))
        << session->screenText();
    session->resize(80, 25);
    ASSERT_TRUE(session->waitForGone("Please make the terminal at least 80"));
    ASSERT_TRUE(session->waitForQuiet(200ms));
    const std::vector<harness::Cell> redrawn = wholeScreen(*session);
    ASSERT_EQ(built.size(), redrawn.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        ASSERT_TRUE(sameCell(built[i], redrawn[i]))
            << "column " << i % 80 + 1 << ", row " << i / 80 + 1 << "; the redrawn screen:\n"
            << session->screenText();
    }
    EXPECT_EQ(session->cursorColumn(), cursorColumn);
    EXPECT_EQ(session->cursorRow(), cursorRow);
}

}  // namespace
