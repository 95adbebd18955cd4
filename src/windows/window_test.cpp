/*
 * Runs Window against a ScriptedPlatform, which supplies queued input and lets the tests read back
 * cells, cursor, clock, tones and console text. The fixture builds the global screen, keyboard and
 * mouse on that platform, and table tests rebuild them for each row. The usual path is to fill the
 * screen, copy its cells, draw a window, feed it keys or pointer events, and compare the whole
 * grid with a picture worked out from the copies. Input has to be queued before it is read,
 * because a move takes its own keys and pointer events from the same script.
 */
#include "windows/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/scripted_platform.h"
#include "screen/boxes.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "screen/screen_test_support.h"
#include "windows/window_look.h"
#include "windows/window_test_support.h"

namespace {

using Grid = std::vector<uint8_t>;

// Columns and rows count from 1 and a cell takes two bytes, character first and attribute at the
// next index. On the 80-column screen (1, 1) gives 0 and (1, 2) gives 160.
std::size_t cellIndex(int column, int row) {
    return static_cast<std::size_t>(((row - 1) * screenColumns + column - 1) * 2);
}

// The windows under test are locals of the test bodies, while the platform they draw on is a
// member, so the platform outlives them.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    // Runs after the test body has destroyed its windows, whose destructors may still write to the
    // screen. It also drops the global pointer to `p` before `p` itself goes.
    void TearDown() override { installPlatform(nullptr); }

    // Table tests call this again for each row so that no screen window, cursor shape or pointer
    // state carries over. The platform goes in first because the layers are built on it.
    void start() {
        installPlatform(&p);
        startWindowLayers();
    }

    // Every cell different from its neighbours, so a misplaced copy shows.
    void pattern() {
        uint8_t* cells = p.videoCells();
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                // Characters run from '!' to 'z' and differ by 1 between columns and by 3 between
                // rows. Attributes repeat along one diagonal, but the characters differ there.
                // Cell (10, 5) gets '!' + 25, which is ':', and attribute 16.
                cells[cellIndex(column, row)] = static_cast<uint8_t>('!' + (column + 3 * row) % 90);
                cells[cellIndex(column, row) + 1] = static_cast<uint8_t>(1 + (column + row) % 126);
            }
        }
    }
    void blank(char character, Attr attr) {
        uint8_t* cells = p.videoCells();
        for (std::size_t i = 0; i < screenCellBytes; i += 2) {
            cells[i] = static_cast<uint8_t>(character);
            cells[i + 1] = attr;
        }
    }
    // Returns a copy, so a picture taken before a draw stays as it was while the video cells
    // change.
    Grid grid() const {
        const uint8_t* cells = const_cast<ScriptedPlatform&>(p).videoCells();
        return Grid(cells, cells + screenCellBytes);
    }

    // One letter a cell by its attribute.
    Rows attrRows(int x1, int y1, int x2, int y2) const {
        Rows rows;
        for (int y = y1; y <= y2; ++y) {
            std::string r;
            for (int x = x1; x <= x2; ++x) {
                // The first four values are the colour look checked in InitialFields: border,
                // icon, title and body; 0x07 is the shadow. The map is readable only over a
                // background that uses none of them, which is why its caller fills with 0x1E and
                // not with pattern(), whose attributes run from 1 to 126.
                switch (p.attrAt(x, y)) {
                    case 0x4C: r += 'B'; break;
                    case 0x43: r += 'I'; break;
                    case 0x4E: r += 'T'; break;
                    case 0x4F: r += 'F'; break;
                    case 0x07: r += 'S'; break;
                    default: r += '.'; break;
                }
            }
            rows.push_back(r);
        }
        return rows;
    }

    // The picture expected after the window, drawn as `drawn` over `under`, moved by
    // (dx, dy): the window's cells at their new place, its shadow beside them, and the
    // cells beneath everywhere else.
    Grid moved(const Grid& under, const Grid& drawn, const Window& w, int dx, int dy) const {
        // `w` has already moved when this is called, so its rectangle is the destination and the
        // source cell lies (dx, dy) back. After a move of 3 to the right, column 13 is taken from
        // column 10 of `drawn`.
        Grid expected = under;
        for (int y = w.top(); y <= w.bottom(); ++y) {
            for (int x = w.left(); x <= w.right(); ++x) {
                const std::size_t to = cellIndex(x, y);
                const std::size_t from = cellIndex(x - dx, y - dy);
                expected[to] = drawn[from];
                expected[to + 1] = drawn[from + 1];
            }
        }
        // The outer area is already cut at the screen's edge, so a shadow that has no room adds no
        // cells here.
        const Corners outer = w.outer();
        for (int y = outer.y1; y <= outer.y2; ++y) {
            for (int x = outer.x1; x <= outer.x2; ++x) {
                const bool inWindow =
                    x >= w.left() && x <= w.right() && y >= w.top() && y <= w.bottom();
                // The shadow is two columns wide on the right and one row deep below, set in by
                // two columns and one row. For a window at 10,5 to 30,12 it covers row 13 from
                // column 12 to 32, and columns 31 and 32 from row 6 down.
                const bool inShadow = (x >= w.left() + 2 && y == w.bottom() + 1) ||
                                      (x > w.right() && y >= w.top() + 1);
                // A shadow changes the attribute alone; the character beneath stays visible, so it
                // is left as `under` has it.
                if (!inWindow && inShadow) expected[cellIndex(x, y) + 1] = 0x07;
            }
        }
        return expected;
    }

    // Reads one key and hands it to the window; answers the key as the window left it.
    KeyCode handOne(Window& w) {
        // getKey() takes the next key from the script and lastKey() hands out a copy, which
        // processKey may rewrite through its reference. The pointer cell has to come from the same
        // read as the key.
        keyboard->getKey();
        KeyCode key = keyboard->lastKey();
        w.processKey(key, keyboard->lastColumn(), keyboard->lastRow());
        return key;
    }

    // Reads keys and hands each to the window, as its owner does, until the script is done.
    std::vector<KeyCode> drive(Window& w) {
        // Keys that a move reads for itself do not appear in the result. A list with the move key
        // alone therefore shows that the arrows and the final Enter or Esc were used up inside
        // processKey.
        std::vector<KeyCode> keys;
        while (!p.scriptDone()) {
            keyboard->getKey();
            KeyCode key = keyboard->lastKey();
            w.processKey(key, keyboard->lastColumn(), keyboard->lastRow());
            keys.push_back(key);
        }
        return keys;
    }

    ScriptedPlatform p;
};

TEST_F(WindowTest, InitialFields) {
    struct Case {
        const char* name;
        bool colour;
        Attr border, title, body, icon;
    };
    const Case cases[] = {
        {"colour", true, 0x4C, 0x4E, 0x4F, 0x43},
        {"monochrome", false, 0x70, 0x70, 0x70, 0x70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.setColour(c.colour);
        // The look is chosen at start-up from the display then installed, so setColour must come
        // before this and the window after it.
        start();
        const Window w;
        EXPECT_EQ(w.left(), 10);
        EXPECT_EQ(w.top(), 5);
        EXPECT_EQ(w.right(), 70);
        EXPECT_EQ(w.bottom(), 20);
        EXPECT_EQ(w.borderStyle(), 1);
        EXPECT_EQ(w.borderAttr(), c.border);
        EXPECT_EQ(w.titleAttr(), c.title);
        EXPECT_EQ(w.bodyAttr(), c.body);
        EXPECT_EQ(w.iconAttr(), c.icon);
        EXPECT_EQ(w.title(), "");
        EXPECT_TRUE(w.closable());
        EXPECT_TRUE(w.removeOnDone());
        EXPECT_TRUE(w.fillInterior());
        EXPECT_TRUE(w.clipToInterior());
        EXPECT_TRUE(w.movable());
        EXPECT_EQ(w.moveKey(), keyCtrlF5);
        EXPECT_EQ(w.boundary(), (Corners{1, 1, 80, 25}));
        EXPECT_FALSE(w.shown());
    }
}

TEST_F(WindowTest, SetPositionAndTitle) {
    Window w;
    w.setPosition(3, 4, 30, 9, 2);
    // 300 characters are more than a title can hold, so this also checks that a long title is cut
    // and not refused.
    w.setTitle(std::string(300, 't'));
    EXPECT_EQ(w.left(), 3);
    EXPECT_EQ(w.top(), 4);
    EXPECT_EQ(w.right(), 30);
    EXPECT_EQ(w.bottom(), 9);
    EXPECT_EQ(w.borderStyle(), 2);
    EXPECT_EQ(w.title().size(), 255u) << "a title holds at most 255 characters";
    EXPECT_FALSE(w.shown()) << "nothing is drawn";
    w.setBoundary(2, 3, 60, 20);
    EXPECT_EQ(w.boundary(), (Corners{2, 3, 60, 20}));
}

TEST_F(WindowTest, DrawShowsFrameCloseMarkTitleAndShadow) {
    blank('.', 0x1E);
    Window w;
    w.setPosition(10, 5, 25, 8, 1);
    w.setTitle("Hi");
    w.draw();
    // The window is 16 columns wide, so the two-letter title starts (16 - 2) / 2 = 7 columns in,
    // at column 17. The close mark is 3 columns in, at column 13.
    EXPECT_EQ(p.rows(10, 5, 27, 9), cp(Rows{
                                        "┌─[■]──Hi──────┐..",
                                        "│              │..",
                                        "│              │..",
                                        "└──────────────┘..",
                                        "..................",
                                    }));
    EXPECT_EQ(attrRows(10, 5, 27, 9), (Rows{
                                          "BBBIBBBTTBBBBBBB..",
                                          "BFFFFFFFFFFFFFFBSS",
                                          "BFFFFFFFFFFFFFFBSS",
                                          "BBBBBBBBBBBBBBBBSS",
                                          "..SSSSSSSSSSSSSSSS",
                                      }));
    EXPECT_EQ(w.outer(), (Corners{10, 5, 27, 9}));
    // Two bytes for each cell of the outer area: 16 + 2 columns by 4 + 1 rows, shadow included,
    // makes 180.
    EXPECT_EQ(w.backgroundSize(), 2 * 18 * 5);
    EXPECT_TRUE(screen->hasWindow());
    EXPECT_EQ(screen->getWindow(), (Corners{11, 6, 24, 7}));
    EXPECT_EQ(p.cursorColumn(), 11);
    EXPECT_EQ(p.cursorRow(), 6);
    EXPECT_TRUE(mouse->visible()) << "a shown window shows the pointer";
}

TEST_F(WindowTest, DrawAndRemoveLeaveEverythingAsBefore) {
    struct Case {
        const char* name;
        Corners rect;
        bool screenWindow;
        int cursorX, cursorY, top, bottom;
        bool pointerShown;
    };
    const Case cases[] = {
        {"no screen window, pointer hidden", {10, 5, 40, 15}, false, 7, 3, 6, 7, false},
        {"inside a screen window, pointer shown", {10, 5, 40, 15}, true, 5, 4, 0, 0, true},
        {"at the corner: the shadow is cut", {60, 20, 80, 25}, false, 80, 25, 13, 14, false},
        {"at the top left", {1, 1, 20, 6}, true, 1, 1, 8, 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        pattern();
        if (c.screenWindow) screen->setWindow(3, 2, 70, 22);
        // gotoXY counts from the corner of the screen window, so that window is set first. With
        // the window at 3,2 the position (5, 4) is screen column 7, row 5. The values read back
        // from the platform below are absolute.
        screen->gotoXY(c.cursorX, c.cursorY);
        screen->setCursorShape(c.top, c.bottom);
        if (c.pointerShown) mouse->show();
        const Grid before = grid();
        const int column = p.cursorColumn();
        const int row = p.cursorRow();
        const Corners window = screen->getWindow();

        Window w;
        w.setPosition(c.rect.x1, c.rect.y1, c.rect.x2, c.rect.y2, 1);
        w.setTitle("Round trip");
        w.draw();
        // Guards the comparison after remove(): a draw that did nothing would pass that one too.
        EXPECT_NE(grid(), before);
        w.remove();
        EXPECT_FALSE(w.shown());
        EXPECT_EQ(grid(), before);
        EXPECT_EQ(p.cursorColumn(), column);
        EXPECT_EQ(p.cursorRow(), row);
        EXPECT_EQ(p.cursorTop(), c.top);
        EXPECT_EQ(p.cursorBottom(), c.bottom);
        EXPECT_EQ(screen->hasWindow(), c.screenWindow);
        EXPECT_EQ(screen->getWindow(), window);
        EXPECT_EQ(mouse->visible(), c.pointerShown);
        w.remove();  // a second remove does nothing
        EXPECT_EQ(grid(), before);
    }
}

TEST_F(WindowTest, NestedWindowsComeOffInTurn) {
    pattern();
    const Grid under = grid();
    screen->gotoXY(7, 3);
    Window outer;
    outer.setPosition(5, 3, 60, 20, 2);
    outer.draw();
    // Position (4, 2) in the outer interior is screen column 9, row 5. Drawing the inner window
    // moves the cursor into its own interior, so this place must be saved by draw() and put back
    // by remove().
    screen->gotoXY(4, 2);
    const Grid withOuter = grid();
    Window inner;
    inner.setPosition(20, 8, 40, 14, 1);
    inner.draw();
    EXPECT_EQ(screen->getWindow(), (Corners{21, 9, 39, 13}));
    // Windows must come off in the reverse order of drawing. The inner background holds cells of
    // the outer window, and would paint them back over the screen if the outer one had gone first.
    inner.remove();
    EXPECT_EQ(grid(), withOuter);
    EXPECT_TRUE(screen->hasWindow());
    EXPECT_EQ(screen->getWindow(), (Corners{6, 4, 59, 19})) << "the outer interior again";
    EXPECT_EQ(screen->whereX(), 4);
    EXPECT_EQ(screen->whereY(), 2);
    outer.remove();
    EXPECT_EQ(grid(), under);
    EXPECT_FALSE(screen->hasWindow());
    EXPECT_EQ(p.cursorColumn(), 7);
    EXPECT_EQ(p.cursorRow(), 3);
}

TEST_F(WindowTest, WritesAfterDrawLandInTheInterior) {
    struct Case {
        const char* name;
        BorderStyle style;
        int dx, dy;      // the interior's top-left cell from the window's
        int rightInset;  // columns between the interior's right edge and the window's
    };
    const Case cases[] = {
        {"style 0: the whole rectangle", 0, 0, 0, 0},
        {"style 1", 1, 1, 1, 1},
        {"style 2", 2, 1, 1, 1},
        {"style 3", 3, 1, 1, 1},
        {"style 4", 4, 1, 1, 1},
        {"style 5", 5, 1, 1, 1},
        {"style 6: below the title bar", 6, 1, 3, 1},
        {"a character style", 177, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        Window w;
        w.setPosition(10, 5, 40, 15, c.style);
        w.draw();
        // Sixty characters are wider than the widest interior here, 31 columns for style 0. Uncut
        // text would reach column 69, so the cell just past the right edge shows whether the write
        // was clipped.
        screen->writeAt(1, 1, 0x1F, std::string(60, 'X'));
        const int row = 5 + c.dy;
        EXPECT_EQ(p.charAt(10 + c.dx, row), 'X');
        EXPECT_EQ(p.attrAt(10 + c.dx, row), 0x1F);
        EXPECT_NE(p.charAt(10 + c.dx - 1, row), 'X');
        EXPECT_EQ(p.charAt(40 - c.rightInset, row), 'X');
        EXPECT_NE(p.charAt(40 - c.rightInset + 1, row), 'X') << "cut at the interior's edge";
        EXPECT_NE(p.charAt(10 + c.dx, row - 1), 'X');
    }
}

TEST_F(WindowTest, CloseMarkByStyle) {
    struct Case {
        const char* name;
        BorderStyle style;
        bool closable;
        std::string topLeft;  // columns 10 to 15 of the top row
    };
    const Case cases[] = {
        {"framed and closable", 1, true, cp("┌─[■]─")},
        {"double frame", 2, true, cp("╔═[■]═")},
        {"not closable", 1, false, cp("┌─────")},
        {"title bar: the mark alone", 6, true, cp("▀▀▀■▀▀")},
        {"title bar, not closable", 6, false, cp("▀▀▀▀▀▀")},
        {"style 0 has no mark", 0, true, "      "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        Window w;
        w.setPosition(10, 5, 40, 15, c.style);
        // Must precede draw(), which paints the mark into the top row. Columns 10 to 15 are enough
        // to see it, since the mark stands at column 13 in the styles that have one.
        w.setClosable(c.closable);
        w.draw();
        EXPECT_EQ(p.rowText(5, 10, 15), c.topLeft);
    }
}

TEST_F(WindowTest, MoveByKeyboard) {
    pattern();
    const Grid under = grid();
    Window w;
    w.setPosition(10, 5, 30, 12, 1);
    w.setTitle("Move me");
    w.draw();
    screen->gotoXY(4, 2);
    const Grid drawn = grid();
    p.key(keyCtrlF5);
    p.key(keyRight);
    p.key(keyRight);
    p.key(keyRight);
    // Esc ends the move where the window stands; it does not take it back. The left edge is
    // therefore expected at 13 and not at 10.
    p.key(keyEsc);
    const std::vector<KeyCode> keys = drive(w);
    EXPECT_EQ(keys, std::vector<KeyCode>{keyCtrlF5}) << "the move key passes on unchanged";
    EXPECT_EQ(w.left(), 13);
    EXPECT_EQ(w.right(), 33);
    EXPECT_EQ(w.top(), 5);
    EXPECT_EQ(w.bottom(), 12);
    EXPECT_EQ(grid(), moved(under, drawn, w, 3, 0));
    EXPECT_EQ(screen->getWindow(), (Corners{14, 6, 32, 11}));
    // The cursor was at (4, 2) of an interior starting at 11,6. The interior now starts at 14,6,
    // so the same position is column 17, row 7.
    EXPECT_EQ(p.cursorColumn(), 14 + 3) << "the cursor keeps its place in the interior";
    EXPECT_EQ(p.cursorRow(), 6 + 1);
    w.remove();
    EXPECT_EQ(grid(), under) << "the background was rebuilt for the new place";
}

TEST_F(WindowTest, APasteDuringAKeyboardMoveNeitherMovesNorEndsIt) {
    pattern();
    Window w;
    w.setPosition(10, 5, 30, 12, 1);
    w.draw();
    p.key(keyCtrlF5);
    // Had the break counted as Enter, the move would have ended at once, the Right would have gone
    // to drive() as a key of its own, and the left edge would still be 10.
    p.paste("\r");  // a pasted line break is no Enter
    p.key(keyRight);
    p.key(keyEnter);
    drive(w);
    EXPECT_EQ(w.left(), 11) << "the Right after the paste still moved it";
    EXPECT_TRUE(p.scriptDone());
    int beeps = 0;
    // Counts the tones whose second value is 2000, so other entries in the list do not matter. The
    // whole paste is answered by one beep.
    for (const auto& tone : p.tones) beeps += tone.second == 2000 ? 1 : 0;
    EXPECT_EQ(beeps, 1);
    w.remove();
}

TEST_F(WindowTest, AWindowThatDoesNotClipLeavesTheScreenWithoutAWindow) {
    pattern();
    const Grid under = grid();
    Window w;
    w.setPosition(10, 5, 30, 12, 1);
    w.setClipToInterior(false);
    w.draw();
    EXPECT_FALSE(screen->hasWindow());
    p.key(keyCtrlF5);
    p.key(keyDown);
    p.key(keyEnter);
    drive(w);
    EXPECT_EQ(w.top(), 6);
    EXPECT_FALSE(screen->hasWindow()) << "moving turns on no window either";
    // With no screen window, (1, 1) is the corner of the screen, well outside the window. Had the
    // move switched clipping on, the letter would land in the interior instead.
    screen->writeAt(1, 1, 0x1F, "A");
    EXPECT_EQ(p.charAt(1, 1), 'A');
    // Puts the overwritten corner cell back from the first two bytes of `under`, character and
    // attribute, so that the full comparison after remove() can hold.
    screen->writeAt(1, 1, under[1], std::string(1, static_cast<char>(under[0])));
    w.remove();
    EXPECT_EQ(grid(), under);
}

TEST_F(WindowTest, MoveByKeyboardEndsOnEnterAndStopsAtTheBoundary) {
    pattern();
    const Grid under = grid();
    Window w;
    w.setPosition(10, 5, 30, 12, 1);
    w.setBoundary(1, 4, 80, 25);
    w.draw();
    const Grid drawn = grid();
    p.key(keyCtrlF5);
    // The first Up goes from row 5 to the boundary at row 4 and the other two are refused. Refused
    // steps are not remembered: the single Down brings the window straight back to row 5.
    for (int i = 0; i < 3; ++i) p.key(keyUp);
    p.key(keyDown);
    p.key('x');  // a key that is no step
    p.key(keyLeft);
    p.key(keyEnter);
    drive(w);
    EXPECT_EQ(w.top(), 5) << "up twice was past the boundary; then down once";
    EXPECT_EQ(w.left(), 9);
    EXPECT_EQ(grid(), moved(under, drawn, w, -1, 0));
    w.remove();
    EXPECT_EQ(grid(), under);
}

TEST_F(WindowTest, DragByTheTopBorder) {
    struct Move {
        int column, row;
    };
    struct Case {
        const char* name;
        Corners boundary;
        std::vector<Move> moves;
        int left, top;
    };
    // Each motion counts from the previous pointer cell, and its column and row parts are accepted
    // or dropped separately. From 20,5 to 17,7 would put the left edge at 7, past a boundary of 8,
    // so just the two rows apply. Going on to 18,8 adds one to each, giving 11,8: the dropped
    // columns are not made up, and the pointer now holds another cell of the border.
    const Case cases[] = {
        {"a plain drag", {1, 1, 80, 25}, {{23, 7}, {25, 9}}, 15, 9},
        {"past the left boundary: columns kept, rows still applied",
         {8, 1, 80, 25},
         {{17, 7}},
         10,
         7},
        {"the window then lags behind the pointer", {8, 1, 80, 25}, {{17, 7}, {18, 8}}, 11, 8},
        {"past the bottom: rows kept, columns applied", {1, 1, 80, 14}, {{25, 8}}, 15, 5},
        {"up to the right boundary exactly", {1, 1, 35, 25}, {{25, 5}}, 15, 5},
        {"both parts dropped", {10, 5, 30, 12}, {{22, 6}}, 10, 5},
        {"no motion at all", {1, 1, 80, 25}, {}, 10, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        pattern();
        const Grid under = grid();
        Window w;
        w.setPosition(10, 5, 30, 12, 1);
        w.setBoundary(c.boundary.x1, c.boundary.y1, c.boundary.x2, c.boundary.y2);
        w.draw();
        const Grid drawn = grid();
        // The press, the motions and the release are all queued before drive() starts, because the
        // drag reads them itself while it waits for the button to come up.
        p.press(20, 5);
        for (const Move& m : c.moves) {
            p.pause(30);
            p.moveTo(m.column, m.row);
        }
        p.pause(30);
        // The release repeats the last pointer cell, so it adds no motion of its own to the
        // expected place.
        p.release(c.moves.empty() ? 20 : c.moves.back().column,
                  c.moves.empty() ? 5 : c.moves.back().row);
        const std::vector<KeyCode> keys = drive(w);
        // The drag reports the moved key even when both parts were dropped or the pointer did not
        // stir, so an owner cannot take this key as proof of a new position.
        EXPECT_EQ(keys, std::vector<KeyCode>{keyWindowMoved});
        EXPECT_EQ(w.left(), c.left);
        EXPECT_EQ(w.top(), c.top);
        EXPECT_EQ(w.right() - w.left(), 20);
        EXPECT_EQ(w.bottom() - w.top(), 7);
        EXPECT_EQ(grid(), moved(under, drawn, w, c.left - 10, c.top - 5));
        EXPECT_TRUE(mouse->visible());
        w.remove();
        EXPECT_EQ(grid(), under);
    }
}

TEST_F(WindowTest, ClicksThatAreNoDrag) {
    struct Case {
        const char* name;
        int column, row;
        bool movable;
    };
    // The window spans columns 10 to 30 with its top border on row 5, so 9 and 31 are the nearest
    // misses on either side. In these cases the click must come back as it was, for the owner to
    // handle.
    const Case cases[] = {
        {"inside the window", 20, 6, true},
        {"on the top row, left of the window", 9, 5, true},
        {"on the top row, right of the window", 31, 5, true},
        {"on the top border of a window that cannot move", 20, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        Window w;
        w.setPosition(10, 5, 30, 12, 1);
        w.setMovable(c.movable);
        w.draw();
        const Grid drawn = grid();
        p.click(c.column, c.row);
        EXPECT_EQ(handOne(w), keyLeftClick);
        EXPECT_EQ(grid(), drawn);
        EXPECT_EQ(w.left(), 10);
    }
}

TEST_F(WindowTest, ClickOnTheCloseMark) {
    struct Case {
        const char* name;
        bool removeOnDone;
    };
    const Case cases[] = {{"removed", true}, {"kept on the screen", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        pattern();
        const Grid under = grid();
        Window w;
        w.setPosition(10, 5, 30, 12, 1);
        w.setRemoveOnDone(c.removeOnDone);
        w.draw();
        const Grid drawn = grid();
        // Column 13 is the mark itself, three columns in from the left edge at 10. It lies on the
        // top border too, so this also shows that closing takes precedence over dragging.
        p.press(13, 5);
        p.pause(200);
        p.release(13, 5);
        // Taken after the script is queued and before the press is read, so the difference covers
        // the wait for the release. From here to the end of the loop body the name hides the
        // fixture's start().
        const int64_t start = p.now;
        EXPECT_EQ(handOne(w), keyWindowClosed);
        // The key is replaced in the keyboard as well as in the caller's copy, so code that asks
        // the keyboard later also sees the window closed.
        EXPECT_EQ(keyboard->lastKey(), keyWindowClosed);
        EXPECT_TRUE(p.scriptDone()) << "waited for the release";
        EXPECT_GE(p.now - start, 180);
        EXPECT_EQ(mouse->releaseInfo(buttonLeft).count, 0) << "the release is forgotten";
        EXPECT_EQ(grid(), c.removeOnDone ? under : drawn);
        EXPECT_EQ(w.shown(), !c.removeOnDone);
    }
}

TEST_F(WindowTest, ShortFreeBlockRefusesTheMoveWithTheBleep) {
    pattern();
    Window w;
    w.setPosition(10, 5, 30, 12, 1);
    w.draw();
    const Grid drawn = grid();
    // The screen snapshot takes 80 * 25 * 2 = 4000 bytes and the window's image 21 columns by 8
    // rows at two bytes a cell, 336 more. The limit is thus 4336: one byte less refuses the move,
    // exactly that many allows it.
    const std::size_t need = 4000 + 2 * 21 * 8;
    p.setLargestFreeBlock(need - 1);
    p.key(keyCtrlF5);
    p.key(keyRight);
    // Read by hand and not through drive(), which would go on to hand over the waiting Right. That
    // key has to stay in the script to show that the refused move did not read it.
    keyboard->getKey();
    KeyCode key = keyboard->lastKey();
    const int64_t start = p.now;
    w.processKey(key, keyboard->lastColumn(), keyboard->lastRow());
    EXPECT_EQ(key, keyCtrlF5);
    // Right is already waiting, so the bleep rings without holding it up.
    EXPECT_EQ(p.now - start, 0);
    ASSERT_EQ(p.tones.size(), 3u);
    EXPECT_EQ(p.tones[0].second, 800);
    EXPECT_EQ(p.tones[1].second, 600);
    EXPECT_EQ(p.tones[2].second, 0);
    EXPECT_EQ(grid(), drawn);
    EXPECT_EQ(w.left(), 10);
    EXPECT_TRUE(p.keyWaiting()) << "the move read no key";

    // Still responsive: with just enough memory the same key moves the window.
    p.setLargestFreeBlock(need);
    // Queued behind the Right still waiting from the refused attempt, so this move takes one step
    // and ends, at column 11. The tone count stays at 3, which shows there was no second bleep.
    p.key(keyEnter);
    key = keyCtrlF5;
    w.processKey(key, 0, 0);
    EXPECT_EQ(w.left(), 11);
    EXPECT_EQ(p.tones.size(), 3u);
}

TEST_F(WindowTest, TooLittleMemoryToDrawEndsTheProgram) {
    pattern();
    const Grid before = grid();
    Window w;
    w.setPosition(10, 5, 30, 12, 1);
    // The background includes the shadow: 21 + 2 columns by 8 + 1 rows at two bytes a cell, 414 in
    // all.
    const std::size_t background = 2 * 23 * 9;
    p.setLargestFreeBlock(background - 1);
    try {
        w.draw();
        FAIL() << "the program should have ended";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, 0);
    }
    EXPECT_EQ(p.consoleText, "WinZEB error: Not enough memory to create window\n");
    EXPECT_EQ(grid(), before);

    // Exactly enough must do, and the failed attempt must have left the window fit to be drawn
    // again.
    p.setLargestFreeBlock(background);
    w.draw();
    EXPECT_TRUE(w.shown());
}

TEST_F(WindowTest, ErrorMessages) {
    // Codes 1 to 3 have messages of their own; 0 and 9 test the fallback below and above that
    // range.
    const FatalLine lines[] = {
        {1, "WinZEB error: Not enough memory to create window\n"},
        {2, "WinZEB error: Invalid window dimensions\n"},
        {3, "WinZEB error: Not enough memory to create DorizEdo\n"},
        {0, "WinZEB error: Unknown Error\n"},
        {9, "WinZEB error: Unknown Error\n"},
    };
    expectFatalLines(p, windowError, lines);
}

TEST_F(WindowTest, DestructorRemovesAShownWindow) {
    pattern();
    const Grid under = grid();
    Grid drawn;
    {
        auto w = std::make_unique<Window>();
        w->draw();
        drawn = grid();
    }
    // Besides the destructor, this secures the second half: the next window is drawn over the same
    // cells, so its picture can be compared with the first one's `drawn`.
    EXPECT_EQ(grid(), under);
    {
        auto w = std::make_unique<Window>();
        w->setRemoveOnDone(false);
        w->draw();
    }
    EXPECT_EQ(grid(), drawn) << "left on the screen, its memory released";
}

TEST_F(WindowTest, RectanglesOffTheScreenStayInsideTheGrid) {
    pattern();
    const Grid before = grid();
    Window partly;
    partly.setPosition(70, 20, 95, 30, 1);
    partly.setTitle("Cut");
    partly.draw();
    EXPECT_EQ(partly.outer(), (Corners{70, 20, 80, 25}));
    partly.remove();
    // Without a screen window its frame runs on into the next rows (the caller's error);
    // what lay under its on-screen part comes back, and nothing outside the grid is touched.
    const Grid after = grid();
    // Just the visible part of the rectangle is compared, columns 70 to 80 and rows 20 to 25,
    // since the frame may have left marks in other cells of the grid.
    for (int y = 20; y <= 25; ++y) {
        for (int x = 70; x <= 80; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(after[cellIndex(x, y)], before[cellIndex(x, y)]);
            EXPECT_EQ(after[cellIndex(x, y) + 1], before[cellIndex(x, y) + 1]);
        }
    }

    Window inverted;
    // Right lies left of left and bottom above top, so the area holds no cells and the background
    // is empty. The window still goes through draw, move key and remove. No keys are queued, so
    // the move key must return without starting a move.
    inverted.setPosition(30, 10, 20, 5, 6);
    inverted.draw();
    EXPECT_EQ(inverted.backgroundSize(), 0);
    KeyCode key = keyCtrlF5;
    inverted.processKey(key, 0, 0);
    EXPECT_EQ(key, keyCtrlF5);
    inverted.remove();
    EXPECT_FALSE(inverted.shown());
}

TEST_F(WindowTest, TheMoveKeyOnAWindowNotShownDoesNothing) {
    Window w;
    // Serves as a tripwire: a move started by mistake would read this key, and the window would
    // leave column 10.
    p.key(keyRight);
    KeyCode key = keyCtrlF5;
    w.processKey(key, 0, 0);
    EXPECT_EQ(key, keyCtrlF5);
    EXPECT_TRUE(p.keyWaiting()) << "no key was read";
    EXPECT_EQ(w.left(), 10);
}

TEST_F(WindowTest, DrawingAShownWindowAgainKeepsTheWindowAsBackground) {
    pattern();
    Window w;
    w.setPosition(10, 5, 30, 12, 1);
    w.draw();
    const Grid drawn = grid();
    // The second draw saves the screen with the window already on it, and that replaces the first
    // background. The pattern beneath is given up, so one remove() brings back the window's
    // picture and not the cells from before it.
    w.draw();
    w.remove();
    EXPECT_EQ(grid(), drawn);
}

}  // namespace
