/*
 * Drives the display over a scripted platform whose colours and rows change before and after
 * startDisplay. That separates what is fixed at creation, the adapter and the depth, from what is
 * asked anew, the colours. The fixture installs the platform first, because startDisplay builds
 * the display from it.
 */
#include "screen/display.h"

#include <gtest/gtest.h>

#include "platform/scripted_platform.h"

namespace {

class CountingPlatform : public ScriptedPlatform {
public:
    // Counts the call and still lets the base class act, so the depth read back afterwards has
    // really changed.
    void resetTo25Rows() override {
        ++resets;
        ScriptedPlatform::resetTo25Rows();
    }
    int resets = 0;
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { installPlatform(&p); }
    CountingPlatform p;
};

TEST_F(DisplayTest, TheAdapterFollowsTheDevicesColours) {
    struct Case {
        const char* name;
        bool colourAtStart;
        bool colourLater;
        AdapterType adapter;
        bool isColour;
    };
    const Case cases[] = {
        {"colour device", true, true, AdapterType::VgaColour, true},
        {"colour device switched to black and white", true, false, AdapterType::VgaColour, false},
        {"device without colours", false, false, AdapterType::VgaMono, false},
        {"a monochrome adapter stays monochrome", false, true, AdapterType::VgaMono, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.setColour(c.colourAtStart);
        startDisplay();
        // Switched after creation: the adapter must keep its first value, and a VgaMono one
        // answers no even when the platform now has colours.
        p.setColour(c.colourLater);
        EXPECT_EQ(display->adapterType(), c.adapter);
        EXPECT_EQ(display->isColour(), c.isColour);
    }
}

TEST_F(DisplayTest, ColoursAreAskedAnewAtEveryCall) {
    startDisplay();
    EXPECT_TRUE(display->isColour());
    p.setColour(false);
    EXPECT_FALSE(display->isColour());
    p.setColour(true);
    EXPECT_TRUE(display->isColour());
}

TEST_F(DisplayTest, SizeAndCells) {
    startDisplay();
    EXPECT_EQ(display->width(), 80);
    EXPECT_EQ(display->depth(), 25);
    EXPECT_EQ(display->videoBuffer(), p.videoCells());
}

TEST_F(DisplayTest, BackTo25Rows) {
    struct Case {
        int rows;
        int resets;
    };
    const Case cases[] = {{25, 0}, {43, 1}, {50, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // The platform lives through the whole loop, so the count starts again for each case.
        p.resets = 0;
        p.setRows(c.rows);
        startDisplay();
        EXPECT_EQ(display->depth(), c.rows);
        display->resetTo25Lines();
        EXPECT_EQ(display->depth(), 25);
        EXPECT_EQ(p.textRows(), 25);
        EXPECT_EQ(p.resets, c.resets);
        EXPECT_EQ(display->width(), 80);
    }
}

TEST_F(DisplayTest, StartingAgainMakesAFreshDisplay) {
    p.setRows(50);
    startDisplay();
    p.setRows(25);
    // The first display held 50 rows; 25 can only come from a new reading of the platform.
    startDisplay();
    EXPECT_EQ(display->depth(), 25);
}

}  // namespace
