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
    EXPECT_FALSE(driver.poll().fresh);
    EXPECT_EQ(driver.pressInfo(buttonLeft).count, 1);
    EXPECT_EQ(driver.pressInfo(buttonLeft).count, 0) << "reading clears the count";
    EXPECT_EQ(driver.releaseInfo(buttonLeft).count, 1);
    EXPECT_EQ(driver.releaseInfo(buttonRight).count, 0);
    EXPECT_EQ(driver.releaseInfo(7).count, 0) << "an unknown button counts nothing";
}

TEST(ScriptedPlatform, ClockMovesOnlyWhenWaiting) {
    ScriptedPlatform p;
    const int64_t start = p.now;
    p.pause(300);
    p.key('a');
    EXPECT_FALSE(p.keyWaiting()) << "the key lies 300 ms ahead";
    p.waitForInput(100);
    EXPECT_EQ(p.now, start + 100);
    p.waitForInput(-1);
    EXPECT_EQ(p.now, start + 300);
    EXPECT_TRUE(p.keyWaiting());
    EXPECT_EQ(p.readKey().character, 'a');
    EXPECT_THROW(p.waitForInput(-1), ScriptExhausted);
    EXPECT_THROW(p.readKey(), ScriptExhausted);
    EXPECT_THROW(p.endProgram(3), ProgramEnded);
}

TEST(ScriptedPlatform, KeyCodesBecomeKeystrokes) {
    struct Case {
        uint16_t code;
        uint8_t character, scan, shift;
    };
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
