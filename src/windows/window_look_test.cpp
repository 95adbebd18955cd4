/*
 * Checks that the window colours follow the kind of display and that the two sounds play the right
 * tones for the right time. A scripted platform stands in for the machine: its clock advances
 * while a sound waits, and it records each tone with its time.
 */
#include "windows/window_look.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/scripted_platform.h"
#include "screen/display.h"

namespace {

class WindowLookTest : public ::testing::Test {
protected:
    void SetUp() override { installPlatform(&p); }
    void TearDown() override { installPlatform(nullptr); }

    // Tones relative to the start of the sound.
    std::vector<std::pair<int64_t, int>> tonesSince(int64_t start) const {
        std::vector<std::pair<int64_t, int>> result;
        // The clock need not start at zero, so times are made relative; a tone of 0 Hz marks
        // silence.
        for (const auto& [at, hertz] : p.tones) result.emplace_back(at - start, hertz);
        return result;
    }

    ScriptedPlatform p;
};

TEST_F(WindowLookTest, ColoursFollowTheDisplay) {
    struct Case {
        const char* name;
        bool colour;
        Attr border, body, title, icon;
    };
    const Case cases[] = {
        {"colour: a red panel", true, 0x4C, 0x4F, 0x4E, 0x43},
        {"monochrome: reverse video", false, 0x70, 0x70, 0x70, 0x70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The colour setting comes first because the look is chosen once, when startWindowLook
        // runs.
        p.setColour(c.colour);
        startDisplay();
        startWindowLook();
        EXPECT_EQ(windowLook->borderAttr(), c.border);
        EXPECT_EQ(windowLook->bodyAttr(), c.body);
        EXPECT_EQ(windowLook->titleAttr(), c.title);
        EXPECT_EQ(windowLook->iconAttr(), c.icon);
        EXPECT_EQ(windowLook->moveKey(), keyCtrlF5);
    }
}

TEST_F(WindowLookTest, BeepPlaysItsToneAndReturnsAfter100Ms) {
    const int64_t start = p.now;
    beep();
    EXPECT_EQ(p.now - start, 100);
    EXPECT_EQ(tonesSince(start), (std::vector<std::pair<int64_t, int>>{{0, 2000}, {100, 0}}));
}

TEST_F(WindowLookTest, BleepFallsAndReturnsAfter250Ms) {
    const int64_t start = p.now;
    bleep();
    EXPECT_EQ(p.now - start, 250);
    // 800 Hz for 150 ms and then 600 Hz for 100 ms make up the 250 ms.
    EXPECT_EQ(tonesSince(start),
              (std::vector<std::pair<int64_t, int>>{{0, 800}, {150, 600}, {250, 0}}));
}

}  // namespace
