/*
 * Shows message boxes on a scripted 80 by 25 screen and checks where they land, what they draw,
 * how they close and that the screen beneath returns. showAndWait does not come back until the box
 * is dismissed, so keys and clicks are queued first, and the screen meanwhile is captured by Peek,
 * an extra form item. ScreenState compares the screen before and after instead. The fixture fills
 * the screen with a pattern, so that cells left over from a box differ from what belongs there.
 */
#include "util/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "form/form_look.h"
#include "form/form_test_support.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/scripted_platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "windows/window.h"
#include "windows/window_look.h"

namespace {

using Rows = std::vector<std::string>;

// Everything a box must give back: every cell, the cursor, its shape, the screen's window.
struct ScreenState {
    std::vector<uint8_t> cells;
    int cursorColumn, cursorRow, cursorTop, cursorBottom;
    Corners window;
    bool windowOn;
    bool pointerShown;

    // Copies the cells, since the platform's buffer goes on changing. Take one state before the
    // box is shown and one after showAndWait returns.
    static ScreenState of(ScriptedPlatform& p) {
        ScreenState s;
        s.cells.assign(p.videoCells(), p.videoCells() + screenCellBytes);
        s.cursorColumn = p.cursorColumn();
        s.cursorRow = p.cursorRow();
        s.cursorTop = p.cursorTop();
        s.cursorBottom = p.cursorBottom();
        s.window = screen->getWindow();
        s.windowOn = screen->hasWindow();
        s.pointerShown = mouse->visible();
        return s;
    }
    bool operator==(const ScreenState& o) const {
        return cells == o.cells && cursorColumn == o.cursorColumn && cursorRow == o.cursorRow &&
               cursorTop == o.cursorTop && cursorBottom == o.cursorBottom &&
               window.x1 == o.window.x1 && window.y1 == o.window.y1 && window.x2 == o.window.x2 &&
               window.y2 == o.window.y2 && windowOn == o.windowOn && pointerShown == o.pointerShown;
    }
};

// Registered ahead of the box's own items, it is asked about every key first and so sees the
// box fully drawn. It never takes the focus and never claims a key.
class Peek : public FormItem {
public:
    // The box keeps a bare pointer, so the Peek must live until showAndWait returns. It must also
    // be built before that call, which registers the button and Esc items behind it.
    Peek(ScriptedPlatform& p, MessageBox& box) : p(p), box(box) { box.registerItem(this); }
    // Shows the box until Esc closes it; answers whether the box was seen fully drawn.
    bool shownUntilEsc() {
        p.key(keyEsc);
        box.showAndWait();
        return seen;
    }
    bool matchesHotKey(KeyCode) override {
        // Only the first key takes the snapshot, so later keys cannot overwrite it with a screen
        // that has changed since.
        if (!seen) {
            seen = true;
            rows = p.rows(1, 1, 80, 25);
            for (int row = 1; row <= 25; ++row) {
                std::string line;
                for (int column = 1; column <= 80; ++column) line += char(p.attrAt(column, row));
                attrs.push_back(line);
            }
            // The corners are copied now because form() is null once showAndWait has returned.
            const Window& w = box.form()->window();
            left = w.left();
            top = w.top();
            right = w.right();
            bottom = w.bottom();
            cursorColumn = p.cursorColumn();
            cursorRow = p.cursorRow();
        }
        return false;
    }
    FormAction enter(KeyCode, uint8_t, uint8_t) override { return actionNone; }

    // Row and columns count from 1 and both ends are included: columns 19 to 60 give 42
    // characters.
    std::string text(int row, int from, int to) const {
        return rows[row - 1].substr(from - 1, to - from + 1);
    }
    Attr attr(int column, int row) const { return static_cast<Attr>(attrs[row - 1][column - 1]); }

    ScriptedPlatform& p;
    MessageBox& box;
    bool seen = false;
    Rows rows, attrs;
    int left = 0, top = 0, right = 0, bottom = 0, cursorColumn = 0, cursorRow = 0;
};

// The pattern every test starts from, so that restored cells can be told apart.
char patternChar(int column, int row) { return static_cast<char>('a' + (column * row) % 26); }
// Yields 10h to 16h, never 07h, so a shadowed cell cannot pass for an untouched one. At column 62,
// row 7 it is 10h + 69 % 7 = 16h.
Attr patternAttr(int column, int row) { return static_cast<Attr>(0x10 + (column + row) % 7); }

class MessageBoxTest : public FormFixture<> {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // Something to restore: a pattern of characters and colours everywhere.
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                screen->writeAt(column, row, patternAttr(column, row),
                                std::string(1, patternChar(column, row)));
            }
        }
        screen->gotoXY(5, 3);
        screen->setCursorShape(6, 7);
    }

    // The box the integer field shows for a number out of 1..99.
    static void fillOutOfRange(MessageBox& box) {
        box.addLine("");
        // The widest line: its 42 characters exceed the 16 + 10 = 26 that the title asks for, so
        // this line sets the box's width.
        box.addLine(std::string(" ") + " The number you entered is out of range. ");
        box.addLine(std::string(" ") + " Enter a number in the following range: ");
        box.addLine(" ");
        box.addLine(" 1 - 99");
        box.addLine("");
    }
};

TEST_F(MessageBoxTest, OutOfRangeBoxLayout) {
    // 42 characters plus 2 for the border make 44 columns, so left is (80 - 44) / 2 = 18. Six
    // lines, two border rows and two rows for the button make 10, so top is (25 - 10) / 2 = 7.
    MessageBox box(2, " Invalid Input! ");
    fillOutOfRange(box);
    Peek peek(machine, box);
    ASSERT_TRUE(peek.shownUntilEsc());
    EXPECT_EQ(peek.left, 18);
    EXPECT_EQ(peek.right, 61);
    EXPECT_EQ(peek.top, 7);
    EXPECT_EQ(peek.bottom, 16);
    EXPECT_EQ(box.boxWidth(), 44);

    const std::string blank(42, ' ');
    // Six text rows, then the button's face and the shadow under it. The button text counts 8
    // characters with its two "~" marks, which are not shown, so its column is (44 - 8 + 1) / 2 =
    // 18, cell 36 on the screen.
    const Rows interior{
        blank,
        "  The number you entered is out of range. ",
        "  Enter a number in the following range:  ",
        blank,
        " 1 - 99" + std::string(35, ' '),
        blank,
        std::string(17, ' ') + "  OK  \xDC" + std::string(18, ' '),
        std::string(18, ' ') + "\xDF\xDF\xDF\xDF\xDF\xDF" + std::string(18, ' '),
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(peek.text(8 + i, 19, 60), interior[static_cast<std::size_t>(i)]);
        EXPECT_EQ(peek.text(8 + i, 18, 18), "\xBA");  // double-line sides
        EXPECT_EQ(peek.text(8 + i, 61, 61), "\xBA");
    }
    // The top border: corner, the close mark, the title centred between the margins.
    EXPECT_EQ(peek.text(7, 18, 61), "\xC9\xCD[\xFE]" + std::string(9, '\xCD') + " Invalid Input! " +
                                        std::string(13, '\xCD') + "\xBB");
    EXPECT_EQ(peek.text(16, 18, 18), "\xC8");
    EXPECT_EQ(peek.text(16, 61, 61), "\xBC");
    EXPECT_EQ(peek.text(7, 20, 22), "[\xFE]");  // the close mark
    EXPECT_NE(peek.rows[6].find("Invalid Input!"), std::string::npos);

    // The shadow: two columns on the right from the second row, one row below from the third
    // column, recoloured with the characters beneath kept.
    for (const auto& [column, row] : {std::pair{62, 8}, {63, 16}, {20, 17}, {63, 17}}) {
        SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
        EXPECT_EQ(peek.attr(column, row), 0x07);
        EXPECT_EQ(peek.text(row, column, column), std::string(1, patternChar(column, row)));
    }
    // Cells just outside the shadow keep the pattern: beside the top row, left of where the bottom
    // strip starts, one column too far right and one row too low.
    for (const auto& [column, row] : {std::pair{62, 7}, {19, 17}, {64, 12}, {40, 18}}) {
        SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
        EXPECT_EQ(peek.attr(column, row), patternAttr(column, row));
    }

    // Text in the window's body colour; the focused button (cursor in its middle) on it.
    EXPECT_EQ(peek.attr(20, 9), windowLook->bodyAttr());
    EXPECT_EQ(peek.attr(36, 14), formLook->buttonColours()[2]);
    EXPECT_EQ(peek.attr(38, 14), formLook->buttonColours()[3]);  // the O
    EXPECT_EQ(peek.attr(37, 15), makeAttr(0, attrBackground(windowLook->bodyAttr())));
    EXPECT_EQ(peek.cursorColumn, 38);
    EXPECT_EQ(peek.cursorRow, 14);
}

TEST_F(MessageBoxTest, EveryWayOfClosingRestoresTheScreen) {
    struct Case {
        const char* name;
        std::function<void(ScriptedPlatform&)> script;
    };
    // The clicks rely on the layout tested above: the O of the button is at 38,14 and the close
    // mark fills columns 20 to 22 of row 7.
    const Case cases[] = {
        {"Esc", [](ScriptedPlatform& s) { s.key(keyEsc); }},
        {"lower-case o", [](ScriptedPlatform& s) { s.keys("o"); }},
        {"upper-case O", [](ScriptedPlatform& s) { s.keys("O"); }},
        {"Enter on the button", [](ScriptedPlatform& s) { s.key(keyEnter); }},
        {"a click on the button", [](ScriptedPlatform& s) { s.click(38, 14); }},
        {"a click on the close mark", [](ScriptedPlatform& s) { s.click(21, 7); }},
        {"keys the box ignores, then Esc",
         [](ScriptedPlatform& s) {
             s.keys("x ");
             s.key(keyTab);
             s.key(keyEsc);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenState before = ScreenState::of(machine);
        MessageBox box(2, " Invalid Input! ");
        fillOutOfRange(box);
        c.script(machine);
        box.showAndWait();
        // Input left over would mean the box closed too early, and it would also leak into the
        // next case.
        EXPECT_TRUE(machine.scriptDone());
        EXPECT_TRUE(ScreenState::of(machine) == before);
        EXPECT_EQ(box.form(), nullptr);
        EXPECT_FALSE(escapeFlag);
    }
}

TEST_F(MessageBoxTest, PausesAfterItIsDismissed) {
    MessageBox box(2, " Invalid Input! ");
    fillOutOfRange(box);
    machine.key(keyEsc);
    const int64_t start = machine.now;
    box.showAndWait();
    // Exactly closePauseMs, slept once the form has stopped running. The time is the scripted
    // platform's own, so nothing else on the way may advance it.
    EXPECT_EQ(machine.now - start, 100);
}

TEST_F(MessageBoxTest, MovedByTheKeyboardAndStillRestoresTheScreen) {
    const ScreenState before = ScreenState::of(machine);
    MessageBox box(2, " Invalid Input! ");
    fillOutOfRange(box);
    machine.key(keyCtrlF5);
    machine.key(keyRight);
    machine.key(keyRight);
    machine.key(keyDown);
    machine.key(keyEnter);  // ends the move
    machine.pause(50);      // a waiting click would be read before the keys
    // This click also proves the move from 18,7 to 20,8: in the unmoved box, 23,8 is a blank cell
    // of the first text row and not the close mark.
    machine.click(23, 8);   // the close mark, two columns right and a row down
    box.showAndWait();
    EXPECT_TRUE(machine.scriptDone());
    EXPECT_TRUE(ScreenState::of(machine) == before);
}

TEST_F(MessageBoxTest, DraggedByItsTopBorderThenClosed) {
    const ScreenState before = ScreenState::of(machine);
    MessageBox box(2, " Invalid Input! ");
    fillOutOfRange(box);
    // Registered without shownUntilEsc, which would queue an Esc of its own. No key comes before
    // the "o", so the snapshot shows the box after the drag: 5 columns right and 2 rows down, from
    // 18,7 to 23,9.
    Peek peek(machine, box);
    machine.press(40, 7);
    machine.moveTo(45, 9);
    machine.release(45, 9);
    machine.keys("o");
    box.showAndWait();
    ASSERT_TRUE(peek.seen);
    EXPECT_EQ(peek.left, 23);
    EXPECT_EQ(peek.top, 9);
    EXPECT_TRUE(machine.scriptDone());
    EXPECT_TRUE(ScreenState::of(machine) == before);
}

TEST_F(MessageBoxTest, WidthOfShortBoxes) {
    struct Case {
        const char* name;
        std::string title;
        std::vector<std::string> lines;
        int left, right;
    };
    // The title asks for 16 + 10 = 26 columns, as many as the longest line; with the border that
    // is 28, so left is (80 - 28) / 2 = 26. Without a title the 10 is raised to the button's 8 + 4
    // = 12, which gives 14 and left 33.
    const Case cases[] = {
        {"six short lines under the title",
         " Invalid Input! ",
         {"", " short", std::string(26, 'x'), " ", " 0 - 10", ""},
         26,
         53},
        {"no title and short lines: the button's minimum", "", {"Hi", "there"}, 33, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox box(2, c.title);
        for (const std::string& line : c.lines) box.addLine(line);
        Peek peek(machine, box);
        ASSERT_TRUE(peek.shownUntilEsc());
        EXPECT_EQ(peek.left, c.left);
        EXPECT_EQ(peek.right, c.right);
    }
}

// The button stands in the middle of the box, rounded to the right when the box's width less
// the button text's is odd.
TEST_F(MessageBoxTest, TheButtonColumnForEvenAndOddWidths) {
    struct Case {
        const char* name;
        uint8_t style;
        std::string title;
        std::vector<std::string> lines;
        int boxLeft, boxRight;
        int faceColumn, faceRow;  // on the screen: the first cell of "  OK  "
    };
    const std::vector<std::string> outOfRange = {"",
                                                 "  The number you entered is out of range. ",
                                                 "  Enter a number in the following range: ",
                                                 " ",
                                                 " 1 - 99",
                                                 ""};
    // The column inside the box is (width - 8 + 1) / 2 in whole numbers. For 29 that is 11, cell
    // 25 + 11 = 36 on the screen; for 27 without a border it is 10, but column 1 is then the box's
    // own left edge, so the face starts at 26 + 9 = 35.
    const Case cases[] = {
        {"44 wide (even): the out-of-range box", 2, " Invalid Input! ", outOfRange, 18, 61, 36, 14},
        {"14 wide (even): the narrowest", 2, "", {"Hi", "there"}, 33, 46, 36, 12},
        {"29 wide (odd)", 2, "", {std::string(27, 'x')}, 25, 53, 36, 12},
        {"15 wide (odd)", 2, "", {std::string(13, 'x')}, 32, 46, 36, 12},
        {"27 wide (odd) without a border", 0, "", {std::string(27, 'x')}, 26, 52, 35, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBox box(c.style, c.title);
        for (const std::string& line : c.lines) box.addLine(line);
        Peek peek(machine, box);
        ASSERT_TRUE(peek.shownUntilEsc());
        ASSERT_EQ(peek.left, c.boxLeft);
        ASSERT_EQ(peek.right, c.boxRight);
        EXPECT_EQ(peek.text(c.faceRow, c.faceColumn - 1, c.faceColumn + 6), "   OK  \xDC");
        EXPECT_EQ(peek.text(c.faceRow + 1, c.faceColumn, c.faceColumn + 6),
                  " \xDF\xDF\xDF\xDF\xDF\xDF");
        EXPECT_EQ(peek.cursorColumn, c.faceColumn + 2);  // the middle of the face
    }
}

TEST_F(MessageBoxTest, CentredRightAlignedAndEmptyLines) {
    MessageBox box(1, "");
    // The leading mark chooses the alignment and is not shown. "Hi" in 12 interior columns leaves
    // 5 cells on each side, and "end" starts after 9. The empty line is not written but still
    // takes up its row.
    box.addLine("^Hi");
    box.addLine("");
    box.addLine("\"end");
    box.addLine("plain");
    Peek peek(machine, box);
    ASSERT_TRUE(peek.shownUntilEsc());
    // 14 columns, 33..46; interior 34..45; rows: top 8, interior from 9.
    EXPECT_EQ(peek.left, 33);
    EXPECT_EQ(peek.top, (25 - 8) / 2);
    const int first = peek.top + 1;
    EXPECT_EQ(peek.text(first, 34, 45), "     Hi     ");
    EXPECT_EQ(peek.text(first + 1, 34, 45), std::string(12, ' '));
    EXPECT_EQ(peek.text(first + 2, 34, 45), "         end");
    EXPECT_EQ(peek.text(first + 3, 34, 45), "plain       ");
    EXPECT_EQ(peek.attr(39, first), windowLook->bodyAttr());
}

TEST_F(MessageBoxTest, ABoxWithoutBorder) {
    // Style 0 adds no columns or rows, so the minimum of 12 stays 12 and the first text row is the
    // top row of the box.
    MessageBox box(0, "");
    box.addLine("\"right");
    Peek peek(machine, box);
    ASSERT_TRUE(peek.shownUntilEsc());
    // 12 columns, no border: 34..45; the interior is the whole box.
    EXPECT_EQ(peek.left, 34);
    EXPECT_EQ(peek.right, 45);
    EXPECT_EQ(peek.text(peek.top, 34, 45), "       right");
}

TEST_F(MessageBoxTest, ATitleBarBoxIsThreeRowsTallerThanItsText) {
    MessageBox box(titleBarStyle, "T");
    box.addLine("first");
    box.addLine("\"last");
    Peek peek(machine, box);
    ASSERT_TRUE(peek.shownUntilEsc());
    // 12 + 2 columns, 33..46; 2 + 3 + 1 + 1 rows, 9..15; the interior starts on row 12.
    EXPECT_EQ(peek.left, 33);
    EXPECT_EQ(peek.right, 46);
    EXPECT_EQ(peek.top, 9);
    EXPECT_EQ(peek.bottom, 15);
    EXPECT_EQ(peek.text(12, 34, 45), "first       ");
    EXPECT_EQ(peek.text(13, 34, 45), "        last");
    // The button at interior column (14 - 8 + 1) div 2 = 3 of interior row 3.
    EXPECT_EQ(peek.text(14, 36, 42), "  OK  \xDC");
    EXPECT_EQ(peek.cursorColumn, 38);
    EXPECT_EQ(peek.cursorRow, 14);
}

TEST_F(MessageBoxTest, OverlongLinesAreCutToKeepTheBoxOnTheScreen) {
    // All four lengths end at 76 text columns and 78 with the border, so left is (80 - 78) / 2 =
    // 1. Columns 79 and 80 are left for the shadow.
    for (int length : {77, 78, 80, 100}) {
        SCOPED_TRACE(length);
        MessageBox box(2, "");
        box.addLine(std::string(static_cast<std::size_t>(length), 'w'));
        Peek peek(machine, box);
        ASSERT_TRUE(peek.shownUntilEsc());
        EXPECT_EQ(peek.left, 1);
        EXPECT_EQ(peek.right, 78);
        const int row = peek.top + 1;
        EXPECT_EQ(peek.text(row, 2, 77), std::string(76, 'w'));
        EXPECT_EQ(peek.text(row, 78, 78), "\xBA");
    }
}

TEST_F(MessageBoxTest, LinesThatDoNotFitAreDropped) {
    // layout keeps 25 - 2 - 2 - 1 - 1 = 19 lines: two rows stay spare, two go to the border and
    // two to the button. The box is then 23 rows high, from 1 to 23.
    MessageBox box(2, "");
    for (int i = 1; i <= 30; ++i) box.addLine("line " + std::to_string(i));
    Peek peek(machine, box);
    ASSERT_TRUE(peek.shownUntilEsc());
    EXPECT_EQ(box.textLineCount(), 19);
    EXPECT_EQ(peek.top, 1);
    EXPECT_EQ(peek.bottom, 23);
    EXPECT_EQ(peek.left, 33);
    EXPECT_EQ(peek.text(20, 34, 40), "line 19");
    EXPECT_EQ(peek.rows[20].find("line"), std::string::npos);
}

TEST_F(MessageBoxTest, LinesAreKeptAndCounted) {
    MessageBox box(2, "t");
    box.addLine("one");
    box.addLine("");
    box.addLine(std::string(300, 'z'));
    EXPECT_EQ(box.textLineCount(), 3);
    EXPECT_EQ(box.lineAt(1), "one");
    EXPECT_EQ(box.lineAt(2), "");
    EXPECT_EQ(box.lineAt(3), std::string(254, 'z'));
    // Numbers outside 1 to 3 give the same empty text as an empty line, so lineAt alone cannot
    // tell them apart.
    EXPECT_EQ(box.lineAt(4), "");
    EXPECT_EQ(box.lineAt(0), "");
}

TEST_F(MessageBoxTest, ShownOnlyOnce) {
    MessageBox box(2, "t");
    box.addLine("x");
    // One Esc for two calls: the first call gives up the form, and the second returns as soon as
    // it finds none.
    machine.key(keyEsc);
    box.showAndWait();
    box.showAndWait();  // nothing left to show; reads no key
    EXPECT_TRUE(machine.scriptDone());
}

}  // namespace
