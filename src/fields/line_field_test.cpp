#include "fields/line_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "fields/field_test_support.h"
#include "fields/integer_field.h"
#include "fields/picture_field.h"
#include "fields/string_field.h"
#include "form/form.h"
#include "form/key_items.h"

namespace {

constexpr int fieldX = 10;
constexpr int fieldY = 5;

class LineFieldTest : public FieldTest {};

// Whatever the user presses, the cursor stays within the value (or just after it), typing
// never passes the maximum, and the screen cursor stays on the field or just right of it.
TEST_F(LineFieldTest, RandomKeysKeepTheInvariants) {
    constexpr KeyCode editingKeys[] = {keyBackspace, altLetter('D'), keyDel,   keyHome,
                                       keyEnd,       keyLeft,        keyRight, keyIns,
                                       keyEnter,     keyUp,          keyTab,   keyLeftDoubleClick};
    struct Case {
        const char* name;
        std::function<std::unique_ptr<LineField>()> make;
        int screenWidth;  // columns the cursor may use, the one after the field included
    };
    const Case cases[] = {
        {"string field", [] { return std::make_unique<StringField>(fieldX, fieldY, 5, 12); }, 6},
        {"picture field",
         [] { return std::make_unique<PictureField>(fieldX, fieldY, "(###)-@@!*"); }, 11},
        {"integer field", [] { return std::make_unique<IntegerField>(fieldX, fieldY, 4); }, 5},
    };
    std::mt19937 random(20261222);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 20; ++round) {
            std::unique_ptr<LineField> field = c.make();
            field->setOptions(round % 2 == 0 ? LineField::eraseOnFirstChar : 0);
            field->enter(0, 0, 0);
            for (int n = 0; n < 200; ++n) {
                const bool typing = random() % 3 != 0;
                const KeyCode key = typing ? static_cast<KeyCode>(32 + random() % 224)
                                           : editingKeys[random() % std::size(editingKeys)];
                field->handleEvent(key, 0, 0);
                const int length = static_cast<int>(field->value().size());
                ASSERT_LE(length, field->maxLength());
                ASSERT_GE(field->cursor(), 1);
                ASSERT_LE(field->cursor(), length + 1);
                ASSERT_GE(cursorColumn(), fieldX);
                ASSERT_LT(cursorColumn(), fieldX + c.screenWidth);
            }
        }
    }
}

// A paste is typed into the field one character at a time, its line breaks and Tabs as
// spaces; it never moves the focus (not even out of a full number field that moves on by
// itself), and what the field refuses rings once for the whole paste.
TEST_F(LineFieldTest, APasteIsTypedIntoTheFocusedFieldAndKeepsTheFocus) {
    constexpr uint8_t erase = LineField::eraseOnFirstChar;
    constexpr uint8_t advance = LineField::autoAdvance;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TextField>()> make;
        uint8_t options;
        std::string initial;
        std::string pasted;
        std::string value;
        int beeps;
    };
    const auto string40 = [] { return std::make_unique<StringField>(fieldX, fieldY, 30, 40); };
    const auto string5 = [] { return std::make_unique<StringField>(fieldX, fieldY, 5, 5); };
    const auto zip = [] { return std::make_unique<PictureField>(fieldX, fieldY, "!!!!!!!!.ZIP"); };
    const auto digits = [] { return std::make_unique<PictureField>(fieldX, fieldY, "(###)"); };
    const Case cases[] = {
        {"three lines become one", string40, 0, "", "one\ntwo\r\nthree\r", "one two three ", 0},
        {"a Tab is a space", string40, 0, "", "left\tright", "left right", 0},
        {"the first character replaces the old value", string40, erase, "old", "new", "new", 0},
        {"a full field refuses the rest with one bell", string5, 0, "", "abcdefgh", "abcde", 1},
        {"a picture field upper-cases as when typed", zip, 0, "", "game\n12", "GAME 12", 0},
        {"a picture field refuses a space with one bell", digits, 0, "", "1\t2 3x", "123", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine = KeyScreensPlatform();
        SetUp();
        std::unique_ptr<TextField> field = c.make();
        field->setOptions(c.options);
        field->setValue(c.initial);
        StringField next(fieldX, fieldY + 2, 10, 10);
        ControlKeys keys;
        Form form;
        for (FormItem* item : std::initializer_list<FormItem*>{&keys, field.get(), &next}) {
            form.addItem(item);
        }
        machine.paste(c.pasted);
        machine.key(keyEsc);
        EXPECT_EQ(form.run(), actionEscape);
        EXPECT_EQ(field->value(), c.value);
        EXPECT_EQ(form.currentItem(), field.get());
        EXPECT_EQ(next.value(), "");
        EXPECT_EQ(beepsIn(machine), c.beeps);
    }
    // A number field: refused characters ring once, and once it is full it keeps the focus.
    for (const bool slowly : {false, true}) {
        SCOPED_TRACE(slowly ? "slowly" : "at once");
        machine = KeyScreensPlatform();
        SetUp();
        IntegerField rating(fieldX, fieldY, 2);
        rating.setOptions(erase | advance);
        rating.setRange(0, 10);
        StringField next(fieldX, fieldY + 2, 10, 10);
        ControlKeys keys;
        Form form;
        for (FormItem* item : std::initializer_list<FormItem*>{&keys, &rating, &next}) {
            form.addItem(item);
        }
        for (const char c : std::string("x1\n0y9")) {
            KeyStroke s = strokeForKey(c == '\n' ? keyEnter : static_cast<uint8_t>(c));
            s.paste = 7;
            machine.stroke(s);
            if (slowly) machine.pause(400);  // far enough apart that each refusal would ring
        }
        machine.key(keyEsc);
        EXPECT_EQ(form.run(), actionEscape);
        EXPECT_EQ(rating.value(), "10");
        EXPECT_EQ(form.currentItem(), &rating);
        EXPECT_EQ(beepsIn(machine), 1);
    }
}

// Erasing the old value on the first character must not let typing pass a maximum of 0.
// Where each cursor-start setting puts the cursor in the two kinds that take a text: after
// setValue, and on entering again once the user has left the field with the cursor moved home.
TEST_F(LineFieldTest, CursorStartSettings) {
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<TextField>()> make;
        std::string value;
        int firstColumn;  // the screen column of the value's first character
    };
    const Kind string{"string field",
                      [] { return std::make_unique<StringField>(fieldX, fieldY, 5, 5); }, "abc",
                      fieldX};
    // The value starts after the mask's "(".
    const Kind picture{"picture field",
                       [] { return std::make_unique<PictureField>(fieldX, fieldY, "(###)-@@"); },
                       "12", fieldX + 1};
    struct Case {
        const Kind& kind;
        const char* name;
        uint8_t cursorStart;
        int cursorAfterSet;
        int cursorOnEnter;  // after setValue, Home, leave and enter again
    };
    const Case cases[] = {
        {string, "0: always at the start", 0, 1, 1},
        {string, "1: always after the last character", 1, 4, 4},
        {string, "2: where it was left", 2, 4, 1},
        {picture, "0: always at the start", 0, 1, 1},
        {picture, "1: always after the last character", 1, 3, 3},
        {picture, "2: where it was left", 2, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + ", " + c.name);
        std::unique_ptr<TextField> field = c.kind.make();
        field->setCursorStart(c.cursorStart);
        field->setValue(c.kind.value);
        EXPECT_EQ(field->cursor(), c.cursorAfterSet);
        // The picture field keeps the cursor's column, over the mask's literals, as it goes.
        if (const auto* masked = dynamic_cast<const PictureField*>(field.get())) {
            EXPECT_EQ(masked->cursorColumn(), c.kind.firstColumn + c.cursorAfterSet - 1);
        }
        field->enter(0, 0, 0);
        field->handleEvent(keyHome, 0, 0);
        field->leave();
        field->enter(0, 0, 0);
        EXPECT_EQ(field->cursor(), c.cursorOnEnter);
        EXPECT_EQ(cursorColumn(), c.kind.firstColumn + c.cursorOnEnter - 1);
    }
}

// A value taken as though typed (the RELEASE window's D and N, a remembered handle): cut to
// the maximum, the cursor after it (the field scrolled to show it), drawn focused or not, and
// the next key goes on from it even where the first key would replace the value.
TEST_F(LineFieldTest, TakeTypedIsAsThoughTheValueWereTyped) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<LineField>()> make;
        std::string before;  // the value the field held
        std::string text;
        bool focused;
        std::string value;  // after takeTyped
        std::string shown;  // the field's columns then
        std::string typed;  // the keys typed next
        std::string after;  // the value then
    };
    const auto string = [] { return std::make_unique<StringField>(fieldX, fieldY, 5, 12); };
    const auto number = [] { return std::make_unique<IntegerField>(fieldX, fieldY, 2); };
    const Case cases[] = {
        {"cut to the maximum, its end in sight", string, "old", "ABCDEFGHIJKLMNOP", true,
         "ABCDEFGHIJKL", "HIJKL", "", "ABCDEFGHIJKL"},
        {"the next key goes on from it", string, "old", "ABCDEFGH", true, "ABCDEFGH", "DEFGH",
         "Z{BS}YZ", "ABCDEFGHYZ"},
        {"a shorter value into a field scrolled on", string, "0123456789", "AB", true, "AB",
         "AB...", "C", "ABC"},
        {"not focused: drawn as it stands", string, "old", "ABCDEFGH", false, "ABCDEFGH", "DEFGH",
         "", "ABCDEFGH"},
        {"a number goes on too", number, "12", "7", true, "7", "7.", "3", "73"},
        {"an empty value", number, "12", "", true, "", "..", "4", "4"},
    };
    // Whichever place the field's setting gives the cursor on showing a value.
    for (const CursorStart start : {cursorAtStart, cursorAtEnd, cursorKept})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", cursor start " + std::to_string(start));
            std::unique_ptr<LineField> field = c.make();
            field->setOptions(LineField::eraseOnFirstChar);
            field->setCursorStart(start);
            field->enter(0, 0, 0);
            for (KeyCode key : keyScript(c.before)) field->handleEvent(key, 0, 0);
            if (!c.focused) field->leave();
            screen->gotoXY(1, 1);

            field->takeTyped(c.text, c.focused);
            EXPECT_EQ(field->value(), c.value);
            EXPECT_EQ(field->cursor(), static_cast<int>(c.value.size()) + 1);
            EXPECT_FALSE(field->firstKey());
            const int width = static_cast<int>(c.shown.size());
            EXPECT_EQ(shown(fieldX, fieldY, width), c.shown);
            EXPECT_EQ(machine.attrAt(fieldX, fieldY),
                      formLook->fieldColour(c.focused ? fieldFocused : fieldNormal));
            if (c.focused) {
                // Just after the value, within the field or on the column after it.
                const int visible = std::min(static_cast<int>(c.value.size()), width);
                EXPECT_EQ(cursorColumn(), fieldX + visible);
            } else {
                EXPECT_EQ(cursorColumn(), 1);  // the focus is elsewhere: the cursor stays there
                field->enter(0, 0, 0);
            }
            for (KeyCode key : keyScript(c.typed)) field->handleEvent(key, 0, 0);
            EXPECT_EQ(field->value(), c.after);
        }
}

TEST_F(LineFieldTest, FieldOfNoLengthTakesNoCharacterEvenFirst) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<LineField>()> make;
    };
    const Case cases[] = {
        {"string field", [] { return std::make_unique<StringField>(fieldX, fieldY, 3, 0); }},
        {"integer field", [] { return std::make_unique<IntegerField>(fieldX, fieldY, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine.tones.clear();
        std::unique_ptr<LineField> field = c.make();
        field->setOptions(LineField::eraseOnFirstChar);
        field->enter(0, 0, 0);
        field->handleEvent('7', 0, 0);
        EXPECT_EQ(field->value(), "");
        EXPECT_EQ(field->cursor(), 1);
        EXPECT_EQ(machine.tones.size(), 2u);  // the beep and its end
    }
}

}  // namespace
