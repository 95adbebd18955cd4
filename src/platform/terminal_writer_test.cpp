#include "platform/terminal_writer.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr const char* clearScreen = "\x1b[m\x1b[H\x1b[2J";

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

class FrameWriterTest : public ::testing::Test {
protected:
    FrameWriterTest() {
        for (std::size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = 0x07;
        }
    }
    void put(int column, int row, uint8_t character, uint8_t attr = 0x07) {
        const auto at = static_cast<std::size_t>(((row - 1) * screenColumns + column - 1) * 2);
        cells[at] = character;
        cells[at + 1] = attr;
    }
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
    EXPECT_NE(first.find("\x1b[?25h\x1b[3 q"), std::string::npos);
    EXPECT_EQ(frame(), "");
}

TEST_F(FrameWriterTest, SendsOnlyTheCellsThatChanged) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> changed;  // cells set to 'X' in light grey
        std::string expected;
    };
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
        for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ';
        fresh.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
        for (const auto& [column, row] : c.changed) put(column, row, 'X');
        EXPECT_EQ(fresh.update(cells.data(), 1, 1, CursorLook::underline, 80, 25), c.expected);
    }
}

TEST_F(FrameWriterTest, AttributesAreSentOnlyWhenTheyChange) {
    frame();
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
    EXPECT_EQ(frame(), "x");
}

TEST_F(FrameWriterTest, CursorMovesShapesAndHiding) {
    frame();
    cursorColumn = 20;
    cursorRow = 10;
    EXPECT_EQ(frame(), "\x1b[10;20H");
    EXPECT_EQ(frame(CursorLook::block), "\x1b[1 q");
    EXPECT_EQ(frame(CursorLook::hidden), "\x1b[?25l");
    EXPECT_EQ(frame(CursorLook::hidden), "");
    EXPECT_EQ(frame(CursorLook::underline), "\x1b[?12l\x1b[?25h\x1b[3 q");
}

TEST_F(FrameWriterTest, APictureInALargerTerminalIsCentred) {
    frame(CursorLook::hidden, 100, 30);
    put(1, 1, 'X');
    EXPECT_EQ(frame(CursorLook::hidden, 100, 30), "\x1b[3;11HX");
    put(80, 25, 'Y');
    EXPECT_EQ(frame(CursorLook::hidden, 100, 30), "\x1b[27;90HY");
}

TEST_F(FrameWriterTest, TooSmallShowsTheNoticeAndTheWholePictureComesBack) {
    put(40, 12, 'Z');
    frame();
    const std::string small = frame(CursorLook::underline, 60, 20);
    EXPECT_EQ(small, std::string(clearScreen) + "Please make the terminal at least 80 \xC3\x97 25" +
                         "\x1b[?25l");
    put(41, 12, 'Y');  // drawn while hidden: nothing is sent, nothing is lost
    EXPECT_EQ(frame(CursorLook::underline, 60, 20), "");
    const std::string back = frame();
    EXPECT_EQ(back.rfind(clearScreen, 0), 0u);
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
        const std::string cursorThere =
            "\x1b[" + std::to_string(place.top + 3) + ";" + std::to_string(place.left + 5) + "H";
        if (c.cleared) {
            EXPECT_EQ(bytes.rfind(clearScreen, 0), 0u) << bytes;
            EXPECT_NE(bytes.find('Z'), std::string::npos);
        } else {
            EXPECT_EQ(bytes.rfind("\x1b[m", 0), 0u) << bytes;
            EXPECT_EQ(bytes.find('Z'), std::string::npos) << bytes;
            EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos) << bytes;
            EXPECT_EQ(bytes.find("\x1b[K") != std::string::npos, c.toColumns > c.fromColumns);
            EXPECT_EQ(bytes.find("\x1b[J") != std::string::npos, c.toRows > c.fromRows);
            EXPECT_TRUE(bytes.ends_with(cursorThere)) << bytes;
        }
        // Afterwards only changes go out, at the new place.
        put(41, 12, 'Y');
        const std::string change = fresh.update(cells.data(), cursorColumn, cursorRow,
                                                CursorLook::underline, c.toColumns, c.toRows);
        EXPECT_EQ(change.rfind("\x1b[" + std::to_string(place.top + 12) + ";" +
                                   std::to_string(place.left + 41) + "H",
                               0),
                  0u)
            << change;
        EXPECT_TRUE(change.ends_with("Y" + cursorThere)) << change;
        EXPECT_LT(change.size(), 30u) << change;
        put(41, 12, ' ');
    }
}

TEST_F(FrameWriterTest, TheNewColumnAndRowOfA81x26TerminalAreErasedRowByRow) {
    cursorColumn = 5;
    cursorRow = 3;
    put(80, 25, 'E', 0x1F);  // the pen of the moment is white on blue
    frame(CursorLook::underline, 80, 25);
    std::string expected = "\x1b[m\x1b[1;81H\x1b[K";
    for (int row = 2; row <= 25; ++row) expected += "\n\x1b[K";
    expected += "\n\r\x1b[J\x1b[3;5H";
    EXPECT_EQ(frame(CursorLook::underline, 81, 26), expected);
}

TEST_F(FrameWriterTest, AGrowthFromTheNoticeDrawsTheWholePicture) {
    put(1, 1, 'Q');
    frame(CursorLook::underline, 70, 25);
    const std::string back = frame(CursorLook::underline, 80, 25);
    EXPECT_EQ(back.rfind(clearScreen, 0), 0u);
    EXPECT_NE(back.find('Q'), std::string::npos);
}

TEST_F(FrameWriterTest, WithoutUnicodeBoxesUseTheLineDrawingSet) {
    const GlyphTable narrow{false, "llkkmmjjqqxx"};
    FrameWriter plain{narrow, xtermStrings()};
    plain.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
    put(1, 2, 0xDA);  // ┌
    put(2, 2, 0xC4);  // ─
    put(3, 2, 'a');
    EXPECT_EQ(plain.update(cells.data(), 1, 1, CursorLook::underline, 80, 25),
              "\n\x1b(0lq\x1b(Ba\x1b[H");
    EXPECT_EQ(plain.finish(), "\x1b[m");
}

TEST_F(FrameWriterTest, LongRunsOfBlanksAreErasedWhereTheTerminalCan) {
    WriterStrings erasing = xtermStrings();
    erasing.eraseCharacters = true;
    FrameWriter eraser{glyphs, erasing};
    eraser.update(cells.data(), 1, 1, CursorLook::underline, 80, 25);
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
    for (int column = 1; column <= 80; ++column) put(column, 9, ' ', 0x70);
    const std::string reversed = mono.update(cells.data(), 1, 1, CursorLook::hidden, 80, 25);
    EXPECT_EQ(reversed.find('X'), std::string::npos);
    EXPECT_NE(reversed.find(std::string(80, ' ')), std::string::npos);
}

TEST(Placement, CentredWhenLargerAndRefusedWhenSmaller) {
    struct Case {
        int columns;
        int rows;
        Placement expected;
    };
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
    // Never half of the two-byte sign.
    EXPECT_EQ(tooSmallNotice(38, true), "Please make the terminal at least 80 ");
    EXPECT_EQ(tooSmallNotice(0, true), "");
}

TEST(CursorLook, FromScanLines) {
    struct Case {
        int top;
        int bottom;
        CursorLook expected;
    };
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
