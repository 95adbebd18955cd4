/*
 * Checks the cost count of a screen change against totals worked out by hand, parts first and
 * whole pictures after. Cursor moves and pen changes are priced alone; then fewestBytes compares
 * snapshots of an 80 by 25 screen, filled through cell and put. The totals include the escape byte
 * and bracket of each sequence.
 */
#include "screen_cost.h"

#include <gtest/gtest.h>

namespace bench {
namespace {

// An index of -1 stands for the default colour: red cells made here need just ESC [ 3 1 m after a
// default pen, nothing for the background.
harness::Cell cell(char32_t c, int foreground = -1, int background = -1) {
    harness::Cell x;
    x.character = c;
    x.foreground.index = foreground;
    x.background.index = background;
    return x;
}

// Same 1-based, row-by-row indexing as Snapshot::at, and no range check: (10, 5) on 80 columns is
// index 4 * 80 + 9 = 329.
void put(Snapshot& s, int column, int row, const harness::Cell& c) {
    s.cells[static_cast<std::size_t>((row - 1) * s.columns + column - 1)] = c;
}

TEST(MoveBytes, TakesTheShortestForm) {
    struct Case {
        const char* name;
        int fromColumn, fromRow;
        // Set when the last character filled the right margin and the wrap is still to come. The
        // next character then lands on the following row by itself, so staying on the margin cell
        // is what costs bytes.
        bool pendingWrap;
        int toColumn, toRow;
        std::size_t expected;
    };
    const Case cases[] = {
        {"already there", 5, 3, false, 5, 3, 0},
        {"home", 40, 10, false, 1, 1, 3},                  // ESC [ H
        {"one right", 5, 3, false, 6, 3, 3},               // ESC [ C
        {"twelve right", 5, 3, false, 17, 3, 5},           // ESC [ 1 2 C
        {"two left", 5, 3, false, 3, 3, 2},                // BS BS
        {"start of the row", 50, 3, false, 1, 3, 1},       // CR
        {"next row, same column", 7, 3, false, 7, 4, 1},   // LF
        {"next row, first column", 7, 3, false, 1, 4, 2},  // CR LF
        {"far away", 1, 1, false, 40, 20, 8},              // ESC [ 2 0 ; 4 0 H
        {"after the margin, the next row", 80, 3, true, 1, 4, 0},
        {"after the margin, the same cell", 80, 3, true, 80, 3, 3},  // ESC [ C
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(moveBytes(c.fromColumn, c.fromRow, c.pendingWrap, c.toColumn, c.toRow),
                  c.expected);
    }
}

TEST(SgrBytes, SendsOnlyWhatTheCellNeeds) {
    Pen plain;
    Pen redOnBlue;
    redOnBlue.foreground.index = 1;
    redOnBlue.background.index = 4;
    Pen brightRedOnBlue = redOnBlue;
    brightRedOnBlue.foreground.index = 9;
    Pen blueBackground;
    blueBackground.background.index = 4;
    struct Case {
        const char* name;
        Pen from, to;
        bool blank;
        std::size_t expected;
    };
    // Leaving red on blue by a reset takes 3 bytes, where ESC [ 3 9 ; 4 9 m would take 8. Index 9
    // is a bright colour, hence 91 and not 39.
    const Case cases[] = {
        {"same pen", redOnBlue, redOnBlue, false, 0},
        {"two colours", plain, redOnBlue, false, 8},                    // ESC [ 3 1 ; 4 4 m
        {"the foreground only", redOnBlue, brightRedOnBlue, false, 5},  // ESC [ 9 1 m
        {"a blank ignores the foreground", redOnBlue, blueBackground, true, 0},
        {"back to the default by a reset", redOnBlue, plain, false, 3},  // ESC [ m
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sgrBytes(c.from, c.to, c.blank), c.expected);
    }
}

TEST(FewestBytes, CountsCellsMovesAndPens) {
    Snapshot before = blankSnapshot(80, 25);
    Snapshot after = before;
    // "ab" in red at (10, 5), a blank on blue at (20, 5), the cursor left after the blank.
    put(after, 10, 5, cell(U'a', 1));
    put(after, 11, 5, cell(U'b', 1));
    put(after, 20, 5, cell(U' ', 7, 4));
    after.cursorColumn = 21;
    after.cursorRow = 5;
    // After "ab" the cursor stands in column 12, so 8 to the right (4 bytes) beats the absolute
    // ESC [ 5 ; 2 0 H (7 bytes).
    const ChangeCost cost = fewestBytes(before, after, Pen{});
    EXPECT_EQ(cost.cells, 3u);
    EXPECT_EQ(cost.runs, 2u);
    // ESC[5;10H (7) ESC[31m (5) ab (2), ESC[8C (4) ESC[44m (5) blank (1); the cursor is there.
    EXPECT_EQ(cost.bytes, 24u);
}

TEST(FewestBytes, TypingAtTheCursorCostsItsCharacter) {
    Snapshot before = blankSnapshot(80, 25);
    before.cursorColumn = 24;
    before.cursorRow = 3;
    Snapshot after = before;
    put(after, 24, 3, cell(U'\u2500', 10, 0));  // a three-byte character in colour
    after.cursorColumn = 25;
    // A known default pen would add ESC [ 9 2 ; 4 0 m, 8 bytes, and make it 11.
    const ChangeCost cost = fewestBytes(before, after, std::nullopt);
    EXPECT_EQ(cost.runs, 1u);
    EXPECT_EQ(cost.bytes, 3u);  // the pen is taken as right already: only the character
}

TEST(FewestBytes, NothingChangedCostsNothing) {
    Snapshot s = blankSnapshot(80, 25);
    put(s, 1, 1, cell(U'x'));
    const ChangeCost cost = fewestBytes(s, s, Pen{});
    EXPECT_EQ(cost.cells, 0u);
    EXPECT_EQ(cost.bytes, 0u);
}

TEST(FewestBytes, ABlankForegroundChangeIsNoChange) {
    Snapshot before = blankSnapshot(80, 25);
    put(before, 3, 3, cell(U' ', 1, 4));
    Snapshot after = before;
    put(after, 3, 3, cell(U' ', 6, 4));
    // Snapshot equality has to follow the same rule as the count: foregrounds 1 and 6 differ in
    // the data, but a blank shows neither.
    EXPECT_TRUE(before == after);
    EXPECT_EQ(fewestBytes(before, after, Pen{}).cells, 0u);
}

TEST(FewestBytes, AHiddenCursorNeedsNoFinalMoveButItsHide) {
    Snapshot before = blankSnapshot(80, 25);
    Snapshot after = before;
    after.cursorVisible = false;
    // Were this move counted, ESC [ 4 9 C would add 5 bytes to the total.
    after.cursorColumn = 50;
    EXPECT_EQ(fewestBytes(before, after, Pen{}).bytes, 6u);  // ESC [ ? 2 5 l
}

}  // namespace
}  // namespace bench
