/*
 * Checks buttons, hot-key items and control keys by drawing on a scripted machine and reading back
 * its characters, attributes and cursor. The press tests compare returned actions and also the
 * global escapeFlag and helpFlag, which carry over from one call to the next, so the order of the
 * expectations matters. The last test runs a whole form to show a button's hot key taking the
 * focus from another item.
 */
#include "form/button.h"

#include <gtest/gtest.h>

#include <string>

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

class ButtonTest : public FormFixture<> {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // Both flags are globals that outlive a test, so each test starts with them cleared.
        escapeFlag = false;
        helpFlag = false;
    }
};

TEST_F(ButtonTest, FaceAndShadow) {
    // The fill reaches beyond the button on every side, so the cells around the shadow can be
    // checked as untouched. Its attribute 0x1E has background 1, which the shadow must keep.
    screen->fill(60, 4, 80, 6, 0x1E, ' ');  // blue under the button
    // Nine characters less two markers leave seven columns, 65 to 71; the spaces count as part of
    // the face.
    Button ok(65, 5, "  ~O~K   ", actionFinish);
    EXPECT_EQ(ok.x1, 65);
    EXPECT_EQ(ok.x2, 71);
    EXPECT_EQ(ok.y1, 5);
    EXPECT_EQ(ok.y2, 5);
    ok.drawBody(DrawState::normal);
    EXPECT_EQ(machine.rowText(5, 65, 72), "  OK   \xDC");
    // The lower shadow is shifted one column right: it covers 66 to 72 and leaves 65 and 73 blank.
    EXPECT_EQ(machine.rowText(6, 65, 73), " \xDF\xDF\xDF\xDF\xDF\xDF\xDF ");
    EXPECT_EQ(machine.attrAt(65, 5), 0x20);
    EXPECT_EQ(machine.attrAt(67, 5), 0x2E);  // the O
    EXPECT_EQ(machine.attrAt(68, 5), 0x20);
    EXPECT_EQ(machine.attrAt(72, 5), 0x10);  // black on the blue found there
    EXPECT_EQ(machine.attrAt(66, 6), 0x10);
    EXPECT_EQ(machine.attrAt(72, 6), 0x10);
    EXPECT_EQ(machine.attrAt(73, 6), 0x1E);
}

TEST_F(ButtonTest, MonochromeShadowIsDarkGrey) {
    machine.setColour(false);
    startFormLayers();
    screen->fill(1, 1, 20, 3, 0x70, ' ');
    Button b(2, 1, "~Y~es", actionFinish);
    b.drawBody(DrawState::normal);
    // Background 7 from the fill joined with foreground 8 gives 0x78. The face covers columns 2 to
    // 4, so its right-hand shadow is at column 5.
    EXPECT_EQ(machine.attrAt(3, 2), 0x78);
    EXPECT_EQ(machine.attrAt(5, 1), 0x78);
    EXPECT_EQ(machine.attrAt(2, 1), 0x0F);  // the Y
    EXPECT_EQ(machine.attrAt(3, 1), 0x07);
}

TEST_F(ButtonTest, FocusedFacePutsTheCursorInTheMiddle) {
    Button ok(65, 5, "  ~O~K   ", actionFinish);
    ok.setHotKey('O');
    // Tab does not press the button, yet enter still draws the focused face and places the cursor
    // at 65 + (71 - 65) / 2 = 68.
    EXPECT_EQ(ok.enter(keyTab, 0, 0), actionNone);
    EXPECT_EQ(machine.cursorColumn(), 68);
    EXPECT_EQ(machine.cursorRow(), 5);
    EXPECT_EQ(machine.attrAt(65, 5), 0x2F);
    EXPECT_EQ(machine.attrAt(67, 5), 0x2E);
}

TEST_F(ButtonTest, WhatPressesIt) {
    Button ok(10, 5, "~O~K", actionFinish);
    ok.setHotKey('O');
    // viaEnter chooses the method under test: enter gets the key that brought the focus here,
    // handleEvent a key typed while the button has it.
    struct Case {
        const char* name;
        bool viaEnter;
        KeyCode key;
        FormAction result;
    };
    const Case cases[] = {
        {"entered by its hot key", true, 'O', actionFinish},
        {"entered by a lower-case hot key", true, 'o', actionFinish},
        {"entered by a click", true, keyLeftClick, actionFinish},
        {"entered by Tab", true, keyTab, actionNone},
        {"entered with no key", true, 0, actionNone},
        {"Enter while focused", false, keyEnter, actionFinish},
        {"a click while focused", false, keyLeftClick, actionFinish},
        {"the space bar does not press it", false, ' ', actionNone},
        {"another key", false, 'x', actionNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FormAction result = c.viaEnter ? ok.enter(c.key, 0, 0) : ok.handleEvent(c.key, 0, 0);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(ButtonTest, HotKeyAndHitTestSetTheFlags) {
    Button abort(40, 12, "~A~bort", actionEscape);
    abort.setHotKey(altLetter('A'));
    Button help(50, 12, "~H~elp", actionHelp);
    help.setHotKey(altLetter('H'));
    Button ok(60, 12, "~O~K", actionFinish);
    ok.setHotKey('O');

    // A key that does not match must leave the flags as they were.
    EXPECT_FALSE(abort.matchesHotKey('x'));
    EXPECT_FALSE(escapeFlag);
    EXPECT_TRUE(abort.matchesHotKey(altLetter('A')));
    EXPECT_TRUE(escapeFlag);
    // Help's code clears escapeFlag as well as setting helpFlag, so the flags always describe the
    // latest match.
    EXPECT_TRUE(help.matchesHotKey(altLetter('H')));
    EXPECT_FALSE(escapeFlag);
    EXPECT_TRUE(helpFlag);
    // A finish code is neither escape nor help, so this hit clears the helpFlag left by the step
    // before.
    EXPECT_TRUE(ok.hitTest(61, 12));
    EXPECT_FALSE(escapeFlag);
    EXPECT_FALSE(helpFlag);
    // The five visible letters cover columns 40 to 44. Columns 39 and 45 are the nearest misses
    // and 44 is the last hit.
    EXPECT_FALSE(abort.hitTest(39, 12));
    EXPECT_FALSE(escapeFlag);
    EXPECT_FALSE(abort.hitTest(45, 12));
    EXPECT_FALSE(escapeFlag);
    EXPECT_TRUE(abort.hitTest(44, 12));
    EXPECT_TRUE(escapeFlag);
}

TEST_F(ButtonTest, AnInactiveButtonStillSetsTheFlagsFromItsHotKey) {
    // The derived class is needed to reach active_, which the test cannot set from outside.
    class Disabled : public Button {
    public:
        using Button::Button;
        void disable() { active_ = false; }
    };
    Disabled abort(40, 12, "~A~bort", actionEscape);
    abort.setHotKey(altLetter('A'));
    abort.disable();
    EXPECT_FALSE(abort.matchesHotKey(altLetter('A')));
    EXPECT_TRUE(escapeFlag);
}

TEST_F(ButtonTest, LongTextIsCutButTheFaceKeepsItsWidth) {
    // The text has 33 characters, 31 of them visible. The stored text is cut to 25, but the face
    // still ends at 1 + 31 - 1 = 31.
    const std::string text = "~L~" + std::string(30, 'x');
    Button b(1, 1, text, actionFinish);
    EXPECT_EQ(b.text().size(), 25u);
    EXPECT_EQ(b.x2, 31);
}

TEST_F(ButtonTest, HotKeyItem) {
    HotKeyItem help(keyF1, actionHelp);
    EXPECT_EQ(help.x1, 128);
    EXPECT_EQ(help.y2, 128);
    EXPECT_FALSE(help.active());
    EXPECT_FALSE(help.canFocus());
    // Even its own coordinates are no hit: the item answers to its key and not to the mouse.
    EXPECT_FALSE(help.hitTest(128, 128));
    EXPECT_FALSE(help.matchesHotKey(static_cast<KeyCode>(keyF1 + 1)));
    EXPECT_FALSE(helpFlag);
    EXPECT_TRUE(help.matchesHotKey(keyF1));
    EXPECT_TRUE(helpFlag);
    EXPECT_EQ(help.enter(keyF1, 0, 0), actionHelp);
    // The action comes from enter alone; the same key sent to handleEvent yields nothing.
    EXPECT_EQ(help.handleEvent(keyF1, 0, 0), actionNone);

    HotKeyItem close(keyEsc, actionFinish);
    // Set beforehand so that the match can be seen to clear it: the flag follows the action code,
    // not the Esc key.
    escapeFlag = true;
    EXPECT_TRUE(close.matchesHotKey(keyEsc));
    EXPECT_FALSE(escapeFlag);
    EXPECT_FALSE(helpFlag);
}

TEST_F(ButtonTest, ControlKeys) {
    ControlKeys keys;
    EXPECT_FALSE(keys.active());
    EXPECT_FALSE(keys.canFocus());
    struct Case {
        KeyCode key;
        bool matches;
        FormAction action;
        bool escape;
    };
    const Case defaults[] = {
        {keyF10, true, actionFinish, false},
        {keyTab, true, actionNext, false},
        {keyShiftTab, true, actionPrevious, false},
        {keyEsc, true, actionEscape, true},
        {'x', false, actionNone, false},
    };
    for (const Case& c : defaults) {
        SCOPED_TRACE(c.key);
        // Cleared for each case, or the Esc case would leave it set for the one after it.
        escapeFlag = false;
        EXPECT_EQ(keys.matchesHotKey(c.key), c.matches);
        EXPECT_EQ(keys.enter(c.key, 0, 0), c.action);
        EXPECT_EQ(escapeFlag, c.escape);
    }

    keys.setKeys('N', 'P', 'F', 'Q');
    EXPECT_EQ(keys.nextKey(), 'N');
    EXPECT_EQ(keys.previousKey(), 'P');
    EXPECT_EQ(keys.finishKey(), 'F');
    EXPECT_EQ(keys.escapeKey(), 'Q');
    EXPECT_FALSE(keys.matchesHotKey(keyTab));
    EXPECT_FALSE(keys.matchesHotKey('n'));  // the form upper-cases before it asks
    // Unlike matchesHotKey, enter accepts the lower-case letter.
    EXPECT_EQ(keys.enter('n', 0, 0), actionNext);
    EXPECT_EQ(keys.enter('f', 0, 0), actionFinish);
    // Set beforehand to show that a match here leaves helpFlag alone, where a button would clear
    // it.
    helpFlag = true;
    escapeFlag = false;
    EXPECT_TRUE(keys.matchesHotKey('Q'));
    EXPECT_TRUE(escapeFlag);
    EXPECT_TRUE(helpFlag);  // only escape is touched
}

TEST_F(ButtonTest, AltOOnOkLeavesTheFieldThenFinishes) {
    // A minimal item that takes the focus, yields no action and counts how often it is left. The
    // finish can therefore come only from the button.
    struct Field : LabelledItem {
        Field() { x1 = 10, y1 = 3, x2 = 20, y2 = 3; }
        FormAction enter(KeyCode, uint8_t, uint8_t) override { return actionNone; }
        bool leave() override {
            ++leaves;
            return true;
        }
        int leaves = 0;
    };
    Field field;
    Button ok(40, 12, "~O~K", actionFinish);
    ok.setHotKey(altLetter('O'));
    Form form;
    form.addItem(&field);
    form.addItem(&ok);
    machine.key(altLetter('O'));
    EXPECT_EQ(form.run(), actionFinish);
    // Exactly one call shows that the hot key goes through the field's leave and does not skip it
    // or repeat it.
    EXPECT_EQ(field.leaves, 1);
    EXPECT_EQ(form.currentItem(), &ok);
}

}  // namespace
