// Resizing the terminal under the review form: the picture is drawn once the size has
// settled, at its centred place, cell for cell the same; a growth that leaves the form
// where it was sends no clear and redraws nothing that is already right.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using namespace std::chrono_literals;
using harness::Cell;

bool sameLook(const Cell& a, const Cell& b) {
    return a.character == b.character && a.foreground == b.foreground &&
           a.background == b.background && a.bold == b.bold && a.underline == b.underline &&
           a.blink == b.blink && a.reverse == b.reverse;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class TerminalResizeTest : public AppTest {
protected:
    void start(int columns = 80, int rows = 25) {
        harness::SessionOptions o = options({"/tmp/dl/game12.zip"});
        o.columns = columns;
        o.rows = rows;
        session = std::make_unique<harness::PtySession>(o);
        ASSERT_TRUE(session->waitForText("- ENTER YOUR VOXA USER HANDLE")) << session->screenText();
        session->keys("Zed");
        ASSERT_TRUE(session->waitForText("User Name:  Zed")) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        // Where the cursor and the field are within the picture.
        cursorColumn = session->cursorColumn() - left();
        cursorRow = session->cursorRow() - top();
        const std::string line = session->rowText(cursorRow + top());
        const auto at = line.find("User Name:  Zed");
        ASSERT_NE(at, std::string::npos);
        // Columns, not bytes: the frame's lines are several bytes each.
        int column = 1;
        for (std::size_t i = 0; i < at; ++i) {
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
        }
        nameColumn = column - left();
    }
    int left() { return (session->columns() - 80) / 2; }
    int top() { return (session->rows() - 25) / 2; }
    // The User Name line at the picture's place now, from the label on.
    std::string nameLine(std::size_t length) {
        return session->rowText(top() + cursorRow, left() + nameColumn,
                                left() + nameColumn + static_cast<int>(length) - 1);
    }
    // The 80 x 25 picture as it shows at its centred place on the terminal now.
    std::vector<Cell> picture() {
        const int left = (session->columns() - 80) / 2;
        const int top = (session->rows() - 25) / 2;
        std::vector<Cell> cells;
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                cells.push_back(session->cell(left + column, top + row));
            }
        }
        return cells;
    }
    // Every cell of the picture as it was, and blanks in the default colours around it.
    void expectPicture(const std::vector<Cell>& was) {
        const std::vector<Cell> now = picture();
        ASSERT_EQ(now.size(), was.size());
        int differing = 0;
        std::string where;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (sameLook(now[i], was[i])) continue;
            ++differing;
            where += ' ';
            where += std::to_string(i % 80 + 1) + "," + std::to_string(i / 80 + 1) + ":" +
                     std::to_string(static_cast<int>(was[i].character)) + "->" +
                     std::to_string(static_cast<int>(now[i].character));
        }
        EXPECT_EQ(where, "");
        EXPECT_EQ(differing, 0) << session->screenText();
        const int left = (session->columns() - 80) / 2;
        const int top = (session->rows() - 25) / 2;
        int marginNotBlank = 0;
        for (int row = 1; row <= session->rows(); ++row) {
            for (int column = 1; column <= session->columns(); ++column) {
                if (column > left && column <= left + 80 && row > top && row <= top + 25) {
                    continue;
                }
                marginNotBlank += sameLook(session->cell(column, row), Cell{}) ? 0 : 1;
            }
        }
        EXPECT_EQ(marginNotBlank, 0) << session->screenText();
        EXPECT_EQ(session->cursorColumn(), left + cursorColumn) << "the cursor after Zed";
        EXPECT_EQ(session->cursorRow(), top + cursorRow);
    }
    // Resizes one column and one row at a time (a window's corner being dragged), `gap`
    // apart, reading the output meanwhile as a terminal does.
    void storm(int toColumns, int toRows, std::chrono::milliseconds gap) {
        while (session->columns() != toColumns || session->rows() != toRows) {
            const int columns = session->columns() + (toColumns > session->columns()   ? 1
                                                      : toColumns < session->columns() ? -1
                                                                                       : 0);
            const int rows = session->rows() + (toRows > session->rows()   ? 1
                                                : toRows < session->rows() ? -1
                                                                           : 0);
            session->resize(columns, rows);
            session->waitUntil([] { return false; }, gap);
        }
    }

    int cursorColumn = 0;  // within the picture, 1-based
    int cursorRow = 0;
    int nameColumn = 0;  // where "User Name:" starts in the picture
};

TEST_F(TerminalResizeTest, AStormEndingAtAnotherSizeShowsThePictureCellForCellAtItsNewPlace) {
    struct Case {
        const char* name;
        int startColumns, startRows, endColumns, endRows;
    };
    const Case cases[] = {
        {"dragged larger", 80, 25, 100, 45},
        {"dragged smaller", 100, 45, 84, 29},
        {"dragged down to the smallest size", 90, 30, 80, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.startColumns, c.startRows);
        const std::vector<Cell> was = picture();
        const std::size_t before = session->bytesFromProgram();
        storm(c.endColumns, c.endRows, 10ms);
        ASSERT_TRUE(session->waitForQuiet());
        expectPicture(was);
        // Drawn once the size settled, not once for every resize of the storm.
        const std::string sent = session->terminalOutput().substr(before);
        EXPECT_LE(count(sent, "\x1b[2J"), 3u);
        // The form goes on at its new place.
        session->keys("ka");
        ASSERT_TRUE(session->waitForText("User Name:  Zedka")) << session->screenText();
        EXPECT_EQ(nameLine(17), "User Name:  Zedka");
        session.reset();
    }
}

TEST_F(TerminalResizeTest, KeysTypedDuringAStormShowInThePictureDrawnAfterIt) {
    start();
    for (int i = 1; i <= 10; ++i) {
        session->resize(80 + 2 * i, 25 + 2 * i);
        if (i == 5) session->keys("dy");
    }
    ASSERT_TRUE(session->waitForText("User Name:  Zeddy")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->columns(), 100);
    EXPECT_EQ(nameLine(17), "User Name:  Zeddy");
}

TEST_F(TerminalResizeTest, AGrowthThatKeepsTheFormInPlaceSendsOnlyWhatChanged) {
    struct Case {
        const char* name;
        int startColumns, startRows, endColumns, endRows;
    };
    const Case cases[] = {
        {"80 x 25 -> 81 x 26", 80, 25, 81, 26},
        {"101 x 27 -> 101 x 28", 101, 27, 101, 28},
        {"90 x 30 -> 91 x 30", 90, 30, 91, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.startColumns, c.startRows);
        const std::vector<Cell> was = picture();
        const std::size_t before = session->bytesFromProgram();
        session->resize(c.endColumns, c.endRows);
        // The cursor is placed again once the size has settled: that is all that comes.
        ASSERT_TRUE(session->waitUntil([&] { return session->bytesFromProgram() > before; }));
        ASSERT_TRUE(session->waitForQuiet());
        const std::string sent = session->terminalOutput().substr(before);
        EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);
        EXPECT_EQ(sent.find("User Name"), std::string::npos) << "the form was sent again";
        expectPicture(was);
        session->keys("o");
        ASSERT_TRUE(session->waitForText("User Name:  Zedo")) << session->screenText();
        session.reset();
    }
}

// More pictures than a slow terminal can take: output waits in the program, a newer picture
// takes the place of one not yet sent, and what the terminal shows in the end is the newest
// picture, cell for cell (as a full redraw at a new place shows it).
TEST_F(TerminalResizeTest, OnASlowLinkTheNewestPictureIsWhatTheTerminalShows) {
    start();
    session->limitReading(6000);
    for (int i = 1; i <= 12; ++i) {
        session->resize(80 + 2 * (i % 2), 25 + 2 * (i % 2));  // the picture moves each time
        session->waitUntil([] { return false; }, 60ms);
        session->keys(std::string(1, static_cast<char>('a' + i)));
    }
    ASSERT_TRUE(session->waitForText("User Name:  Zedbcdefghijklm", 20s)) << session->screenText();
    session->limitReading(0);
    ASSERT_TRUE(session->waitForQuiet());
    const std::vector<Cell> shown = picture();
    const int column = session->cursorColumn() - left();
    const int row = session->cursorRow() - top();
    session->resize(90, 31);
    ASSERT_TRUE(session->waitUntil([&] { return session->cursorColumn() == 5 + column; }));
    ASSERT_TRUE(session->waitForQuiet());
    cursorColumn = column;
    cursorRow = row;
    expectPicture(shown);
}

TEST_F(TerminalResizeTest, AResizeAfterAQuietSpellIsDrawnAtOnceAndTheStormAfterItWhenItSettles) {
    start();
    const std::vector<Cell> was = picture();
    // The first resize moves the picture (its top left corner to 10, 4) and is drawn without
    // waiting for the size to settle: it shows while the resizes after it keep coming, 10 ms
    // apart, which hold every later picture back until the size has settled.
    session->resize(90, 31);
    bool shownDuringTheStorm = false;
    for (int i = 1; i <= 20; ++i) {
        session->waitUntil(
            [&] {
                shownDuringTheStorm = shownDuringTheStorm || session->cell(10, 4).character == U'╒';
                return false;
            },
            10ms);
        session->resize(90 + i, 31 + i);
    }
    EXPECT_TRUE(shownDuringTheStorm) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    expectPicture(was);
}

TEST_F(TerminalResizeTest, AShrinkThenAGrowthToANewSizeWithinTheSettlingTimeShowsTheWholeForm) {
    // The shrink may have cut the picture, so the growth after it cannot count on what the
    // terminal kept: 80 x 25 -> 60 x 20 -> 100 x 30 within 40 ms.
    start();
    const std::vector<Cell> was = picture();
    session->resize(60, 20);
    session->waitUntil([] { return false; }, 15ms);
    session->resize(100, 30);
    ASSERT_TRUE(session->waitForQuiet());
    expectPicture(was);
}

TEST_F(TerminalResizeTest, AShrinkWithinTheSettlingTimeRedrawsEvenWhereThePictureStaysInPlace) {
    // 80 x 26 is drawn at once; a shrink to 60 x 20 and a growth to 81 x 26 right after it
    // leave the picture's place as it was, but the shrink may have cut the picture: the
    // whole form is drawn again.
    start();
    const std::vector<Cell> was = picture();
    std::size_t before = session->bytesFromProgram();
    session->resize(80, 26);
    ASSERT_TRUE(session->waitUntil([&] { return session->bytesFromProgram() > before; }));
    before = session->bytesFromProgram();
    session->resize(60, 20);
    session->resize(81, 26);
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_NE(session->terminalOutput().find("\x1b[2J", before), std::string::npos);
    expectPicture(was);
}

TEST_F(TerminalResizeTest, AGrowthWithoutAnAlternateScreenRedrawsTheForm) {
    // A terminal without an alternate screen (vt100 has no smcup) may pull lines back from
    // its scrollback as it grows: the picture it shows is not to be trusted.
    harness::SessionOptions o = options({"/tmp/dl/game12.zip"});
    o.term = "vt100";
    session = std::make_unique<harness::PtySession>(o);
    ASSERT_TRUE(session->waitForText("- ENTER YOUR VOXA USER HANDLE")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    const std::size_t before = session->bytesFromProgram();
    session->resize(81, 26);
    ASSERT_TRUE(session->waitUntil([&] { return session->bytesFromProgram() > before; }));
    ASSERT_TRUE(session->waitForQuiet());
    const std::string sent = session->terminalOutput().substr(before);
    EXPECT_NE(sent.find("\x1b[2J"), std::string::npos) << harness::visibleBytes(sent);
}

TEST_F(TerminalResizeTest, AShrinkAndAGrowthBackBeforeTheRedrawStillRedrawEverything) {
    start(100, 45);
    const std::vector<Cell> was = picture();
    // The terminal cuts the picture on the shrink; back at the old size, the program must
    // not take what the terminal shows for what it drew.
    const std::size_t before = session->bytesFromProgram();
    session->resize(85, 30);
    session->resize(100, 45);
    ASSERT_TRUE(session->waitUntil([&] { return session->bytesFromProgram() > before; }));
    ASSERT_TRUE(session->waitForQuiet());
    expectPicture(was);
}

TEST_F(TerminalResizeTest, ASecondSignalForTheSizeJustDrawnDrawsNothing) {
    // A terminal that sets its pixel size apart from its cells sends two signals for one
    // resize; the second finds the size the first one drew.
    start();
    const std::vector<Cell> was = picture();
    const std::size_t before = session->bytesFromProgram();
    session->resize(81, 26);  // the form stays in place: the cursor is placed again, no more
    ASSERT_TRUE(session->waitUntil([&] { return session->bytesFromProgram() > before; }));
    const std::size_t drawn = session->bytesFromProgram();
    session->signal(SIGWINCH);
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->bytesFromProgram(), drawn)
        << harness::visibleBytes(session->terminalOutput().substr(drawn));
    expectPicture(was);
    session->keys("o");
    ASSERT_TRUE(session->waitForText("User Name:  Zedo")) << session->screenText();
}

// Each resize after a quiet spell is drawn at once; the shrink in between cut the picture on
// the terminal (100 -> 85 columns cuts its last five), so neither the shrink nor the growth
// after it may take the terminal's cells for what was drawn.
TEST_F(TerminalResizeTest, AShrinkThatCutsThePictureThenAGrowthAfterQuietSpellsShowTheWholeForm) {
    struct Case {
        const char* name;
        int columns, rows;
    };
    const Case cases[] = {
        {"narrower, then wider than at the start", 85, 30},
        {"narrower than the picture, then wider", 70, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(100, 30);
        const std::vector<Cell> was = picture();
        session->resize(c.columns, c.rows);
        ASSERT_TRUE(session->waitForQuiet());
        if (c.columns >= 80) expectPicture(was);
        session->resize(101, 30);
        ASSERT_TRUE(session->waitForQuiet());
        expectPicture(was);
        session.reset();
    }
}

}  // namespace
