/*
 * Checks the screen writer by its effect on the scripted platform's cells, cursor, pointer and
 * console. Tables of cases give positions and the rows expected afterwards, where '.' stands for
 * an untouched cell and, in attribute maps, '#' for a cell in the attribute asked for. Several
 * tests use a window at (10, 5, 30, 8), which is 21 columns by 4 rows, so window position (1, 1)
 * is column 10 of row 5. Others make a small off-screen grid of their own to show that the visible
 * screen stays as it was.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screen/screen_test_support.h"

namespace {

class ScreenWriterTest : public ScreenFixture {};

// One untouched row of the strip from column 8 to 32.
const std::string dots25(25, '.');

// The strip starts two columns left of the window, so window column 1 is the third character of an
// expected row. Text at window column 15 starts in column 24 and has 7 cells up to column 30,
// which leaves "0123456".
TEST_F(ScreenWriterTest, WritesInAWindowAreRelativeAndCutAtItsEdges) {
    struct Case {
        const char* name;
        int x;
        int y;
        std::string text;
        Rows expected;  // columns 8-32, rows 4-9, around the window (10, 5, 30, 8)
    };
    const Case cases[] = {
        {"the window's first cell",
         1,
         1,
         "X",
         {dots25, "..X......................", dots25, dots25, dots25, dots25}},
        {"cut at the right edge",
         15,
         2,
         "0123456789",
         {dots25, dots25, "................0123456..", dots25, dots25, dots25}},
        {"last row of the window",
         1,
         4,
         "W",
         {dots25, dots25, dots25, dots25, "..W......................", dots25}},
        {"below the window: nothing", 1, 5, "Z", {dots25, dots25, dots25, dots25, dots25, dots25}},
        {"starting right of the window: nothing",
         22,
         1,
         "Q",
         {dots25, dots25, dots25, dots25, dots25, dots25}},
        {"one character of room",
         21,
         1,
         "AB",
         {dots25, "......................A..", dots25, dots25, dots25, dots25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lifts the window of the case before, so each case starts from the same state.
        screen->resetWindow();
        blank();
        screen->setWindow(10, 5, 30, 8);
        screen->writeAt(c.x, c.y, 0x1E, c.text);
        EXPECT_EQ(p.rows(8, 4, 32, 9), c.expected);
    }
}

// Window column 15 is column 24, so painting up to column 40 of the window is cut to columns 24 to
// 30. In a map starting at column 20 that is four dots, seven marks and two dots.
TEST_F(ScreenWriterTest, PaintingInAWindowIsCutLikeText) {
    blank();
    screen->setWindow(10, 5, 30, 8);
    screen->paintAttr(15, 2, 40, 2, 0x1E);
    screen->paintAttr(22, 3, 25, 3, 0x1E);  // starts right of the window
    EXPECT_EQ(attrMap(20, 5, 32, 8, 0x1E),
              (Rows{".............", "....#######..", ".............", "............."}));
}

// With no window the grid is one run of cells, cut only at its two ends. Ten characters from
// column 75 put A to F in row 1 and G to J at the start of row 2; column 0 of row 2 is the last
// cell of row 1.
TEST_F(ScreenWriterTest, WithoutAWindowTextRunsOnButNeverPastTheGrid) {
    struct Case {
        const char* name;
        int x;
        int y;
        std::string text;
        Rows expected;  // columns 1-5 and 76-80 of rows 1, 2 and 25, side by side
    };
    const Case cases[] = {
        {"past a row's end into the next",
         75,
         1,
         "ABCDEFGHIJ",
         {".....BCDEF", "GHIJ......", ".........."}},
        {"past the last cell: cut",
         78,
         25,
         "0123456789",
         {"..........", "..........", ".......012"}},
        {"column 0 starts a cell early", 0, 2, "ab", {".........a", "b.........", ".........."}},
        {"row 0 lies before the grid", 1, 0, "abc", {"..........", "..........", ".........."}},
        {"far right of the last row", 200, 25, "abc", {"..........", "..........", ".........."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        blank();
        screen->writeAt(c.x, c.y, 0x1E, c.text);
        Rows seen;
        // The two ends of a row side by side show text leaving one row and entering the next.
        for (const int row : {1, 2, 25})
            seen.push_back(p.rowText(row, 1, 5) + p.rowText(row, 76, 80));
        EXPECT_EQ(seen, c.expected);
    }
}

// The window claims columns 70 to 120 and rows 24 to 40, but the grid ends at column 80 and row
// 25. That leaves 11 columns, room for "0123456789A", and two rows; window row 3 would be row 26
// and is dropped.
TEST_F(ScreenWriterTest, AWindowReachingPastTheGridIsCutByTheGrid) {
    blank();
    screen->setWindow(70, 24, 120, 40);
    screen->writeAt(1, 1, 0x1E, "0123456789ABCDEF");
    screen->writeAt(1, 3, 0x1E, "beyond the last row");
    screen->fill(1, 2, 60, 20, 0x1F, '#');
    EXPECT_EQ(p.rows(68, 24, 80, 25), (Rows{"..0123456789A", "..###########"}));
    // Nothing that was cut may turn up at the top of the grid.
    EXPECT_EQ(p.rowText(1, 1, 10), "..........");
}

// Text starts in the normal attribute and each marker switches to the other one. "~a~b~c"
// therefore gives highlight, normal, highlight, and two markers in a row cancel out.
TEST_F(ScreenWriterTest, HighlightMarkersSwitchAttributesAndAreNeverShown) {
    struct Case {
        const char* name;
        std::string text;
        std::string characters;  // columns 5-16 of row 3
        std::string attributes;  // h highlight, n normal, . untouched
    };
    const Case cases[] = {
        {"two markers show nothing", "~~", "............", "............"},
        {"empty text", "", "............", "............"},
        {"a single marker", "~", "............", "............"},
        {"a trailing marker only switches", "abc~", "abc.........", "nnn........."},
        {"after an odd count the highlight", "~a~b~c", "abc.........", "hnh........."},
        {"a label's hot letter", "~C~omments:", "Comments:...", "hnnnnnnnn..."},
        {"two in a row inside a text", "a~~b", "ab..........", "nn.........."},
        {"highlighted to the end", "ab~cd", "abcd........", "nnhh........"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        blank();
        screen->writeHighlighted(5, 3, 0x4E, 0x17, c.text);
        EXPECT_EQ(p.rowText(3, 5, 16), c.characters);
        std::string attributes;
        // Markers change only attributes once they are taken out, so the characters alone would
        // not show a missed switch.
        for (int x = 5; x <= 16; ++x) {
            const Attr a = p.attrAt(x, 3);
            attributes += a == 0x4E ? 'h' : a == 0x17 ? 'n' : '.';
        }
        EXPECT_EQ(attributes, c.attributes);
    }
}

// Attribute 0 leaves colours alone, also when it is the normal attribute of highlighted text: in
// "~X~yz" only X gets 0x4E, while y and z keep the 0x31 of the fill.
TEST_F(ScreenWriterTest, AttributeZeroKeepsTheScreensColours) {
    screen->fill(1, 1, 80, 2, 0x31, '.');
    screen->writeAt(1, 1, 0, "hello");
    screen->writeHighlighted(1, 2, 0x4E, 0, "~X~yz");
    EXPECT_EQ(p.rowText(1, 1, 6), "hello.");
    EXPECT_EQ(p.rowText(2, 1, 4), "Xyz.");
    EXPECT_EQ(attrMap(1, 1, 6, 2, 0x31), (Rows{"######", ".#####"}));
    EXPECT_EQ(p.attrAt(1, 2), 0x4E);
}

// Covers odd and even spare room, exact fits and overlong text. In the window, 5 characters on 21
// columns start at window column (21 - 5) / 2 + 1 = 9, which is column 18. Between columns 10 and
// 20, 3 characters start at 10 + (11 - 3) / 2 = 14. Text wider than that room starts at column 10
// and is not cut at column 20.
TEST_F(ScreenWriterTest, CentredAndRightAlignedTextsAtTheirLimits) {
    enum class Op { centred, right, between };
    struct Case {
        const char* name;
        bool window;  // (10, 5, 30, 8)
        Op op;
        int x1;
        int x2;
        int length;
        int firstColumn;  // absolute
        int shown;
    };
    const Case cases[] = {
        {"80 characters on 80 columns", false, Op::centred, 0, 0, 80, 1, 80},
        {"41 characters", false, Op::centred, 0, 0, 41, 20, 41},
        {"one character", false, Op::centred, 0, 0, 1, 40, 1},
        {"79 characters", false, Op::centred, 0, 0, 79, 1, 79},
        {"78 characters", false, Op::centred, 0, 0, 78, 2, 78},
        {"across a window", true, Op::centred, 0, 0, 5, 18, 5},
        {"the window's width", true, Op::centred, 0, 0, 21, 10, 21},
        {"wider than the window: cut", true, Op::centred, 0, 0, 30, 10, 21},
        {"right: would start left of column 1", false, Op::right, 5, 0, 8, 1, 8},
        {"right: ends in the last column", false, Op::right, 80, 0, 3, 78, 3},
        {"right: exactly to column 1", false, Op::right, 3, 0, 3, 1, 3},
        {"between: centred", false, Op::between, 10, 20, 3, 14, 3},
        {"between: as wide as the room", false, Op::between, 10, 20, 11, 10, 11},
        {"between: wider than the room", false, Op::between, 10, 20, 15, 10, 15},
        {"between: odd spare column", false, Op::between, 10, 11, 1, 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen->resetWindow();
        blank();
        if (c.window) screen->setWindow(10, 5, 30, 8);
        const std::string text(static_cast<std::size_t>(c.length), 'a');
        switch (c.op) {
            case Op::centred: screen->writeCentred(2, 0x1E, text); break;
            case Op::right: screen->writeRight(c.x1, 2, 0x1E, text); break;
            case Op::between: screen->writeCentredBetween(c.x1, c.x2, 2, 0x1E, text); break;
        }
        // Row 2 of a window that starts in row 5 is row 6.
        const std::string row = p.rowText(c.window ? 6 : 2);
        // When no 'a' is found the sum comes to 0, which no case expects.
        EXPECT_EQ(static_cast<int>(row.find('a')) + 1, c.firstColumn);
        EXPECT_EQ(static_cast<int>(std::count(row.begin(), row.end(), 'a')), c.shown);
    }
}

// Row 20 of 25 leaves six rows, so A to F are written and the last four characters dropped.
TEST_F(ScreenWriterTest, WriteDownStopsAtTheDisplaysLastRow) {
    blank();
    screen->writeDown(3, 20, 0x1E, "ABCDEFGHIJ");
    EXPECT_EQ(p.rows(2, 19, 4, 25), (Rows{"...", ".A.", ".B.", ".C.", ".D.", ".E.", ".F."}));
    EXPECT_EQ(p.rowText(1, 1, 5), ".....");
}

// The platform reports 50 rows while its grid holds 25. The writer counts with 50, so writeDown
// tries rows 20 to 50 and clear tries rows 1 to 50; the engine has to drop what lies below row 25.
TEST_F(ScreenWriterTest, ADisplayReportingMoreRowsThanTheGridHoldsIsCut) {
    p.setRows(50);
    // The display must be made again first, since it keeps the row count it read when created, and
    // the screen then binds to the new one.
    startDisplay();
    startScreen();
    EXPECT_EQ(screen->depth(), 50);
    blank();
    screen->writeDown(3, 20, 0x1E, std::string(40, 'x'));
    screen->fill(1, 24, 80, 50, 0x1F, '#');
    screen->clear(0x1F, '=');
    EXPECT_EQ(p.rowText(25, 1, 3), "===");
    // Row 30 is within the reported depth but outside the grid, so it reads as an empty cell.
    EXPECT_EQ(screen->readCell(1, 30), (Cell{' ', 0}));
}

TEST_F(ScreenWriterTest, FillAndClear) {
    blank();
    screen->fill(3, 2, 6, 3, 0x1F, '#');
    EXPECT_EQ(p.rows(1, 1, 8, 4), (Rows{"........", "..####..", "..####..", "........"}));
    EXPECT_EQ(attrMap(1, 1, 8, 4, 0x1F), (Rows{"........", "..####..", "..####..", "........"}));

    blank();
    screen->setWindow(3, 2, 6, 3);
    // clear asks for the full 80 x 25, and the window cuts that to its own 4 x 2 cells.
    screen->clear(0x2F, ' ');
    EXPECT_EQ(p.rows(1, 1, 8, 4), (Rows{"........", "..    ..", "..    ..", "........"}));
    EXPECT_EQ(attrMap(1, 1, 8, 4, 0x2F), (Rows{"........", "..####..", "..####..", "........"}));
}

// Each row of this fill is 13 cells long. From column 78 of row 24, three fit and ten run on into
// columns 1 to 10 of row 25; from row 25 the same run stops after three, at the last cell.
TEST_F(ScreenWriterTest, AFillPastTheLastRowRunsOnButStopsAtTheLastCell) {
    blank();
    screen->fill(78, 24, 90, 30, 0x1F, '#');
    EXPECT_EQ(p.rows(1, 24, 12, 25), (Rows{"............", "##########.."}));
    EXPECT_EQ(p.rows(75, 24, 80, 25), (Rows{"...###", "...###"}));
}

TEST_F(ScreenWriterTest, ReadingCellsBackThroughTheWindow) {
    screen->writeAt(10, 5, 0x1E, "Q");
    EXPECT_EQ(screen->readAttr(10, 5), 0x1E);
    EXPECT_EQ(screen->readCell(10, 5), (Cell{'Q', 0x1E}));
    screen->setWindow(10, 5, 30, 8);
    EXPECT_EQ(screen->readCell(1, 1), (Cell{'Q', 0x1E}));
    screen->resetWindow();
    EXPECT_EQ(screen->readCell(0, 0), (Cell{' ', 0}));
    // Reading does not run on into the next row as writing does: column 81 of row 1 is outside,
    // not column 1 of row 2.
    EXPECT_EQ(screen->readCell(81, 1), (Cell{' ', 0}));
    EXPECT_EQ(screen->readCell(1, 26), (Cell{' ', 0}));
}

// On the visible screen the shapes come from the platform's 16 lines: normal is 16 - 3 to 16 - 2,
// half is 16 / 2 to 16 - 1. An off-screen grid counts 8 lines and records its shape without
// touching the real cursor.
TEST_F(ScreenWriterTest, CursorShapes) {
    struct Case {
        const char* name;
        bool visible;
        std::function<void(Screen&)> op;
        int top;
        int bottom;
        int platformTop;
        int platformBottom;
    };
    const Case cases[] = {
        {"normal, 16-line characters", true, [](Screen& s) { s.cursorNormal(); }, 13, 14, 13, 14},
        {"half, 16-line characters", true, [](Screen& s) { s.cursorHalf(); }, 8, 15, 8, 15},
        {"off", true, [](Screen& s) { s.cursorOff(); }, 0, 0, 0, 0},
        {"any shape", true, [](Screen& s) { s.setCursorShape(3, 7); }, 3, 7, 3, 7},
        {"off-screen normal: 8 lines", false, [](Screen& s) { s.cursorNormal(); }, 5, 6, 1, 2},
        {"off-screen half", false, [](Screen& s) { s.cursorHalf(); }, 4, 7, 1, 2},
        {"off-screen off", false, [](Screen& s) { s.cursorOff(); }, 0, 0, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A shape no visible case expects. It is set before the off-screen grid is created, so a
        // change made by create would show as well.
        p.setCursorShape(1, 2);
        Screen offScreen;
        offScreen.create(4, 2, 0x07);
        Screen& s = c.visible ? *screen : offScreen;
        c.op(s);
        EXPECT_EQ(s.cursorTop(), c.top);
        EXPECT_EQ(s.cursorBottom(), c.bottom);
        EXPECT_EQ(p.cursorTop(), c.platformTop);
        EXPECT_EQ(p.cursorBottom(), c.platformBottom);
    }
}

TEST_F(ScreenWriterTest, CursorPositionsAreRelativeToTheWindow) {
    screen->setWindow(10, 5, 30, 8);
    // Column 10 + 2 - 1 = 11 and row 5 + 3 - 1 = 7 on the real screen.
    screen->gotoXY(2, 3);
    EXPECT_EQ(p.cursorColumn(), 11);
    EXPECT_EQ(p.cursorRow(), 7);
    EXPECT_EQ(screen->whereX(), 2);
    EXPECT_EQ(screen->whereY(), 3);
    screen->gotoXY(30, 1);  // outside the window: ignored
    EXPECT_EQ(p.cursorColumn(), 11);
    // Dropping the window also sends the cursor home, to (1, 1).
    screen->resetWindow();
    EXPECT_EQ(p.cursorColumn(), 1);
    EXPECT_EQ(p.cursorRow(), 1);
    // Positions just past the grid are ignored, like those outside a window.
    screen->gotoXY(81, 1);
    screen->gotoXY(1, 26);
    EXPECT_EQ(p.cursorColumn(), 1);
    EXPECT_EQ(p.cursorRow(), 1);
}

// With no window there is nothing to suspend and the answer is false. Otherwise the corners and
// the cursor must survive writes and cursor moves made in between: window position (4, 2) is
// column 13, row 6, both before and after.
TEST_F(ScreenWriterTest, SuspendingAWindowKeepsItAndTheCursorForTheResume) {
    EXPECT_FALSE(screen->suspendWindow());
    screen->setWindow(10, 5, 30, 8);
    screen->gotoXY(4, 2);
    EXPECT_TRUE(screen->suspendWindow());
    EXPECT_FALSE(screen->hasWindow());
    EXPECT_EQ(p.cursorColumn(), 13);  // the cursor stays
    // While suspended, (1, 1) is the corner of the grid, not of the window.
    screen->writeAt(1, 1, 0x1E, "S");
    EXPECT_EQ(p.charAt(1, 1), 'S');
    screen->gotoXY(1, 1);
    EXPECT_EQ(p.cursorColumn(), 1);
    screen->resumeWindow();
    EXPECT_TRUE(screen->hasWindow());
    EXPECT_EQ(screen->getWindow(), (Corners{10, 5, 30, 8}));
    EXPECT_EQ(p.cursorColumn(), 13);
    EXPECT_EQ(p.cursorRow(), 6);
}

TEST_F(ScreenWriterTest, ReadCursorCopiesTheRealCursor) {
    p.setCursorPosition(7, 9);
    p.setCursorShape(2, 5);
    screen->readCursor();
    EXPECT_EQ(screen->cursorX(), 7);
    EXPECT_EQ(screen->cursorY(), 9);
    EXPECT_EQ(screen->cursorTop(), 2);
    EXPECT_EQ(screen->cursorBottom(), 5);
    // Replaces the shape just read by the normal one, whose top line is 13.
    screen->resetCursor();
    EXPECT_EQ(p.cursorColumn(), 1);
    EXPECT_EQ(p.cursorRow(), 1);
    EXPECT_EQ(p.cursorTop(), 13);
}

// The free block is 0 and the attribute 0x4F, yet the bind succeeds and the text keeps 0x1E:
// neither matters when no grid of its own is made.
TEST_F(ScreenWriterTest, BindingToTheVisibleScreenNeitherClearsNorAllocates) {
    screen->writeAt(1, 1, 0x1E, "keep");
    p.setLargestFreeBlock(0);
    Screen other;
    other.create(0, 0, 0x4F);
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(other.grid(), p.videoCells());
    EXPECT_EQ(other.width(), 80);
    EXPECT_EQ(other.depth(), 25);
    EXPECT_EQ(p.rowText(1, 1, 4), "keep");
    EXPECT_EQ(p.attrAt(1, 1), 0x1E);
}

// The characters of every row of an off-screen grid.
Rows charactersOf(const Screen& grid) {
    Rows rows;
    for (int y = 1; y <= grid.depth(); ++y) {
        std::string row;
        // readCell goes through the grid's window, so this covers the whole grid only while none
        // is set.
        for (int x = 1; x <= grid.width(); ++x) row += grid.readCell(x, y).character;
        rows.push_back(row);
    }
    return rows;
}

// In 4 x 2 cells, six characters from column 3 put "ab" in row 1 and "cdef" in row 2. "xyz" then
// replaces "ef" with "xy", and z falls past the last cell.
TEST_F(ScreenWriterTest, AnOffScreenGridStartsClearedAndLeavesTheDisplayAlone) {
    blank();
    Screen s;
    s.create(4, 2, 0x1E);
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(s.width(), 4);
    EXPECT_EQ(s.depth(), 2);
    EXPECT_EQ(s.cursorX(), 1);
    EXPECT_EQ(s.cursorTop(), 5);
    s.writeAt(3, 1, 0x1F, "abcdef");  // runs on into its second row, and stops there
    s.writeAt(3, 2, 0x1F, "xyz");
    EXPECT_EQ(charactersOf(s), (Rows{"  ab", "cdxy"}));
    EXPECT_EQ(s.readCell(1, 1), (Cell{' ', 0x1E}));
    EXPECT_EQ(p.rowText(1, 1, 6), "......");
}

// A snapshot takes over the visible screen's window, which must not outlive it. After create the
// corners are those of the whole new grid, and text runs on into the second row again.
TEST_F(ScreenWriterTest, AGridMadeAfterASnapshotHasNoWindow) {
    screen->setWindow(10, 5, 30, 8);
    Screen s;
    s.captureVisible();
    ASSERT_TRUE(s.hasWindow());
    s.create(4, 2, 0x1E);
    EXPECT_FALSE(s.hasWindow());
    EXPECT_EQ(s.getWindow(), (Corners{1, 1, 4, 2}));
    s.writeAt(3, 1, 0x1F, "abcdef");  // no window: runs on into the second row
    EXPECT_EQ(charactersOf(s), (Rows{"  ab", "cdef"}));
}

TEST_F(ScreenWriterTest, NotEnoughMemoryForAGridEndsTheProgram) {
    Screen s;
    // 10 x 10 cells of two bytes are 200 bytes: a block of that size passes, and one byte less
    // ends the program.
    p.setLargestFreeBlock(200);
    s.create(10, 10, 0x07);  // exactly enough
    p.setLargestFreeBlock(199);
    try {
        s.create(10, 10, 0x07);
        FAIL() << "the program went on";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, 0);
    }
    EXPECT_EQ(p.consoleText, "zebFAST error: Not enough memory to initialize screen\n");
}

// Codes 0 and 4 lie on either side of the three known ones, and both get the first message.
TEST_F(ScreenWriterTest, ScreenErrorMessages) {
    const FatalLine lines[] = {
        {1, "zebFAST error: Not enough memory to initialize screen\n"},
        {2, "zebFAST error: Cannot write to inactive screen\n"},
        {3, "zebFAST error: Not enough memory for screen move/copy\n"},
        {0, "zebFAST error: Unknown Error\n"},
        {4, "zebFAST error: Unknown Error\n"},
    };
    expectFatalLines(p, screenError, lines);
}

// The expected changes are a hide (false) followed by a show (true), or nothing. Text at columns
// 10 to 14 also counts column 15 as beneath it, but not column 16. Painting hides the pointer
// wherever it is, and an off-screen grid leaves it alone.
TEST_F(ScreenWriterTest, ThePointerIsHiddenAroundWritesBeneathIt) {
    struct Case {
        const char* name;
        int column;
        int row;
        std::function<void()> op;
        std::vector<bool> changes;
    };
    Screen offScreen;
    offScreen.create(80, 25, 0x07);
    const Case cases[] = {
        {"text over the pointer",
         12,
         3,
         [] { screen->writeAt(10, 3, 0x1E, "abcde"); },
         {false, true}},
        {"one column past the text",
         15,
         3,
         [] { screen->writeAt(10, 3, 0x1E, "abcde"); },
         {false, true}},
        {"two columns past the text", 16, 3, [] { screen->writeAt(10, 3, 0x1E, "abcde"); }, {}},
        {"another row", 12, 4, [] { screen->writeAt(10, 3, 0x1E, "abcde"); }, {}},
        {"characters only", 10, 3, [] { screen->writePlain(10, 3, "abcde"); }, {false, true}},
        {"attribute 0", 10, 3, [] { screen->writeAt(10, 3, 0, "abcde"); }, {false, true}},
        {"window-relative",
         20,
         6,
         [] {
             // Window position (1, 2) is column 20, row 6, where the pointer stands; a test on the
             // relative position would miss it.
             screen->setWindow(20, 5, 40, 10);
             screen->writeAt(1, 2, 0x1E, "x");
             screen->resetWindow();
         },
         {false, true}},
        {"painting hides it wherever it is",
         70,
         20,
         [] { screen->paintAttr(1, 1, 2, 2, 0x1E); },
         {false, true}},
        {"an off-screen grid", 10, 3, [&] { offScreen.writeAt(10, 3, 0x1E, "abcde"); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pointerAt(c.column, c.row);
        c.op();
        EXPECT_EQ(p.pointerChanges, c.changes);
        EXPECT_TRUE(mouse->visible());
    }
}

TEST_F(ScreenWriterTest, AHiddenPointerStaysHidden) {
    pointerAt(10, 3);
    mouse->hide();
    // The hide above is itself recorded, so the list is emptied before the writes under test.
    p.pointerChanges.clear();
    screen->writeAt(10, 3, 0x1E, "abc");
    // fill covers the pointer's cell and paints without asking where the pointer is, yet must not
    // show one that was hidden beforehand.
    screen->fill(1, 1, 80, 25, 0x07, ' ');
    EXPECT_TRUE(p.pointerChanges.empty());
    EXPECT_FALSE(mouse->visible());
}

TEST_F(ScreenWriterTest, TheEnginesConsoleAndWindowSlots) {
    screen->engine().consoleWrite("one");
    screen->engine().consoleWriteLine(" two");
    Screen offScreen;
    offScreen.create(4, 2, 0x07);
    // Must add nothing to the console, which the comparison of the whole text below would reveal.
    offScreen.engine().consoleWriteLine("never");  // only the visible screen has a console
    EXPECT_EQ(p.consoleText, "one two\n");

    blank();
    screen->setWindow(3, 2, 5, 3);
    screen->engine().clearWindow(0x2F, '+');
    EXPECT_EQ(p.rows(1, 1, 6, 4), (Rows{"......", "..+++.", "..+++.", "......"}));
    // Of this window only columns 78 to 80 of rows 24 and 25 exist, so six cells are filled.
    screen->setWindow(78, 24, 90, 30);  // reaching past the grid
    screen->engine().clearWindow(0x2F, '+');
    EXPECT_EQ(p.rows(77, 24, 80, 25), (Rows{".+++", ".+++"}));
}

TEST(Replicate, CountsOfCopies) {
    EXPECT_EQ(replicate(3, '-'), "---");
    EXPECT_EQ(replicate(0, '-'), "");
    EXPECT_EQ(replicate(-2, '-'), "");
}

TEST(AttrBackground, DropsTheBlinkBit) {
    EXPECT_EQ(attrBackground(0x74), 7);
    EXPECT_EQ(attrBackground(0xF4), 7);
    // makeAttr takes the foreground first, so the background here is 1.
    EXPECT_EQ(attrBackground(makeAttr(14, 1)), 1);
}

}  // namespace
