/*
 * Drives a text field through simulated keys and checks its value, its cursor and what the screen
 * shows. The first test runs a table of key scripts, each against a fresh field, and compares the
 * whole visible state afterwards; the later ones cover single behaviours such as the beep,
 * redrawing, colours, cursor shape and running a field on its own. The tests share one pattern:
 * build the field, set its options and value, enter it, feed it keys, then read the results back
 * from the simulated machine. Entering comes before the keys because it draws the focused field
 * and arms the first-key state.
 */
#include "fields/string_field.h"

#include <gtest/gtest.h>

#include <string>

#include "fields/field_test_support.h"

namespace {

// Not column 1, so a mix-up between a position in the value and a screen column shows. The screen
// column is fieldX + cursor - firstVisible: cursor 32 with firstVisible 2 gives 10 + 32 - 2 = 40.
constexpr int fieldX = 10;
constexpr int fieldY = 5;

// Forty different characters, exactly the maxLength of the wide cases, so a full field is reached
// without padding and a window that is off by one column shows different text.
const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";

class StringFieldTest : public FieldTest {};

TEST_F(StringFieldTest, KeyScripts) {
    // One row is a starting state, a key script and everything expected after the last key. Rows
    // are filled in by position, so a member added or moved here means changing every row.
    struct Case {
        const char* name;
        int width;
        int maxLength;
        uint8_t flags;
        std::string initial;
        bool insert;
        std::string keys;
        std::string value;
        // 1-based and may be one past the last character: 41 in a field holding forty.
        int cursor;
        // 1-based position of the character in the field's first column. The cursor may stand in
        // the column just after the window, so eight characters in five columns put the cursor at
        // 9 and this at 9 - 5 = 4.
        int firstVisible;
        std::string shown;    // the field's columns afterwards
        int screenColumn;     // where the screen cursor stands
        // In these rows 0 means the field goes on editing, 1 that autoAdvance moves on and 7 that
        // the field is done. A refused character can still return 1: the third digit typed into a
        // full two-character field beeps and gives the last 1 of "011".
        std::string actions;  // what each key returned, one digit a key
        int beeps;
    };
    constexpr uint8_t erase = LineField::eraseOnFirstChar;
    constexpr uint8_t advance = LineField::autoAdvance;
    // Keys in braces are named keys, and each counts as one key in the actions. The "\xFF" stands
    // apart from the "b" after it because a hex escape takes in every hex digit that follows, and
    // b is one.
    const Case cases[] = {
        {"first character erases the old value", 10, 10, erase, "Smith", false, "J", "J", 2, 1,
         "J.........", 11, "0", 0},
        {"End first keeps the first-key state", 10, 10, erase, "Smith", false, "{End}J", "J", 2, 1,
         "J.........", 11, "00", 0},
        {"cursor keys first keep it too", 10, 10, erase, "Smith", false, "{Home}{Right}{Left}J",
         "J", 2, 1, "J.........", 11, "0000", 0},
        {"Backspace first ends it", 10, 10, erase, "Smith", false, "{BS}J", "SmitJ", 6, 1,
         "SmitJ.....", 15, "00", 0},
        {"the no-break space (255) first replaces the value and ends it", 10, 10, erase, "Smith",
         false,
         "\xFF"
         "b",
         "\xFF"
         "b",
         3, 1,
         "\xFF"
         "b........",
         12, "00", 0},
        {"Ctrl-J (10) first ends it without typing", 10, 10, erase, "Smith", false,
         "\x0A"
         "J",
         "SmithJ", 7, 1, "SmithJ....", 16, "00", 0},
        {"without the option the value is kept", 10, 10, 0, "Smith", false, "J", "SmithJ", 7, 1,
         "SmithJ....", 16, "0", 0},
        {"thirty characters reach the column after the field", 30, 40, 0, "", false,
         forty.substr(0, 30), forty.substr(0, 30), 31, 1, forty.substr(0, 30), 40,
         std::string(30, '0'), 0},
        {"the 31st character scrolls by one column", 30, 40, 0, "", false, forty.substr(0, 31),
         forty.substr(0, 31), 32, 2, forty.substr(1, 30), 40, std::string(31, '0'), 0},
        {"full field in insert mode refuses at the start", 30, 40, 0, forty, true, "{Home}x", forty,
         1, 1, forty.substr(0, 30), 10, "00", 1},
        {"full field in insert mode refuses at the end", 30, 40, 0, forty, true, "x", forty, 41, 11,
         forty.substr(10, 30), 40, "0", 1},
        {"full field in overtype replaces at position 1", 30, 40, 0, forty, false, "{Home}x",
         'x' + forty.substr(1), 2, 1, 'x' + forty.substr(1, 29), 11, "00", 0},
        {"full field in overtype replaces at position 40", 30, 40, 0, forty, false, "{Left}x",
         forty.substr(0, 39) + "x", 41, 11, forty.substr(10, 29) + "x", 40, "00", 0},
        {"full field in overtype refuses at position 41", 30, 40, 0, forty, false, "x", forty, 41,
         11, forty.substr(10, 30), 40, "0", 1},
        {"autoAdvance moves on at the second digit", 2, 2, advance, "", false, "12", "12", 3, 1,
         "12", 12, "01", 0},
        {"autoAdvance waits for the cursor to pass the end", 2, 2, advance, "12", false, "{Home}3",
         "32", 2, 1, "32", 11, "00", 0},
        {"autoAdvance refuses a third digit", 2, 2, advance, "", false, "123", "12", 3, 1, "12", 12,
         "011", 1},
        {"Enter is done and keeps the value", 10, 10, erase, "abc", false, "{Enter}", "abc", 4, 1,
         "abc.......", 13, "7", 0},
        {"the double-click is done too", 10, 10, erase, "abc", false, "{Dbl}", "abc", 4, 1,
         "abc.......", 13, "7", 0},
        {"a value set longer than the maximum is refused in insert mode", 10, 5, 0, "abcdefgh",
         true, "x", "abcdefgh", 9, 1, "abcdefgh..", 18, "0", 1},
        {"and accepted once deleted below it", 10, 5, 0, "abcdefgh", true, "{BS}{BS}{BS}{BS}x",
         "abcdx", 6, 1, "abcdx.....", 15, "00000", 0},
        {"Del removes the character under the cursor", 10, 10, 0, "abc", false, "{Home}{Del}", "bc",
         1, 1, "bc........", 10, "00", 0},
        {"Del past the end changes nothing", 10, 10, 0, "abc", false, "{Del}", "abc", 4, 1,
         "abc.......", 13, "0", 0},
        {"Backspace at the start changes nothing", 10, 10, 0, "abc", false, "{Home}{BS}", "abc", 1,
         1, "abc.......", 10, "00", 0},
        {"Alt-D empties the field", 10, 10, 0, "abc", false, "{AltD}", "", 1, 1, "..........", 10,
         "0", 0},
        {"deleting in a scrolled field does not scroll back", 5, 10, 0, "abcdefgh", false,
         "{BS}{BS}", "abcdef", 7, 4, "def..", 13, "00", 0},
        {"Left on the first visible column scrolls back", 5, 10, 0, "abcdefgh", false,
         "{Left}{Left}{Left}{Left}{Left}{Left}", "abcdefgh", 3, 3, "cdefg", 10, "000000", 0},
        {"Right on the column after the window scrolls", 5, 10, 0, "abcdefgh", false,
         "{Home}{Right}{Right}{Right}{Right}{Right}{Right}", "abcdefgh", 7, 2, "bcdef", 15,
         "0000000", 0},
        {"End scrolls to show the end", 5, 10, 0, "abcdefgh", false, "{Home}{End}", "abcdefgh", 9,
         4, "defgh", 15, "00", 0},
        {"Right stops after the last character", 10, 10, 0, "ab", false, "{Right}{Right}", "ab", 3,
         1, "ab........", 12, "00", 0},
        {"insert mode inserts", 10, 10, 0, "abc", true, "{Home}x", "xabc", 2, 1, "xabc......", 11,
         "00", 0},
        {"overtype replaces", 10, 10, 0, "abc", false, "{Home}x", "xbc", 2, 1, "xbc.......", 11,
         "00", 0},
        {"Ins switches to inserting", 10, 10, 0, "abc", false, "{Ins}{Home}x", "xabc", 2, 1,
         "xabc......", 11, "000", 0},
        {"a control character and Up do nothing, 127 is typed", 10, 10, 0, "abc", false,
         "\x01{Up}\x7f", "abc\x7f", 5, 1, "abc\x7f......", 14, "000", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The machine outlives the single case, so tones left from an earlier row would be counted
        // in this row's beeps.
        machine.tones.clear();
        StringField field(fieldX, fieldY, c.width, c.maxLength);
        field.setOptions(c.flags);
        field.setInsertMode(c.insert);
        // Setting a value leaves the cursor after its last character, so a script without {Home}
        // types at the end: "Smith" and then J gives "SmithJ" with the cursor at 7. The value is
        // not cut to maxLength either; eight characters stay in a field of five, and typing is
        // refused until enough are deleted.
        field.setValue(c.initial);
        // Arms the first-key state that the eraseOnFirstChar rows depend on; a newly built field
        // does not have it.
        field.enter(0, 0, 0);
        const std::string actions = handKeys(field, c.keys);
        EXPECT_EQ(field.value(), c.value);
        EXPECT_EQ(field.cursor(), c.cursor);
        EXPECT_EQ(field.firstVisible(), c.firstVisible);
        EXPECT_EQ(shown(fieldX, fieldY, c.width), c.shown);
        EXPECT_EQ(cursorColumn(), c.screenColumn);
        EXPECT_EQ(machine.cursorRow(), fieldY);
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(beepsIn(machine), c.beeps);
    }
}

TEST_F(StringFieldTest, RefusedCharacterBeepsAt2000HertzFor100Ms) {
    StringField field(fieldX, fieldY, 2, 2);
    field.setValue("ab");
    field.enter(0, 0, 0);
    // Read before the key is handled, since the expected tone times are counted from the moment of
    // the key.
    const int64_t before = machine.now;
    field.handleEvent('x', 0, 0);
    ASSERT_EQ(machine.tones.size(), 2u);
    // Each tone is a pair of time and frequency. The beep is two entries: 2000 at the start and 0,
    // which ends it, 100 ms later.
    EXPECT_EQ(machine.tones[0], std::make_pair(before, 2000));
    EXPECT_EQ(machine.tones[1], std::make_pair(before + 100, 0));
    EXPECT_EQ(field.value(), "ab");
}

TEST_F(StringFieldTest, HomeRedrawsOnlyWhenScrolled) {
    StringField field(fieldX, fieldY, 5, 10);
    field.setValue("abc");
    field.enter(0, 0, 0);
    // Marks the field's columns behind its back: any redraw would overwrite the Z's, so finding
    // them after Home proves that only the cursor moved.
    screen->writeAt(fieldX, fieldY, 0x07, "ZZZZZ");
    field.handleEvent(keyHome, 0, 0);
    EXPECT_EQ(shown(fieldX, fieldY, 5), "ZZZZZ");
    EXPECT_EQ(cursorColumn(), fieldX);

    field.setValue("abcdefgh");  // scrolled: characters 4-8 in view
    field.drawBody(DrawState::focused);
    EXPECT_EQ(shown(fieldX, fieldY, 5), "defgh");
    // The same marks again, but now the window starts at character 4. Home has to bring it back to
    // 1, so the field must be redrawn and the marks disappear.
    screen->writeAt(fieldX, fieldY, 0x07, "ZZZZZ");
    field.handleEvent(keyHome, 0, 0);
    EXPECT_EQ(field.firstVisible(), 1);
    EXPECT_EQ(shown(fieldX, fieldY, 5), "abcde");
}

TEST_F(StringFieldTest, ShorterValueSetIntoScrolledFieldStaysInView) {
    StringField field(fieldX, fieldY, 5, 20);
    field.setValue("abcdefghijkl");
    // Twelve characters put the cursor at 13, and 13 - 5 = 8. If that 8 were kept for "xy", the
    // cursor at 3 would fall on column 10 + 3 - 8 = 5, left of the field, so setting a value has
    // to move the window back as well.
    ASSERT_EQ(field.firstVisible(), 8);
    field.setValue("xy");
    EXPECT_EQ(field.cursor(), 3);
    EXPECT_EQ(field.firstVisible(), 1);
    field.enter(0, 0, 0);
    EXPECT_EQ(shown(fieldX, fieldY, 5), "xy...");
    EXPECT_EQ(cursorColumn(), fieldX + 2);
}

TEST_F(StringFieldTest, ColoursAndCaseByState) {
    formLook->setFieldColours(0x30, 0x1F, 0x17, 0x47);
    StringField field(fieldX, fieldY, 6, 6);
    // Mode 1 turns the value to upper case and mode 2, used below, capitalises each word. The
    // conversion happens on drawing and is written back to the value, but a focused draw leaves
    // the value alone unless setCaseWhileEditing is on.
    field.setCaseMode(1);
    field.setValue("ab");
    field.drawBody(DrawState::focused);
    EXPECT_EQ(shown(fieldX, fieldY, 6), "ab....");
    EXPECT_EQ(machine.attrAt(fieldX, fieldY), 0x1F);
    EXPECT_EQ(field.value(), "ab");  // not converted while being edited

    field.drawBody(DrawState::normal);
    EXPECT_EQ(shown(fieldX, fieldY, 6), "AB....");
    // Column 15 holds a fill character, not text, so this also shows that the fill takes the
    // field's colour.
    EXPECT_EQ(machine.attrAt(fieldX + 5, fieldY), 0x30);
    EXPECT_EQ(field.value(), "AB");  // the stored value itself changes

    field.drawBody(DrawState::inactive);
    EXPECT_EQ(machine.attrAt(fieldX, fieldY), 0x47);

    StringField proper(fieldX, fieldY + 1, 12, 12);
    proper.setCaseMode(2);
    proper.setCaseWhileEditing(true);
    proper.setValue("hELLO wORLD");
    proper.drawBody(DrawState::focused);
    EXPECT_EQ(proper.value(), "Hello World");
    EXPECT_EQ(shown(fieldX, fieldY + 1, 12), "Hello World.");
}

TEST_F(StringFieldTest, SettingsAreCopiedFromTheFormLookWhenBuilt) {
    formLook->setFillChar(250);
    formLook->setFieldFlags(LineField::eraseOnFirstChar);
    formLook->setJustification(2);
    StringField field(fieldX, fieldY, 3, 3);
    // Changing the form look after the field is built must not reach the field: the checks below
    // expect the earlier values, and the drawn fill is still 250, not '#'.
    formLook->setFillChar('#');
    formLook->setFieldFlags(0);
    formLook->setJustification(0);
    EXPECT_EQ(field.fillChar(), 250);
    EXPECT_EQ(field.flags(), LineField::eraseOnFirstChar);
    EXPECT_EQ(field.justification(), 2);
    EXPECT_EQ(field.caseMode(), 3);
    EXPECT_FALSE(field.caseWhileEditing());
    EXPECT_FALSE(field.firstKey());
    EXPECT_EQ(field.cursor(), 1);
    EXPECT_EQ(field.firstVisible(), 1);
    EXPECT_EQ(field.value(), "");
    EXPECT_FALSE(field.insertMode());
    EXPECT_EQ(field.cursorStart(), 2);
    field.drawBody(DrawState::normal);
    EXPECT_EQ(machine.charAt(fieldX, fieldY), 250);
    EXPECT_EQ(field.x1, fieldX);
    // The last column is inclusive: 10 + 3 - 1 = 12.
    EXPECT_EQ(field.x2, fieldX + 2);
    EXPECT_EQ(field.y1, fieldY);
    EXPECT_EQ(field.y2, fieldY);
}

TEST_F(StringFieldTest, InsertShowsTheHalfCursorAndOvertypeTheUnderline) {
    StringField field(fieldX, fieldY, 5, 5);
    field.enter(0, 0, 0);
    const int normalTop = machine.cursorTop();
    const int normalBottom = machine.cursorBottom();
    field.handleEvent(keyIns, 0, 0);
    EXPECT_TRUE(field.insertMode());
    // Cursor lines are counted from the top of the character cell, so a smaller top means a taller
    // cursor.
    EXPECT_LT(machine.cursorTop(), normalTop);  // a taller block
    // Sets the half cursor directly to learn its top line, which the last check compares with the
    // shape that entering the field restores.
    screen->cursorHalf();
    const int halfTop = machine.cursorTop();
    field.handleEvent(keyIns, 0, 0);
    EXPECT_FALSE(field.insertMode());
    EXPECT_EQ(machine.cursorTop(), normalTop);
    EXPECT_EQ(machine.cursorBottom(), normalBottom);
    field.enter(0, 0, 0);  // the mode and its cursor persist across entering
    field.handleEvent(keyIns, 0, 0);
    field.leave();
    field.enter(0, 0, 0);
    EXPECT_TRUE(field.insertMode());
    EXPECT_EQ(machine.cursorTop(), halfTop);
}

TEST_F(StringFieldTest, EnterDrawsFocusedAndLeaveDrawsNormalAndErasesHelp) {
    formLook->setFieldColours(0x30, 0x1F, 0x17, 0x47);
    formLook->setLabelColours(0x4E, 0x4C, 0x4F, 0x4C);
    StringField field(24, 3, 5, 5);
    // The tildes mark the hot-key letter and are not shown. The label is six columns wide and one
    // blank parts it from the field, so it starts at 24 - 1 - 6 = 17.
    field.setLabel("~N~ame: ");
    field.setHelp(2, 20, "Your name");
    field.setValue("ab");
    EXPECT_EQ(field.enter(0, 0, 0), actionNone);
    EXPECT_TRUE(field.firstKey());
    EXPECT_EQ(shown(17, 3, 12), "Name:  ab...");
    EXPECT_EQ(machine.attrAt(17, 3), 0x4C);  // the hot-key letter, focused
    EXPECT_EQ(machine.attrAt(24, 3), 0x1F);
    EXPECT_EQ(shown(2, 20, 9), "Your name");
    EXPECT_EQ(cursorColumn(), 26);

    EXPECT_TRUE(field.leave());
    EXPECT_EQ(machine.attrAt(24, 3), 0x30);
    // The hot-key letter has the same colour focused and normal here, so the letter beside it is
    // what shows that the label was redrawn as normal.
    EXPECT_EQ(machine.attrAt(17, 3), 0x4C);
    EXPECT_EQ(machine.attrAt(18, 3), 0x4E);
    EXPECT_EQ(shown(2, 20, 9), "         ");
}

TEST_F(StringFieldTest, RunAloneEndsOnEnterOrEsc) {
    StringField field(fieldX, fieldY, 8, 8);
    // The field overtypes by default: after "ab" and Left the cursor is on b, and x replaces it,
    // giving "ax".
    script("ab{Left}x{Enter}");
    EXPECT_EQ(field.runAlone(), actionDone);
    EXPECT_EQ(field.value(), "ax");

    // The second run goes on with the value the first one left: Backspace takes the x and q
    // follows the a. Esc changes only the returned action; the edited value stays.
    script("{BS}q{Esc}");
    EXPECT_EQ(field.runAlone(), actionEscape);
    EXPECT_EQ(field.value(), "aq");
    EXPECT_TRUE(machine.scriptDone());
}

}  // namespace
