/*
 * Feeds key scripts to picture fields on the fixture's machine and checks that the stored value
 * and the masked display stay in step. The value holds format positions alone, so each check of a
 * position has a partner in screen columns, where the literals take up room. The table covers
 * typing, refusal, movement and deletion one field at a time. The later tests cover the field's
 * size, its colours per draw state, and a complete run that ends with Enter.
 */
#include "fields/picture_field.h"

#include <gtest/gtest.h>

#include <string>

#include "fields/field_test_support.h"

namespace {

constexpr int fieldX = 10;
constexpr int fieldY = 5;
// Eight format positions at columns 10 to 17, then four literals at 18 to 21. After the eighth
// character the cursor goes to column 22, just right of the mask.
const std::string archiveMask = "!!!!!!!!.ZIP";
// Format positions 1 to 5 lie at columns 11, 12, 13, 16 and 17. The literals at 10, 14 and 15
// split them into two groups, so moving from position 3 to 4 jumps from column 13 to 16.
const std::string phoneMask = "(###)-@@";

class PictureFieldTest : public FieldTest {};

TEST_F(PictureFieldTest, KeyScripts) {
    struct Case {
        const char* name;
        std::string mask;
        char fill;
        uint8_t flags;
        // Goes in through setValue, which does not apply the mask's character rules: "ab1" stays
        // as it is under "###".
        std::string initial;
        bool insert;
        std::string keys;
        std::string value;
        // 1-based position in the value, not in the mask; it is one more than the length when the
        // cursor stands after the last character.
        int cursor;
        int cursorColumn;  // screen column of the cursor
        std::string shown;
        int beeps;
    };
    constexpr uint8_t erase = LineField::eraseOnFirstChar;
    // In the two "@###" cases the value "a12" leaves the cursor at position 4, column 13, over a
    // "#". The pending erase makes acceptChar judge the key by position 1, the "@", so "b"
    // replaces everything while "5" is refused and the old value survives.
    const Case cases[] = {
        {"archive name upper-cased", archiveMask, ' ', 0, "", false, "myfile", "MYFILE", 7, 16,
         "MYFILE  .ZIP", 0},
        {"after eight the cursor jumps past the literals", archiveMask, ' ', 0, "", false,
         "abcdefgh", "ABCDEFGH", 9, 22, "ABCDEFGH.ZIP", 0},
        {"a ninth character is refused", archiveMask, ' ', 0, "", false, "abcdefghi", "ABCDEFGH", 9,
         22, "ABCDEFGH.ZIP", 1},
        {"the cursor starts on the first format position", phoneMask, '_', 0, "", false, "", "", 1,
         11, "(___)-__", 0},
        {"a letter is refused in a digit position", phoneMask, '_', 0, "", false, "a5", "5", 2, 12,
         "(5__)-__", 1},
        {"three digits move the cursor over the literals", phoneMask, '_', 0, "", false, "123",
         "123", 4, 16, "(123)-__", 0},
        {"a digit is refused in a letter position", phoneMask, '_', 0, "", false, "1237", "123", 4,
         16, "(123)-__", 1},
        {"a letter and a space are accepted there", phoneMask, '_', 0, "", false, "123b ", "123b ",
         6, 18, "(123)-b ", 0},
        {"Right steps over the literals", phoneMask, '_', 0, "123", false,
         "{Home}{Right}{Right}{Right}", "123", 4, 16, "(123)-__", 0},
        {"Left steps back over them", phoneMask, '_', 0, "123ab", false,
         "{Home}{Right}{Right}{Right}{Left}", "123ab", 3, 13, "(123)-ab", 0},
        {"End goes past the mask", phoneMask, '_', 0, "123ab", false, "{Home}{End}", "123ab", 6, 18,
         "(123)-ab", 0},
        {"Backspace from past the end", phoneMask, '_', 0, "123ab", false, "{BS}", "123a", 5, 17,
         "(123)-a_", 0},
        {"digit positions take the minus and the decimal point", "###", '_', 0, "", false, "-.5",
         "-.5", 4, 13, "-.5", 0},
        {"the first key is judged by format position 1", "@###", '_', erase, "a12", false, "b", "b",
         2, 11, "b___", 0},
        {"and refused by it though the cursor is elsewhere", "@###", '_', erase, "a12", false, "5",
         "a12", 4, 13, "a12_", 1},
        {"deleting the first of three", "###", '_', 0, "123", false, "{Home}{Del}", "23", 1, 10,
         "23_", 0},
        {"overtype in the middle", "###", '_', 0, "123", false, "{Home}{Right}9", "193", 3, 12,
         "193", 0},
        {"insert in the middle", "###", '_', 0, "12", true, "{Home}9", "912", 2, 11, "912", 0},
        {"a full mask refuses in insert mode", "###", '_', 0, "123", true, "{Home}9", "123", 1, 10,
         "123", 1},
        {"Alt-D empties the field", phoneMask, '_', 0, "123ab", false, "{AltD}", "", 1, 11,
         "(___)-__", 0},
        {"a value set against the mask is kept", "###", '_', 0, "ab1", false, "", "ab1", 4, 13,
         "ab1", 0},
        {"star takes anything unchanged", "**", '_', 0, "", false, "a%", "a%", 3, 12, "a%", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine.tones.clear();
        // Has to come before the field is built, because a field copies the fill character from
        // the form look in its constructor.
        formLook->setFillChar(static_cast<uint8_t>(c.fill));
        PictureField field(fieldX, fieldY, c.mask);
        field.setOptions(c.flags);
        field.setInsertMode(c.insert);
        field.setValue(c.initial);
        // Entering arms the first-key state, so the first key of the script is the one that
        // eraseOnFirstChar acts on.
        field.enter(0, 0, 0);
        handKeys(field, c.keys);
        EXPECT_EQ(field.value(), c.value);
        EXPECT_EQ(field.cursor(), c.cursor);
        EXPECT_EQ(field.cursorColumn(), c.cursorColumn);
        // The line above reads the column the field has worked out; this one reads where the
        // screen cursor really stands, which also needs placeCursor to have run.
        EXPECT_EQ(cursorColumn(), c.cursorColumn);
        EXPECT_EQ(shown(fieldX, fieldY, static_cast<int>(c.mask.size())), c.shown);
        EXPECT_EQ(beepsIn(machine), c.beeps);
    }
}

// Width and maximum length count format characters, 8 of the mask's 12, while x2 spans the
// literals too: 10 + 12 - 1 = 21.
TEST_F(PictureFieldTest, ShapeFollowsTheMask) {
    PictureField field(fieldX, fieldY, archiveMask);
    EXPECT_EQ(field.width(), 8);
    EXPECT_EQ(field.maxLength(), 8);
    EXPECT_EQ(field.x1, fieldX);
    EXPECT_EQ(field.x2, fieldX + 11);
    EXPECT_EQ(field.cursorColumn(), fieldX);

    // 90 format characters are cut to 80 before they are counted, so the maximum length cannot
    // exceed the mask that is kept.
    PictureField longMask(1, 1, std::string(90, '#'));
    EXPECT_EQ(longMask.mask().size(), 80u);
    EXPECT_EQ(longMask.maxLength(), 80);
}

TEST_F(PictureFieldTest, FocusedShowsLiteralsInTheirColourUnfocusedMergesTheMask) {
    formLook->setFieldColours(0x30, 0x1F, 0x17, 0x47);
    formLook->setFillChar(' ');
    PictureField field(fieldX, fieldY, archiveMask);
    field.setCaseMode(0);
    field.setValue("GAME");
    field.drawBody(DrawState::focused);
    EXPECT_EQ(shown(fieldX, fieldY, 12), "GAME    .ZIP");
    EXPECT_EQ(machine.attrAt(fieldX, fieldY), 0x1F);
    // Position 8 is empty here, but fill in a format position takes the focused colour just as
    // typed text does.
    EXPECT_EQ(machine.attrAt(fieldX + 7, fieldY), 0x1F);
    EXPECT_EQ(machine.attrAt(fieldX + 8, fieldY), 0x17);
    EXPECT_EQ(machine.attrAt(fieldX + 11, fieldY), 0x17);
    EXPECT_EQ(field.value(), "GAME");  // no case conversion while focused

    // Leaving redraws in the normal state, and that draw converts the stored value to lower case.
    // The literals come from the mask and keep their capitals.
    EXPECT_TRUE(field.leave());
    EXPECT_EQ(shown(fieldX, fieldY, 12), "game    .ZIP");
    EXPECT_EQ(machine.attrAt(fieldX, fieldY), 0x30);
    // Outside focus the merged text is written in one piece, so a literal has the same colour as
    // the value.
    EXPECT_EQ(machine.attrAt(fieldX + 8, fieldY), 0x30);
    EXPECT_EQ(field.value(), "game");

    field.drawBody(DrawState::inactive);
    EXPECT_EQ(machine.attrAt(fieldX + 10, fieldY), 0x47);
}

TEST_F(PictureFieldTest, EraseOnFirstCharInTheArchiveField) {
    formLook->setFillChar(' ');
    PictureField field(fieldX, fieldY, archiveMask);
    field.setOptions(LineField::eraseOnFirstChar);
    field.setValue("GAME12");
    // "n" wipes "GAME12" and lands in position 1; each "!" then upper-cases its letter.
    script("new{Enter}");
    EXPECT_EQ(field.runAlone(), actionDone);
    EXPECT_EQ(field.value(), "NEW");
    EXPECT_EQ(shown(fieldX, fieldY, 12), "NEW     .ZIP");
}

}  // namespace
