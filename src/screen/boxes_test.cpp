/*
 * Checks the drawing functions by comparing small text pictures with what the screen holds
 * afterwards. A typical test blanks the grid to dots, draws one shape and reads back the
 * characters, then the attributes through attrMap, where # marks a cell with the attribute asked
 * for. Dots left in a picture therefore prove that a cell was not written. The shadow tests start
 * from a different attribute, since a shadow may change nothing else. Most cases sit in tables,
 * with SCOPED_TRACE naming the one that failed.
 */
#include "screen/boxes.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/screen_test_support.h"

namespace {

class BoxTest : public ScreenFixture {};

// Pins each character of the frame to its place, for the table styles and for one style that is
// its own character. The picture is one cell larger than the box on each side, so a write outside
// the box shows up too.
TEST_F(BoxTest, EveryLineStyle) {
    struct Case {
        BorderStyle style;
        Rows expected;  // columns 1-6, rows 1-5, the box (2, 2, 5, 4)
    };
    const Case cases[] = {
        {0, {"......", ".    .", ". .. .", ".    .", "......"}},
        {1, {"......", ".┌──┐.", ".│..│.", ".└──┘.", "......"}},
        {2, {"......", ".╔══╗.", ".║..║.", ".╚══╝.", "......"}},
        {3, {"......", ".╓──╖.", ".║..║.", ".╙──╜.", "......"}},
        {4, {"......", ".╒══╕.", ".│..│.", ".╘══╛.", "......"}},
        {5, {"......", ".┌──╖.", ".│..║.", ".╘══╝.", "......"}},
        {177, {"......", ".▒▒▒▒.", ".▒..▒.", ".▒▒▒▒.", "......"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        blank();
        drawBox(2, 2, 5, 4, 0x1F, c.style);
        EXPECT_EQ(p.rows(1, 1, 6, 5), cp(c.expected));
        // Only the frame may carry the attribute: drawBox does not fill, so the two inner cells
        // keep theirs.
        EXPECT_EQ(attrMap(1, 1, 6, 5, 0x1F),
                  (Rows{"......", ".####.", ".#..#.", ".####.", "......"}));
    }
}

// Sets the three wrappers side by side: drawBox leaves the inside alone, while the shadowed and
// titled boxes clear it to spaces in the body attribute.
TEST_F(BoxTest, FilledAndUnfilledBoxes) {
    blank();
    drawBox(1, 1, 3, 3, 0x1E, 1);
    EXPECT_EQ(p.rows(1, 1, 3, 3), cp(Rows{"┌─┐", "│.│", "└─┘"}));
    EXPECT_EQ(p.attrAt(2, 2), 0x07);

    blank();
    drawShadowedBox(1, 1, 3, 3, 0x1E, 1);
    EXPECT_EQ(p.rows(1, 1, 3, 3), cp(Rows{"┌─┐", "│ │", "└─┘"}));
    EXPECT_EQ(p.attrAt(2, 2), 0x1E);

    blank();
    drawTitledBox(1, 1, 9, 3, 0x1B, 0x1E, 0x17, 4, "Hi");
    // The title is centred between columns 2 and 8. Two characters leave five spare columns, and
    // the odd one goes to the right, so "Hi" starts in column 4.
    EXPECT_EQ(p.rows(1, 1, 9, 3), cp(Rows{"╒══Hi═══╕", "│       │", "╘═══════╛"}));
    EXPECT_EQ(p.attrAt(4, 1), 0x1E);
    // The column just before the title still has the border attribute, so the title's colour does
    // not spread.
    EXPECT_EQ(p.attrAt(3, 1), 0x1B);
    EXPECT_EQ(p.attrAt(2, 2), 0x17);
}

// Two columns leave no middle for the edges and two rows leave no side rows, yet the corners still
// have to come out right.
TEST_F(BoxTest, DegenerateBoxesDrawWhatTheStepsGive) {
    blank();
    drawBox(1, 1, 2, 3, 0x1E, 1);
    drawBox(5, 1, 7, 2, 0x1E, 1);
    EXPECT_EQ(p.rows(1, 1, 8, 3), cp(Rows{"┌┐..┌─┐.", "││..└─┘.", "└┘......"}));
    // Past the screen: cut at the grid, the rest is the caller's affair.
    drawShadowedBox(75, 20, 90, 30, 0x1E, 2);
    EXPECT_EQ(p.charAt(75, 20), 0xC9);
    // Reversed corners, and below a bar whose two arrows share one cell. Nothing is compared
    // afterwards; the calls only have to return.
    drawBox(79, 1, 78, 0, 0x1E, 1);
    drawScrollBar(80, 25, 25, 0x1E, 1, 1);
}

// Runs the title codes, the margins and the cutting through an unfilled single-line box, mostly 11
// columns by 4 rows. The dots inside show that a title touches only its own row and, for a bar,
// the separator.
TEST_F(BoxTest, TitlePlacementAndRoom) {
    struct Case {
        const char* name;
        int x2;
        int y2;
        int leftMargin;
        int rightMargin;
        std::string title;
        Rows expected;  // columns 1-11, rows 1-4
    };
    // The plain frame, expected wherever the title must vanish without a trace.
    const Rows empty{"┌─────────┐", "│.........│", "│.........│", "└─────────┘"};
    // The room behind the cut titles: 11 - 1 - 3 = 7 on a border, 9 in a bar, and 7 - 2 - 2 = 3
    // with margins of 2. Margins of 4 and 4 give -1 and a box 4 columns wide gives 0, so no title
    // is drawn. A right margin of 3 makes a right title end in column 7. The low box has y2 - y1 =
    // 1, which sends the bar title to the top border.
    const Case cases[] = {
        {"left",
         11,
         4,
         0,
         0,
         "<Title",
         {"┌Title────┐", "│.........│", "│.........│", "└─────────┘"}},
        {"centred without a code",
         11,
         4,
         0,
         0,
         "Title",
         {"┌──Title──┐", "│.........│", "│.........│", "└─────────┘"}},
        {"centred",
         11,
         4,
         0,
         0,
         "+Title",
         {"┌──Title──┐", "│.........│", "│.........│", "└─────────┘"}},
        {"right",
         11,
         4,
         0,
         0,
         ">Title",
         {"┌────Title┐", "│.........│", "│.........│", "└─────────┘"}},
        {"vertical code first",
         11,
         4,
         0,
         0,
         "^<Title",
         {"┌Title────┐", "│.........│", "│.........│", "└─────────┘"}},
        {"bottom right",
         11,
         4,
         0,
         0,
         ">_End",
         {"┌─────────┐", "│.........│", "│.........│", "└──────End┘"}},
        {"bottom right, codes swapped",
         11,
         4,
         0,
         0,
         "_>End",
         {"┌─────────┐", "│.........│", "│.........│", "└──────End┘"}},
        {"bottom centred",
         11,
         4,
         0,
         0,
         "_End",
         {"┌─────────┐", "│.........│", "│.........│", "└───End───┘"}},
        {"bottom left",
         11,
         4,
         0,
         0,
         "<_End",
         {"┌─────────┐", "│.........│", "│.........│", "└End──────┘"}},
        {"bar, centred across the box",
         11,
         4,
         0,
         0,
         "|Mid",
         {"┌─────────┐", "│...Mid...│", "├─────────┤", "└─────────┘"}},
        {"bar, left",
         11,
         4,
         0,
         0,
         "|<Mid",
         {"┌─────────┐", "│Mid......│", "├─────────┤", "└─────────┘"}},
        {"bar in a box too low for it: top border",
         11,
         2,
         0,
         0,
         "|Mid",
         {"┌───Mid───┐", "└─────────┘", "...........", "..........."}},
        {"bar room",
         11,
         4,
         0,
         0,
         "|ABCDEFGHIJKL",
         {"┌─────────┐", "│ABCDEFGHI│", "├─────────┤", "└─────────┘"}},
        {"only a code", 11, 4, 0, 0, "<", empty},
        {"only a bar code: no separator", 11, 4, 0, 0, "|", empty},
        {"top room x2 - x1 - 3",
         11,
         4,
         0,
         0,
         "LongTitle12",
         {"┌─LongTit─┐", "│.........│", "│.........│", "└─────────┘"}},
        {"bottom room the same",
         11,
         4,
         0,
         0,
         "_LongTitle12",
         {"┌─────────┐", "│.........│", "│.........│", "└─LongTit─┘"}},
        {"margins take room off the top",
         11,
         4,
         2,
         2,
         "LongTitle12",
         {"┌───Lon───┐", "│.........│", "│.........│", "└─────────┘"}},
        {"a left margin",
         11,
         4,
         2,
         0,
         "<Ab",
         {"┌──Ab─────┐", "│.........│", "│.........│", "└─────────┘"}},
        {"a right margin",
         11,
         4,
         0,
         3,
         ">Ab",
         {"┌────Ab───┐", "│.........│", "│.........│", "└─────────┘"}},
        {"margins do not touch the bottom",
         11,
         4,
         4,
         4,
         "_<Ab",
         {"┌─────────┐", "│.........│", "│.........│", "└Ab───────┘"}},
        {"margins leaving no room", 11, 4, 4, 4, "Ab", empty},
        {"no room at all",
         4,
         4,
         0,
         0,
         "Ab",
         {"┌──┐.......", "│..│.......", "│..│.......", "└──┘......."}},
        {"the marker is plain text here",
         11,
         4,
         0,
         0,
         "~Hot",
         {"┌──~Hot───┐", "│.........│", "│.........│", "└─────────┘"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        blank();
        drawBorder(1, 1, c.x2, c.y2, c.leftMargin, c.rightMargin, 0x1F, 0x1E, 0x17, 1, false,
                   c.title);
        EXPECT_EQ(p.rows(1, 1, 11, 4), cp(c.expected));
    }
}

// With fill on, three attributes meet in one box, and each map picks out one of them.
TEST_F(BoxTest, TitlesAreInTheTitleAttributeAndSeparatorsInTheBorders) {
    blank();
    drawBorder(1, 1, 11, 4, 0, 0, 0x1F, 0x1E, 0x17, 2, true, "|Mid");
    EXPECT_EQ(p.rows(1, 1, 11, 4),
              cp(Rows{"╔═════════╗", "║   Mid   ║", "╠═════════╣", "╚═════════╝"}));
    // Exactly the three letters of "Mid" and not the spaces beside them.
    EXPECT_EQ(attrMap(1, 1, 11, 4, 0x1E),
              (Rows{"...........", "....###....", "...........", "..........."}));
    // The separator row counts as border over its full width, ends included, while the title's row
    // has the border attribute only at the sides.
    EXPECT_EQ(attrMap(1, 1, 11, 4, 0x1F),
              (Rows{"###########", "#.........#", "###########", "###########"}));
}

// This style has a layout of its own: fill is false here and the body is painted all the same, and
// the "<" is printed as text instead of moving the title to the left.
TEST_F(BoxTest, TheTitleBarStyle) {
    blank();
    drawBorder(2, 1, 11, 4, 0, 0, 0x1F, 0x1E, 0x17, titleBarStyle, false, "<Hi");
    EXPECT_EQ(p.rows(1, 1, 12, 5), cp(Rows{".▀▀▀▀▀▀▀▀▀▀.", ".   <Hi    .", ".__________.",
                                           ".          .", "............"}));
    // The body attribute is left on both sides of the title and on the row under the lower line;
    // the two line rows are in the border attribute.
    EXPECT_EQ(attrMap(1, 1, 12, 4, 0x17),
              (Rows{"............", ".###...####.", "............", ".##########."}));
    EXPECT_EQ(p.attrAt(5, 2), 0x1E);
}

// Fills the screen with attribute 0x1F, because the default shadow attribute is 7 and would not
// stand out from the 0x07 that blank() leaves.
class ShadowTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        screen->fill(1, 1, 80, 25, 0x1F, '.');
    }
};

// Draws the shadow without its box, so each # in a picture comes from one of the two strips. The
// region is chosen to show the cells around them as well.
TEST_F(ShadowTest, BothStripsOnEverySideAndTheCutAtTheEdge) {
    struct Case {
        const char* name;
        uint8_t position;
        Corners box;
        Corners region;
        Rows expected;  // # where the cell took the shadow's attribute
    };
    // With width 2 and depth 1, the lower right shadow of (5, 3, 8, 5) covers columns 9 and 10 of
    // rows 4 and 5 and columns 7 to 10 of row 6. At the right edge the side strip would run from
    // column 81 to 80, so only the row remains. On the bottom row the lower strip would start at
    // row 26 and only the side remains. One column from the left edge, the side strip is cut from
    // two columns to one.
    const Case cases[] = {
        {"lower right",
         3,
         {5, 3, 8, 5},
         {1, 1, 12, 7},
         {"............", "............", "............", "........##..", "........##..",
          "......####..", "............"}},
        {"upper left",
         0,
         {5, 3, 8, 5},
         {1, 1, 12, 7},
         {"............", "..####......", "..##........", "..##........", "............",
          "............", "............"}},
        {"upper right",
         1,
         {5, 3, 8, 5},
         {1, 1, 12, 7},
         {"............", "......####..", "........##..", "........##..", "............",
          "............", "............"}},
        {"lower left",
         2,
         {5, 3, 8, 5},
         {1, 1, 12, 7},
         {"............", "............", "............", "..##........", "..##........",
          "..####......", "............"}},
        {"no such position",
         4,
         {5, 3, 8, 5},
         {1, 1, 12, 4},
         {"............", "............", "............", "............"}},
        {"the defaults for a larger box",
         3,
         {5, 5, 20, 10},
         {5, 5, 23, 12},
         {"...................", "................##.", "................##.",
          "................##.", "................##.", "................##.",
          "..################.", "..................."}},
        {"box at the right edge: only the row below",
         3,
         {75, 3, 80, 5},
         {70, 2, 80, 7},
         {"...........", "...........", "...........", "...........", ".......####",
          "..........."}},
        {"box on the bottom row: only the side",
         3,
         {5, 23, 8, 25},
         {1, 22, 12, 25},
         {"............", "............", "........##..", "........##.."}},
        {"box in the top-left corner, shadow above and left: nothing",
         0,
         {1, 1, 4, 3},
         {1, 1, 8, 4},
         {"........", "........", "........", "........"}},
        {"box one column from the left edge: cut",
         0,
         {2, 1, 6, 3},
         {1, 1, 8, 4},
         {"#.......", "#.......", "........", "........"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Repainted for each case, or the shadow of the case before would still be there.
        screen->fill(1, 1, 80, 25, 0x1F, '.');
        ShadowSettings settings;
        settings.position = c.position;
        drawShadow(c.box.x1, c.box.y1, c.box.x2, c.box.y2, settings);
        EXPECT_EQ(attrMap(c.region.x1, c.region.y1, c.region.x2, c.region.y2, 0x07), c.expected);
        // The default character is a space, which must recolour cells and leave their dots. The
        // row under the box is read, or row 24 when the box ends on row 25 and has no row below
        // it.
        EXPECT_EQ(p.rowText(c.box.y2 == 25 ? 24 : c.box.y2 + 1), std::string(80, '.'));
    }
}

// Any character but a space takes the other branch of drawStrip: the same cells as before, now
// with their text replaced as well.
TEST_F(ShadowTest, AShadowCharacterOverwritesTheCells) {
    ShadowSettings settings;
    settings.character = '\xB0';
    settings.attr = 0x08;
    drawShadow(5, 3, 8, 5, settings);
    EXPECT_EQ(p.rows(4, 3, 11, 7),
              cp(Rows{"........", ".....░░.", ".....░░.", "...░░░░.", "........"}));
    EXPECT_EQ(p.attrAt(9, 4), 0x08);
}

// The attribute is changed through the global object after it was created, so this fails if
// drawShadowedBox uses defaults of its own. The box is in 0x74, which keeps it out of the map.
TEST_F(ShadowTest, ShadowedBoxUsesTheGlobalSettings) {
    shadowSettings->attr = 0x08;
    drawShadowedBox(5, 3, 8, 5, 0x74, 2);
    EXPECT_EQ(attrMap(4, 3, 11, 7, 0x08),
              (Rows{"........", ".....##.", ".....##.", "...####.", "........"}));
}

TEST_F(ShadowTest, ShadowArea) {
    struct Case {
        uint8_t position;
        Corners box;
        Corners area;
    };
    // The last two boxes lie in corners of the screen. {75, 24, 80, 25} grows to column 82 and row
    // 26 and is cut back to 80 and 25; {1, 1, 4, 3} grows to column -1 and row 0 and is cut back
    // to 1 and 1. Both end as the box alone.
    const Case cases[] = {
        {0, {5, 3, 8, 5}, {3, 2, 8, 5}},         {1, {5, 3, 8, 5}, {5, 2, 10, 5}},
        {2, {5, 3, 8, 5}, {3, 3, 8, 6}},         {3, {5, 3, 8, 5}, {5, 3, 10, 6}},
        {3, {75, 24, 80, 25}, {75, 24, 80, 25}}, {0, {1, 1, 4, 3}, {1, 1, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "position " << int{c.position} << " box " << c.box.x1 << "," << c.box.y1);
        ShadowSettings settings;
        settings.position = c.position;
        EXPECT_EQ(shadowArea(c.box.x1, c.box.y1, c.box.x2, c.box.y2, settings), c.area);
    }
}

// The bar starts at row 5, so y2 = 16 gives a track of 10 cells, and the string holds the arrows
// at both ends as well.
TEST_F(BoxTest, ScrollBarThumb) {
    struct Case {
        const char* name;
        int y2;
        int32_t value;
        int32_t maximum;
        std::string column;  // rows 5 to y2 of column 10
    };
    // Offsets are 10 * value / maximum, rounded down: 10 of 100 gives 1, the second cell, and 99
    // gives 9, the last. 1 of 2 would give 5 but is held at the top. 2000000000 * 10 does not fit
    // in 32 bits, so that case fails if the product is not widened. With y2 = 7 the single cell
    // gets 1 * 3 / 9 = 0, and with y2 = 6 the arrows touch and there is no cell for a thumb.
    const Case cases[] = {
        {"value 0: no thumb", 16, 0, 100, "↑░░░░░░░░░░↓"},
        {"value 1: top of the track", 16, 1, 100, "↑◘░░░░░░░░░↓"},
        {"value 10: second cell", 16, 10, 100, "↑░◘░░░░░░░░↓"},
        {"value 1 of 2: still the top", 16, 1, 2, "↑◘░░░░░░░░░↓"},
        {"half way", 16, 50, 100, "↑░░░░░◘░░░░↓"},
        {"value 99: tenth cell", 16, 99, 100, "↑░░░░░░░░░◘↓"},
        {"the maximum: bottom of the track", 16, 100, 100, "↑░░░░░░░░░◘↓"},
        {"past the maximum: no thumb", 16, 101, 100, "↑░░░░░░░░░░↓"},
        {"negative: no thumb", 16, -5, 100, "↑░░░░░░░░░░↓"},
        {"large values do not overflow", 16, 2000000000, 2100000000, "↑░░░░░░░░░◘↓"},
        {"one track cell", 7, 3, 9, "↑◘↓"},
        {"no track: no thumb", 6, 1, 1, "↑↓"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        blank();
        drawScrollBar(10, 5, c.y2, 0x1E, c.value, c.maximum);
        std::string column;
        for (int y = 5; y <= c.y2; ++y) column += static_cast<char>(p.charAt(10, y));
        EXPECT_EQ(column, cp(c.column));
        // The row under the lower arrow must still be blank.
        EXPECT_EQ(p.charAt(10, c.y2 + 1), '.');
        EXPECT_EQ(p.attrAt(10, 5), 0x1E);
    }
}

// Plain characters make each role visible. With rows 1 to 4 the track has two cells and value 1
// puts the thumb in the upper one.
TEST_F(BoxTest, ScrollBarCharsCanBeSetTogether) {
    scrollBarChars->setChars('^', 'v', '<', '>', '#', ':');
    drawScrollBar(*screen, 1, 1, 4, 0x1E, 1, 2);
    EXPECT_EQ(p.rows(1, 1, 1, 4), (Rows{"^", "#", ":", "v"}));
    // A vertical bar draws neither the left nor the right arrow, so these are read from a new
    // object, which the change to the global one does not reach.
    const ScrollBarChars defaults;
    EXPECT_EQ(defaults.left, 27);
    EXPECT_EQ(defaults.right, 26);
}

// Draws on a separate 5 by 3 grid and checks two opposite corners there. The dots on the global
// screen show that the overload with a Screen writes only to the one it was given.
TEST_F(BoxTest, DrawingOnAnOffScreenGrid) {
    Screen s;
    s.create(5, 3, 0x07);
    blank();
    drawBox(s, 1, 1, 5, 3, 0x1E, 2);
    EXPECT_EQ(s.readCell(1, 1), (Cell{'\xC9', 0x1E}));
    EXPECT_EQ(s.readCell(5, 3), (Cell{'\xBC', 0x1E}));
    EXPECT_EQ(p.rowText(1, 1, 5), ".....");
}

}  // namespace
