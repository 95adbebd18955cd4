/*
 * Checks the mouse bookkeeping on a bare MouseDriver, then the scripted platform's clock and key
 * codes. The mouse tests push reports first and poll afterwards, since a report changes nothing
 * until the poll that applies it, and the press and release counts are read after the polls that
 * make them. For the scripted platform, time is the field now, compared with its value at the
 * start.
 */
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include "platform/scripted_platform.h"

TEST(MouseDriver, AppliesOneReportPerPoll) {
    MouseDriver driver;
    driver.push({MouseTransition::Kind::press, buttonLeft, 10, 5});
    driver.push({MouseTransition::Kind::release, buttonLeft, 10, 5});
    const MouseStatus first = driver.poll();
    EXPECT_TRUE(first.left);
    EXPECT_TRUE(first.fresh);
    EXPECT_EQ(first.column, 10);
    EXPECT_EQ(first.row, 5);
    const MouseStatus second = driver.poll();
    EXPECT_FALSE(second.left);
    EXPECT_TRUE(second.fresh);
    // With the queue empty a poll still answers the state, but not as fresh.
    EXPECT_FALSE(driver.poll().fresh);
    EXPECT_EQ(driver.pressInfo(buttonLeft).count, 1);
    EXPECT_EQ(driver.pressInfo(buttonLeft).count, 0) << "reading clears the count";
    EXPECT_EQ(driver.releaseInfo(buttonLeft).count, 1);
    EXPECT_EQ(driver.releaseInfo(buttonRight).count, 0);
    EXPECT_EQ(driver.releaseInfo(7).count, 0) << "an unknown button counts nothing";
}

TEST(MouseDriver, AWheelNotchIsReportedByThePollThatAppliesIt) {
    MouseDriver d;
    d.push({MouseTransition::Kind::press, buttonLeft, 3, 3});
    // The wheel reports name buttonLeft too, but the wheel ignores the button: one press is
    // counted at the end.
    d.push({MouseTransition::Kind::wheelDown, buttonLeft, 7, 8});
    d.push({MouseTransition::Kind::wheelUp, buttonLeft, 9, 8});
    EXPECT_EQ(d.poll().wheel, 0);
    const MouseStatus down = d.poll();
    EXPECT_EQ(down.wheel, 1);
    EXPECT_TRUE(down.left) << "the wheel leaves the buttons as they were";
    EXPECT_EQ(down.column, 7);
    EXPECT_EQ(down.row, 8);
    EXPECT_EQ(d.poll().wheel, -1);
    const MouseStatus quiet = d.poll();
    EXPECT_EQ(quiet.wheel, 0);
    EXPECT_FALSE(quiet.fresh);
    EXPECT_EQ(d.pressInfo(buttonLeft).count, 1);
}

TEST(MouseDriver, LettingGoOfHeldButtonsActsAsTheirReleases) {
    MouseDriver driver;
    driver.push({MouseTransition::Kind::press, buttonLeft, 10, 5});
    driver.push({MouseTransition::Kind::press, buttonRight, 10, 5});
    driver.push({MouseTransition::Kind::move, buttonLeft, 12, 6});
    // releaseHeld looks at the buttons as applied, so the three reports have to be polled first.
    for (int i = 0; i < 3; ++i) driver.poll();
    driver.releaseHeld();
    EXPECT_TRUE(driver.pending()) << "queued as reports, applied one per poll";
    // Releases are queued by button number, left (0) before right (1), so right is still held
    // here.
    const MouseStatus first = driver.poll();
    EXPECT_TRUE(first.fresh);
    EXPECT_FALSE(first.left);
    EXPECT_TRUE(first.right);
    const MouseStatus second = driver.poll();
    EXPECT_FALSE(second.right);
    EXPECT_EQ(second.column, 12) << "let go where the pointer is";
    EXPECT_EQ(second.row, 6);
    EXPECT_FALSE(driver.poll().fresh);
    EXPECT_EQ(driver.releaseInfo(buttonLeft).count, 1);
    EXPECT_EQ(driver.releaseInfo(buttonRight).count, 1);
    EXPECT_EQ(driver.releaseInfo(buttonMiddle).count, 0) << "only held buttons are let go";

    driver.releaseHeld();
    EXPECT_FALSE(driver.pending()) << "nothing held: nothing to let go";
    // A release that turns up late after all changes nothing more.
    driver.push({MouseTransition::Kind::release, buttonLeft, 12, 6});
    driver.poll();
    EXPECT_EQ(driver.releaseInfo(buttonLeft).count, 0);
}

TEST(ScriptedPlatform, ClockMovesOnlyWhenWaiting) {
    ScriptedPlatform p;
    const int64_t start = p.now;
    p.pause(300);
    p.key('a');
    EXPECT_FALSE(p.keyWaiting()) << "the key lies 300 ms ahead";
    // Times out with the key still 200 ms away; the wait without limit then runs on to the key at
    // start + 300.
    p.waitForInput(100);
    EXPECT_EQ(p.now, start + 100);
    p.waitForInput(-1);
    EXPECT_EQ(p.now, start + 300);
    EXPECT_TRUE(p.keyWaiting());
    EXPECT_EQ(p.readKey().character, 'a');
    // With the script used up, a wait without limit would have no end, so an exception is expected
    // instead.
    EXPECT_THROW(p.waitForInput(-1), ScriptExhausted);
    EXPECT_THROW(p.readKey(), ScriptExhausted);
    EXPECT_THROW(p.endProgram(3), ProgramEnded);
}

TEST(ScriptedPlatform, KeyCodesBecomeKeystrokes) {
    struct Case {
        uint16_t code;
        uint8_t character, scan, shift;
    };
    // 324, 271 and 388 are 256 plus the scan code: 324 - 256 = 68 = 0x44. The codes with a
    // modifier do not follow that sum: 407 - 256 is 0x97, but scan 0x47 with Alt is expected.
    const Case cases[] = {
        {'a', 'a', 0, 0},          {13, 13, 0x1C, 0},        {324, 0, 0x44, 0},
        {271, 0, 0x0F, 0},         {407, 0, 0x47, shiftAlt}, {428, 0, 0x48, shiftLeft},
        {447, 0, 0x47, shiftCtrl}, {388, 0, 0x84, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const KeyStroke k = strokeForKey(c.code);
        EXPECT_EQ(k.character, c.character);
        EXPECT_EQ(k.scan, c.scan);
        EXPECT_EQ(k.shift, c.shift);
    }
}
