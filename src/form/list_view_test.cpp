/*
 * Exercises a scrolling list by drawing it on a scripted machine, feeding it keys and clicks, then
 * comparing the screen cells and the index of the first shown line with worked-out values. The
 * early tests call the list's own methods directly; the last two queue wheel and mouse input on
 * the machine and let a form's run loop deliver it, with Esc queued last to end the loop. Expected
 * tops follow from five text rows: a list of n lines stops at top n - 4, or at 1 when everything
 * fits.
 */
#include "form/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/form.h"
#include "form/form_look.h"
#include "form/form_test_support.h"
#include "form/key_items.h"
#include "input/key_codes.h"
#include "screen/screen.h"
#include "screen/screen_test_support.h"

namespace {

// Numbers start at 1 like the list's own line index, so the text in the first row names the
// expected topLine.
std::vector<std::string> numberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

class ListViewTest : public BlankFormFixture<> {
protected:
    // Title on row 2, the box on rows 3-9; the interior is columns 4-21, rows 4-8: five
    // rows of 17 text columns, the bar in column 21 with its track on rows 5-7.
    ListViewTest() : list(3, 2, 20, 8, "~F~iles") { list.setBorder(true); }

    // Setting the lines draws nothing; entering does, and it also records the focused state that
    // later scrolls redraw in. The arguments of enter are ignored.
    void show(int lineCount) {
        list.setLines(numberedLines(lineCount));
        list.enter(0, 0, 0);
    }
    // The zero position is harmless here, since the list reads column and row for left clicks
    // alone.
    void key(KeyCode code) { list.handleEvent(code, 0, 0); }
    void click(int column, int row, KeyCode code = keyLeftClick) {
        list.handleEvent(code, static_cast<uint8_t>(column), static_cast<uint8_t>(row));
    }
    Rows box() const { return machine.rows(3, 2, 22, 9); }

    ListView list;
};

TEST_F(ListViewTest, ShowsTheFirstRowsWithTheMemosScrollBar) {
    show(10);
    EXPECT_EQ(box(), cp(Rows{"Files               ", "╔══════════════════╗", "║line 1           ↑║",
                             "║line 2           ◘║", "║line 3           ░║", "║line 4           ░║",
                             "║line 5           ↓║", "╚══════════════════╝"}));
    // Focused: the list set's focused colour, bar included; no cursor in the list.
    EXPECT_EQ(machine.attrAt(4, 4), colourAt(formLook->listColours(), focusedPlain));
    EXPECT_EQ(machine.attrAt(21, 5), colourAt(formLook->listColours(), focusedPlain));
    EXPECT_EQ(screen->cursorTop(), 0);
    EXPECT_EQ(screen->cursorBottom(), 0);
}

TEST_F(ListViewTest, LastPageShowsTheThumbAtTheBottom) {
    show(10);
    key(keyEnd);
    EXPECT_EQ(list.topLine(), 6);
    EXPECT_EQ(box(), cp(Rows{"Files               ", "╔══════════════════╗", "║line 6           ↑║",
                             "║line 7           ░║", "║line 8           ░║", "║line 9           ◘║",
                             "║line 10          ↓║", "╚══════════════════╝"}));
}

TEST_F(ListViewTest, FewerLinesThanRowsShowNoBar) {
    show(2);
    list.leave();
    EXPECT_EQ(box(), cp(Rows{"Files               ", "┌──────────────────┐", "│line 1            │",
                             "│line 2            │", "│                  │", "│                  │",
                             "│                  │", "└──────────────────┘"}));
    EXPECT_EQ(machine.attrAt(4, 4), colourAt(formLook->listColours(), normalPlain));
    // With two lines the last top is clamped up to 1, so both keys ask for a top that ends as 1
    // and scrollTo returns without redrawing.
    key(keyDown);
    key(keyEnd);
    EXPECT_EQ(list.topLine(), 1);
}

TEST_F(ListViewTest, LongLinesAreCutAndShownAsTheyAre) {
    list.setLines({"~a~ 12345678901234567890", "\x01\x18 arrows"});
    list.drawBody(DrawState::normal);
    // The text width is 21 - 4 = 17 cells: the first line keeps four characters and 13 digits, and
    // the shorter one is padded with spaces to 17.
    EXPECT_EQ(machine.rowText(4, 4, 20), "~a~ 1234567890123");
    EXPECT_EQ(machine.rowText(5, 4, 20), "\x01\x18 arrows        ");
}

TEST_F(ListViewTest, KeysScrollByLineAndPageWithinTheLines) {
    show(12);  // the last page starts at line 8
    struct Step {
        KeyCode key;
        int top;
    };
    // Steps build on one another, each starting from the top the previous one left. A page is five
    // lines: PgDn goes 2 to 7, then 12 is clamped to 8; PgUp goes 8 to 3, then -2 is clamped to 1.
    const Step steps[] = {
        {keyUp, 1},   {keyDown, 2},     {keyPointerDown, 3}, {keyPointerUp, 2}, {keyPgDn, 7},
        {keyPgDn, 8}, {keyDown, 8},     {keyPgUp, 3},        {keyPgUp, 1},      {keyEnd, 8},
        {keyHome, 1}, {keyCtrlPgDn, 8}, {keyCtrlPgUp, 1},    {'x', 1},          {keyEnter, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(list.handleEvent(s.key, 0, 0), actionNone);
        EXPECT_EQ(list.topLine(), s.top);
        std::string first = "line " + std::to_string(s.top);
        // Columns 4 to 10 are seven cells, so the expected text is padded to match the blanks
        // drawn after it.
        first.resize(7, ' ');
        EXPECT_EQ(machine.rowText(4, 4, 10), first);
    }
}

TEST_F(ListViewTest, ClicksOnTheBarScrollAsTheMemosDo) {
    show(31);  // last top 27; the track is rows 5-7
    struct Click {
        const char* name;
        int column;
        int row;
        KeyCode code;
        int top;
    };
    // The clicks are cumulative too. The middle cell gives (6 - 4) * 27 / 3 = 18, and the rows
    // after it must leave that 18 alone.
    const Click clicks[] = {
        {"down arrow", 21, 8, keyLeftClick, 2},
        {"down arrow again, quickly", 21, 8, keyLeftDoubleClick, 3},
        {"up arrow", 21, 4, keyLeftClick, 2},
        {"last track cell: the end", 21, 7, keyLeftClick, 27},
        {"first track cell: the start", 21, 5, keyLeftClick, 1},
        {"middle of the track: in proportion", 21, 6, keyLeftClick, 18},
        {"a line is not a bar", 10, 6, keyLeftClick, 18},
        {"the frame neither", 22, 8, keyLeftClick, 18},
        {"a right click neither", 21, 8, keyRightClick, 18},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.name);
        click(c.column, c.row, c.code);
        EXPECT_EQ(list.topLine(), c.top);
    }
    EXPECT_EQ(machine.rowText(4, 4, 20), "line 18          ");
}

TEST_F(ListViewTest, ScrollByIsKeptWithinTheLinesAndRedraws) {
    show(10);
    list.scrollBy(3);
    EXPECT_EQ(list.topLine(), 4);
    // Line 4 of the six tops: (3 track cells x 4) / 6 puts the thumb in the third cell.
    EXPECT_EQ(machine.rows(4, 4, 21, 8),
              cp(Rows{"line 4           ↑", "line 5           ░", "line 6           ░",
                      "line 7           ◘", "line 8           ↓"}));
    list.scrollBy(100);
    EXPECT_EQ(list.topLine(), 6);
    list.scrollBy(-100);
    EXPECT_EQ(list.topLine(), 1);
    list.scrollTo(5);
    EXPECT_EQ(list.topLine(), 5);
    // New lines start at the top.
    list.setLines(numberedLines(3));
    // setLines resets the top without drawing, so the index is checked here and not the screen.
    EXPECT_EQ(list.topLine(), 1);
}

TEST_F(ListViewTest, InAFormTheWheelScrollsTheListUnderThePointer) {
    show(10);
    ListView other(30, 2, 20, 8, "");
    other.setBorder(true);
    other.setLines(numberedLines(10));
    Form form;
    ControlKeys keys;
    form.addItem(&keys);
    form.addItem(&list);
    form.addItem(&other);
    // Input is queued before the form runs. The first list goes from 1 to 4 and back to 3, the
    // other from 1 to 3.
    machine.wheel(10, 6, 3);   // down three notches over the focused list
    machine.wheel(10, 6, -1);  // and one back
    machine.wheel(35, 5, 2);   // over the other list, not focused
    machine.wheel(60, 5, 4);   // over nothing
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(list.topLine(), 3);
    EXPECT_EQ(machine.rowText(4, 4, 10), "line 3 ");
    EXPECT_EQ(other.topLine(), 3);
    EXPECT_EQ(machine.rowText(3, 31, 37), "line 3 ");  // no title: its box starts on row 2
    EXPECT_EQ(form.currentItem(), &list) << "the wheel moves no focus";
}

TEST_F(ListViewTest, InAFormTheArrowOfTheBarRepeatsWhileHeld) {
    show(10);
    Form form;
    ControlKeys keys;
    form.addItem(&keys);
    form.addItem(&list);
    // Held on the down arrow: the click, then a repeat after 500 ms and every 100 ms.
    machine.press(21, 8);
    // The click scrolls at once and the repeats at 500 and 600 ms scroll twice more: 1 + 3 = 4,
    // below the last top of 6, so clamping can't hide an extra repeat.
    machine.pause(650);
    machine.release(21, 8);
    // This wait passes the 700 ms mark, where a repeat that outlived the release would move the
    // top to 5.
    machine.pause(100);
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(list.topLine(), 4);
}

}  // namespace
