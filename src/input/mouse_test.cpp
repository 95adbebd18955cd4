/*
 * Queues presses, pauses, releases and keys on the scripted platform `p`, then checks what the
 * global mouse makes of them. Reports stay queued until status(), getKey() or waitForRelease()
 * polls, so the order of those calls decides what each check sees. Timing is measured on the
 * platform's own clock, `p.now`.
 */
#include "input/mouse.h"

#include <gtest/gtest.h>

#include "input/input_test_support.h"
#include "input/keyboard.h"
#include "platform/scripted_platform.h"

namespace {

using MouseTest = KeyboardFixture;

TEST_F(MouseTest, DetectionAndInitialFields) {
    EXPECT_TRUE(mouse->present());
    EXPECT_EQ(mouse->buttonCount(), 3);
    EXPECT_EQ(mouse->driverInterrupt(), 0x33);
    EXPECT_FALSE(mouse->visible());
    EXPECT_FALSE(p.pointerVisible);

    p.setMouse(true, 2);
    // The mouse reads its button count in its constructor, so the new setup shows only after a
    // fresh start.
    startKeyboard();
    EXPECT_EQ(mouse->buttonCount(), 2);
    EXPECT_EQ(keyboard->buttonCount(), 2);
}

TEST_F(MouseTest, ShowAndHideComeInPairs) {
    struct Case {
        const char* name;
        const char* calls;  // s show, h hide
        bool visible;
    };
    // Visibility is a flag and not a counter, so a single hide undoes two shows, and a hide while
    // hidden leaves no debt for the next show.
    const Case cases[] = {
        {"show", "s", true},
        {"two shows, one hide", "ssh", false},
        {"hide while hidden", "h", false},
        {"hide, show", "hs", true},
        {"show, hide, hide, show", "shhs", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with a hidden pointer, so the state one case ends in does not carry
        // over to the next.
        startKeyboard();
        for (const char* call = c.calls; *call != '\0'; ++call) {
            if (*call == 's') {
                mouse->show();
            } else {
                mouse->hide();
            }
        }
        EXPECT_EQ(mouse->visible(), c.visible);
        EXPECT_EQ(p.pointerVisible, c.visible);
    }
}

TEST_F(MouseTest, InArea) {
    struct Case {
        int column, row;
        bool shown;
        bool expected;
    };
    // The rectangle tested is columns 10 to 20 of row 5 alone: columns 9 and 21 and rows 4 and 6
    // miss it by one, and a hidden pointer is never inside.
    const Case cases[] = {
        {10, 5, true, true},  {20, 5, true, true},   {15, 5, true, true},
        {21, 5, true, false}, {9, 5, true, false},   {10, 4, true, false},
        {10, 6, true, false}, {10, 5, false, false}, {20, 5, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " shown " << c.shown);
        p.moveTo(c.column, c.row);
        // inArea() looks at the stored cell, so a poll must pick up the move first.
        mouse->status();
        if (c.shown) {
            mouse->show();
        } else {
            mouse->hide();
        }
        EXPECT_EQ(mouse->inArea(10, 5, 20, 5), c.expected);
    }
}

TEST_F(MouseTest, InAreaAndPositionDoNotTakeReports) {
    p.click(40, 12);
    mouse->show();
    EXPECT_FALSE(mouse->inArea(40, 12, 40, 12)) << "no poll has seen the pointer there yet";
    uint8_t column = 0, row = 0;
    mouse->position(column, row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);
    // getKey() polls the mouse on its way to the click, which is what moves the stored cell from
    // (1, 1) to (40, 12).
    keyboard->getKey();
    EXPECT_EQ(keyboard->lastKey(), keyLeftClick) << "the click is still there for getKey";
    mouse->position(column, row);
    EXPECT_EQ(column, 40);
    EXPECT_EQ(row, 12);
    EXPECT_TRUE(mouse->inArea(40, 12, 40, 12));
}

TEST_F(MouseTest, StatusAndCounts) {
    p.press(80, 25, buttonRight);
    p.release(80, 25, buttonRight);
    // One poll applies one report, so this one sees the press and the next one the release, though
    // both were queued beforehand.
    const MouseStatus held = mouse->status();
    EXPECT_TRUE(held.right);
    EXPECT_FALSE(held.left);
    EXPECT_EQ(held.column, 80);
    EXPECT_EQ(held.row, 25);
    EXPECT_FALSE(mouse->status().right);
    EXPECT_EQ(mouse->pressInfo(buttonRight).count, 1);
    EXPECT_EQ(mouse->releaseInfo(buttonRight).count, 1);
    EXPECT_EQ(mouse->releaseInfo(buttonRight).count, 0) << "reading clears the count";
    EXPECT_EQ(mouse->pressInfo(buttonMiddle).count, 0);
}

TEST_F(MouseTest, WaitForReleaseWaitsAndClearsReleases) {
    const int64_t start = p.now;
    p.press(5, 5);
    p.pause(300);
    p.release(5, 5);
    // The key is scripted behind the release, so no keystroke waits during the hold and the wait
    // is left to the platform.
    p.key('k');
    mouse->status();
    mouse->waitForRelease();
    EXPECT_EQ(p.now - start, 300);
    EXPECT_FALSE(mouse->status().left);
    EXPECT_EQ(mouse->releaseInfo(buttonLeft).count, 0);
}

TEST_F(MouseTest, WaitForReleaseWithAKeyWaitingDoesNotSpin) {
    const int64_t start = p.now;
    // With the key first in the script, the wait is made of 20 ms steps. The release at 100 ms is
    // then noticed less than one step late, and well before the 500 ms after which the hold would
    // be ended. The key itself must still be there afterwards.
    p.key('k');
    p.press(5, 5);
    p.pause(100);
    p.release(5, 5);
    mouse->waitForRelease();
    EXPECT_GE(p.now - start, 100);
    EXPECT_LT(p.now - start, 100 + 20);
    EXPECT_TRUE(p.keyWaiting());
}

TEST_F(MouseTest, NoMouse) {
    p.setMouse(false);
    startKeyboard();
    p.press(7, 8);
    EXPECT_FALSE(mouse->present());
    EXPECT_EQ(mouse->buttonCount(), 0);
    mouse->show();
    EXPECT_FALSE(mouse->visible());
    EXPECT_FALSE(p.pointerVisible);
    const MouseStatus s = mouse->status();
    EXPECT_FALSE(s.left || s.right || s.middle);
    EXPECT_EQ(s.column, 1);
    EXPECT_EQ(s.row, 1);
    // Values that differ from the default cell (1, 1), so a write to either output would show.
    uint8_t column = 33, row = 44;
    mouse->position(column, row);
    EXPECT_EQ(column, 33) << "outputs unchanged";
    EXPECT_EQ(row, 44);
    EXPECT_FALSE(mouse->inArea(1, 1, 80, 25));
    mouse->waitForRelease();  // returns at once
    EXPECT_EQ(mouse->pressInfo(buttonLeft).count, 0);
}

}  // namespace
