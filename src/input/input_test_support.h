// What the input tests share: a fresh scripted platform with the keyboard layer started on it.
#pragma once

#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "platform/scripted_platform.h"

class KeyboardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        installPlatform(&p);
        startKeyboard();
    }
    // The platform dies with the fixture: nothing may reach it afterwards.
    void TearDown() override { installPlatform(nullptr); }

    ScriptedPlatform p;
};
