/*
 * Checks that pictures survive a save, a capture and a copy back, on a scripted platform whose
 * video cells can be read directly. The usual pattern paints cells that tell their own position,
 * takes a picture, overwrites the screen with '#' and puts the picture back, so a leftover '#'
 * shows a cell that was not written. Other tests cover clipping, short buffers, the pointer, lack
 * of memory and a display with more rows than the grid.
 */
#include "screen/snapshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "screen/screen_test_support.h"

namespace {

class SnapshotTest : public ScreenFixture {
protected:
    // A picture in every cell: the row's letter, the column's attribute.
    void paint() {
        // Cell (3, 25) gets 'Y' with attribute 3, so a cell copied from the wrong row or column
        // shows up in its character or its attribute.
        for (int y = 1; y <= 25; ++y) {
            for (int x = 1; x <= 80; ++x) {
                screen->writeAt(x, y, static_cast<Attr>(x),
                                std::string(1, static_cast<char>('A' + y - 1)));
            }
        }
    }
    std::vector<uint8_t> cells() {
        return std::vector<uint8_t>(p.videoCells(), p.videoCells() + screenCellBytes);
    }
};

TEST_F(SnapshotTest, SaveAndRestoreTheWholeScreen) {
    paint();
    const auto before = cells();
    std::vector<uint8_t> buffer(rectBytes(1, 1, 80, 25));
    EXPECT_EQ(buffer.size(), 4000u);
    screen->saveRect(1, 1, 80, 25, buffer);
    screen->clear(0x1F, '#');
    screen->restoreRect(1, 1, 80, 25, buffer);
    EXPECT_EQ(cells(), before);
}

// The byte counts are those of the whole rectangle, even where part of it lies off the grid: (78,
// 24) to (83, 27) needs 6 by 4 cells, 48 bytes, though only 3 by 2 cells exist.
TEST_F(SnapshotTest, RectanglesRoundTrip) {
    struct Case {
        const char* name;
        Corners rect;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"one cell", {7, 9, 7, 9}, 2},
        {"a window's background", {10, 5, 30, 8}, 168},
        {"reaching past the right and bottom edges", {78, 24, 83, 27}, 48},
        {"starting before the grid", {0, 0, 3, 2}, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paint();
        const auto before = cells();
        std::vector<uint8_t> buffer(rectBytes(c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2), 0xEE);
        EXPECT_EQ(buffer.size(), c.bytes);
        screen->saveRect(c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2, buffer);
        screen->clear(0x1F, '#');
        screen->restoreRect(c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2, buffer);
        const auto after = cells();
        for (int y = std::max(c.rect.y1, 1); y <= std::min(c.rect.y2, 25); ++y) {
            for (int x = std::max(c.rect.x1, 1); x <= std::min(c.rect.x2, 80); ++x) {
                const std::size_t at = static_cast<std::size_t>(((y - 1) * 80 + x - 1) * 2);
                ASSERT_EQ(after[at], before[at]) << x << "," << y;
                ASSERT_EQ(after[at + 1], before[at + 1]) << x << "," << y;
            }
        }
        // A neighbour in the rectangle's first visible row must still be '#', so the restore did
        // not spill sideways. It is the left one, or the right one when the rectangle starts at
        // column 1 or before.
        EXPECT_EQ(p.charAt(c.rect.x1 > 1 ? c.rect.x1 - 1 : c.rect.x2 + 1, std::max(c.rect.y1, 1)),
                  '#');
    }
}

TEST_F(SnapshotTest, ThePackedBufferHoldsTheRectangleRowByRow) {
    paint();
    std::vector<uint8_t> buffer(rectBytes(3, 2, 4, 3));
    screen->saveRect(3, 2, 4, 3, buffer);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{'B', 3, 'B', 4, 'C', 3, 'C', 4}));
}

// Five bytes hold two whole cells. The odd byte keeps its 0xEE, and the second row, which would
// start at cell 3, is left out in both directions.
TEST_F(SnapshotTest, ABufferTooSmallIsNeverOverrun) {
    paint();
    std::vector<uint8_t> buffer(5, 0xEE);  // two and a half cells of a six-cell rectangle
    screen->saveRect(1, 1, 3, 2, buffer);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{'A', 1, 'A', 2, 0xEE}));
    screen->clear(0x1F, '#');
    screen->restoreRect(1, 1, 3, 2, buffer);
    EXPECT_EQ(p.rows(1, 1, 3, 2), (Rows{"AA#", "###"}));
}

// The pointer stands at (5, 5), outside the saved corner, and is still hidden and shown once for
// each operation: hiding does not depend on the rectangle.
TEST_F(SnapshotTest, TheSavedPictureNeverHoldsThePointer) {
    pointerAt(5, 5);
    std::vector<uint8_t> buffer(rectBytes(1, 1, 2, 2));
    screen->saveRect(1, 1, 2, 2, buffer);
    EXPECT_EQ(p.pointerChanges, (std::vector<bool>{false, true}));
    p.pointerChanges.clear();
    screen->restoreRect(1, 1, 2, 2, buffer);
    EXPECT_EQ(p.pointerChanges, (std::vector<bool>{false, true}));
}

// The cursor is expected as 12, 7, counted from the screen's corner and not from the window that
// starts at (10, 5).
TEST_F(SnapshotTest, CaptureVisibleCopiesTheScreenAndTheCursor) {
    paint();
    p.setCursorPosition(12, 7);
    screen->setWindow(10, 5, 30, 8);
    Screen copy;
    copy.captureVisible();
    EXPECT_FALSE(copy.isVisible());
    EXPECT_EQ(copy.width(), 80);
    EXPECT_EQ(copy.depth(), 25);
    EXPECT_EQ(copy.cursorX(), 12);
    EXPECT_EQ(copy.cursorY(), 7);
    EXPECT_TRUE(copy.hasWindow());
    EXPECT_EQ(copy.getWindow(), (Corners{10, 5, 30, 8}));
    EXPECT_EQ(std::vector<uint8_t>(copy.grid(), copy.grid() + screenCellBytes), cells());
    copy.writeAt(1, 1, 0x1F, "x");  // inside its own window: cell (10, 5) of the copy
    EXPECT_EQ(copy.readCell(1, 1), (Cell{'x', 0x1F}));
    EXPECT_EQ(p.charAt(10, 5), 'E');
}

// Cell (40, 20) lies outside the first 10 by 2 grid, so reading it back shows that size and
// contents were both replaced.
TEST_F(SnapshotTest, ASecondCaptureReplacesTheFirst) {
    Screen copy;
    copy.create(10, 2, 0x07);
    paint();
    copy.captureVisible();
    screen->clear(0x1F, '#');
    copy.captureVisible();
    EXPECT_EQ(copy.readCell(40, 20), (Cell{'#', 0x1F}));
    EXPECT_EQ(copy.getWindow(), (Corners{1, 1, 80, 25}));
}

TEST_F(SnapshotTest, CaptureWithoutMemoryEndsTheProgram) {
    Screen copy;
    copy.captureVisible();
    // One byte less than the 80 by 25 by 2 that a capture asks for. The first capture ran before
    // the limit, so there is a grid to lose.
    p.setLargestFreeBlock(3999);
    EXPECT_THROW(copy.captureVisible(), ProgramEnded);
    EXPECT_EQ(p.consoleText, "zebFAST error: Not enough memory to initialize screen\n");
    EXPECT_EQ(copy.grid(), nullptr);  // the old grid went first
    // Whatever a caller does with the object afterwards touches no released cells.
    copy.writeAt(1, 1, 0x1F, "gone");
    EXPECT_EQ(copy.readCell(1, 1), (Cell{' ', 0}));
    std::vector<uint8_t> buffer(rectBytes(1, 1, 4, 1), 0xEE);
    copy.saveRect(1, 1, 4, 1, buffer);
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0xEE));
}

TEST_F(SnapshotTest, CopyingASnapshotBackOntoTheScreen) {
    struct Case {
        const char* name;
        Corners rect;
        int destX;
        int destY;
        Rows expected;  // columns 1-8, rows 1-3 of the screen, then columns 75-80 of rows 24-25
    };
    const Case cases[] = {
        {"to another place",
         {2, 2, 3, 3},
         5,
         1,
         {"####BB##", "####CC##", "########", "######", "######"}},
        {"in place", {1, 1, 8, 3}, 1, 1, {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "######", "######"}},
        {"right edge beyond the snapshot: cut at its last column",
         {6, 1, 20, 1},
         1,
         3,
         {"########", "########", "AAAAA###", "######", "######"}},
        {"destination past the screen: cut",
         {1, 1, 10, 3},
         77,
         24,
         {"########", "########", "########", "##AAAA", "##BBBB"}},
        {"destination before the screen: cut",
         {1, 1, 4, 2},
         -1,
         0,
         {"BB######", "########", "########", "######", "######"}},
    };
    // The snapshot is 10 by 3, with rows of A, B and C. Copied to (77, 24), its first two rows
    // keep four cells each, columns 77 to 80, and the third would land on row 26 and is dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen copy;
        copy.create(10, 3, 0x07);
        for (int y = 1; y <= 3; ++y)
            copy.writeAt(1, y, 0x1E, std::string(10, static_cast<char>('A' + y - 1)));
        screen->clear(0x1F, '#');
        copy.copyToVisible(c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2, c.destX, c.destY);
        Rows seen = p.rows(1, 1, 8, 3);
        for (const int row : {24, 25}) seen.push_back(p.rowText(row, 75, 80));
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(SnapshotTest, WindowsRoundTripThroughASnapshot) {
    paint();
    Screen under;
    under.captureVisible();
    drawShadowedBox(10, 5, 30, 8, 0x74, 2);
    // Two columns and one row more than the box, to cover its shadow; anything drawn further out
    // would break the comparison of the whole grids.
    under.copyToVisible(10, 5, 32, 9, 10, 5);
    Screen again;
    again.captureVisible();
    EXPECT_EQ(std::vector<uint8_t>(again.grid(), again.grid() + screenCellBytes),
              std::vector<uint8_t>(under.grid(), under.grid() + screenCellBytes));
}

TEST_F(SnapshotTest, ADisplayWithMoreRowsThanTheGridIsCapturedSafely) {
    paint();
    // The display is started again after the row count changes, so it reports 50 rows while the
    // platform's cells end at row 25. Copying back skips the blank rows 26 to 50.
    p.setRows(50);
    startDisplay();
    startScreen();
    Screen copy;
    copy.captureVisible();
    EXPECT_EQ(copy.depth(), 50);
    EXPECT_EQ(copy.readCell(3, 25), (Cell{'Y', 3}));
    EXPECT_EQ(copy.readCell(3, 40), (Cell{' ', 0x07}));
    screen->clear(0x1F, '#');
    copy.copyToVisible(1, 1, 80, 50, 1, 1);
    EXPECT_EQ(p.rowText(25, 1, 3), "YYY");
}

}  // namespace
