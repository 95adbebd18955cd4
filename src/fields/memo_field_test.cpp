#include "fields/memo_field.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fields/field_test_support.h"
#include "fields/memo_test_support.h"
#include "fields/string_field.h"
#include "form/form.h"
#include "form/form_look.h"
#include "form/form_test_support.h"
#include "form/key_items.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "platform/scripted_platform.h"
#include "screen/boxes.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "screen/screen_test_support.h"
#include "windows/window_look.h"

namespace {

using Lines = std::vector<std::string>;

// 50 characters, so the last one is past the review memo's 49 visible columns.
const std::string fullLine = "The memo shows forty-nine of these fifty letters.Z";

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

class MemoFieldTest : public BlankFormFixture<> {
protected:
    // The review's comments box: interior columns 10-59, rows 19-22; five lines of 50.
    MemoField& reviewMemo(const Lines& initial) {
        lines = std::make_unique<GuardedLines>(5, 50, initial);
        memo = std::make_unique<MemoField>(9, 17, 52, 7, "~C~omments:");
        memo->setBorder(true);
        memo->setHotKey(altLetter('C'));
        memo->attach(lines->data(), 5, 50);
        return *memo;
    }

    FormAction key(KeyCode code) { return memo->handleEvent(code, 0, 0); }
    FormAction click(int column, int row) {
        return memo->handleEvent(keyLeftClick, static_cast<uint8_t>(column),
                                 static_cast<uint8_t>(row));
    }
    void keys(std::initializer_list<KeyCode> codes) {
        for (KeyCode code : codes) key(code);
    }
    // Column and line of the cursor.
    std::pair<int, int> cursor() const { return {memo->cursorColumn(), memo->cursorLine()}; }

    std::unique_ptr<GuardedLines> lines;
    std::unique_ptr<MemoField> memo;
};

const Lines numbered = {"line 1", "line 2 is longer", "line 3", "line 4 is longer", "line 5"};

TEST_F(MemoFieldTest, StartsWithItsInitialValues) {
    MemoField fresh(9, 17, 52, 7, "~C~omments:");
    EXPECT_EQ(fresh.topLine(), 1);
    EXPECT_EQ(fresh.lineCount(), 0);
    EXPECT_FALSE(fresh.attached());
    EXPECT_FALSE(fresh.showScrollBar());
    EXPECT_EQ(fresh.cursorColumn(), 1);
    EXPECT_EQ(fresh.cursorRow(), 1);
    EXPECT_EQ(fresh.currentLine(), "");
    EXPECT_EQ(fresh.insertMode(), formLook->insertMode());
    EXPECT_EQ(fresh.endKey(), keyF10);
    EXPECT_EQ(fresh.lines(), nullptr);
    // Before an array is attached nothing is drawn and no key acts.
    EXPECT_EQ(fresh.handleEvent('x', 0, 0), actionNone);
    EXPECT_EQ(fresh.currentLine(), "");
}

TEST_F(MemoFieldTest, ReviewMemoGeometry) {
    MemoField& m = reviewMemo({fullLine, "second"});
    EXPECT_EQ(m.innerX1, 10);
    EXPECT_EQ(m.innerX2, 59);
    EXPECT_EQ(m.innerY1, 19);
    EXPECT_EQ(m.innerY2, 22);
    EXPECT_EQ(m.rows, 4);
    EXPECT_EQ(m.currentLine(), fullLine);

    m.enter(0, 0, 0);
    EXPECT_TRUE(m.showScrollBar());
    // The 50th character of a full line is not shown; column 59 holds the bar, its thumb at
    // the top of the track for line 1 of 5.
    std::string doubleLine;
    for (int i = 0; i < 50; ++i) doubleLine += "═";
    EXPECT_EQ(machine.rows(9, 17, 60, 23), cp({
                                               "Comments:" + std::string(43, ' '),
                                               "╔" + doubleLine + "╗",
                                               "║" + fullLine.substr(0, 49) + "↑║",
                                               "║" + padded("second", 49) + "◘║",
                                               "║" + padded("", 49) + "░║",
                                               "║" + padded("", 49) + "↓║",
                                               "╚" + doubleLine + "╝",
                                           }));
    EXPECT_EQ(machine.attrAt(10, 19), formLook->fieldColour(2));
    EXPECT_EQ(machine.attrAt(59, 20), formLook->fieldColour(2));
    EXPECT_EQ(machine.cursorColumn(), 10);
    EXPECT_EQ(machine.cursorRow(), 19);

    // Left: the bar column is blank, the rows in the normal field colour, a single border.
    EXPECT_TRUE(m.leave());
    EXPECT_FALSE(m.showScrollBar());
    EXPECT_EQ(machine.rows(59, 19, 59, 22), (Lines{" ", " ", " ", " "}));
    EXPECT_EQ(machine.attrAt(10, 19), formLook->fieldColour(1));
    EXPECT_EQ(machine.attrAt(59, 19), formLook->fieldColour(1));
    EXPECT_EQ(machine.charAt(9, 18), 0xDA);

    m.drawBody(DrawState::inactive);
    EXPECT_EQ(machine.attrAt(10, 19), formLook->fieldColour(4));
}

TEST_F(MemoFieldTest, NoScrollBarWhenEveryLineIsShown) {
    lines = std::make_unique<GuardedLines>(4, 20, Lines{"a", "bbbbbbbbbbbb", "c", "d"});
    memo = std::make_unique<MemoField>(1, 1, 12, 6, "");
    memo->setBorder(true);
    memo->attach(lines->data(), 4, 20);
    memo->enter(0, 0, 0);
    EXPECT_FALSE(memo->showScrollBar());
    // Focused: a double border; the text in columns 2-10, column 11 kept blank.
    EXPECT_EQ(machine.rows(1, 1, 12, 6), cp({
                                             "╔══════════╗",
                                             "║a         ║",
                                             "║bbbbbbbbb ║",
                                             "║c         ║",
                                             "║d         ║",
                                             "╚══════════╝",
                                         }));
    // A click on the blank bar column is not a scroll-bar click and not in the text.
    click(11, 3);
    EXPECT_EQ(cursor(), (std::pair{1, 1}));
    // The last text column takes clicks like every other.
    click(10, 3);
    EXPECT_EQ(cursor(), (std::pair{9, 2}));
}

TEST_F(MemoFieldTest, ABorderSetAfterAttachingGivesTheWindowItsRows) {
    lines = std::make_unique<GuardedLines>(6, 10, Lines{"a", "b", "c", "d", "e", "f"});
    memo = std::make_unique<MemoField>(1, 1, 13, 7, "");
    memo->attach(lines->data(), 6, 10);
    memo->setBorder(true);  // five rows inside the border now
    memo->enter(0, 0, 0);
    for (int i = 0; i < 5; ++i) key(keyDown);
    EXPECT_EQ(memo->cursorRow(), 5);
    EXPECT_EQ(memo->topLine(), 2);
    EXPECT_EQ(memo->currentLine(), "f");
    EXPECT_EQ(memoFault(*memo, *lines), "");
}

TEST_F(MemoFieldTest, IndexRulesOnFiveLines) {
    reviewMemo({"a", "b", "c", "d", "e"});
    EXPECT_EQ(memo->getLine(0), "");
    EXPECT_EQ(memo->getLine(6), "");
    EXPECT_EQ(memo->getLine(-3), "");
    EXPECT_EQ(memo->getLine(5), "e");

    memo->setLine(6, "x");
    memo->setLine(0, "x");
    EXPECT_EQ(lines->texts(), (Lines{"a", "b", "c", "d", "e"}));

    memo->insertLine(2);
    EXPECT_EQ(lines->texts(), (Lines{"a", "", "b", "c", "d"}));
    memo->insertLine(6);
    memo->deleteLine(0);
    EXPECT_EQ(lines->texts(), (Lines{"a", "", "b", "c", "d"}));

    for (int i = 1; i <= 5; ++i) memo->setLine(i, std::string(1, static_cast<char>('a' + i - 1)));
    memo->deleteLine(2);
    EXPECT_EQ(lines->texts(), (Lines{"a", "c", "d", "e", ""}));
    memo->deleteLine(5);
    memo->insertLine(5);
    EXPECT_EQ(lines->texts(), (Lines{"a", "c", "d", "e", ""}));

    // A text longer than the width is cut at the width, never written past the record.
    memo->setLine(1, std::string(80, 'w'));
    EXPECT_EQ(memo->getLine(1), std::string(50, 'w'));
    EXPECT_EQ(memo->getLine(2), "c");
    EXPECT_TRUE(lines->guardsIntact());
}

TEST_F(MemoFieldTest, DamagedLengthBytesReadOnlyTheirRecord) {
    reviewMemo({"a", "b"});
    lines->record(1)[0] = 200;
    EXPECT_EQ(memo->getLine(1).size(), 50u);
}

TEST_F(MemoFieldTest, AttachRefusesWhatCannotBeEdited) {
    std::vector<uint8_t> bytes(5 * 51, 0);
    struct Case {
        const char* name;
        uint8_t* array;
        int count;
        int width;
    };
    const Case refused[] = {
        {"no array", nullptr, 5, 50},
        {"one line", bytes.data(), 1, 50},
        {"no width", bytes.data(), 5, 0},
        {"wider than 254", bytes.data(), 2, 255},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        MemoField m(1, 1, 20, 5, "");
        m.attach(c.array, c.count, c.width);
        EXPECT_FALSE(m.attached());
        EXPECT_EQ(m.lineCount(), 0);
    }
    // The span form takes only the records that the bytes hold.
    MemoField m(1, 1, 20, 5, "");
    m.attach(std::span<uint8_t>(bytes.data(), 3 * 51 + 50), 5, 50);
    EXPECT_TRUE(m.attached());
    EXPECT_EQ(m.lineCount(), 3);
}

TEST_F(MemoFieldTest, AttachLoadsTheCursorsLine) {
    reviewMemo(numbered);
    EXPECT_EQ(memo->currentLine(), "line 1");
    memo->enter(0, 0, 0);
    keys({keyPgDn});
    EXPECT_EQ(memo->topLine(), 5);
    // Attached again, the window keeps its place and the working copy is its line.
    GuardedLines other(6, 50, {"o1", "o2", "o3", "o4", "o5", "o6"});
    memo->attach(other.data(), 6, 50);
    EXPECT_EQ(memo->topLine(), 5);
    EXPECT_EQ(cursor(), (std::pair{1, 5}));
    EXPECT_EQ(memo->currentLine(), "o5");
    memo->leave();
    EXPECT_EQ(other.texts(), (Lines{"o1", "o2", "o3", "o4", "o5", "o6"}));
    // An array too short for the window's place starts from the top.
    GuardedLines small(2, 50, {"s1", "s2"});
    memo->attach(small.data(), 2, 50);
    EXPECT_EQ(memo->topLine(), 1);
    EXPECT_EQ(memo->currentLine(), "s1");
}

TEST_F(MemoFieldTest, ScrollingTheReviewMemo) {
    reviewMemo(numbered);
    memo->enter(0, 0, 0);

    // Down on row 4 of line 4 scrolls; Down again does nothing.
    keys({keyDown, keyDown, keyDown});
    EXPECT_EQ(memo->cursorRow(), 4);
    EXPECT_EQ(memo->topLine(), 1);
    key(keyDown);
    EXPECT_EQ(memo->topLine(), 2);
    EXPECT_EQ(memo->cursorRow(), 4);
    EXPECT_EQ(memo->currentLine(), "line 5");
    EXPECT_EQ(machine.rowText(22, 10, 58), padded("line 5", 49));
    EXPECT_EQ(machine.rowText(19, 10, 58), padded("line 2 is longer", 49));
    key(keyDown);
    EXPECT_EQ(memo->topLine(), 2);
    EXPECT_EQ(memo->cursorLine(), 5);

    // Up on row 1 scrolls back; Up at the very top does nothing.
    keys({keyUp, keyUp, keyUp, keyUp});
    EXPECT_EQ(memo->topLine(), 1);
    EXPECT_EQ(memo->cursorRow(), 1);
    key(keyUp);
    EXPECT_EQ(memo->topLine(), 1);
    EXPECT_EQ(memo->cursorRow(), 1);
}

TEST_F(MemoFieldTest, PagingTheReviewMemo) {
    reviewMemo(numbered);
    memo->enter(0, 0, 0);
    key(keyPgDn);
    EXPECT_EQ(memo->topLine(), 5);
    EXPECT_EQ(memo->cursorRow(), 1);
    EXPECT_EQ(memo->currentLine(), "line 5");
    EXPECT_EQ(machine.rows(10, 19, 58, 22),
              (Lines{padded("line 5", 49), padded("", 49), padded("", 49), padded("", 49)}));
    key(keyPgDn);
    EXPECT_EQ(memo->topLine(), 5);
    EXPECT_EQ(memo->cursorRow(), 1);
    // The rows past the last line take no click: nothing typed there could be stored.
    click(20, 21);
    EXPECT_EQ(memo->cursorLine(), 5);
    key(keyPgUp);
    EXPECT_EQ(memo->topLine(), 1);
    EXPECT_EQ(memo->cursorRow(), 1);
    EXPECT_EQ(memo->currentLine(), "line 1");

    // PgUp at the top on row 3 goes to row 1, the column fitted to line 1.
    keys({keyDown, keyDown, keyEnd});
    EXPECT_EQ(cursor(), (std::pair{7, 3}));
    key(keyDown);
    keys({keyEnd, keyUp});
    EXPECT_EQ(cursor(), (std::pair{7, 3}));
    click(25, 21);  // line 3, past its end: fitted
    EXPECT_EQ(cursor(), (std::pair{7, 3}));
    key(keyPgUp);
    EXPECT_EQ(memo->cursorRow(), 1);
    EXPECT_EQ(cursor(), (std::pair{7, 1}));
    click(40, 20);
    key(keyPgUp);
    EXPECT_EQ(cursor(), (std::pair{7, 1}));

    // Ctrl-PgDn from the top: the last line on the last row.
    key(keyCtrlPgDn);
    EXPECT_EQ(memo->topLine(), 2);
    EXPECT_EQ(memo->cursorRow(), 4);
    EXPECT_EQ(memo->cursorLine(), 5);
    EXPECT_EQ(memo->cursorColumn(), 7);
    // Ctrl-PgUp: the start of the text.
    key(keyCtrlPgUp);
    EXPECT_EQ(memo->topLine(), 1);
    EXPECT_EQ(cursor(), (std::pair{1, 1}));
}

TEST_F(MemoFieldTest, ClicksOnTheBarColumn) {
    reviewMemo(numbered);
    memo->enter(0, 0, 0);
    key(keyDown);
    // Row 21 of the track: the end of the text; row 20: its start.
    click(59, 21);
    EXPECT_EQ(memo->topLine(), 2);
    EXPECT_EQ(memo->cursorLine(), 5);
    click(59, 20);
    EXPECT_EQ(memo->topLine(), 1);
    EXPECT_EQ(cursor(), (std::pair{1, 1}));
    // Row 22, the down arrow, acts as Down; row 19, the up arrow, as Up.
    click(59, 22);
    EXPECT_EQ(memo->cursorLine(), 2);
    click(59, 22);
    click(59, 22);
    click(59, 22);
    EXPECT_EQ(memo->topLine(), 2);
    EXPECT_EQ(memo->cursorLine(), 5);
    click(59, 19);
    EXPECT_EQ(memo->cursorLine(), 4);
    EXPECT_EQ(memo->cursorRow(), 3);
    // The thumb follows the cursor's line: line 4 of 5 is the bottom cell of the track.
    EXPECT_EQ(machine.charAt(59, 21), static_cast<uint8_t>(scrollBarChars->thumb));
    // A click in the text moves the cursor there; one outside the box does nothing.
    click(12, 19);
    EXPECT_EQ(cursor(), (std::pair{3, 2}));
    click(60, 20);
    click(9, 20);
    click(12, 23);
    EXPECT_EQ(cursor(), (std::pair{3, 2}));
}

TEST_F(MemoFieldTest, BarTrackJumpsInATallMemo) {
    // Rows 2-11 and 20 lines: the track is rows 3-10; rows 4-9 jump in proportion.
    Lines initial;
    for (int i = 1; i <= 20; ++i) initial.push_back("line " + std::to_string(i));
    lines = std::make_unique<GuardedLines>(20, 30, initial);
    memo = std::make_unique<MemoField>(1, 1, 33, 12, "");
    memo->setBorder(true);
    memo->attach(lines->data(), 20, 30);
    memo->enter(0, 0, 0);
    click(32, 6);  // (6 - 2) * 20 / 8
    EXPECT_EQ(memo->topLine(), 10);
    EXPECT_EQ(cursor(), (std::pair{1, 10}));
    EXPECT_EQ(memo->currentLine(), "line 10");
    EXPECT_EQ(machine.rowText(2, 2, 9), "line 10 ");
    click(32, 9);  // (9 - 2) * 20 / 8
    EXPECT_EQ(memo->topLine(), 17);
    click(32, 3);
    EXPECT_EQ(memo->topLine(), 1);
    click(32, 10);
    EXPECT_EQ(memo->topLine(), 11);
    EXPECT_EQ(memo->cursorLine(), 20);
}

// A paste's line breaks end paragraphs as Enter does and its Tabs are spaces; the focus
// stays, and what does not fit is refused with one bell at most.
TEST_F(MemoFieldTest, APasteIsTypedWithItsParagraphs) {
    struct Case {
        const char* name;
        std::string pasted;
        Lines expected;
        int bells;
    };
    const Case cases[] = {
        {"two paragraphs",
         "Fast and loud.\r\nRuns\tfine.",
         {"Fast and loud.", "", "Runs fine.", "", ""},
         0},
        {"a long line wraps",
         std::string(60, 'a') + " b\nc",
         {std::string(50, 'a'), "aaaaaaaaaa b", "", "c", ""},
         0},
        // A line break with no room for its paragraph is refused, and so is the rest of the
        // paste: typed on, "4", "5" and "6" would run into "3" as one word.
        {"more than the memo holds", "1\n2\n3\n4\n5\n6", {"1", "", "2", "", "3"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine = ScriptedPlatform();
        SetUp();
        reviewMemo({});
        StringField next(20, 5, 10, 10);
        ControlKeys keys;
        Form form;
        for (FormItem* item : std::initializer_list<FormItem*>{&keys, memo.get(), &next}) {
            form.addItem(item);
        }
        machine.paste(c.pasted);
        machine.key(keyEsc);
        EXPECT_EQ(form.run(), actionEscape);
        EXPECT_EQ(editedLines(*memo, *lines), c.expected);
        EXPECT_EQ(form.currentItem(), memo.get());
        EXPECT_EQ(beepsIn(machine), c.bells);
    }
}

// The wheel moves the window a line a notch, as far as the text goes; the cursor keeps its
// character while it is in view, else goes to the nearest line in view.
TEST_F(MemoFieldTest, TheWheelScrollsTheWindow) {
    Lines initial;
    for (int i = 1; i <= 12; ++i) initial.push_back("line " + std::to_string(i));
    lines = std::make_unique<GuardedLines>(12, 30, initial);
    memo = std::make_unique<MemoField>(1, 1, 33, 6, "");  // rows 2-5: four at a time
    memo->setBorder(true);
    memo->attach(lines->data(), 12, 30);
    memo->enter(0, 0, 0);
    keys({keyDown, keyDown, keyRight, keyRight, keyRight});  // line 3, column 4
    struct Step {
        int notches;
        int top;
        std::pair<int, int> cursor;  // column, line
    };
    const Step steps[] = {
        {1, 2, {4, 3}},   // still in view: the cursor stays
        {2, 4, {4, 4}},   // scrolled out at the top: the window's first line
        {-1, 3, {4, 4}},  // in view again where it is
        {6, 9, {4, 9}},   // the last window: lines 9-12
        {1, 9, {4, 9}},   // no further
        {-9, 1, {4, 4}},  // to the top, the cursor on the window's last line
        {-1, 1, {4, 4}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.notches);
        memo->turnWheel(s.notches, true);
        EXPECT_EQ(memo->topLine(), s.top);
        EXPECT_EQ(cursor(), s.cursor);
        EXPECT_EQ(machine.rowText(2, 2, 8), "line " + std::to_string(s.top) + " ");
        EXPECT_EQ(machine.cursorRow(), 2 + s.cursor.second - s.top);
        EXPECT_EQ(machine.cursorColumn(), 2 + s.cursor.first - 1);
    }
    // What is typed where the wheel left the cursor lands there (overtyping).
    memo->turnWheel(3, true);
    key('X');
    EXPECT_EQ(editedLines(*memo, *lines)[3], "linX 4");
}

TEST_F(MemoFieldTest, TheWheelOverTheUnfocusedReviewMemo) {
    reviewMemo(numbered);
    memo->turnWheel(1, false);
    EXPECT_EQ(memo->topLine(), 2);
    EXPECT_EQ(machine.rowText(19, 10, 58), padded("line 2 is longer", 49));
    EXPECT_EQ(machine.rowText(22, 10, 58), padded("line 5", 49));
    EXPECT_EQ(machine.attrAt(10, 19), fieldAttr(DrawState::normal));
    memo->turnWheel(1, false);  // all of the last four show already
    EXPECT_EQ(memo->topLine(), 2);
}

TEST_F(MemoFieldTest, LeftAndRightCrossLineEnds) {
    reviewMemo(numbered);
    memo->enter(0, 0, 0);
    key(keyDown);
    key(keyEnd);
    EXPECT_EQ(cursor(), (std::pair{17, 2}));
    key(keyRight);
    EXPECT_EQ(cursor(), (std::pair{1, 3}));
    key(keyLeft);
    EXPECT_EQ(cursor(), (std::pair{17, 2}));
    key(keyHome);
    EXPECT_EQ(cursor(), (std::pair{1, 2}));
    key(keyPointerLeft);
    EXPECT_EQ(cursor(), (std::pair{7, 1}));
    key(keyCtrlPgUp);
    key(keyLeft);
    EXPECT_EQ(cursor(), (std::pair{1, 1}));
    key(keyCtrlPgDn);
    key(keyEnd);
    key(keyRight);
    key(keyPointerRight);
    EXPECT_EQ(cursor(), (std::pair{7, 5}));
    EXPECT_EQ(lines->texts(), numbered);
}

TEST_F(MemoFieldTest, OnlyTheEndKeyMovesOn) {
    reviewMemo(numbered);
    memo->enter(0, 0, 0);
    EXPECT_EQ(key(keyF10), actionNext);
    for (KeyCode other : {keyTab, keyShiftTab, keyEsc, keyDown, KeyCode{'a'}, keyF1,
                          keyLeftDoubleClick, keyRightClick}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(key(other), actionNone);
    }
    memo->setEndKey(keyF1);
    EXPECT_EQ(key(keyF1), actionNext);
    EXPECT_EQ(key(keyF10), actionNone);
}

TEST_F(MemoFieldTest, TheCursorShapeFollowsTheMode) {
    reviewMemo(numbered);
    screen->cursorNormal();
    const int normalTop = machine.cursorTop();
    screen->cursorHalf();
    const int halfTop = machine.cursorTop();
    ASSERT_NE(normalTop, halfTop);
    // The previous item left a half-block cursor; the memo is in overtype, the default.
    memo->enter(0, 0, 0);
    EXPECT_FALSE(memo->insertMode());
    EXPECT_EQ(machine.cursorTop(), normalTop);
    key(keyIns);
    EXPECT_TRUE(memo->insertMode());
    EXPECT_EQ(machine.cursorTop(), halfTop);
    memo->leave();
    screen->cursorNormal();
    memo->enter(0, 0, 0);  // the mode is kept between focus periods
    EXPECT_EQ(machine.cursorTop(), halfTop);
}

TEST_F(MemoFieldTest, EditsAloneThroughTheKeyboard) {
    reviewMemo({"", "", "", "", "tail"});
    memo->setInsertMode(true);
    machine.keys("Hello");
    machine.key(keyEnter);  // the end of line 1: an empty line 2, the cursor on line 3
    machine.keys("world");
    // Later than the keys, since a waiting click goes before waiting keystrokes.
    machine.pause(100);
    machine.click(12, 19);  // row 1, column 3
    machine.pause(100);
    machine.key('-');
    machine.key(keyF10);
    memo->runAlone();
    // Line 5 keeps its text: the line Enter opened took one of the empty lines above it.
    EXPECT_EQ(lines->texts(), (Lines{"He-llo", "", "world", "", "tail"}));
    EXPECT_FALSE(memo->showScrollBar());
    EXPECT_TRUE(machine.scriptDone());
}

TEST_F(MemoFieldTest, APasteFillsWhatFitsWithOneBellAndARefusedKeyRingsIt) {
    reviewMemo({});
    memo->enter(0, 0, 0);
    std::string paste;
    for (int i = 0; i < 20; ++i) {
        if (i > 0) paste += ' ';
        paste += "alpha beta gamma delta epsilon zeta eta theta iota kappa";
    }
    // All of it waiting at once, as a paste comes: 232 characters fit, 907 are refused.
    machine.keys(paste);
    machine.key(keyF10);
    memo->runAlone();
    const Lines full = {"alpha beta gamma delta epsilon zeta eta theta ",
                        "iota kappa alpha beta gamma delta epsilon zeta ",
                        "eta theta iota kappa alpha beta gamma delta ",
                        "epsilon zeta eta theta iota kappa alpha beta ",
                        "gamma delta epsilon zeta eta theta iota kappa alph"};
    EXPECT_EQ(lines->texts(), full);
    EXPECT_EQ(beepsIn(machine), 1) << "one bell for the batch";
    EXPECT_TRUE(machine.scriptDone());

    // A key on its own that has no room rings the bell, and the memo stays as it was.
    machine.sleepMs(200);  // past the paste's quiet spell
    memo->enter(0, 0, 0);
    key(keyCtrlPgDn);
    const std::vector<std::string> screenBefore = machine.rows(10, 19, 58, 22);
    key(keyEnter);
    EXPECT_EQ(beepsIn(machine), 2);
    EXPECT_EQ(machine.rows(10, 19, 58, 22), screenBefore);
    EXPECT_EQ(memoFault(*memo, *lines), "");
    key(keyDel);  // taken: nothing is refused that has room
    EXPECT_EQ(beepsIn(machine), 2);
    memo->leave();
    EXPECT_EQ(lines->texts(), full);
}

// The picture of the memo as the text changes under it: a box whose text area is exactly
// the lines' width, focused.
class MemoPictureTest : public BlankFormFixture<> {
protected:
    MemoField& makeMemo(int count, int width, int rows, const Lines& initial) {
        lines = std::make_unique<GuardedLines>(count, width, initial);
        memo = std::make_unique<MemoField>(1, 1, static_cast<uint8_t>(width + 3),
                                           static_cast<uint8_t>(rows + 2), "");
        memo->setBorder(true);
        memo->attach(lines->data(), count, width);
        memo->enter(0, 0, 0);
        return *memo;
    }

    // Puts the cursor on a visible line: a click on its first column, then Right.
    void placeCursor(int line, int column) {
        memo->handleEvent(keyLeftClick, memo->innerX1,
                          static_cast<uint8_t>(memo->innerY1 + line - memo->topLine()));
        for (int i = 1; i < column; ++i) memo->handleEvent(keyRight, 0, 0);
    }

    std::unique_ptr<GuardedLines> lines;
    std::unique_ptr<MemoField> memo;
};

TEST_F(MemoPictureTest, RowsFollowTheTyping) {
    makeMemo(5, 10, 3, {});
    memo->setInsertMode(true);
    handKeys(*memo, "aaaa bbbbbc{Enter}dd");
    // Enter at the end of line 2, on row 2 of 3: the window scrolls by one for line 4.
    EXPECT_EQ(memo->topLine(), 2);
    EXPECT_EQ(machine.rows(2, 2, 11, 4), (Lines{"bbbbbc    ", "          ", "dd        "}));
    EXPECT_EQ(memo->cursorLine(), 4);
    EXPECT_EQ(machine.cursorColumn(), 4);
    EXPECT_EQ(machine.cursorRow(), 4);
}

TEST_F(MemoPictureTest, OnTheWindowsFirstRowAnEmptyLine) {
    // Del and Backspace alike remove it and stay on the row, on the line that moved up;
    // nothing is re-wrapped.
    for (const KeyCode key : {keyDel, keyBackspace}) {
        SCOPED_TRACE(key);
        makeMemo(5, 10, 1, {"ab ", "", "cd"});
        memo->handleEvent(keyDown, 0, 0);
        ASSERT_EQ(memo->topLine(), 2);
        memo->handleEvent(key, 0, 0);
        EXPECT_EQ(memo->topLine(), 2);
        EXPECT_EQ(memo->cursorColumn(), 1);
        EXPECT_EQ(memo->currentLine(), "cd");
        EXPECT_EQ(machine.rowText(2, 2, 11), "cd        ");
        EXPECT_EQ(memoFault(*memo, *lines), "");
        memo->leave();
        EXPECT_EQ(lines->texts(), (Lines{"ab ", "cd", "", "", ""}));
    }
}

TEST_F(MemoPictureTest, ARedrawWhileFocusedShowsTheNewestText) {
    makeMemo(5, 10, 5, {"ab ", "cd"});
    memo->setInsertMode(true);
    placeCursor(2, 3);
    memo->handleEvent('e', 0, 0);  // only in the working copy so far
    EXPECT_EQ(lines->line(2), "cd");
    screen->clear(0x07, ' ');
    memo->drawBody(DrawState::focused);  // the form redraws every item
    EXPECT_EQ(machine.rowText(3, 2, 11), "cde       ");
    EXPECT_EQ(memoFault(*memo, *lines), "");
    // Drawn unfocused, the array is the owner's and is only read.
    lines->record(2)[1] = 'X';
    memo->drawBody(DrawState::normal);
    EXPECT_EQ(machine.rowText(3, 2, 11), "Xde       ");
    EXPECT_EQ(lines->line(2), "Xde");
}

// Random keys of every kind the memo knows, and clicks in and just around its window.
KeyCode randomKey(std::mt19937& random, const MemoField& memo, uint8_t& column, uint8_t& row) {
    column = 0;
    row = 0;
    if (const auto key = randomMemoKey(random)) return *key;
    column = static_cast<uint8_t>(memo.innerX1 - 1 + random() % (memo.innerX2 - memo.innerX1 + 3));
    row = static_cast<uint8_t>(memo.innerY1 - 1 + random() % (memo.innerY2 - memo.innerY1 + 3));
    return keyLeftClick;
}

// Every key and click drawn once: after each one the screen shows the text as it is, the bar
// and the cursor where they belong.
TEST_F(MemoPictureTest, RandomKeysKeepThePictureTrue) {
    std::mt19937 random(1997);
    for (int run = 0; run < 1000; ++run) {
        // Half the runs on the review memo, half on narrow ones that wrap all the time.
        const auto [width, count, rows] = randomMemoShape(random, run);
        Lines initial;
        for (int i = 0; i < count; ++i) {
            std::string text;
            const int length = std::uniform_int_distribution<int>(0, width)(random);
            for (int j = 0; j < length; ++j) text += random() % 3 == 0 ? ' ' : 'a';
            initial.push_back(random() % 3 == 0 ? std::string() : text);
        }
        makeMemo(count, width, rows, initial);
        memo->setInsertMode(random() % 2 == 0);
        std::string history;
        for (int step = 0; step < 60; ++step) {
            uint8_t column = 0;
            uint8_t row = 0;
            const KeyCode key = randomKey(random, *memo, column, row);
            // Appended piece by piece: GCC 12 at -O2 warns (-Wrestrict) on a literal joined
            // in front of a temporary.
            history += ' ';
            history += std::to_string(key);
            if (key == keyLeftClick) {
                history += '@';
                history += std::to_string(column) + "," + std::to_string(row);
            }
            ASSERT_EQ(memo->handleEvent(key, column, row), actionNone);
            const std::string fault = memoFault(*memo, *lines);
            if (!fault.empty()) {
                FAIL() << "run " << run << " width " << width << " lines " << count << " rows "
                       << rows << ": " << fault << "\nkeys:" << history;
            }
        }
    }
}

}  // namespace
