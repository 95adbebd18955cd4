// What the tests of the form engine and everything above it share: a fresh scripted machine
// with every layer up to the form engine started, in the application's order.
#pragma once

#include <gtest/gtest.h>

#include "form/form_item.h"
#include "form/form_look.h"
#include "platform/scripted_platform.h"
#include "screen/screen.h"
#include "windows/window_test_support.h"

inline void startFormLayers() {
    startWindowLayers();
    startFormEngine();
}

// Machine: the scripted platform, or one that records more of what the program did.
template <class Machine = ScriptedPlatform>
class FormFixture : public ::testing::Test {
protected:
    void SetUp() override {
        installPlatform(&machine);
        startFormLayers();
    }

    Machine machine;
};

// The same on a blank screen: spaces in attribute 07h.
template <class Machine = ScriptedPlatform>
class BlankFormFixture : public FormFixture<Machine> {
protected:
    void SetUp() override {
        FormFixture<Machine>::SetUp();
        screen->clear(0x07, ' ');
    }
};

// A labelled item on one row, `width` cells from `column`, that a test can switch off.
class OneRowItem : public LabelledItem {
public:
    OneRowItem(uint8_t column, uint8_t row, uint8_t width) {
        x1 = column;
        y1 = row;
        x2 = static_cast<uint8_t>(column + width - 1);
        y2 = row;
    }
    void setActive(bool on) { active_ = on; }
};
