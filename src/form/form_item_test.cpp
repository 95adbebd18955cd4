/*
 * Checks the form look and the shared item behaviour by drawing on a scripted machine and reading
 * characters and attributes back from its screen. Two small items stand in for real ones: one
 * draws a visible body, the other draws none and records the calls it gets. Tests of the key loop
 * queue their keys before starting it, since runAlone returns only after an ending action and an
 * accepted leave. Expected colours come from the defaults of formLook unless a test sets its own.
 */
#include "form/form_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/form_look.h"
#include "form/form_test_support.h"
#include "input/keyboard.h"
#include "platform/scripted_platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "windows/window_look.h"

namespace {

using Rows = std::vector<std::string>;

// The smallest focusable item: a body of '#' in the field colours.
class PlainItem : public OneRowItem {
public:
    using OneRowItem::OneRowItem;
    void drawBody(DrawState state) override {
        // Positions count from 1 as in fieldColour; 3 is left out because it is for the literal
        // characters of a mask, which this item does not have.
        const int position = state == DrawState::focused ? 2 : state == DrawState::normal ? 1 : 4;
        screen->writeAt(x1, y1, formLook->fieldColour(position), std::string(x2 - x1 + 1, '#'));
    }
    // Shows the help itself, because entering an item does not do so by default; without a help
    // text showHelp writes nothing.
    FormAction enter(KeyCode, uint8_t, uint8_t) override {
        drawBody(DrawState::focused);
        showHelp();
        return actionNone;
    }
};

// A framed item that counts what runAlone does with it.
class BoxItem : public FramedItem {
public:
    using FramedItem::FramedItem;
    // Draws nothing, so the frame tests see only what drawFrame puts on the screen.
    void drawBody(DrawState) override { ++bodies; }
    FormAction enter(KeyCode, uint8_t, uint8_t) override {
        ++enters;
        return actionNone;
    }
    // The key is recorded before it is judged, so the Enter that ends a round is in the list as
    // well.
    FormAction handleEvent(KeyCode key, uint8_t, uint8_t) override {
        keys.push_back(key);
        return key == keyEnter ? actionDone : actionNone;
    }
    // Refuses the first `refusals` calls: with 1, the first call compares 1 > 1 and the second 2 >
    // 1. It does not call the inherited leave, so leaving adds nothing to `bodies`.
    bool leave() override {
        ++leaves;
        return leaves > refusals;
    }
    int bodies = 0, enters = 0, leaves = 0, refusals = 0;
    std::vector<KeyCode> keys;
};

using FormItemTest = FormFixture<>;

TEST_F(FormItemTest, LookDefaultsFollowTheDisplay) {
    EXPECT_EQ(formLook->labelColours(), (ColourSet{0x4E, 0x4C, 0x4F, 0x4C}));
    EXPECT_EQ(formLook->buttonColours(), (ColourSet{0x20, 0x2E, 0x2F, 0x2E}));
    EXPECT_EQ(formLook->entryColours(), (ColourSet{0x30, 0x3E, 0x3F, 0x3E}));
    EXPECT_EQ(formLook->listColours(), (ColourSet{0x30, 0x3E, 0x1F, 0x1E}));
    EXPECT_EQ(formLook->fieldColours(), (ColourSet{0x30, 0x1F, 0x17, 0x47}));
    // From here on the values are member initialisers of FormLook, which do not depend on the
    // display.
    EXPECT_EQ(formLook->helpAttr(), 0);
    EXPECT_EQ(formLook->fillChar(), 250);
    EXPECT_EQ(formLook->caseMode(), 3);
    EXPECT_FALSE(formLook->caseWhileEditing());
    EXPECT_EQ(formLook->justification(), 0);
    EXPECT_EQ(formLook->cursorStart(), 2);
    EXPECT_FALSE(formLook->insertMode());
    EXPECT_EQ(formLook->fieldFlags(), 1);

    // FormLook picks its colours in its constructor, so the change of display takes effect only
    // when the layers are started again and a new look is made.
    machine.setColour(false);
    startFormLayers();
    const ColourSet mono{0x07, 0x0F, 0x0F, 0x0F};
    EXPECT_EQ(formLook->labelColours(), mono);
    EXPECT_EQ(formLook->buttonColours(), mono);
    EXPECT_EQ(formLook->entryColours(), mono);
    EXPECT_EQ(formLook->listColours(), mono);
    EXPECT_EQ(formLook->fieldColours(), mono);
    EXPECT_EQ(formLook->fillChar(), 250);
}

// The twenty colour values all differ, so a setter that filled the wrong set or swapped two
// positions would be noticed.
TEST_F(FormItemTest, LookSetters) {
    formLook->setLabelColours(1, 2, 3, 4);
    formLook->setButtonColours(5, 6, 7, 8);
    formLook->setEntryColours(9, 10, 11, 12);
    formLook->setListColours(13, 14, 15, 16);
    formLook->setFieldColours(17, 18, 19, 20);
    formLook->setHelpAttr(0x1E);
    formLook->setFillChar('.');
    formLook->setJustification(2);
    formLook->setFieldFlags(0x18);
    EXPECT_EQ(formLook->labelColours(), (ColourSet{1, 2, 3, 4}));
    EXPECT_EQ(formLook->buttonColours(), (ColourSet{5, 6, 7, 8}));
    EXPECT_EQ(formLook->entryColours(), (ColourSet{9, 10, 11, 12}));
    EXPECT_EQ(formLook->listColours(), (ColourSet{13, 14, 15, 16}));
    EXPECT_EQ(formLook->fieldColours(), (ColourSet{17, 18, 19, 20}));
    EXPECT_EQ(formLook->fieldColour(1), 17);
    EXPECT_EQ(formLook->fieldColour(4), 20);
    // 0 and 5 lie just outside the valid positions 1..4 and give 0 instead of reading past the
    // array.
    EXPECT_EQ(formLook->fieldColour(0), 0);
    EXPECT_EQ(formLook->fieldColour(5), 0);
    EXPECT_EQ(formLook->helpAttr(), 0x1E);
    EXPECT_EQ(formLook->fillChar(), '.');
    EXPECT_EQ(formLook->justification(), 2);
    EXPECT_EQ(formLook->fieldFlags(), 0x18);
}

// Each set stores plain before highlight, while ItemColours holds highlight first: focused takes
// positions 4 and 3, normal 2 and 1. The inactive 0x47 comes from the default field colours, not
// from `set`.
TEST_F(FormItemTest, ColourChoiceByState) {
    const ColourSet set{0x10, 0x20, 0x30, 0x40};
    struct Case {
        DrawState state;
        Attr highlight, plain;
    };
    const Case cases[] = {
        {DrawState::focused, 0x40, 0x30},
        {DrawState::normal, 0x20, 0x10},
        {DrawState::inactive, 0x47, 0x47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        const ItemColours colours = pickColours(set, c.state);
        EXPECT_EQ(colours.highlight, c.highlight);
        EXPECT_EQ(colours.plain, c.plain);
    }
}

TEST_F(FormItemTest, LabelEndsTwoColumnsLeftOfTheItem) {
    // A mark in the column between label and item, to show that drawing the label leaves that cell
    // alone.
    screen->writeAt(23, 3, 0x1F, "*");
    PlainItem item(24, 3, 5);
    item.setLabel("   ~U~ser Name: ");
    item.drawLabel(DrawState::normal);
    // Without its two markers the label has 14 characters, so it starts at 24 - 1 - 14 = 9. The
    // three leading spaces put the U in column 12.
    EXPECT_EQ(machine.rowText(3, 9, 23), "   User Name: *");
    EXPECT_EQ(machine.attrAt(12, 3), 0x4C);  // the highlighted U
    EXPECT_EQ(machine.attrAt(13, 3), 0x4E);
    EXPECT_EQ(machine.attrAt(9, 3), 0x4E);
    EXPECT_EQ(machine.attrAt(23, 3), 0x1F);  // column x1 - 1 untouched
    EXPECT_EQ(machine.charAt(8, 3), ' ');

    // The default highlight is 0x4C both with and without the focus, so only the plain text
    // changes, from 0x4E to 0x4F.
    item.drawLabel(DrawState::focused);
    EXPECT_EQ(machine.attrAt(12, 3), 0x4C);
    EXPECT_EQ(machine.attrAt(13, 3), 0x4F);
    item.drawLabel(DrawState::inactive);
    EXPECT_EQ(machine.attrAt(12, 3), 0x47);
    EXPECT_EQ(machine.attrAt(13, 3), 0x47);
}

TEST_F(FormItemTest, HitTestReachesOverTheLabel) {
    struct Case {
        const char* name;
        const char* label;  // nullptr: none
        int firstColumn;
    };
    // The item starts at column 24. The long label has 16 stored characters and reaches 16 + 1
    // columns, to 7; a single character reaches just one, to 23.
    const Case cases[] = {
        {"a long label", "   ~U~ser Name: ", 7},
        {"a one-character label", ":", 23},
        {"no label", nullptr, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainItem item(24, 3, 5);
        if (c.label) item.setLabel(c.label);
        EXPECT_FALSE(item.hitTest(static_cast<uint8_t>(c.firstColumn - 1), 3));
        EXPECT_TRUE(item.hitTest(static_cast<uint8_t>(c.firstColumn), 3));
        EXPECT_TRUE(item.hitTest(28, 3));
        EXPECT_FALSE(item.hitTest(29, 3));
        EXPECT_FALSE(item.hitTest(25, 4));
        // Column 25 is inside the rectangle, so only the inactive state can reject it.
        item.setActive(false);
        EXPECT_FALSE(item.hitTest(25, 3));
    }
}

TEST_F(FormItemTest, OneCharacterLabelAndNoLabel) {
    PlainItem one(24, 3, 5);
    one.setLabel(":");
    one.drawLabel(DrawState::normal);
    // 24 - 1 - 1 = 22, with column 23 left blank as for longer labels.
    EXPECT_EQ(machine.charAt(22, 3), ':');
    EXPECT_EQ(machine.charAt(23, 3), ' ');

    PlainItem none(24, 5, 5);
    none.drawLabel(DrawState::normal);
    // An empty label is stored, unlike a missing one, but drawLabel treats both the same and
    // writes nothing.
    PlainItem empty(24, 6, 5);
    empty.setLabel("");
    empty.drawLabel(DrawState::normal);
    EXPECT_EQ(machine.rowText(5), std::string(80, ' '));
    EXPECT_EQ(machine.rowText(6), std::string(80, ' '));
}

TEST_F(FormItemTest, LabelWithAZeroColourIsWrittenPlainAtItsStoredLength) {
    // Dots in a known attribute reveal which cells the label covers and whether their colours
    // change.
    screen->fill(1, 3, 30, 3, 0x1E, '.');
    // One zero is enough: the highlight stays 0x4C, but the plain colour of 0 already selects the
    // plain write.
    formLook->setLabelColours(0, 0x4C, 0x4F, 0x4C);
    PlainItem item(24, 3, 5);
    item.setLabel("~N~ame:");
    item.drawLabel(DrawState::normal);
    // Seven stored characters from x1 - 1 - 7 = 16, markers shown, colours kept.
    EXPECT_EQ(machine.rowText(3, 15, 24), ".~N~ame:..");
    EXPECT_EQ(machine.attrAt(17, 3), 0x1E);
}

TEST_F(FormItemTest, HelpTakesTheScreensColoursWhenItsAttributeIsZero) {
    screen->fill(1, 24, 80, 24, 0x1B, ' ');
    PlainItem item(10, 2, 4);
    item.setHelp(3, 24, "Type a name");
    item.enter(0, 0, 0);
    // The 11 characters fill columns 3 to 13, with two untouched blanks on either side.
    EXPECT_EQ(machine.rowText(24, 1, 15), "  Type a name  ");
    EXPECT_EQ(machine.attrAt(3, 24), 0x1B);
    EXPECT_TRUE(item.leave());
    EXPECT_EQ(machine.rowText(24, 1, 15), std::string(15, ' '));
    EXPECT_EQ(machine.attrAt(3, 24), 0x1B);
    EXPECT_EQ(machine.rowText(2, 10, 13), "####");
    // Entering drew the body in 0x1F, so 0x30 proves that leave redrew it.
    EXPECT_EQ(machine.attrAt(10, 2), 0x30);  // drawn normal again
}

TEST_F(FormItemTest, HelpInItsOwnAttribute) {
    formLook->setHelpAttr(0x70);
    PlainItem item(10, 2, 4);
    item.setHelp(3, 24, "Help");
    item.showHelp();
    EXPECT_EQ(machine.rowText(24, 3, 6), "Help");
    EXPECT_EQ(machine.attrAt(3, 24), 0x70);
    item.eraseHelp();
    EXPECT_EQ(machine.rowText(24, 3, 6), "    ");
    // Erasing writes spaces in the help attribute, so the cells keep 0x70 and do not return to
    // their earlier colour. Column 6 is the last cell of the text.
    EXPECT_EQ(machine.attrAt(6, 24), 0x70);
}

TEST_F(FormItemTest, TextsAreNotStoredWhenMemoryIsShort) {
    PlainItem item(24, 3, 5);
    machine.setLargestFreeBlock(5);  // "Name:" needs 6 bytes, "Hint" 5
    item.setLabel("Name:");
    item.setHelp(1, 24, "Hint");
    EXPECT_FALSE(item.label().has_value());
    ASSERT_TRUE(item.help().has_value());
    EXPECT_EQ(*item.help(), "Hint");
    // With no label stored, the hit area shrinks to the item's own columns, 24 to 28.
    EXPECT_TRUE(item.hitTest(24, 3));
    EXPECT_FALSE(item.hitTest(23, 3));
}

TEST_F(FormItemTest, FramedItemInterior) {
    struct Case {
        const char* name;
        std::string title;
        bool border;
        int innerX1, innerY1, innerX2, innerY2, rows;
    };
    // The box covers columns 9..19 and rows 12..15. With both title and border, the title takes
    // row 12 and the border rows 13 and 15, so only row 14 is left.
    const Case cases[] = {
        {"border, no title", "", true, 10, 13, 18, 14, 2},
        {"title, no border", "~T~itle", false, 9, 13, 19, 15, 3},
        {"title and border", "~T~itle", true, 10, 14, 18, 14, 1},
        {"neither", "", false, 9, 12, 19, 15, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxItem item(9, 12, 11, 4, c.title);
        item.setBorder(c.border);
        EXPECT_EQ(item.x2, 19);
        EXPECT_EQ(item.y2, 15);
        EXPECT_EQ(item.innerX1, c.innerX1);
        EXPECT_EQ(item.innerY1, c.innerY1);
        EXPECT_EQ(item.innerX2, c.innerX2);
        EXPECT_EQ(item.innerY2, c.innerY2);
        EXPECT_EQ(item.rows, c.rows);
        EXPECT_EQ(item.hasBorder(), c.border);
    }
}

TEST_F(FormItemTest, FrameIsDoubleWhenFocused) {
    BoxItem item(9, 12, 11, 4, "");
    item.setBorder(true);
    item.drawFrame(DrawState::normal);
    // Without a title the border runs along the edge of the whole rectangle, 11 columns by 4 rows.
    EXPECT_EQ(machine.rows(9, 12, 19, 15), (Rows{"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
                                                 std::string("\xB3") + std::string(9, ' ') + "\xB3",
                                                 std::string("\xB3") + std::string(9, ' ') + "\xB3",
                                                 "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"}));
    EXPECT_EQ(machine.attrAt(9, 12), 0x4E);
    // Drawn over the same cells: the corners change to the double style and the colour from the
    // label set's normal plain to its focused plain.
    item.drawFrame(DrawState::focused);
    EXPECT_EQ(machine.charAt(9, 12), 0xC9);
    EXPECT_EQ(machine.charAt(19, 15), 0xBC);
    EXPECT_EQ(machine.attrAt(9, 12), 0x4F);
}

TEST_F(FormItemTest, TitleAboveTheBorder) {
    BoxItem item(9, 12, 11, 5, "~T~ypes");
    item.setBorder(true);
    item.drawFrame(DrawState::normal);
    // The markers take up no cells: five letters fill columns 9 to 13, with the highlighted T
    // first. The box follows from row 13 down to 12 + 5 - 1 = 16.
    EXPECT_EQ(machine.rowText(12, 9, 13), "Types");
    EXPECT_EQ(machine.attrAt(9, 12), 0x4C);
    EXPECT_EQ(machine.attrAt(10, 12), 0x4E);
    EXPECT_EQ(machine.charAt(9, 13), 0xDA);
    EXPECT_EQ(machine.charAt(19, 16), 0xD9);
}

TEST_F(FormItemTest, TitleIsCutTo80Characters) {
    BoxItem item(1, 1, 10, 3, std::string(90, 'x'));
    EXPECT_EQ(item.title.size(), 80u);
}

TEST_F(FormItemTest, RunAloneUntilDoneThenLeaves) {
    BoxItem item(9, 12, 11, 4, "");
    machine.keys("ab");
    machine.key(keyEnter);
    item.runAlone();
    EXPECT_EQ(item.keys, (std::vector<KeyCode>{'a', 'b', keyEnter}));
    EXPECT_EQ(item.enters, 1);
    // The single body drawing is the one at the start of the round; keys cause none unless the
    // item draws in handleEvent.
    EXPECT_EQ(item.bodies, 1);
    EXPECT_EQ(item.leaves, 1);
}

TEST_F(FormItemTest, RunAloneEscapeAndARefusedLeaveStartsAgain) {
    BoxItem item(9, 12, 11, 4, "");
    // Must be set before runAlone, and the queue needs an ending key for each of the two rounds.
    item.refusals = 1;
    machine.key(keyEsc);  // ends the first round; leave refuses
    machine.keys("z");
    machine.key(keyEsc);  // ends the second; leave lets go
    item.runAlone();
    EXPECT_EQ(item.keys, std::vector<KeyCode>{'z'});  // Esc never reaches handleEvent
    // A refused leave repeats the whole round, so the item is entered again and does not just go
    // on reading keys.
    EXPECT_EQ(item.enters, 2);
    EXPECT_EQ(item.leaves, 2);
}

}  // namespace
