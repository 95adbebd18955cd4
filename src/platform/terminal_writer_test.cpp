/*
 * Checks the bytes FrameWriter sends for a frame, and the helpers that place the picture, cut the
 * notice and pick the cursor shape. Most tests fill an 80 x 25 grid of character and attribute
 * pairs, let a first update paint it, change some cells and compare what the second update
 * answers, since a writer remembers the frame before. Where the exact bytes matter less than their
 * effect, ModelTerminal carries them out and firstDifference compares its cells with the grid.
 * Seeded series of edits feed the tests of row shifts, of recorded digests and of taking a frame
 * back. The shift search is also held against a plain exhaustive one, everyShiftWeighed, which
 * must choose the same shift.
 */
#include "platform/terminal_writer.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// The attributes are reset before the erase, because an erase may fill with the current
// background. Tests look for this string with rfind(clearScreen, 0), which can match at position 0
// only and so asks whether the bytes begin with a full clear.
constexpr const char* clearScreen = "\x1b[m\x1b[H\x1b[2J";

// Erasing, shifting and back-colour erase stay false here, so a writer built from these strings
// sends every changed blank as a blank. Tests of those abilities switch them on in their own copy.
WriterStrings xtermStrings(ColourSupport colours = ColourSupport::sixteen) {
    WriterStrings s;
    s.colours = colours;
    s.enterLineDrawing = "\x1b(0";
    s.leaveLineDrawing = "\x1b(B";
    s.hideCursor = "\x1b[?25l";
    s.showCursor = "\x1b[?12l\x1b[?25h";
    s.underlineCursor = "\x1b[3 q";
    s.blockCursor = "\x1b[1 q";
    return s;
}

// The writer keeps a pointer to the glyph table, so glyphs is declared before writer: it is built
// first and destroyed last. The grid starts as blanks in light grey on black (0x07), and a test's
// changes stay in it until the test ends.
class FrameWriterTest : public ::testing::Test {
protected:
    FrameWriterTest() {
        for (std::size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = 0x07;
        }
    }
    // Column and row are 1-based, as in the terminal's own cursor moves: put(10, 5) writes at byte
    // (4 * 80 + 9) * 2 = 658. The position is not checked, so column 81 would land in the first
    // cell of the next row.
    void put(int column, int row, uint8_t character, uint8_t attr = 0x07) {
        const auto at = static_cast<std::size_t>(((row - 1) * screenColumns + column - 1) * 2);
        cells[at] = character;
        cells[at + 1] = attr;
    }
    // Each call goes through the same writer, so it answers only the difference from the call
    // before, and the first call in a test is the full draw.
    std::string frame(CursorLook look = CursorLook::underline, int columns = 80, int rows = 25) {
        return writer.update(cells.data(), cursorColumn, cursorRow, look, columns, rows);
    }

    std::array<uint8_t, screenCellBytes> cells{};
    GlyphTable glyphs{true, ""};
    FrameWriter writer{glyphs, xtermStrings()};
    int cursorColumn = 1;
    int cursorRow = 1;
};

TEST_F(FrameWriterTest, FirstFrameDrawsEverythingAndAnUnchangedOneSendsNothing) {
    put(1, 1, 'Q');
    const std::string first = frame();
    EXPECT_EQ(first.rfind(clearScreen, 0), 0u);
    EXPECT_NE(first.find("\x1b[37;40mQ"), std::string::npos);
    // The cursor is made visible first and given its shape after, the order setLook's bytes are
    // expected in throughout these tests.
    EXPECT_NE(first.find("\x1b[?25h\x1b[3 q"), std::string::npos);
    EXPECT_EQ(frame(), "");
}

TEST_F(FrameWriterTest, SendsOnlyTheCellsThatChanged) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> changed;  // cells set to 'X' in light grey
        std::string expected;
    };
    // After an X at column 10 the cursor stands on column 11, so column 30 is 19 forward and the
    // column below is a line feed and one backspace. After column 80 the cursor rests at the edge
    // with its wrap pending, and the move to row 6 is absolute. From column 21 to the start of the
    // next row, LF and CR take two bytes where an absolute move takes four.
    const Case cases[] = {
        {"one cell, then the cursor back home", {{10, 5}}, "\x1b[5;10HX\x1b[H"},
        {"a neighbour in the row follows without a move", {{10, 5}, {11, 5}}, "\x1b[5;10HXX\x1b[H"},
        {"a one-cell gap is sent again, shorter than a move",
         {{10, 5}, {12, 5}},
         "\x1b[5;10HX X\x1b[H"},
        {"a long gap is a forward move", {{10, 5}, {30, 5}}, "\x1b[5;10HX\x1b[19CX\x1b[H"},
        {"the row below: line feed and back", {{10, 5}, {10, 6}}, "\x1b[5;10HX\n\bX\x1b[H"},
        {"the start of the next row", {{80, 5}, {1, 6}}, "\x1b[5;80HX\x1b[6HX\x1b[H"},
        {"the row below from further right", {{20, 5}, {1, 6}}, "\x1b[5;20HX\n\rX\x1b[H"},
        {"from the start of a row", {{1, 5}, {10, 5}}, "\x1b[5HX\x1b[8CX\x1b[H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameWriter fresh{glyphs, xtermStrings()};
        // Only the characters need resetting, since every case puts its X with the default
        // attribute 0x07.
        for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ';
        // This paints the blank grid and leaves the cursor at home, so the second update holds
        // nothing but the changed cells and the way back to home.
        fresh.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
        for (const auto& [column, row] : c.changed) put(column, row, 'X');
        EXPECT_EQ(fresh.update(cells.data(), 1, 1, CursorLook::underline, 80, 25), c.expected);
    }
}

TEST_F(FrameWriterTest, AttributesAreSentOnlyWhenTheyChange) {
    frame();
    // 0x1F is bright white on blue, sent as 97;44. A and B share it, so one attribute change
    // serves both, and C brings the second one.
    put(3, 2, 'A', 0x1F);
    put(4, 2, 'B', 0x1F);
    put(5, 2, 'C', 0x07);
    // From the home position a line feed and a forward move are shorter than CUP.
    EXPECT_EQ(frame(), "\n\x1b[2C\x1b[97;44mAB\x1b[37;40mC\x1b[H");
}

TEST_F(FrameWriterTest, ACharacterTypedAtTheCursorCostsOneByte) {
    cursorColumn = 5;
    cursorRow = 3;
    frame();
    put(5, 3, 'x');
    cursorColumn = 6;
    // Writing x at column 5 moves the terminal's cursor to column 6 by itself, which is where the
    // frame wants it, so no move follows. The attribute is the pen left by the first frame.
    EXPECT_EQ(frame(), "x");
}

TEST_F(FrameWriterTest, CursorMovesShapesAndHiding) {
    frame();
    cursorColumn = 20;
    cursorRow = 10;
    // Cursor moves name the row first: column 20, row 10 becomes 10;20.
    EXPECT_EQ(frame(), "\x1b[10;20H");
    // The cursor is already visible and in place, so a change of shape sends the shape alone.
    EXPECT_EQ(frame(CursorLook::block), "\x1b[1 q");
    EXPECT_EQ(frame(CursorLook::hidden), "\x1b[?25l");
    EXPECT_EQ(frame(CursorLook::hidden), "");
    // Coming back from hidden needs both the show string and the shape, since the last shape sent
    // was the block.
    EXPECT_EQ(frame(CursorLook::underline), "\x1b[?12l\x1b[?25h\x1b[3 q");
}

TEST_F(FrameWriterTest, APictureInALargerTerminalIsCentred) {
    frame(CursorLook::hidden, 100, 30);
    put(1, 1, 'X');
    // The margins are (100 - 80) / 2 = 10 columns and (30 - 25) / 2 = 2 rows, so cell (1, 1) is at
    // row 3, column 11. With the cursor hidden, no move back follows the X.
    EXPECT_EQ(frame(CursorLook::hidden, 100, 30), "\x1b[3;11HX");
    put(80, 25, 'Y');
    EXPECT_EQ(frame(CursorLook::hidden, 100, 30), "\x1b[27;90HY");
}

TEST_F(FrameWriterTest, TooSmallShowsTheNoticeAndTheWholePictureComesBack) {
    put(40, 12, 'Z');
    frame();
    const std::string small = frame(CursorLook::underline, 60, 20);
    // The notice takes the place of the picture and hides the cursor, although this frame asks for
    // an underline.
    EXPECT_EQ(small, std::string(clearScreen) + "Please make the terminal at least 80 \xC3\x97 25" +
                         "\x1b[?25l");
    put(41, 12, 'Y');  // drawn while hidden: nothing is sent, nothing is lost
    EXPECT_EQ(frame(CursorLook::underline, 60, 20), "");
    const std::string back = frame();
    EXPECT_EQ(back.rfind(clearScreen, 0), 0u);
    // Z and Y are neighbours in columns 40 and 41, so finding them together shows that the redraw
    // comes from the present grid and not from the one last shown.
    EXPECT_NE(back.find("ZY"), std::string::npos);
    EXPECT_EQ(frame(), "");
}

// After a resize: a growth that leaves the picture where it was erases the new part in the
// default colours and sends nothing of the picture (the cursor is placed again: terminals
// differ in where a resize leaves it);
// a growth that moves the picture, a shrink, and a size the writer was told not to trust
// clear and draw everything.
TEST_F(FrameWriterTest, AResizeRedrawsOnlyWhereThePictureMovedOrTheTerminalShrank) {
    struct Case {
        const char* name;
        int fromColumns, fromRows, toColumns, toRows;
        bool invalidated;  // the terminal may not have kept what it showed
        bool cleared;
    };
    // Half of an odd margin is rounded down: 81 columns leave 1 / 2 = 0 and the picture stays,
    // while 82 leave 1 and it moves. In the same way 100 and 101 columns both give a left margin
    // of 10, and 27 rows give a top margin of 1.
    const Case cases[] = {
        {"81 x 26: the picture stays at the top left", 80, 25, 81, 26, false, false},
        {"101 x 31 -> 101 x 32: the same place", 101, 31, 101, 32, false, false},
        {"100 x 30 -> 101 x 30: the same place", 100, 30, 101, 30, false, false},
        {"80 x 25 -> 82 x 25: one column to the right", 80, 25, 82, 25, false, true},
        {"80 x 25 -> 80 x 27: one row down", 80, 25, 80, 27, false, true},
        {"81 x 26 -> 80 x 25: a shrink", 81, 26, 80, 25, false, true},
        {"101 x 31 -> 100 x 32: narrower, in the same place", 101, 31, 100, 32, false, true},
        {"81 x 26 after being told", 80, 25, 81, 26, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameWriter fresh{glyphs, xtermStrings()};
        put(40, 12, 'Z');
        cursorColumn = 5;
        cursorRow = 3;
        fresh.update(cells.data(), cursorColumn, cursorRow, CursorLook::underline, c.fromColumns,
                     c.fromRows);
        if (c.invalidated) fresh.invalidate();
        const std::string bytes = fresh.update(cells.data(), cursorColumn, cursorRow,
                                               CursorLook::underline, c.toColumns, c.toRows);
        const Placement place = placePicture(c.toColumns, c.toRows);
        // The cursor asked for is column 5, row 3 of the picture, so the margins are added: on 82
        // x 25, with a left margin of 1, it becomes 3;6.
        const std::string cursorThere =
            "\x1b[" + std::to_string(place.top + 3) + ";" + std::to_string(place.left + 5) + "H";
        if (c.cleared) {
            EXPECT_EQ(bytes.rfind(clearScreen, 0), 0u) << bytes;
            EXPECT_NE(bytes.find('Z'), std::string::npos);
        } else {
            // The reset has to come first, or the new part would be erased in the colours of the
            // last cell drawn.
            EXPECT_EQ(bytes.rfind("\x1b[m", 0), 0u) << bytes;
            EXPECT_EQ(bytes.find('Z'), std::string::npos) << bytes;
            EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos) << bytes;
            // Erase to end of line may appear exactly when columns were added, and erase below
            // exactly when rows were. Each side of the comparison is a yes or no, so an erase
            // without need fails as well as a missing one.
            EXPECT_EQ(bytes.find("\x1b[K") != std::string::npos, c.toColumns > c.fromColumns);
            EXPECT_EQ(bytes.find("\x1b[J") != std::string::npos, c.toRows > c.fromRows);
            EXPECT_TRUE(bytes.ends_with(cursorThere)) << bytes;
        }
        // Afterwards only changes go out, at the new place.
        put(41, 12, 'Y');
        const std::string change = fresh.update(cells.data(), cursorColumn, cursorRow,
                                                CursorLook::underline, c.toColumns, c.toRows);
        // The change must open with an absolute move to Y's cell with the new margins added. This
        // shows that the writer took over the new placement, and that the unchanged Z beside it is
        // not sent.
        EXPECT_EQ(change.rfind("\x1b[" + std::to_string(place.top + 12) + ";" +
                                   std::to_string(place.left + 41) + "H",
                               0),
                  0u)
            << change;
        EXPECT_TRUE(change.ends_with("Y" + cursorThere)) << change;
        EXPECT_LT(change.size(), 30u) << change;
        // The grid is shared by all cases, so the Y is removed here. Otherwise the next case would
        // paint it in its first frame and find no change to send.
        put(41, 12, ' ');
    }
}

TEST_F(FrameWriterTest, TheNewColumnAndRowOfA81x26TerminalAreErasedRowByRow) {
    cursorColumn = 5;
    cursorRow = 3;
    put(80, 25, 'E', 0x1F);  // the pen of the moment is white on blue
    frame(CursorLook::underline, 80, 25);
    // The reset and the move to row 1, column 81 come once. Erasing to the end of a line leaves
    // the cursor in place and a line feed keeps its column, so each of the 24 further rows costs a
    // line feed and an erase. LF and CR then reach the start of row 26, from where everything
    // below is erased.
    std::string expected = "\x1b[m\x1b[1;81H\x1b[K";
    for (int row = 2; row <= 25; ++row) expected += "\n\x1b[K";
    expected += "\n\r\x1b[J\x1b[3;5H";
    EXPECT_EQ(frame(CursorLook::underline, 81, 26), expected);
}

TEST_F(FrameWriterTest, AGrowthFromTheNoticeDrawsTheWholePicture) {
    put(1, 1, 'Q');
    // At 70 columns the terminal holds the notice. Going to 80 is a growth, yet nothing of the
    // picture is there to keep, so the path that erases only the new part must not be taken.
    frame(CursorLook::underline, 70, 25);
    const std::string back = frame(CursorLook::underline, 80, 25);
    EXPECT_EQ(back.rfind(clearScreen, 0), 0u);
    EXPECT_NE(back.find('Q'), std::string::npos);
}

TEST_F(FrameWriterTest, WithoutUnicodeBoxesUseTheLineDrawingSet) {
    // The string holds pairs: the line-drawing letter and the character the terminal wants for it,
    // here the same one twice. The corner is sent as l and the horizontal line as q.
    const GlyphTable narrow{false, "llkkmmjjqqxx"};
    FrameWriter plain{narrow, xtermStrings()};
    plain.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
    put(1, 2, 0xDA);  // ┌
    put(2, 2, 0xC4);  // ─
    put(3, 2, 'a');
    // The set is entered once for both box characters and left before the a, which would otherwise
    // appear as a graphic. The writer is then back in the ordinary set, which is why finish below
    // answers the pen's reset alone.
    EXPECT_EQ(plain.update(cells.data(), 1, 1, CursorLook::underline, 80, 25),
              "\n\x1b(0lq\x1b(Ba\x1b[H");
    EXPECT_EQ(plain.finish(), "\x1b[m");
}

// A frame may end in the line-drawing set; the picture thrown away after it (a resize, a
// return from Ctrl-Z) must not start its text in that set.
TEST_F(FrameWriterTest, ARedrawAfterAFrameEndingInTheLineDrawingSetLeavesItFirst) {
    const GlyphTable narrow{false, "llkkmmjjqqxx"};
    FrameWriter plain{narrow, xtermStrings()};
    plain.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
    put(1, 2, 'a');
    put(2, 2, 0xC4);  // ─, the last cell sent
    // The line-drawing set is still active when the frame ends: the cursor move works in either
    // set, and the writer does not leave a set until a character needs the other one. This is the
    // state the redraw below has to start from.
    EXPECT_EQ(plain.update(cells.data(), 1, 1, CursorLook::underline, 80, 25), "\na\x1b(0q\x1b[H");
    plain.invalidate();
    const std::string redraw = plain.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
    // None of the escape sequences sent here contains an a, so the first one found is the cell's
    // own text. The two searches below run backwards from it.
    const std::size_t text = redraw.find('a');
    ASSERT_NE(text, std::string::npos);
    // The last change of set before the text is the way out of the line-drawing one.
    const std::size_t enter = redraw.rfind("\x1b(0", text);
    const std::size_t leave = redraw.rfind("\x1b(B", text);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_TRUE(enter == std::string::npos || enter < leave);
}

TEST_F(FrameWriterTest, LongRunsOfBlanksAreErasedWhereTheTerminalCan) {
    WriterStrings erasing = xtermStrings();
    erasing.eraseCharacters = true;
    FrameWriter eraser{glyphs, erasing};
    eraser.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
    // Eighty blanks cost eighty bytes when sent and five as an erase (ESC, [, 8, 0, X). An erase
    // also leaves the cursor where it was, so going on to the right of it would cost a move on
    // top.
    for (int column = 1; column <= 80; ++column) put(column, 5, ' ', 0x1F);
    for (int column = 1; column <= 5; ++column) put(column, 7, ' ', 0x1F);
    EXPECT_EQ(eraser.update(cells.data(), 1, 1, CursorLook::underline, 80, 25),
              "\x1b[5H\x1b[97;44m\x1b[80X"  // a whole row erased in blue
              "\x1b[7H     "                // five blanks are cheaper sent
              "\x1b[H");
    // Reverse video would not survive an erase.
    FrameWriter mono{glyphs, [] {
                         WriterStrings s = xtermStrings(ColourSupport::monochrome);
                         s.eraseCharacters = true;
                         return s;
                     }()};
    mono.update(cells.data(), 1, 1, CursorLook::hidden, 80, 25);
    // 0x70 is black on white, which a monochrome terminal shows as reverse video.
    for (int column = 1; column <= 80; ++column) put(column, 9, ' ', 0x70);
    const std::string reversed = mono.update(cells.data(), 1, 1, CursorLook::hidden, 80, 25);
    // The grid holds no letter X, so an X in the bytes could come only from an erase.
    EXPECT_EQ(reversed.find('X'), std::string::npos);
    EXPECT_NE(reversed.find(std::string(80, ' ')), std::string::npos);
}

TEST(Placement, CentredWhenLargerAndRefusedWhenSmaller) {
    struct Case {
        int columns;
        int rows;
        Placement expected;
    };
    // Margins are halved and rounded down: 200 x 60 gives 120 / 2 = 60 and 35 / 2 = 17. A refused
    // placement has zero margins too, which counts here because the comparison covers all three
    // fields.
    const Case cases[] = {
        {80, 25, {true, 0, 0}},    {81, 26, {true, 0, 0}},  {100, 30, {true, 10, 2}},
        {200, 60, {true, 60, 17}}, {79, 25, {false, 0, 0}}, {80, 24, {false, 0, 0}},
        {60, 20, {false, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        EXPECT_EQ(placePicture(c.columns, c.rows), c.expected);
    }
}

TEST(TooSmallNotice, FitsTheTerminalsWidth) {
    EXPECT_EQ(tooSmallNotice(60, true), "Please make the terminal at least 80 \xC3\x97 25");
    EXPECT_EQ(tooSmallNotice(60, false), "Please make the terminal at least 80 x 25");
    EXPECT_EQ(tooSmallNotice(12, true), "Please make ");
    // Cut by columns: the two-byte sign is one column, and never cut in half.
    EXPECT_EQ(tooSmallNotice(38, true), "Please make the terminal at least 80 \xC3\x97");
    EXPECT_EQ(tooSmallNotice(37, true), "Please make the terminal at least 80 ");
    EXPECT_EQ(tooSmallNotice(0, true), "");
    // At exactly its own width (41 columns either way) it is whole; a column less loses
    // its last character only.
    EXPECT_EQ(tooSmallNotice(41, false), "Please make the terminal at least 80 x 25");
    EXPECT_EQ(tooSmallNotice(41, true), "Please make the terminal at least 80 \xC3\x97 25");
    EXPECT_EQ(tooSmallNotice(40, false), "Please make the terminal at least 80 x 2");
    EXPECT_EQ(tooSmallNotice(40, true), "Please make the terminal at least 80 \xC3\x97 2");
}

TEST(CursorLook, FromScanLines) {
    struct Case {
        int top;
        int bottom;
        CursorLook expected;
    };
    // A start line past the end line hides the cursor, as 0x20 against 0 does. Two scan lines give
    // the underline wherever they lie (5-6, 11-12, 13-14), and the spans of four lines or more
    // give the block, even 4-7, which reaches the bottom of a small cell.
    const Case cases[] = {
        {0, 0, CursorLook::hidden},      {0x20, 0, CursorLook::hidden},
        {13, 14, CursorLook::underline}, {5, 6, CursorLook::underline},
        {11, 12, CursorLook::underline}, {8, 15, CursorLook::block},
        {4, 7, CursorLook::block},       {7, 13, CursorLook::block},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + "-" + std::to_string(c.bottom));
        EXPECT_EQ(cursorLookFor(c.top, c.bottom), c.expected);
    }
}

}  // namespace

namespace {

// A terminal that understands what the writer sends (UTF-8 text, CR, LF, BS, cursor moves,
// SGR, ECH, DCH, ICH, clear), so a test can compare what it shows with the grid.
class ModelTerminal {
public:
    // The glyph is a string because one cell may need several UTF-8 bytes. The default cell, a
    // blank in the default pen, is also what firstDifference expects outside the picture.
    struct Cell {
        std::string glyph = " ";
        Pen pen;
    };
    ModelTerminal(int columns, int rows)
        : columns(columns), rows(rows), cells(static_cast<std::size_t>(columns * rows)) {}

    // The cursor, the pen and the cells carry over from one call to the next, as on a real
    // terminal. An escape sequence or a multi-byte character has to lie whole within one call, as
    // step reads ahead in the same string.
    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
    }
    const Cell& at(int column, int row) const {  // 0-based
        return cells[static_cast<std::size_t>(row * columns + column)];
    }

private:
    Cell& cellAt(int column, int row) {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    // Bold, blink and underline are dropped from an erased cell. The foreground is kept only under
    // a reverse pen, where it is the colour that fills the cell.
    Cell blank() const {
        Cell c;
        // Erased in the pen's background; reversed too, as some terminals erase under a
        // reverse pen (a writer must not count on either).
        c.pen.background = pen.background;
        c.pen.reverse = pen.reverse;
        if (pen.reverse) c.pen.foreground = pen.foreground;
        return c;
    }
    // Handles one control byte, one character or one escape sequence starting at i and answers the
    // index of the first byte after it, which is where feed goes on.
    std::size_t step(const std::string& b, std::size_t i) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            row = std::min(row + 1, rows - 1);
        } else if (c == '\b') {
            column = std::max(column - 1, 0);
        } else if (c == 0x1b) {
            return escape(b, i + 1);
        } else {
            // The first byte of a UTF-8 character tells its length: 0xC3 gives 2 and 0xE2 gives 3.
            // The bytes after it are skipped with it and never taken for a first byte.
            std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            put(b.substr(i, length));
            return i + length;
        }
        if (c != 0x1b) wrapPending = false;
        return i + 1;
    }
    // A glyph in the last column leaves the cursor there and only marks the wrap. The next glyph
    // then goes to column 0 of the row below, while a CR, LF, BS or cursor move drops the mark. A
    // writer that counted on an immediate wrap would put its next cells in the wrong place. In the
    // bottom row the cursor stays in that row, as the model does not scroll.
    void put(const std::string& glyph) {
        if (wrapPending) {
            column = 0;
            row = std::min(row + 1, rows - 1);
            wrapPending = false;
        }
        cellAt(column, row) = Cell{glyph, pen};
        if (column == columns - 1) {
            wrapPending = true;
        } else {
            ++column;
        }
    }
    // Starts at the byte after ESC and answers the index after the sequence's last byte. Anything
    // the model does not know fails the test, so that a new kind of sequence cannot pass
    // unnoticed.
    std::size_t escape(const std::string& b, std::size_t i) {
        if (b[i] == '(') return i + 2;  // a character set: the tests' glyphs need none
        EXPECT_EQ(b[i], '[') << "an escape the model does not know";
        ++i;
        std::string parameters;
        while (i < b.size() && (std::isdigit(static_cast<unsigned char>(b[i])) || b[i] == ';' ||
                                b[i] == '?' || b[i] == ' ')) {
            parameters += b[i++];
        }
        const char final = b[i];
        wrapPending = false;
        std::vector<int> p;
        std::string number;
        // The added semicolon closes the last number, so 97;44 gives {97, 44}. It also makes an
        // empty list into {0}, which keeps p[0] valid and turns a bare CSI m into a reset.
        for (const char ch : parameters + ";") {
            if (ch == ';') {
                p.push_back(number.empty() ? 0 : std::stoi(number));
                number.clear();
            } else if (std::isdigit(static_cast<unsigned char>(ch))) {
                number += ch;
            }
        }
        // A count that is left out or 0 means 1, so CSI P deletes a single character.
        const int n = std::max(p[0], 1);
        if (parameters.find_first_of("? ") != std::string::npos) return i + 1;  // modes, shapes
        switch (final) {
            case 'H':
                // Row and column arrive 1-based and a missing one counts as 1: CSI 5 H goes to row
                // 4, column 0 in the model's terms.
                row = std::max(p[0], 1) - 1;
                column = (p.size() > 1 ? std::max(p[1], 1) : 1) - 1;
                break;
            case 'A': row = std::max(row - n, 0); break;
            case 'B': row = std::min(row + n, rows - 1); break;
            case 'C': column = std::min(column + n, columns - 1); break;
            case 'D': column = std::max(column - n, 0); break;
            case 'X':
                for (int k = column; k < std::min(column + n, columns); ++k)
                    cellAt(k, row) = blank();
                break;
            case 'P':
                // Everything right of the cursor moves, up to the terminal's edge and not just the
                // picture's. A writer that shifts part of a row must therefore pair the delete
                // with an insert. Going left to right, each cell is read before it is overwritten.
                for (int k = column; k < columns; ++k) {
                    cellAt(k, row) = k + n < columns ? cellAt(k + n, row) : blank();
                }
                break;
            case '@':
                // Goes right to left, again so that each cell is read before it is overwritten.
                // The last n cells of the row are lost over the edge.
                for (int k = columns - 1; k >= column; --k) {
                    cellAt(k, row) = k - n >= column ? cellAt(k - n, row) : blank();
                }
                break;
            case 'J':
                // The parameter is not looked at and every cell is cleared, as the 2J of a full
                // redraw asks.
                for (Cell& cell : cells) cell = blank();
                break;
            case 'm':
                // The codes work in the order given, so a 0 at the front clears the pen before the
                // codes behind it set it anew.
                for (const int code : p) sgr(code);
                break;
            default: ADD_FAILURE() << "CSI " << parameters << final << " not known to the model";
        }
        return i + 1;
    }
    // Colours are kept as their codes (97, 44), the form in which the pens from penFor are
    // compared with them. An attribute can be switched off through code 0 alone; a code for ending
    // just one of them would fail the test.
    void sgr(int code) {
        if (code == 0)
            pen = Pen{};
        else if (code == 1)
            pen.bold = true;
        else if (code == 4)
            pen.underline = true;
        else if (code == 5)
            pen.blink = true;
        else if (code == 7)
            pen.reverse = true;
        else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97))
            pen.foreground = code;
        else if (code >= 40 && code <= 47)
            pen.background = code;
        else
            ADD_FAILURE() << "SGR " << code << " not known to the model";
    }

    int columns, rows;
    std::vector<Cell> cells;
    // Both are 0-based and stay within the terminal, since each move is cut at its edges.
    int column = 0, row = 0;
    bool wrapPending = false;
    Pen pen;
};

// What a viewer sees of a blank drawn with the pen: its background, and its foreground
// where it is underlined (the line) or reversed (the cell's colour); blink is kept, since
// some terminals show it as a bright background.
Pen blankLook(const Pen& pen) {
    // Starting from a default pen, whatever is left out below is equal on both sides of a
    // comparison. In monochrome, 0x07 and 0x0F give the same look since only bold differs, while
    // 0x70 and 0x78 do not, as bold changes the colour that a reversed cell is filled with.
    Pen look;
    look.background = pen.background;
    look.blink = pen.blink;
    look.reverse = pen.reverse;
    look.underline = pen.underline;
    if (pen.reverse || pen.underline) {
        look.foreground = pen.foreground;
        look.bold = pen.bold;
    }
    return look;
}

// Where the model shows a cell otherwise than the grid says; empty when it shows the grid.
std::string firstDifference(const ModelTerminal& model, const uint8_t* cells,
                            const GlyphTable& glyphs, int columns, int rows,
                            ColourSupport colours = ColourSupport::sixteen) {
    const Placement place = placePicture(columns, rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const ModelTerminal::Cell& shows = model.at(column, row);
            // On 97 columns the left margin is 8, so the model's column 8 is the grid's column 0.
            // Columns before it give a negative number and count as outside.
            const int gridColumn = column - place.left;
            const int gridRow = row - place.top;
            const bool inside = gridColumn >= 0 && gridColumn < screenColumns && gridRow >= 0 &&
                                gridRow < screenRows;
            std::string glyph = " ";
            // Cells around the picture must be blanks in the default pen, so bytes that stray into
            // the margin, or a shift that pulls it along, are found too.
            Pen wanted;
            if (inside) {
                const auto at =
                    static_cast<std::size_t>((gridRow * screenColumns + gridColumn) * 2);
                glyph = glyphs[cells[at]].bytes;
                wanted = penFor(cells[at + 1], colours);
            }
            // Blanks need only look alike, because the writer may leave or rewrite one in another
            // pen that shows the same. Other glyphs must have exactly the pen that penFor gives.
            const bool same = glyph == " "
                                  ? shows.glyph == " " && blankLook(shows.pen) == blankLook(wanted)
                                  : shows.glyph == glyph && shows.pen == wanted;
            if (!same) {
                return "column " + std::to_string(column + 1) + ", row " + std::to_string(row + 1) +
                       ": shows '" + shows.glyph + "', wanted '" + glyph + "'";
            }
        }
    }
    return {};
}

// Two writers made with true and false differ in shifting alone, so a difference in their bytes
// comes from the shift.
WriterStrings shiftingStrings(bool shift) {
    WriterStrings s = xtermStrings();
    s.eraseCharacters = true;
    s.backColourErase = true;
    s.shiftCharacters = shift;
    return s;
}

}  // namespace

// A memo-like row: a border, text in blue, a scroll-bar cell and more of the form to the right.
class RowShiftTest : public FrameWriterTest {
protected:
    // The text fills columns 10 to 58, which is 49 cells: a shorter text is padded with blanks and
    // a longer one is cut.
    void memoRow(int row, const std::string& text, char bar = '#') {
        put(9, row, 0xB3, 0x1F);
        for (int column = 10; column <= 58; ++column) {
            const std::size_t i = static_cast<std::size_t>(column - 10);
            put(column, row, i < text.size() ? static_cast<uint8_t>(text[i]) : ' ', 0x1F);
        }
        put(59, row, static_cast<uint8_t>(bar), 0x1F);
        put(60, row, 0xB3, 0x1F);
        for (int column = 61; column <= 80; ++column) put(column, row, ' ', 0x70);
        // These letters stand right of the memo, where a delete and an insert of unequal size
        // would leave them displaced for firstDifference to find.
        put(66, row, 'O', 0x70);
        put(67, row, 'K', 0x70);
    }
};

TEST_F(RowShiftTest, AShiftedRowIsMovedOnTheTerminalAndShowsTheGrid) {
    struct Case {
        const char* name;
        int columns;
        std::string before, after;
        char barAfter;
        std::string shift;  // the delete and insert expected in the bytes; empty: none
    };
    // With "and " gone from the front, the rest of the text has to move left by 4, hence a delete
    // of 4. In the last case only five cells change, fewer than a shift needs to gain, so the
    // cells are sent.
    const Case cases[] = {
        {"a word pulled up from below: left by 4", 80,
         "and runs well on a plain 386 with four megabytes",
         "runs well on a plain 386 with four megabytes;", '#', "\x1b[4P"},
        {"a word pushed in front: right by 5", 80, "runs well on a plain 386 with four",
         "and  runs well on a plain 386 with four", '#', "\x1b[5@"},
        {"the scroll bar changes in the same row", 80,
         "the release installs cleanly from both archives",
         "release installs cleanly from both archives and", '*', "\x1b[4P"},
        {"centred on a wider terminal", 100, "one two three four five six seven eight nine",
         "two three four five six seven eight nine ten", '#', "\x1b[4P"},
        {"one character deleted in the middle", 80,
         "The release installs cleanly from both archives",
         "The rlease installs cleanly from both archives", '#', "\x1b[P"},
        {"a few cells: sent, not shifted", 80, "ab cd", "b cd", '#', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
        for (int row = 3; row <= 6; ++row) memoRow(row, "unchanged row " + std::to_string(row));
        memoRow(8, c.before);
        FrameWriter shifting{glyphs, shiftingStrings(true)};
        // The second writer sees the same frames without being able to shift. Its bytes show what
        // the row costs when it is sent.
        FrameWriter sending{glyphs, shiftingStrings(false)};
        ModelTerminal model(c.columns, 25);
        model.feed(shifting.update(cells.data(), 1, 1, CursorLook::underline, c.columns, 25));
        sending.update(cells.data(), 1, 1, CursorLook::underline, c.columns, 25);
        memoRow(8, c.after, c.barAfter);
        const std::string bytes =
            shifting.update(cells.data(), 12, 8, CursorLook::underline, c.columns, 25);
        const std::string sent =
            sending.update(cells.data(), 12, 8, CursorLook::underline, c.columns, 25);
        model.feed(bytes);
        EXPECT_EQ(firstDifference(model, cells.data(), glyphs, c.columns, 25), "");
        if (c.shift.empty()) {
            // Where no shift is chosen, the bytes must equal those of the writer that cannot
            // shift: having weighed one must leave no trace in the output.
            EXPECT_EQ(bytes, sent);
        } else {
            EXPECT_NE(bytes.find(c.shift), std::string::npos) << bytes;
            EXPECT_LT(bytes.size(), sent.size());
        }
    }
}

TEST_F(RowShiftTest, CellsOpenedUnderAReversePenAreSent) {
    // The shift's blanks take the pen of the moment, which a reverse pen may show reversed:
    // on a terminal that erases in the background colour, they are still sent.
    WriterStrings strings = shiftingStrings(true);
    strings.colours = ColourSupport::monochrome;
    FrameWriter shifting{glyphs, strings};
    ModelTerminal model(80, 25);
    memoRow(8, "and runs well on a plain 386 with four megabytes");
    model.feed(shifting.update(cells.data(), 1, 1, CursorLook::underline, 80, 25));
    put(3, 3, 'R', 0x70);  // the last cell sent leaves the pen in reverse video
    model.feed(shifting.update(cells.data(), 1, 1, CursorLook::underline, 80, 25));
    // The text gets four characters shorter, so the insert opens four cells at its end. The model
    // fills them reversed under the pen left by the R, and they match the grid only once the
    // writer has sent them.
    memoRow(8, "runs well on a plain 386 with four megabytes");
    const std::string bytes = shifting.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
    model.feed(bytes);
    EXPECT_NE(bytes.find("\x1b[4P"), std::string::npos) << bytes;
    EXPECT_EQ(firstDifference(model, cells.data(), glyphs, 80, 25, ColourSupport::monochrome), "");
}

TEST_F(RowShiftTest, RandomEditsOfRowsAlwaysShowTheGrid) {
    // Words deleted, inserted and changed in several rows at once, frame after frame, in an
    // 80-column terminal and in a wider one that centres the picture, in colour and in
    // monochrome; blanks beside the text take attributes that look alike and that do not.
    const uint8_t blankAttributes[] = {0x70, 0x7F, 0x71, 0x07, 0x0F, 0x01, 0x09, 0x17, 0x1E};
    struct Run {
        int columns;
        ColourSupport colours;
    };
    for (const Run run : {Run{80, ColourSupport::sixteen}, Run{97, ColourSupport::sixteen},
                          Run{80, ColourSupport::monochrome}, Run{97, ColourSupport::monochrome}}) {
        const int columns = run.columns;
        SCOPED_TRACE(std::to_string(columns) +
                     (run.colours == ColourSupport::monochrome ? " monochrome" : " colour"));
        unsigned seed = 12345;
        // Answers a number from 0 to below - 1, taken from the upper bits because the low bits of
        // such a generator repeat after few steps. The seed starts afresh for each run.
        auto next = [&seed](unsigned below) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % below;
        };
        const std::vector<std::string> words = {"a",      "of",       "the",       "disk", "sound",
                                                "driver", "installs", "megabytes", "386",  "SB"};
        std::vector<std::string> texts(6);
        for (std::string& text : texts) {
            for (int w = 0; w < 8; ++w) text += words[next(words.size())] + " ";
        }
        for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
        for (int r = 0; r < 6; ++r) memoRow(10 + r, texts[static_cast<std::size_t>(r)]);
        WriterStrings strings = shiftingStrings(true);
        strings.colours = run.colours;
        FrameWriter shifting{glyphs, strings};
        ModelTerminal model(columns, 25);
        model.feed(shifting.update(cells.data(), 1, 1, CursorLook::underline, columns, 25));
        int shifted = 0;
        for (int frameNumber = 0; frameNumber < 300; ++frameNumber) {
            SCOPED_TRACE(frameNumber);
            for (int edits = 1 + static_cast<int>(next(3)); edits > 0; --edits) {
                std::string& text = texts[next(texts.size())];
                // The position may equal the length. An erase there removes nothing and an insert
                // appends, but a replacement needs a character to replace, which is why the last
                // choice tests for it.
                const std::size_t at = next(static_cast<unsigned>(text.size() + 1));
                switch (next(3)) {
                    case 0: text.erase(at, 1 + next(8)); break;
                    case 1: text.insert(at, words[next(words.size())] + " "); break;
                    default:
                        if (at < text.size()) text[at] = static_cast<char>('A' + next(26));
                }
                // 49 is the width of the memo's text, so edits keep falling on characters that can
                // be seen.
                if (text.size() > 49) text.resize(49);
            }
            for (int r = 0; r < 6; ++r) {
                memoRow(10 + r, texts[static_cast<std::size_t>(r)], next(4) == 0 ? '*' : '#');
                // Every third column from a start between 61 and 64 becomes a blank with a random
                // attribute. From 63 this reaches the O in column 66 and from 61 the K in 67, so
                // the letters beside the memo come and go as well.
                for (int column = 61 + static_cast<int>(next(4)); column <= 80; column += 3) {
                    put(column, 10 + r, ' ', blankAttributes[next(std::size(blankAttributes))]);
                }
            }
            const std::string bytes =
                shifting.update(cells.data(), 1 + static_cast<int>(next(80)),
                                1 + static_cast<int>(next(25)), CursorLook::underline, columns, 25);
            // No cell in this test holds an @, so one in the bytes is an insert, and an insert is
            // sent together with a delete. A P alone would prove nothing, as edits put capital
            // letters into the text.
            if (bytes.find('P') != std::string::npos && bytes.find('@') != std::string::npos) {
                ++shifted;
            }
            model.feed(bytes);
            const std::string difference =
                firstDifference(model, cells.data(), glyphs, columns, 25, run.colours);
            ASSERT_EQ(difference, "") << bytes;
        }
        EXPECT_GT(shifted, 50);  // the edits did take the shifting path
    }
}

// A blank that changed only in what a blank does not show is left as it is; one that shows
// the change is sent, in colour and in monochrome (where reverse video and underline are
// how attributes show).
TEST_F(FrameWriterTest, ABlankIsSentOnlyWhereItLooksDifferent) {
    struct Case {
        const char* name;
        ColourSupport colours;
        uint8_t before;
        uint8_t after;
        bool sent;
    };
    // In colour, a blank shows its background and blink: 0x17 to 0x1E changes the foreground
    // alone, 0x27 has another background and 0x97 adds the blink bit. In monochrome, bold by
    // itself is not seen on a blank, but it is on one that is reversed (0x70 to 0x78) or
    // underlined (0x01 to 0x09).
    const Case cases[] = {
        {"colour: another foreground", ColourSupport::sixteen, 0x17, 0x1E, false},
        {"colour: bright, shown as bold", ColourSupport::eight, 0x17, 0x1F, false},
        {"colour: another background", ColourSupport::sixteen, 0x17, 0x27, true},
        {"colour: blinking", ColourSupport::sixteen, 0x17, 0x97, true},
        {"monochrome: bold", ColourSupport::monochrome, 0x07, 0x0F, false},
        {"monochrome: into reverse", ColourSupport::monochrome, 0x07, 0x70, true},
        {"monochrome: out of reverse", ColourSupport::monochrome, 0x70, 0x07, true},
        {"monochrome: reverse and bold", ColourSupport::monochrome, 0x70, 0x78, true},
        {"monochrome: underlined", ColourSupport::monochrome, 0x07, 0x01, true},
        {"monochrome: underlined and bold", ColourSupport::monochrome, 0x01, 0x09, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
        for (int column = 10; column < 20; ++column) put(column, 5, ' ', c.before);
        WriterStrings strings = xtermStrings(c.colours);
        FrameWriter writing{glyphs, strings};
        ModelTerminal model(80, 25);
        model.feed(writing.update(cells.data(), 1, 1, CursorLook::underline, 80, 25));
        for (int column = 10; column < 20; ++column) put(column, 5, ' ', c.after);
        // The cursor and its look are the same in both frames, so an answer that is not empty can
        // only come from the blanks.
        const std::string bytes = writing.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
        model.feed(bytes);
        EXPECT_EQ(!bytes.empty(), c.sent) << bytes;
        EXPECT_EQ(firstDifference(model, cells.data(), glyphs, 80, 25, c.colours), "");
    }
}

// Between two changed cells the writer either moves the cursor or writes the unchanged
// cells again; a blank may be written again with the pen of the moment where it looks the
// same in it, which is cheaper than a move.
TEST_F(FrameWriterTest, AGapOfBlanksIsWrittenAgainWhereThePenShowsItTheSame) {
    struct Case {
        const char* name;
        ColourSupport colours;
        uint8_t letters;       // the attribute of the changed letters, the pen at the gap
        uint8_t gap;           // the two unchanged blanks between them
        const char* expected;  // found in the bytes
    };
    // Writing two blanks again takes two bytes where the move over them takes four. It works only
    // when the letters' pen shows the blanks unchanged: 0x1E and 0x17 share the blue background,
    // but 0x1E would recolour a blank of 0x27, and an underlined pen would draw a line through the
    // gap.
    const Case cases[] = {
        {"colour: the same background", ColourSupport::sixteen, 0x1E, 0x17, "AB  CD"},
        {"colour: another background", ColourSupport::sixteen, 0x1E, 0x27, "AB\x1b[2CCD"},
        {"monochrome: bold letters, plain blanks", ColourSupport::monochrome, 0x0F, 0x07, "AB  CD"},
        {"monochrome: reversed blanks", ColourSupport::monochrome, 0x07, 0x70, "AB\x1b[2CCD"},
        {"monochrome: underlined letters", ColourSupport::monochrome, 0x01, 0x07, "AB\x1b[2CCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
        const char* before = "ab  cd";
        for (int i = 0; i < 6; ++i) {
            put(10 + i, 5, static_cast<uint8_t>(before[i]), i == 2 || i == 3 ? c.gap : c.letters);
        }
        FrameWriter writing{glyphs, xtermStrings(c.colours)};
        ModelTerminal model(80, 25);
        model.feed(writing.update(cells.data(), 1, 1, CursorLook::underline, 80, 25));
        const char* after = "AB  CD";
        // Positions 2 and 3 are left out so that the gap keeps both its blanks and its own
        // attribute, and is truly unchanged between the frames.
        for (const int i : {0, 1, 4, 5}) put(10 + i, 5, static_cast<uint8_t>(after[i]), c.letters);
        const std::string bytes = writing.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
        model.feed(bytes);
        EXPECT_NE(bytes.find(c.expected), std::string::npos) << bytes;
        EXPECT_EQ(firstDifference(model, cells.data(), glyphs, 80, 25, c.colours), "");
    }
}

namespace {

// A Description-like line field: a label, 30 columns of text in white on blue, the rest of
// the row plain.
void fieldRow(std::array<uint8_t, screenCellBytes>& cells, int row, const std::string& text) {
    for (int column = 1; column <= 80; ++column) {
        const auto at = static_cast<std::size_t>(((row - 1) * screenColumns + column - 1) * 2);
        // Left of column 20 this wraps round to a huge number. It is harmless because inField is
        // tested first wherever i is used.
        const std::size_t i = static_cast<std::size_t>(column - 20);
        const bool inField = column >= 20 && column < 50;
        cells[at] = inField && i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
        cells[at + 1] = inField ? 0x1F : 0x07;
    }
    const std::string label = "Description:";
    for (std::size_t i = 0; i < label.size(); ++i) {
        // The 6 is 0-based, so the twelve characters of the label take columns 7 to 18 and leave
        // column 19 blank before the field.
        cells[static_cast<std::size_t>(((row - 1) * screenColumns + 6 + static_cast<int>(i)) * 2)] =
            static_cast<uint8_t>(label[i]);
    }
}

// The bytes as text a reader can compare: ESC as \e, other control bytes in hex.
std::string readable(const std::string& bytes) {
    std::string text;
    for (const char ch : bytes) {
        // Where char is signed, a UTF-8 byte would be negative: it would pass for a control byte
        // and index digits below its start.
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0x1b) {
            text += "\\e";
        } else if (c < 0x20 || c >= 0x7f) {
            const char* digits = "0123456789abcdef";
            text += "\\x";
            text += digits[c >> 4];
            text += digits[c & 15];
        } else {
            text += ch;
        }
    }
    return text;
}

// Frames a writer is given one after another: words deleted, inserted and changed in the
// rows of a memo, a line field typed into until it scrolls and then edited at random, now
// and then a row of new text; all from one seed.
class FrameSeries {
public:
    // Every random choice is drawn from this one seed, so the number and order of the draws make
    // the series. One draw more or less anywhere changes all later frames, and with them the
    // digests recorded for it.
    explicit FrameSeries(unsigned seed) : seed_(seed) {
        for (std::string& text : texts_) {
            for (int w = 0; w < 8; ++w) text += word() + " ";
        }
        for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
        draw();
    }
    // The next frame into cells.
    void next() {
        for (int edits = 1 + static_cast<int>(below(3)); edits > 0; --edits) editMemo();
        editField();
        draw();
        // The noise goes to rows 18 to 23, which draw does not touch, so a noisy row stays as it
        // is until another one falls on it.
        if (below(10) == 0) noise(static_cast<int>(18 + below(6)));
    }
    // Asking for a cursor position draws from the series as well, so how often it is asked decides
    // which frames come next.
    int cursorColumn() { return 1 + static_cast<int>(below(80)); }
    int cursorRow() { return 1 + static_cast<int>(below(25)); }

    std::array<uint8_t, screenCellBytes> cells{};

private:
    // Answers 0 to n - 1. n must not be 0, so callers with a length that may be 0 either add one
    // to it or test it first.
    unsigned below(unsigned n) {
        seed_ = seed_ * 1103515245u + 12345u;
        return (seed_ >> 16) % n;
    }
    std::string word() {
        static const char* const words[] = {"a",      "of",       "the",       "disk", "sound",
                                            "driver", "installs", "megabytes", "386",  "SB"};
        return words[below(std::size(words))];
    }
    void editMemo() {
        std::string& text = texts_[below(static_cast<unsigned>(texts_.size()))];
        const std::size_t at = below(static_cast<unsigned>(text.size() + 1));
        switch (below(4)) {
            case 0: text.erase(at, 1 + below(8)); break;
            case 1: text.insert(at, word() + " "); break;
            case 2: text.insert(at, std::string(1 + below(3), ' ')); break;
            default:
                if (at < text.size()) text[at] = static_cast<char>('A' + below(26));
        }
        if (text.size() > 49) text.resize(49);
    }
    void editField() {
        // Typed at the end and scrolled to keep the last 30 shown; at times a character
        // taken out in the middle or the field started again.
        switch (below(8)) {
            case 0:
                // The length is the bound of the draw here, so an empty field has to be kept away
                // from it.
                if (!field_.empty()) field_.erase(below(static_cast<unsigned>(field_.size())), 1);
                break;
            case 1:
                // Reached once in 8 edits and then acted on once in 4, so the field starts again
                // about once in 32 edits and otherwise has time to grow and scroll.
                if (below(4) == 0) field_.clear();
                break;
            default: field_ += static_cast<char>('a' + below(26));
        }
        // Up to 40 characters are kept but fewer are shown, so removing one in the middle can
        // bring a hidden one in from the left.
        if (field_.size() > 40) field_.erase(0, field_.size() - 40);
    }
    void memoRow(int row, const std::string& text, char bar) {
        auto put = [&](int column, uint8_t character, uint8_t attr) {
            const auto at = static_cast<std::size_t>(((row - 1) * screenColumns + column - 1) * 2);
            cells[at] = character;
            cells[at + 1] = attr;
        };
        static const uint8_t blankAttributes[] = {0x70, 0x7F, 0x71, 0x07, 0x0F,
                                                  0x01, 0x09, 0x17, 0x1E};
        put(9, 0xB3, 0x1F);
        for (int column = 10; column <= 58; ++column) {
            const std::size_t i = static_cast<std::size_t>(column - 10);
            put(column, i < text.size() ? static_cast<uint8_t>(text[i]) : ' ', 0x1F);
        }
        put(59, static_cast<uint8_t>(bar), 0x1F);
        put(60, 0xB3, 0x1F);
        for (int column = 61; column <= 80; ++column) put(column, ' ', 0x70);
        put(66, 'O', 0x70);
        put(67, 'K', 0x70);
        for (int column = 61 + static_cast<int>(below(4)); column <= 80; column += 3) {
            put(column, ' ', blankAttributes[below(std::size(blankAttributes))]);
        }
    }
    void draw() {
        for (int r = 0; r < 6; ++r) {
            memoRow(10 + r, texts_[static_cast<std::size_t>(r)], below(4) == 0 ? '*' : '#');
        }
        // The last 29 characters are shown in a field of 30 cells, which keeps its last cell
        // blank. With 35 characters typed, the first 6 are passed over and characters 6 to 34
        // appear. Each further one then moves the whole text left by one.
        const std::size_t shown = field_.size() > 29 ? field_.size() - 29 : 0;
        fieldRow(cells, 5, field_.substr(shown));
    }
    void noise(int row) {
        for (int column = 0; column < screenColumns; ++column) {
            const auto at = static_cast<std::size_t>(((row - 1) * screenColumns + column) * 2);
            // 32 to 126 are the printable ASCII characters. P and @ are among them, so shifts
            // cannot be counted by looking for those letters in the bytes of this series.
            cells[at] = static_cast<uint8_t>(' ' + below(95));
            cells[at + 1] = static_cast<uint8_t>(below(3) == 0 ? 0x1F : 0x07);
        }
    }

    unsigned seed_;
    std::array<std::string, 6> texts_;
    std::string field_;
};

// FNV-1a over every byte the writer sent.
uint64_t digestOf(const std::string& bytes, uint64_t digest) {
    // The digest so far is passed in and carried on, so going frame by frame gives the same result
    // as one pass over all bytes joined.
    for (const char ch : bytes) {
        // Without the cast a signed byte of 0x80 or more would be extended and flip the upper bits
        // as well, giving another digest on such platforms.
        digest ^= static_cast<unsigned char>(ch);
        digest *= 1099511628211ull;
    }
    return digest;
}

}  // namespace

// How many shifts (DCH, CSI n P) the bytes hold.
int shiftsIn(const std::string& bytes) {
    int shifts = 0;
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 1)) {
        // Skips the digits of a count, of which there may be none. A sequence with several
        // parameters stops at its semicolon and is not counted, and neither is a P that is plain
        // text.
        std::size_t end = at + 2;
        while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
        if (end < bytes.size() && bytes[end] == 'P') ++shifts;
    }
    return shifts;
}

// The bytes of a long series of frames, as the writer sent them before its search for shifts
// was cut short where no shift can pay: any change in what it sends shows here. Recorded
// with the writer of that time; the shifts count says the series does shift rows.
TEST(FrameWriterSeries, TheBytesSentStayTheSame) {
    GlyphTable glyphs{true, ""};
    struct Case {
        int columns;
        ColourSupport colours;
        bool erases;  // ECH and back-colour erase
        uint64_t digest;
        std::size_t bytes;
        int shifts;
    };
    // The digest says only that something changed; the number of bytes tells whether the output
    // grew or shrank, and the number of shifts whether the choice of shifts moved. A change to
    // FrameSeries alters all three as much as a change to the writer does.
    const Case cases[] = {
        {80, ColourSupport::sixteen, true, 0x3df7be5227af2a19ull, 1701879, 3157},
        {97, ColourSupport::sixteen, true, 0x8cd165494647785dull, 1694013, 3157},
        {80, ColourSupport::monochrome, true, 0x32858f4d57bd1c98ull, 1415863, 3246},
        {97, ColourSupport::eight, false, 0x65737e636bbabe28ull, 1843499, 3042},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, colours " +
                     std::to_string(static_cast<int>(c.colours)) + (c.erases ? ", erasing" : ""));
        WriterStrings strings = shiftingStrings(true);
        strings.colours = c.colours;
        strings.eraseCharacters = c.erases;
        strings.backColourErase = c.erases;
        FrameWriter writer{glyphs, strings};
        // Each case starts from the same seed and so sees the same frames. The cases differ only
        // in the terminal.
        FrameSeries series(777);
        uint64_t digest = 14695981039346656037ull;
        std::size_t bytes = 0;
        int shifts = 0;
        for (int frame = 0; frame < 3000; ++frame) {
            // The column is drawn in a statement of its own because the order in which arguments
            // are evaluated is open in C++. Two draws inside the call could swap between compilers
            // and change the digest.
            const int column = series.cursorColumn();
            const std::string sent = writer.update(series.cells.data(), column, series.cursorRow(),
                                                   CursorLook::underline, c.columns, 25);
            digest = digestOf(sent, digest);
            bytes += sent.size();
            shifts += shiftsIn(sent);
            series.next();
        }
        EXPECT_EQ(digest, c.digest);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(shifts, c.shifts);
    }
}
// The writer's choice for one changed row on a terminal that shifts, erases and fills in the
// background colour: a shift (DCH and ICH) or the cells sent, and the exact bytes of it
// (readable: \e for ESC). Moving the cursor back to column 20 ends each.
TEST_F(RowShiftTest, TheWritersChoiceForOneRowAndItsBytes) {
    const std::string text = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    struct Case {
        const char* name;
        bool field;  // a line field's row; otherwise a memo's
        std::string before, after;
        bool shifted;
        const char* bytes;
    };
    // Scrolling by one to the left deletes at column 20, which pulls the rest of the row along,
    // then goes 28 forward and inserts at column 48 to push that rest back. The new D is written
    // there and the cursor returns by 29 from column 49. For a move to the right the delete still
    // comes first, at the far end, so that the insert pushes nothing over the terminal's edge.
    const Case cases[] = {
        {"field: a character typed", true, "abcdefgh", "abcdefghi", false,
         "\\e[8;28H\\e[97;44mi\\e[9D"},
        {"field: scrolled by one to the left", true, text.substr(0, 29), text.substr(1, 29), true,
         "\\e[8;20H\\e[P\\e[28C\\e[@\\e[97;44mD\\e[29D"},
        {"field: scrolled by one to the right", true, text.substr(1, 29), text.substr(0, 29), true,
         "\\e[8;48H\\e[P\\e[28D\\e[@\\e[97;44ma\\x08"},
        {"field: scrolled by two", true, text.substr(0, 29), text.substr(2, 29), true,
         "\\e[8;20H\\e[2P\\e[27C\\e[2@\\e[97;44mDE\\e[29D"},
        {"field: a character taken out in the middle", true, text.substr(0, 29),
         text.substr(0, 10) + text.substr(11, 18), true,
         "\\e[8;30H\\e[P\\e[18C\\e[@\\e[97;44m \\e[29D"},
        {"field: seven cells moved by one", true, "abcdefg", "bcdefg", false,
         "\\e[8;20H\\e[97;44mbcdefg\\e[24X\\e[6D"},
        {"field: nine cells moved by one", true, "abcdefghi", "bcdefghi", false,
         "\\e[8;20H\\e[97;44mbcdefghi\\e[22X\\e[8D"},
        {"field: new text", true, "the release installs cleanly", "SOUND DRIVER FOR THE 386 SB",
         false, "\\e[8;20H\\e[97;44mSOUND DRIVER FOR THE 386 SB \\e[28D"},
        {"memo: a word pulled up, left by 4", false,
         "and runs well on a plain 386 with four megabytes",
         "runs well on a plain 386 with four megabytes;", true,
         "\\e[8;10H\\e[4P\\e[44C\\e[4@\\e[97;44m;   \\e[38D"},
        {"memo: a word pushed in, right by 5", false, "runs well on a plain 386 with four",
         "and  runs well on a plain 386 with four", true,
         "\\e[8;44H\\e[5P\\e[34D\\e[5@\\e[97;44mand  \\e[5C"},
        {"memo: moved by 33, farther than a shift goes", false, "one two three four five",
         std::string(33, ' ') + "one two three", false,
         "\\e[8;10H\\e[97;44m\\e[33X\\e[33Cone two three\\e[36D"},
        {"memo: moved by 20", false, "one two three four five six",
         std::string(20, ' ') + "one two three four five", true,
         "\\e[8;33H\\e[20P\\e[23D\\e[20@\\e[97;44m\\e[20X\\e[10C"},
        {"memo: two words swapped", false, "sound driver installs cleanly",
         "driver sound installs cleanly", false, "\\e[8;10H\\e[97;44mdriver sound\\x08\\x08"},
        {"memo: one piece left and one right", false, "aaaa bbbbbbbbbb cccc dddddddddd eeee",
         "aaaa bbbbbbbbbbcccc  dddddddddd eeee", false, "\\e[8;25H\\e[97;44mcccc \\e[10D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
        auto show = [&](const std::string& shown) {
            if (c.field) {
                fieldRow(cells, 8, shown);
            } else {
                memoRow(8, shown);
            }
        };
        show(c.before);
        FrameWriter shifting{glyphs, shiftingStrings(true)};
        ModelTerminal model(80, 25);
        model.feed(shifting.update(cells.data(), 1, 1, CursorLook::underline, 80, 25));
        show(c.after);
        const std::string bytes =
            shifting.update(cells.data(), 20, 8, CursorLook::underline, 80, 25);
        model.feed(bytes);
        EXPECT_EQ(readable(bytes), c.bytes);
        // A shifted row holds exactly one delete. Two pieces moved in different directions are not
        // served by two shifts.
        EXPECT_EQ(shiftsIn(bytes) == 1, c.shifted);
        EXPECT_EQ(firstDifference(model, cells.data(), glyphs, 80, 25), "");
    }
}

namespace {

// The search for a row's shift as it was first written: every distance up to 32 over every
// span of changed runs, nothing cut short. The writer's own search must choose as it does.
FrameWriter::RowShift everyShiftWeighed(const uint8_t* now, const uint8_t* was) {
    // Character and attribute must both agree. Blanks that merely look alike count as different
    // here.
    auto same = [](const uint8_t* a, int i, const uint8_t* b, int j) {
        return a[i * 2] == b[j * 2] && a[i * 2 + 1] == b[j * 2 + 1];
    };
    // Two runs have at least one unchanged cell between them, so 80 columns hold at most 40. A run
    // is the half-open range from starts to ends.
    std::array<int, screenColumns / 2 + 1> starts;
    std::array<int, screenColumns / 2 + 1> ends;
    std::size_t runs = 0;
    for (int column = 0; column < screenColumns; ++column) {
        if (same(now, column, was, column)) continue;
        if (runs == 0 || ends[runs - 1] != column) {
            starts[runs] = column;
            ends[runs] = column + 1;
            ++runs;
        } else {
            ++ends[runs - 1];
        }
    }
    // A shift has to gain more than this, as bestGain starts here and must be exceeded. Seven
    // cells moved by one gain 6 and give no shift; nine gain 8 and do, though the writer may still
    // find the cells shorter to send than the shift.
    constexpr int leastGain = 6;
    constexpr int farthest = 32;
    // A span begins and ends at one of the first six or last six runs. With 15 runs, numbers 6, 7
    // and 8 are passed over; with 12 or fewer, none is.
    constexpr std::size_t edgeRuns = 6;
    // Running totals: the changed cells in runs first to last are changedBefore[last + 1] -
    // changedBefore[first].
    std::array<int, screenColumns / 2 + 2> changedBefore;
    changedBefore[0] = 0;
    for (std::size_t i = 0; i < runs; ++i) {
        changedBefore[i + 1] = changedBefore[i] + ends[i] - starts[i];
    }
    FrameWriter::RowShift best;
    int bestGain = leastGain;
    const int widest = runs == 0 ? 0 : ends[runs - 1] - starts[0];
    std::array<int, screenColumns + 1> matchedBefore{};
    // With no changed run, widest is 0 and the loop would go from 1 to -1, so it does not run and
    // the answer stays by 0. Otherwise a distance must be smaller than the widest span, or no cell
    // would be left to keep.
    for (int by = -std::min(widest - 1, farthest); by <= std::min(widest - 1, farthest); ++by) {
        if (by == 0) continue;
        for (int column = 0; column < screenColumns; ++column) {
            const int from = column - by;
            // The cell wanted at this column is the one the terminal shows by columns earlier, so
            // the shift would bring it into place. The running total lets any range be counted
            // with one subtraction.
            const bool matches = from >= 0 && from < screenColumns && same(now, column, was, from);
            matchedBefore[column + 1] = matchedBefore[column] + (matches ? 1 : 0);
        }
        for (std::size_t first = 0; first < runs; ++first) {
            if (first >= edgeRuns && first + edgeRuns < runs) continue;
            for (std::size_t last = first; last < runs; ++last) {
                if (last >= edgeRuns && last + edgeRuns < runs) continue;
                const int changed = changedBefore[last + 1] - changedBefore[first];
                const int left = starts[first];
                const int right = ends[last];
                // A shift cannot gain more cells than were wrong, so a span with no more changed
                // cells than the best gain cannot win. A distance as large as the span would keep
                // nothing of it.
                if (changed <= bestGain || std::abs(by) >= right - left) continue;
                // Moving [10, 50) right by 5 keeps columns 15 to 49 and opens the first five;
                // moving it left by 4 keeps 10 to 45 and opens the last four. The opened cells
                // count as wrong.
                const int keepFrom = by > 0 ? left + by : left;
                const int keepTo = by > 0 ? right : right + by;
                // The cells that are right after the shift, less those that were right before it
                // and get moved. For 29 different letters scrolled by one, 28 fit afterwards and
                // none fitted before, so the gain is 28.
                const int gain =
                    matchedBefore[keepTo] - matchedBefore[keepFrom] - (right - left - changed);
                // Only a larger gain replaces the best, so of equal ones the first found stays:
                // the smallest by, then left, then right. The order of the three loops is
                // therefore part of the result.
                if (gain > bestGain) {
                    bestGain = gain;
                    best = FrameWriter::RowShift{left, right, by};
                }
            }
        }
    }
    return best;
}

std::string described(const FrameWriter::RowShift& shift) {
    return "[" + std::to_string(shift.left) + ", " + std::to_string(shift.right) + ") by " +
           std::to_string(shift.by);
}

}  // namespace

// The writer's search, cut short where no shift can pay, chooses the same shift as the search
// that weighs them all: over the rows of a long series of frames, and over rows made to
// hold pieces moved both ways, repeated text (where several shifts gain alike) and noise.
TEST(RowShiftSearch, ChoosesAsTheSearchThatWeighsEveryShift) {
    constexpr std::size_t rowBytes = screenColumns * 2;
    int compared = 0;
    int shifts = 0;
    auto compare = [&](const uint8_t* now, const uint8_t* was) {
        const FrameWriter::RowShift expected = everyShiftWeighed(now, was);
        const FrameWriter::RowShift chosen = FrameWriter::bestShift(now, was);
        ++compared;
        // Counted from the expected choice, so the check at the end measures the rows themselves
        // and not what the writer's search made of them.
        if (expected.by != 0) ++shifts;
        return chosen == expected
                   ? std::string()
                   : "chose " + described(chosen) + ", wanted " + described(expected);
    };

    FrameSeries series(4242);
    std::array<uint8_t, screenCellBytes> before = series.cells;
    for (int frame = 0; frame < 2000; ++frame) {
        series.next();
        // Rows that did not change are compared too; for these both searches must answer no shift.
        for (int row = 0; row < screenRows; ++row) {
            const std::size_t first = static_cast<std::size_t>(row) * rowBytes;
            ASSERT_EQ(compare(series.cells.data() + first, before.data() + first), "")
                << "frame " << frame << ", row " << row;
        }
        before = series.cells;
    }

    unsigned seed = 99;
    auto below = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % n);
    };
    for (int pair = 0; pair < 20000; ++pair) {
        std::array<uint8_t, rowBytes> was;
        // Few letters make repeats, where shifts by different distances gain alike.
        const int letters = 1 + below(pair % 3 == 0 ? 3 : 26);
        for (std::size_t i = 0; i < rowBytes; i += 2) {
            was[i] = static_cast<uint8_t>('a' + below(static_cast<unsigned>(letters)));
            was[i + 1] = below(5) == 0 ? 0x1F : 0x07;
        }
        std::array<uint8_t, rowBytes> now = was;
        for (int pieces = 1 + below(4); pieces > 0; --pieces) {
            const int left = below(screenColumns);
            const int right = left + 1 + below(static_cast<unsigned>(screenColumns - left));
            // Distances go up to 40, past the 32 that the search covers, so some pieces have moved
            // farther than any shift can follow.
            const int by = below(2) == 0 ? -(1 + below(40)) : 1 + below(40);
            // The piece is built in a copy because its cells are read from now at another column.
            // Moving within one array would read cells already overwritten.
            std::array<uint8_t, rowBytes> moved = now;
            for (int column = left; column < right; ++column) {
                const int from = column - by;
                const auto at = static_cast<std::size_t>(column * 2);
                if (from >= left && from < right) {
                    moved[at] = now[static_cast<std::size_t>(from * 2)];
                    moved[at + 1] = now[static_cast<std::size_t>(from * 2 + 1)];
                } else {
                    // Cells opened by the move become blanks but keep the attribute they had at
                    // that place.
                    moved[at] = ' ';
                }
            }
            now = moved;
        }
        // In about a quarter of the pairs up to 29 cells get a capital letter. The old row has
        // none, so no shift can make those cells right.
        for (int noise = below(4) == 0 ? below(30) : 0; noise > 0; --noise) {
            now[static_cast<std::size_t>(below(screenColumns) * 2)] =
                static_cast<uint8_t>('A' + below(26));
        }
        ASSERT_EQ(compare(now.data(), was.data()), "") << "pair " << pair;
    }
    // 2000 frames of 25 rows and 20000 made pairs are 70000 comparisons, so more than 3500 of them
    // must ask for a shift.
    EXPECT_GT(shifts, compared / 20);  // the rows did give shifts to choose
}

// A frame taken back leaves the writer as if it had never been drawn: what comes next is
// drawn over the frame before, byte for byte as a writer that never saw it draws it. Also
// after a frame that cleared the terminal (a resize) and one that showed the notice.
TEST(FrameWriterTakeBack, TheNextFrameIsDrawnOverTheOneBefore) {
    GlyphTable glyphs{true, ""};
    FrameWriter writer{glyphs, shiftingStrings(true)};
    FrameSeries series(31);
    // From 80 columns, 97 moves the picture and so clears the terminal, and 60 brings up the
    // notice. The 80s are ordinary frames, where single rows have to be put back.
    int sizes[] = {80, 80, 80, 97, 80, 60};
    for (int frame = 0; frame < 600; ++frame) {
        SCOPED_TRACE(frame);
        writer.update(series.cells.data(), 3, 4, CursorLook::underline, 80, 25);
        // Copying the writer copies the frame it holds and all its state, and the copy uses the
        // same glyph table. It is taken after one update and before the one to be undone.
        const FrameWriter untouched = writer;
        series.next();
        const int columns = sizes[frame % std::size(sizes)];
        // The cursor's place and look differ from the frame before as well, so these have to be
        // put back along with the cells.
        writer.update(series.cells.data(), 5, 6, CursorLook::block, columns, 25);
        writer.takeBackUpdate();
        // The grid moves on once more, so the next update is given neither the frame taken back
        // nor the one before it.
        series.next();
        FrameWriter expected = untouched;
        ASSERT_EQ(
            readable(writer.update(series.cells.data(), 7, 8, CursorLook::underline, 80, 25)),
            readable(expected.update(series.cells.data(), 7, 8, CursorLook::underline, 80, 25)));
    }
}
