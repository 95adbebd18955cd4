/*
 * Drives a number field on a scripted machine, first alone and then inside a form. Keys go in
 * through handleEvent or the machine's keyboard script, and the checks compare value, cursor,
 * returned actions, beeps and the characters on screen. A refusal box waits for a key, so the key
 * that dismisses it has to be scripted before leave is called. By the time leave returns the box
 * is gone, so its content is read from the screens the platform saved as keys were read.
 */
#include "fields/integer_field.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fields/field_test_support.h"
#include "fields/string_field.h"
#include "form/form.h"
#include "form/key_items.h"

namespace {

constexpr int fieldX = 24;
constexpr int fieldY = 6;
// The first character typed wipes the old value, and filling the last column moves on to the next
// item.
constexpr uint8_t eraseAndAdvance = LineField::eraseOnFirstChar | LineField::autoAdvance;

// The message lines of the refusal box as they stand in its interior (columns 19 to 60 of
// rows 8 to 13 on the 80 x 25 screen), for a range text that fits the box as these do.
std::vector<std::string> boxLines(const std::string& range) {
    // A text may have at most 42 characters, since the subtraction is unsigned. The first message
    // line has exactly 42, so it gets no padding.
    auto line = [](const std::string& text) { return text + std::string(42 - text.size(), ' '); };
    return {line(""),
            line("  The number you entered is out of range. "),
            line("  Enter a number in the following range: "),
            line(" "),
            line(" " + range),
            line("")};
}

// Screen positions count from 1 and the strings from 0: row 8 is element 7, and column 19 is index
// 18.
std::vector<std::string> interiorOf(const std::vector<std::string>& screenRows) {
    std::vector<std::string> lines;
    for (int row = 8; row <= 13; ++row) lines.push_back(screenRows[row - 1].substr(18, 42));
    return lines;
}

class IntegerFieldTest : public FieldTest {};

// Each row builds a field, enters it, hands over the keys, checks the state while it is still
// focused, and then tries to leave.
TEST_F(IntegerFieldTest, KeyScriptsAndLeaving) {
    struct Case {
        const char* name;
        int width;
        int32_t minimum;
        int32_t maximum;
        uint8_t flags;
        std::optional<int32_t> initial;  // setNumber before entering
        std::string keys;
        std::string value;
        // Counts from 1 and may stand one past the text: after 5 it is 2, after 50 it is 3.
        int cursor;
        std::string shown;  // the field's columns, focused, before leaving
        // An empty text or a sign alone reads as 0, so this can be 0 without a 0 having been
        // typed.
        int32_t number;
        // One digit for each key: 0 stays in the field, 1 moves on. 50 in a field of 2 gives 01,
        // as only the second digit fills it.
        std::string actions;
        int beeps;
        std::string refusedRange;  // the range the box shows; empty: leaving is accepted
    };
    const auto none = std::nullopt;
    // Two rows show the order of the checks. A + on the initial 1 is refused because the cursor is
    // still at 2 when the sign is judged, before the erase, so the 1 survives. With Home first the
    // cursor is at 1, the + is let in and, in overtype, replaces the 5; insert mode would have
    // made it +5.
    const Case cases[] = {
        {"disks: the first digit replaces the 1", 2, 1, 99, eraseAndAdvance, 1, "5", "5", 2, "5.",
         5, "0", 0, ""},
        {"disks: the second digit moves on at once", 2, 1, 99, eraseAndAdvance, 1, "50", "50", 3,
         "50", 50, "01", 0, ""},
        {"disks: emptied counts as 0 and is refused", 2, 1, 99, eraseAndAdvance, 1, "{BS}", "", 1,
         "..", 0, "0", 0, "1 - 99"},
        {"rating: left empty is accepted", 2, 0, 10, eraseAndAdvance, none, "", "", 1, "..", 0, "",
         0, ""},
        {"rating: 11 is refused", 2, 0, 10, eraseAndAdvance, none, "11", "11", 3, "11", 11, "01", 0,
         "0 - 10"},
        {"rating: minus cannot be typed", 2, 0, 10, eraseAndAdvance, none, "-", "", 1, "..", 0, "0",
         1, ""},
        {"rating: plus alone is refused on leaving", 2, 0, 10, eraseAndAdvance, none, "+", "+", 2,
         "+.", 0, "0", 0, "0 - 10"},
        {"rating: plus only at position 1", 2, 0, 10, eraseAndAdvance, none, "5+", "5", 2, "5.", 5,
         "00", 1, ""},
        {"rating: +7 gives 7", 2, 0, 10, eraseAndAdvance, none, "+7", "+7", 3, "+7", 7, "01", 0,
         ""},
        {"letters, space and point are refused", 3, 0, 10, 0, none, "a .7", "7", 2, "7..", 7,
         "0000", 3, ""},
        {"007 gives 7", 3, 0, 10, 0, none, "007", "007", 4, "007", 7, "000", 0, ""},
        {"a negative range takes the minus", 3, -5, 5, 0, none, "-3", "-3", 3, "-3.", -3, "00", 0,
         ""},
        {"only one minus", 3, -5, 5, 0, none, "--3", "-3", 3, "-3.", -3, "000", 1, ""},
        {"below the minimum is refused", 3, -5, 5, 0, none, "-6", "-6", 3, "-6.", -6, "00", 0,
         "-5 - 5"},
        {"no range: any sign and any text leave", 3, 0, 0, 0, none, "-", "-", 2, "-..", 0, "0", 0,
         ""},
        {"no range: plus too", 3, 0, 0, 0, none, "+12", "+12", 4, "+12", 12, "000", 0, ""},
        {"emptyAllowed leaves empty though 0 is outside", 2, 1, 99, LineField::emptyAllowed, 1,
         "{BS}", "", 1, "..", 0, "0", 0, ""},
        {"overtype: plus replaces the digit and is refused", 2, 0, 10, 0, 5, "{Home}+", "+", 2,
         "+.", 0, "00", 0, "0 - 10"},
        {"a sign is refused while the cursor stands after a digit", 2, 1, 99, eraseAndAdvance, 1,
         "+", "1", 2, "1.", 1, "0", 1, ""},
        {"a full field refuses a digit", 2, 0, 0, 0, none, "123", "12", 3, "12", 12, "000", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The machine serves all rows, so tones left from the row before would be counted again.
        machine.tones.clear();
        IntegerField field(fieldX, fieldY, c.width);
        field.setOptions(c.flags);
        field.setRange(c.minimum, c.maximum);
        // Without an initial number the value stays empty, which setNumber(0) could not give here:
        // it would write a 0.
        if (c.initial) field.setNumber(*c.initial);
        field.enter(0, 0, 0);
        const std::string actions = handKeys(field, c.keys);
        EXPECT_EQ(field.value(), c.value);
        EXPECT_EQ(field.cursor(), c.cursor);
        // Cursor 1 is the field's first column. With 50 typed the cursor is 3, so it stands in
        // column 26, just behind the two columns 24 and 25.
        EXPECT_EQ(cursorColumn(), fieldX + c.cursor - 1);
        EXPECT_EQ(shown(fieldX, fieldY, c.width), c.shown);
        EXPECT_EQ(field.number(), c.number);
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(beepsIn(machine), c.beeps);

        const bool refused = !c.refusedRange.empty();
        // Scripted only for a refusal: an unexpected box would find no key, and a missing one
        // would leave this key unread for scriptDone to notice.
        if (refused) machine.key(keyEnter);  // dismisses the box
        // Taken after typing, so that it can be compared with the screen once the box is gone.
        const std::vector<std::string> before = machine.rows(1, 1, 80, 25);
        EXPECT_EQ(field.leave(), !refused);
        EXPECT_TRUE(machine.scriptDone());
        EXPECT_EQ(field.value(), c.value);
        if (refused) {
            EXPECT_EQ(interiorOf(machine.screenAtLastKey()), boxLines(c.refusedRange));
            // Element 6 is row 7, the box's top border, one above the interior.
            EXPECT_NE(machine.screenAtLastKey()[6].find(" Invalid Input! "), std::string::npos);
            EXPECT_EQ(machine.rows(1, 1, 80, 25), before);  // the box took nothing with it
            // The rejected text must be ready for replacement by the next character.
            EXPECT_TRUE(field.firstKey());
        }
    }
}

// Both ends of a range belong to it; one step past either end does not.
TEST_F(IntegerFieldTest, TheEndsOfARangeAreAcceptedAndOnePastThemIsNot) {
    struct Case {
        const char* name;
        int width;
        int32_t minimum;
        int32_t maximum;
        std::optional<int32_t> initial;  // setNumber before entering
        std::string typed;
        bool accepted;
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        {"rating: its top, 10", 2, 0, 10, none, "10", true},
        {"rating: its bottom, 0", 2, 0, 10, none, "0", true},
        {"rating: one above its top, 11", 2, 0, 10, none, "11", false},
        {"disks: its top, 99", 2, 1, 99, 1, "99", true},
        {"disks: its bottom, 1", 2, 1, 99, 1, "1", true},
        {"disks: one below its bottom, 0", 2, 1, 99, 1, "0", false},
        {"disks in a wider field: one above its top, 100", 3, 1, 99, 1, "100", false},
        {"a negative bottom, -5", 3, -5, 5, none, "-5", true},
        {"a top of 5 over a negative bottom", 3, -5, 5, none, "5", true},
        {"one above that top, 6", 3, -5, 5, none, "6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntegerField field(fieldX, fieldY, c.width);
        // Erasing on the first character lets the typed text replace the initial 1, so 99 gives 99
        // and not 199 cut short.
        field.setOptions(eraseAndAdvance);
        field.setRange(c.minimum, c.maximum);
        if (c.initial) field.setNumber(*c.initial);
        field.enter(0, 0, 0);
        handKeys(field, c.typed);
        // Stops here if the text differs, since the verdict on leaving would then be about another
        // number.
        ASSERT_EQ(field.value(), c.typed);
        if (!c.accepted) machine.key(keyEnter);  // dismisses the box
        bool left = false;
        // A box that should not have come finds no scripted key and throws; caught here, it fails
        // with a clear message and the case's name.
        try {
            left = field.leave();
        } catch (const ScriptExhausted&) {
            FAIL() << "refused: the box waited for a key";  // the box is gone with its run
        }
        EXPECT_EQ(left, c.accepted);
        EXPECT_TRUE(machine.scriptDone());
        if (!c.accepted) {
            EXPECT_EQ(interiorOf(machine.screenAtLastKey()),
                      boxLines(intToStr(c.minimum) + " - " + intToStr(c.maximum)));
        }
    }
}

// The two 1s fill the field and put the cursor at 3, where a further digit would only beep. The
// refusal sets the first-key state again, so the 9 clears the 11 and becomes the whole value,
// which lies within 0 to 10. Esc serves to dismiss the box here.
TEST_F(IntegerFieldTest, AfterARefusalTheNextCharacterReplacesTheText) {
    IntegerField rating(fieldX, fieldY, 2);
    rating.setOptions(eraseAndAdvance);
    rating.setRange(0, 10);
    rating.enter(0, 0, 0);
    rating.handleEvent('1', 0, 0);
    rating.handleEvent('1', 0, 0);
    machine.key(keyEsc);
    EXPECT_FALSE(rating.leave());
    rating.handleEvent('9', 0, 0);
    EXPECT_EQ(rating.value(), "9");
    EXPECT_TRUE(rating.leave());
}

// The flag acts when a number is set, not on the text already there, so 0 is set again after it.
// The cursor ends one behind the text: 2 for 0, 1 for the empty text, 4 for -42.
TEST_F(IntegerFieldTest, SetNumberAndZeroAsBlank) {
    IntegerField field(fieldX, fieldY, 4);
    field.setNumber(0);
    EXPECT_EQ(field.value(), "0");
    EXPECT_EQ(field.cursor(), 2);
    field.setOptions(LineField::zeroAsBlank);
    field.setNumber(0);
    EXPECT_EQ(field.value(), "");
    EXPECT_EQ(field.cursor(), 1);
    field.setNumber(-42);
    EXPECT_EQ(field.value(), "-42");
    EXPECT_EQ(field.number(), -42);
    EXPECT_EQ(field.cursor(), 4);
}

// 2147483648 is one more than a signed 32-bit integer can hold. Its ten digits fit the width of
// 12, so the text is kept whole while number() gives 0.
TEST_F(IntegerFieldTest, NumberOfATextThatIsNoIntegerIsZero) {
    IntegerField field(fieldX, fieldY, 12);
    field.enter(0, 0, 0);
    for (char ch : std::string("2147483648")) field.handleEvent(static_cast<uint8_t>(ch), 0, 0);
    EXPECT_EQ(field.value(), "2147483648");
    EXPECT_EQ(field.number(), 0);
    EXPECT_TRUE(field.leave());  // no range: every text leaves
}

TEST_F(IntegerFieldTest, DrawnJustifiedWhenNotFocused) {
    formLook->setFieldColours(0x30, 0x1F, 0x17, 0x47);
    struct Case {
        const char* name;
        uint8_t justification;
        std::string shown;
    };
    const Case cases[] = {
        {"left", 0, "42.."},
        {"centre", 1, ".42."},
        {"right", 2, "..42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the field is built, as the constructor reads the justification.
        formLook->setJustification(c.justification);
        IntegerField field(fieldX, fieldY, 4);
        field.setNumber(42);
        // Two characters in four columns leave two fill characters, which go behind, around or
        // before the 42. The focused and inactive states ignore the justification.
        field.drawBody(DrawState::normal);
        EXPECT_EQ(shown(fieldX, fieldY, 4), c.shown);
        EXPECT_EQ(machine.attrAt(fieldX, fieldY), 0x30);
        field.drawBody(DrawState::focused);
        EXPECT_EQ(shown(fieldX, fieldY, 4), "42..");
        EXPECT_EQ(machine.attrAt(fieldX, fieldY), 0x1F);
        field.drawBody(DrawState::inactive);
        EXPECT_EQ(shown(fieldX, fieldY, 4), "42..");
        // Looks at the last column, which holds a fill character, to show that the colour covers
        // the padding too.
        EXPECT_EQ(machine.attrAt(fieldX + 3, fieldY), 0x47);
    }
}

// The second 1 fills the field and asks to move on, but that does not end a run alone; only the
// Enter after it does.
TEST_F(IntegerFieldTest, RunAloneStartsAgainAfterARefusal) {
    IntegerField rating(fieldX, fieldY, 2);
    rating.setOptions(eraseAndAdvance);
    rating.setRange(0, 10);
    rating.setNumber(5);
    // 11 and Enter: refused, the box dismissed with Enter; the field is entered again, so
    // the 7 replaces the rejected text.
    script("11{Enter}{Enter}7{Enter}");
    EXPECT_EQ(rating.runAlone(), actionDone);
    EXPECT_EQ(rating.value(), "7");
    EXPECT_NE(machine.screenShowing(" Invalid Input! ").size(), 0u);
    EXPECT_TRUE(machine.scriptDone());

    script("{Esc}");  // Esc ends at once, without the range check
    // 42 lies outside 0 to 10, so a range check on Esc would open a box and find no key left.
    rating.setNumber(42);
    EXPECT_EQ(rating.runAlone(), actionEscape);
    EXPECT_EQ(rating.value(), "42");
}

// The number-of-disks field in a form, with a string field after it.
class IntegerFieldInFormTest : public FieldTest {
protected:
    void SetUp() override {
        // Comes first, so that the fields built below take over the look set there, such as the
        // visible fill character. That is also why they are optional members.
        FieldTest::SetUp();
        disks.emplace(fieldX, fieldY, 2);
        disks->setOptions(eraseAndAdvance);
        disks->setRange(1, 99);
        disks->setNumber(1);
        next.emplace(fieldX, fieldY + 1, 10, 10);
        form.addItem(&keys);
        form.addItem(&*disks);
        form.addItem(&*next);
    }

    ControlKeys keys;
    std::optional<IntegerField> disks;
    std::optional<StringField> next;
    // Declared last and so destroyed first, before the items whose addresses it was given.
    Form form;
};

// No Tab is scripted: the 0 fills the second column, the focus moves on by itself, and the z lands
// in the string field.
TEST_F(IntegerFieldInFormTest, TwoDigitsMoveTheFocusOn) {
    script("50z{F10}");
    EXPECT_EQ(form.run(), actionFinish);
    EXPECT_EQ(disks->number(), 50);
    EXPECT_EQ(next->value(), "z");
}

// A single 7 leaves one column free, so it does not move on by itself and the second Tab is
// needed.
TEST_F(IntegerFieldInFormTest, RefusalShowsTheBoxAndKeepsTheFocus) {
    // Emptied and Tab: refused, the box dismissed with Enter; the next digit still goes to
    // the disks field, and only then does Tab move on.
    script("{BS}{Tab}{Enter}7{Tab}q{F10}");
    EXPECT_EQ(form.run(), actionFinish);
    EXPECT_EQ(disks->value(), "7");
    EXPECT_EQ(next->value(), "q");
}

// F10 must pass the same range check as Tab. Esc then ends the form with the field still empty and
// without another box, for which no key is scripted.
TEST_F(IntegerFieldInFormTest, FinishingWithAnEmptyFieldShowsTheRangeAndKeepsTheFocus) {
    script("{BS}{F10}{Enter}{Esc}");
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(form.currentItem(), &*disks);
    EXPECT_EQ(disks->value(), "");
    const std::vector<std::string> withBox = machine.screenShowing(" Invalid Input! ");
    // Stops on an empty result, because interiorOf reads rows 8 to 13 without asking how many
    // there are.
    ASSERT_FALSE(withBox.empty());
    EXPECT_EQ(interiorOf(withBox), boxLines("1 - 99"));
}

}  // namespace
