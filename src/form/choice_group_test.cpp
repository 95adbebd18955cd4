/*
 * Drives check-box and radio groups through a scripted platform and compares the drawn cells, the
 * checks, the cursor and the returned actions with fixed expectations. Some tests call enter,
 * handleEvent and leave directly, in the order a form would. Others queue keys and clicks first
 * and then call runAlone or Form::run, so each script has to end with a key that finishes the run.
 * Entries are numbered from 1 throughout, and 0 stands for no entry.
 */
#include "form/choice_group.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "form/form.h"
#include "form/form_look.h"
#include "form/form_test_support.h"
#include "form/key_items.h"
#include "input/keyboard.h"
#include "platform/scripted_platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "windows/window_look.h"

namespace {

using Rows = std::vector<std::string>;

using ChoiceGroupTest = BlankFormFixture<>;

// The pass/fail group of the review form: a bordered box of two radio entries.
struct PassFail {
    // The box covers columns 9 to 19 and rows 12 to 15, which leaves columns 10 to 18 and rows 13
    // and 14 inside the border. An entry such as "( ) Pass " is 4 + 5 = 9 cells wide and so fills
    // the interior exactly. Neither entry starts checked.
    PassFail() : group(9, 12, 11, 4, "") {
        group.setBorder(true);
        group.addEntry("~P~ass ", altLetter('P'), false);
        group.addEntry("~F~ail ", altLetter('F'), false);
    }
    RadioGroup group;
};

// A check-box group with three entries, the first checked.
struct ThreeBoxes {
    // The title takes the group's top row, so with the default row 3 the entries stand on rows 4,
    // 5 and 6. Only Alpha has a hot key; the 0 given for Beta and Gamma means none.
    explicit ThreeBoxes(int column = 40, int row = 3) : group(column, row, 12, 5, "~S~YSTEM:") {
        group.addEntry("~A~lpha", 'A', true);
        group.addEntry("Beta", 0, false);
        group.addEntry("Gamma", 0, false);
    }
    CheckBoxGroup group;
};

// Element 0 of the result is entry 1, because the group counts its entries from 1.
std::vector<bool> checks(const ChoiceGroup& group) {
    std::vector<bool> result;
    for (int i = 1; i <= group.count(); ++i) result.push_back(group.isChecked(i));
    return result;
}

// The group is drawn once in the normal and once in the focused state, since the frame characters
// and the colours differ between the two.
TEST_F(ChoiceGroupTest, BorderedRadioGroupDrawsItsEntriesInTheInterior) {
    PassFail passFail;
    RadioGroup& group = passFail.group;
    // The border takes one cell on each side: 9 + 1 = 10 and 12 + 1 = 13.
    EXPECT_EQ(group.innerX1, 10);
    EXPECT_EQ(group.innerY1, 13);
    group.drawBody(DrawState::normal);
    EXPECT_EQ(machine.rows(9, 12, 19, 15),
              (Rows{"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3( ) Pass \xB3",
                    "\xB3( ) Fail \xB3", "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"}));
    // The tildes take no cell. The mark "( ) " fills columns 10 to 13, so the P stands in column
    // 14 and the plain "a" after it in column 15.
    EXPECT_EQ(machine.attrAt(14, 13), 0x3E);  // the hot-key letter, normal
    EXPECT_EQ(machine.attrAt(15, 13), 0x30);

    // checkOnly moves the check but not the cursor. The second drawing therefore shows the mark on
    // Fail while the highlight and the hardware cursor remain on Pass, in column 11 between the
    // brackets.
    group.checkOnly(2);
    group.drawBody(DrawState::focused);
    EXPECT_EQ(machine.rows(9, 12, 19, 15),
              (Rows{"\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB", "\xBA( ) Pass \xBA",
                    "\xBA(\xF9) Fail \xBA", "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"}));
    EXPECT_EQ(machine.attrAt(10, 13), 0x3F);  // current is still entry 1
    EXPECT_EQ(machine.cursorColumn(), 11);
    EXPECT_EQ(machine.cursorRow(), 13);
}

// Padding and cutting must ignore the tildes. "~A~lpha" counts as 5 cells, so in a width of 12 the
// mark's 4 cells and the 5 letters leave 3 blanks to fill.
TEST_F(ChoiceGroupTest, EntriesArePaddedByTheirVisibleWidth) {
    CheckBoxGroup group(30, 3, 12, 4, "~T~ITLE");
    group.addEntry("~A~lpha", 0, true);
    group.addEntry("A very long entry", 0, false);
    group.drawBody(DrawState::normal);
    // The rows are read two columns past the group, which ends at column 41, to catch text that
    // spills over. The long entry has 12 - 4 = 8 cells and is cut to "A very l".
    EXPECT_EQ(machine.rows(30, 3, 43, 5),
              (Rows{"TITLE         ", "[X] Alpha     ", "[ ] A very l  "}));
    EXPECT_EQ(machine.attrAt(41, 4), 0x30);  // the padding reaches the last column
    EXPECT_EQ(machine.attrAt(42, 4), 0x07);  // and no further

    // With neither title nor border the first entry moves up to the group's own top row.
    CheckBoxGroup untitled(30, 10, 12, 2, "");
    untitled.addEntry("One", 0, false);
    untitled.drawBody(DrawState::normal);
    EXPECT_EQ(machine.rowText(10, 30, 41), "[ ] One     ");
    EXPECT_EQ(machine.attrAt(30, 10), 0x30);
}

// Covers the plain queries, including numbers out of range, groups without entries and keys that
// must not match.
TEST_F(ChoiceGroupTest, EntriesAndQueries) {
    ThreeBoxes boxes;
    CheckBoxGroup& group = boxes.group;
    EXPECT_EQ(group.count(), 3);
    EXPECT_EQ(group.current(), 1);
    EXPECT_TRUE(group.hasHotKeys());
    EXPECT_EQ(checks(group), (std::vector<bool>{true, false, false}));
    // Entry numbers outside 1 to count() are answered with false, so callers may ask without a
    // range check of their own.
    EXPECT_FALSE(group.isChecked(0));
    EXPECT_FALSE(group.isChecked(4));
    EXPECT_EQ(group.entryByHotKey('a'), 1);  // letters match in upper case
    // Beta was added without a key, and its first letter does not become one.
    EXPECT_EQ(group.entryByHotKey('B'), 0);
    EXPECT_EQ(group.entryByHotKey(256 + 'a'), 0);  // an extended key is no letter
    EXPECT_EQ(group.entryByHotKey(0), 0);          // no key never matches Beta's "none"

    // A group without entries has no cursor position, which current() reports as 0; the first
    // entry added makes it 1.
    CheckBoxGroup empty(1, 1, 5, 5, "");
    EXPECT_EQ(empty.current(), 0);
    EXPECT_FALSE(empty.hasHotKeys());
    EXPECT_EQ(empty.entryByHotKey(0), 0);

    RadioGroup radio(1, 1, 5, 5, "");
    EXPECT_EQ(radio.selectedIndex(), 1);  // empty
    radio.addEntry("a", 0, false);
    // Two entries are added as checked on purpose: selectedIndex reports the first of them.
    radio.addEntry("b", 0, true);
    radio.addEntry("c", 0, true);
    EXPECT_EQ(radio.selectedIndex(), 2);
    radio.checkOnly(3);
    EXPECT_EQ(checks(radio), (std::vector<bool>{false, false, true}));
    // Number 0 names no entry, so every check is cleared. selectedIndex then falls back to the
    // last entry, here 3, and so cannot tell "nothing checked" from "the last one checked"; tests
    // that care read checks() as well.
    radio.checkOnly(0);
    EXPECT_EQ(checks(radio), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(radio.selectedIndex(), 3);
}

// A refused entry must leave no trace: the count, the cursor and the hot keys stay as in an empty
// group.
TEST_F(ChoiceGroupTest, NoEntryIsAddedWhenMemoryIsShort) {
    CheckBoxGroup group(1, 1, 10, 5, "");
    machine.setLargestFreeBlock(8);
    group.addEntry("Alpha", 'A', true);
    EXPECT_EQ(group.count(), 0);
    EXPECT_EQ(group.current(), 0);
    EXPECT_FALSE(group.hasHotKeys());
    // Once a large block is free again the same group accepts an entry, so the earlier refusal
    // does not stick.
    machine.setLargestFreeBlock(1 << 20);
    group.addEntry("Alpha", 0, true);
    EXPECT_EQ(group.count(), 1);
    EXPECT_EQ(group.current(), 1);
}

// The additions after the 255th have no effect: of 300 calls the last 45 are dropped, without
// wrapping the count or replacing earlier entries.
TEST_F(ChoiceGroupTest, AtMost255Entries) {
    CheckBoxGroup group(1, 1, 10, 5, "");
    for (int i = 0; i < 300; ++i) group.addEntry("x", 0, false);
    EXPECT_EQ(group.count(), 255);
}

TEST_F(ChoiceGroupTest, EntryAtMouseCoversTheInteriorRowsOfTheEntries) {
    PassFail passFail;
    const RadioGroup& group = passFail.group;
    struct Case {
        int column;
        int row;
        int entry;
    };
    // The first two cells are opposite corners of the interior, (10,13) and (18,14). The other
    // four lie one step outside it on the left, right, top and bottom border, where 0 is expected.
    const Case cases[] = {
        {10, 13, 1}, {18, 14, 2}, {9, 13, 0}, {19, 13, 0}, {12, 12, 0}, {12, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        EXPECT_EQ(group.entryAtMouse(c.column, c.row), c.entry);
    }
}

// Keys handed to an entered group of three, and where they leave it.
struct KeysCase {
    const char* name;
    std::vector<KeyCode> keys;
    std::vector<bool> checks;
    // Numbered from 1, and also used by the callers to work out the cursor row.
    int current;
    int lastAction;  // what the last key returned
};

// The caller must have entered the group already. Only the answer to the last key is compared; the
// start value -1 is no expected action, so a case with an empty key list would fail instead of
// passing unnoticed.
void expectAfterKeys(ChoiceGroup& group, const KeysCase& c) {
    int action = -1;
    // The cell is 0,0 because these are keys; clicks are tested separately with real cells.
    for (KeyCode key : c.keys) action = group.handleEvent(key, 0, 0);
    EXPECT_EQ(checks(group), c.checks);
    EXPECT_EQ(group.current(), c.current);
    EXPECT_EQ(action, c.lastAction);
}

TEST_F(ChoiceGroupTest, CheckBoxEvents) {
    // In a check-box group movement and checking are separate: arrows change only the cursor,
    // while Space and entry hot keys toggle. For {keyDown, 'a'} the cursor goes from 1 to 2, then
    // back to 1, and Alpha, which started checked, is cleared. The action 1 answered to Enter is
    // the one a form takes as a move to the next item.
    const KeysCase cases[] = {
        {"Down moves the cursor only", {keyDown}, {true, false, false}, 2, 0},
        {"Up on the first wraps to the last without changing a check",
         {keyUp},
         {true, false, false},
         3,
         0},
        {"Down on the last wraps to the first",
         {keyDown, keyDown, keyDown},
         {true, false, false},
         1,
         0},
        {"pointer movements act as arrows",
         {keyPointerDown, keyPointerDown, keyPointerUp},
         {true, false, false},
         2,
         0},
        {"Space toggles the current entry", {keyDown, keySpace}, {true, true, false}, 2, 0},
        {"Space twice toggles back", {keySpace, keySpace}, {true, false, false}, 1, 0},
        {"an entry hot key moves there and toggles", {keyDown, 'a'}, {false, false, false}, 1, 0},
        {"Enter moves on and changes nothing", {keyEnter}, {true, false, false}, 1, 1},
        {"other keys do nothing", {'x', keyLeft, keyTab}, {true, false, false}, 1, 0},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the checks and the cursor would otherwise carry over
        // from the case before.
        ThreeBoxes boxes;
        CheckBoxGroup& group = boxes.group;
        EXPECT_EQ(group.enter(0, 0, 0), actionNone);
        expectAfterKeys(group, c);
        // The cursor stands between the brackets, one column right of the group's column 40. The
        // title is on row 3, so entry n is on row 3 + n.
        EXPECT_EQ(machine.cursorColumn(), 41);
        EXPECT_EQ(machine.cursorRow(), 3 + c.current);
    }
}

// The calls build on each other, so the expected checks at each point include what earlier clicks
// did.
TEST_F(ChoiceGroupTest, CheckBoxClicksAndEnteringWithKeys) {
    ThreeBoxes boxes;
    CheckBoxGroup& group = boxes.group;
    group.enter(0, 0, 0);
    // Row 6 is the third entry row, 3 + 3. One click both moves the cursor there and toggles the
    // entry.
    EXPECT_EQ(group.handleEvent(keyLeftClick, 45, 6), actionNone);  // on Gamma
    EXPECT_EQ(checks(group), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(group.current(), 3);
    EXPECT_EQ(machine.rowText(6, 40, 51), "[X] Gamma   ");
    group.handleEvent(keyLeftClick, 45, 7);  // the row below the last entry
    group.handleEvent(keyLeftClick, 45, 3);  // the title
    EXPECT_EQ(checks(group), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(group.current(), 3);
    group.handleEvent(keyLeftDoubleClick, 45, 4);  // only the single click acts
    EXPECT_EQ(group.current(), 3);

    group.leave();
    // The click that brings the focus is passed to enter and also toggles the entry under it, so
    // the user need not click twice.
    EXPECT_EQ(group.enter(keyLeftClick, 41, 5), actionNone);  // entered by a click on Beta
    EXPECT_EQ(checks(group), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(group.current(), 2);
    group.leave();
    // Alpha was checked since the start, so its hot key clears it. The lower-case letter matches
    // the key 'A'.
    EXPECT_EQ(group.enter('a', 0, 0), actionNone);  // entered by Alpha's hot key
    EXPECT_EQ(checks(group), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(group.current(), 1);
    group.leave();
    // Tab belongs to no entry, so enter only places the cursor, on entry 1 in row 4.
    group.enter(keyTab, 0, 0);  // the cursor stays where it was
    EXPECT_EQ(group.current(), 1);
    EXPECT_EQ(machine.cursorRow(), 4);
}

TEST_F(ChoiceGroupTest, RadioGroupWithNothingChecked) {
    RadioGroup group(10, 5, 15, 8, "~FAILED~");
    // All entries are added unchecked, which is the special state this test and the next ones
    // examine.
    for (const char* reason : {"One", "Two", "Three"}) group.addEntry(reason, 0, false);
    EXPECT_EQ(group.selectedIndex(), 3);
    // Entering puts the cursor on the entry that selectedIndex names. With nothing checked that is
    // the last one, and it is not checked by this.
    group.enter(0, 0, 0);
    EXPECT_EQ(group.current(), 3);  // the cursor on the last entry
    EXPECT_EQ(machine.cursorRow(), 8);
    EXPECT_EQ(checks(group), (std::vector<bool>{false, false, false}));
    // Down wraps from entry 3 to entry 1 and, unlike entering, checks the entry it reaches.
    group.handleEvent(keyDown, 0, 0);
    EXPECT_EQ(checks(group), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(group.current(), 1);
    EXPECT_EQ(group.selectedIndex(), 1);
    EXPECT_EQ(machine.rows(10, 6, 18, 8), (Rows{"(\xF9) One  ", "( ) Two  ", "( ) Three"}));
}

TEST_F(ChoiceGroupTest, RadioGroupRunAloneAsADialog) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        int selected;
    };
    // Esc does not restore anything: after Up the check stays on entry 2 whether Enter or Esc
    // follows. In the first two cases nothing gets checked and 3 is merely the fallback.
    const Case cases[] = {
        {"ended at once: the last entry", {keyEnter}, 3},
        {"Esc ends it the same way", {keyEsc}, 3},
        {"Down from the last checks the first", {keyDown, keyEnter}, 1},
        {"Up from the last checks the one above", {keyUp, keyEsc}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RadioGroup group(10, 5, 15, 8, "~FAILED~");
        for (const char* reason : {"One", "Two", "Three"}) group.addEntry(reason, 0, false);
        // The whole script is queued beforehand, because runAlone returns only after a key that
        // ends it.
        for (KeyCode key : c.keys) machine.key(key);
        group.runAlone();
        EXPECT_EQ(group.selectedIndex(), c.selected);
        // An empty script shows that the run stopped at the last key and not at an earlier one.
        EXPECT_TRUE(machine.scriptDone());
    }
}

TEST_F(ChoiceGroupTest, RadioEvents) {
    // In a radio group the check follows the cursor, so arrows change both and Space has nothing
    // to do. Three pointer movements, down, down and up, take both through 2 and 3 back to 2.
    const KeysCase cases[] = {
        {"Down moves the check with the cursor", {keyDown}, {false, true, false}, 2, 0},
        {"Up on the first wraps the check to the last", {keyUp}, {false, false, true}, 3, 0},
        {"pointer movements act as arrows",
         {keyPointerDown, keyPointerDown, keyPointerUp},
         {false, true, false},
         2,
         0},
        {"Space does nothing", {keySpace}, {true, false, false}, 1, 0},
        {"an entry hot key checks its entry", {'c'}, {false, false, true}, 3, 0},
        {"Enter moves on and changes nothing", {keyEnter}, {true, false, false}, 1, 1},
        {"other keys do nothing", {'x', keyRight}, {true, false, false}, 1, 0},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no title or border here, so entry n stands on row 2 + n. The first entry is
        // checked, which keeps the cursor on it when the group is entered.
        RadioGroup group(40, 3, 12, 4, "");
        group.addEntry("~A~", 'A', true);
        group.addEntry("~B~", 'B', false);
        group.addEntry("~C~", 'C', false);
        group.enter(0, 0, 0);
        // Taken after enter, because the focused group may look different from one not yet drawn.
        const Rows before = machine.rows(40, 3, 51, 5);
        expectAfterKeys(group, c);
        EXPECT_EQ(machine.cursorRow(), 2 + c.current);
        // Cases that end with the first entry checked are the ones whose keys must do nothing, so
        // the text on the screen has to be unchanged too.
        if (c.checks == std::vector<bool>{true, false, false}) {
            EXPECT_EQ(machine.rows(40, 3, 51, 5), before);
        }
    }
}

TEST_F(ChoiceGroupTest, RadioClicksCheckTheClickedEntry) {
    PassFail passFail;
    RadioGroup& group = passFail.group;
    // Pass starts unchecked, so the check comes from the click handed to enter.
    group.enter(keyLeftClick, 12, 13);
    EXPECT_EQ(checks(group), (std::vector<bool>{true, false}));
    group.handleEvent(keyLeftClick, 12, 14);
    EXPECT_EQ(checks(group), (std::vector<bool>{false, true}));
    EXPECT_EQ(group.current(), 2);
    // Both rows are compared, since the old mark has to be erased as well as the new one drawn.
    EXPECT_EQ(machine.rows(10, 13, 18, 14), (Rows{"( ) Pass ", "(\xF9) Fail "}));
    group.handleEvent(keyLeftClick, 12, 15);  // the border below the entries
    EXPECT_EQ(checks(group), (std::vector<bool>{false, true}));
}

// A form asks matchesHotKey to find the item for a key, so the group has to answer for its own key
// and for those of its entries.
TEST_F(ChoiceGroupTest, TheGroupAndItsEntriesHaveHotKeys) {
    ThreeBoxes boxes;
    CheckBoxGroup& group = boxes.group;
    group.setHotKey(altLetter('S'));
    EXPECT_TRUE(group.matchesHotKey(altLetter('S')));
    EXPECT_TRUE(group.matchesHotKey('A'));
    // Gamma has no key, and neither its first letter nor the key 0 may match it.
    EXPECT_FALSE(group.matchesHotKey('G'));
    EXPECT_FALSE(group.matchesHotKey(0));
}

// Two groups in a form that Esc ends; the first has the focus when it starts.
class ChoiceGroupInFormTest : public ChoiceGroupTest {
protected:
    // The base must run first because it installs the platform. The order of addItem matters too:
    // the check-box group comes first and so has the focus at the start.
    void SetUp() override {
        ChoiceGroupTest::SetUp();
        boxes.emplace();
        passFail.emplace();
        form.addItem(&boxes->group);
        form.addItem(&passFail->group);
        form.addItem(&escape);
    }

    // Made once the platform is installed: entries ask it for memory.
    std::optional<ThreeBoxes> boxes;
    std::optional<PassFail> passFail;
    // Esc finds this item by its hot key, and its answer actionEscape ends the run.
    HotKeyItem escape{keyEsc, actionEscape};
    // Declared after the items it points to but does not own, so it is destroyed before them.
    Form form;
};

TEST_F(ChoiceGroupInFormTest, ClickBelowTheLastEntryFocusesTheGroupOnly) {
    // A plain Form leaves mouse cells unmapped, so these are screen cells.
    machine.click(12, 14);  // the Fail entry's row is 14; below it lies the border
    machine.click(12, 15);
    machine.key(keyEsc);
    // The first click focuses the group and checks Fail; the second, on the group's own
    // border below the entries, changes nothing.
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(form.currentItem(), &passFail->group);
    EXPECT_EQ(checks(passFail->group), (std::vector<bool>{false, true}));
}

TEST_F(ChoiceGroupInFormTest, ClickOnAnEmptyRowFromAnotherItemChangesNothing) {
    // The cell lies within the group's box, so the form gives the group the focus, but it belongs
    // to no entry.
    machine.click(12, 15);
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(form.currentItem(), &passFail->group);
    // The checks are read one by one because selectedIndex would answer 2 for this state as well.
    EXPECT_EQ(checks(passFail->group), (std::vector<bool>{false, false}));
    EXPECT_EQ(checks(boxes->group), (std::vector<bool>{true, false, false}));
}

TEST_F(ChoiceGroupInFormTest, EntryHotKeyFromAnotherItemFocusesAndChecks) {
    // The check-box group has the focus and does not know this key. The form finds the pass/fail
    // group through its entry and hands the key to enter, which checks Fail.
    machine.key(altLetter('F'));
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(form.currentItem(), &passFail->group);
    EXPECT_EQ(checks(passFail->group), (std::vector<bool>{false, true}));
    EXPECT_EQ(passFail->group.selectedIndex(), 2);

    // The second run of the same form starts at the item that was current when the first ended,
    // with its checks kept.
    machine.key(altLetter('P'));
    machine.key('a');  // back in the check-box group, toggling Alpha
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(checks(passFail->group), (std::vector<bool>{true, false}));
    EXPECT_EQ(form.currentItem(), &boxes->group);
    EXPECT_EQ(checks(boxes->group), (std::vector<bool>{false, false, false}));
}

// In a form an entry hot key always reaches its group through enter, even when the group
// already has the focus, so a radio group with nothing checked gets the check although the
// cursor already stands on that entry.
TEST_F(ChoiceGroupTest, HotKeyOfTheEntryUnderTheCursorChecksItInAForm) {
    RadioGroup reasons(10, 5, 15, 8, "");
    reasons.addEntry("~O~ne", altLetter('O'), false);
    reasons.addEntry("~T~wo", altLetter('T'), false);
    HotKeyItem escape(keyEsc, actionEscape);
    Form form;
    form.addItem(&reasons);
    form.addItem(&escape);
    // When the run starts, enter has already put the cursor on Two, the last entry, without
    // checking it. The key then makes the form leave the group and enter it again, this time with
    // the key.
    machine.key(altLetter('T'));
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(checks(reasons), (std::vector<bool>{false, true}));
    EXPECT_EQ(reasons.current(), 2);
    EXPECT_EQ(machine.rows(10, 5, 16, 6), (Rows{"( ) One", "(\xF9) Two"}));
}

// On its own the group sees the same key in handleEvent, where the entry under the cursor
// is left as it is; reading the group still gives that entry.
TEST_F(ChoiceGroupTest, HotKeyOfTheEntryUnderTheCursorAloneLeavesTheChecksAsTheyAre) {
    RadioGroup reasons(10, 5, 15, 8, "");
    reasons.addEntry("~O~ne", altLetter('O'), false);
    reasons.addEntry("~T~wo", altLetter('T'), false);
    // As in a form, the cursor begins on Two because nothing is checked.
    machine.key(altLetter('T'));
    machine.key(keyEnter);
    reasons.runAlone();
    EXPECT_EQ(checks(reasons), (std::vector<bool>{false, false}));
    // The 2 is the fallback to the last entry, not a check; the line above shows that both are
    // clear.
    EXPECT_EQ(reasons.selectedIndex(), 2);
    EXPECT_TRUE(machine.scriptDone());
}

// Counts the left-click codes that reach the group.
class CountingCheckBoxGroup : public CheckBoxGroup {
public:
    using CheckBoxGroup::CheckBoxGroup;
    // Clicks are counted only here, not in enter. The group under test is the form's first item
    // and has the focus from the start, so in a form its clicks arrive here as well.
    FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row) override {
        if (key == keyLeftClick) ++clicks;
        return CheckBoxGroup::handleEvent(key, column, row);
    }
    int clicks = 0;
};

TEST_F(ChoiceGroupTest, HeldClickTogglesOnceAndThenAtTheRepeatRate) {
    struct Case {
        const char* name;
        int holdMs;
        bool inForm;  // focused in a running form, or run on its own
    };
    // The expected counts are 1 for 300 ms and 2 for 550 ms. For 2000 ms they are 16: one press
    // and the repeats at 500, 600 and so on up to 1900 ms.
    const Case cases[] = {
        {"300 ms alone", 300, false},
        {"300 ms in a form", 300, true},
        {"2 s alone", 2000, false},
        {"2 s in a form", 2000, true},
        {"just past the first repeat", 550, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingCheckBoxGroup group(40, 3, 12, 4, "");
        group.addEntry("Alpha", 0, false);
        group.addEntry("Beta", 0, false);
        machine.press(42, 4);  // on Beta
        machine.pause(c.holdMs);
        machine.release(42, 4);
        // Time passes with the button up, so repeats that went on after the release would raise
        // the count.
        machine.pause(1000);
        machine.key(keyEsc);
        if (c.inForm) {
            HotKeyItem escape(keyEsc, actionEscape);
            Form form;
            form.addItem(&group);
            form.addItem(&escape);
            EXPECT_EQ(form.run(), actionEscape);
        } else {
            group.runAlone();
        }
        // One for the press, then one a repeat: the first after 500 ms, then every 100 ms,
        // each while the button is still held.
        int expected = 1;
        // The comparison is strict: a repeat due at the very moment of the release is not counted,
        // so 2000 ms gives 15 repeats and not 16.
        for (int at = Keyboard::mouseRepeatDelayMs; at < c.holdMs;
             at += Keyboard::mouseRepeatIntervalMs) {
            ++expected;
        }
        EXPECT_EQ(group.clicks, expected);
        // Each click toggles Beta, which starts unchecked, so it ends checked only after an odd
        // number. After 16 clicks it is clear again.
        EXPECT_EQ(group.isChecked(2), expected % 2 == 1);
        EXPECT_FALSE(group.isChecked(1));
        EXPECT_TRUE(machine.scriptDone());
    }
}

}  // namespace
