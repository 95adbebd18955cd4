// What the field tests share: a fresh scripted machine with every layer the fields stand on,
// and key scripts written as text ("ab{Left}{Del}").
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "form/form_item.h"
#include "form/form_look.h"
#include "form/form_test_support.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "platform/scripted_platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "util/strings.h"
#include "windows/window_look.h"

// Characters stand for themselves; a name in braces for a key: {BS} {Del} {Home} {End} {Left}
// {Right} {Up} {Down} {Ins} {Enter} {AltD} {Dbl} (the left double-click) {Tab} {F10} {Esc}.
inline std::vector<KeyCode> keyScript(std::string_view script) {
    struct Named {
        std::string_view name;
        KeyCode key;
    };
    static constexpr Named names[] = {
        {"BS", keyBackspace},     {"Del", keyDel},
        {"Home", keyHome},        {"End", keyEnd},
        {"Left", keyLeft},        {"Right", keyRight},
        {"Ins", keyIns},          {"Enter", keyEnter},
        {"AltD", altLetter('D')}, {"Dbl", keyLeftDoubleClick},
        {"Tab", keyTab},          {"F10", keyF10},
        {"Esc", keyEsc},          {"Up", keyUp},
        {"Down", keyDown},
    };
    std::vector<KeyCode> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] != '{') {
            keys.push_back(static_cast<uint8_t>(script[i]));
            continue;
        }
        const std::size_t end = script.find('}', i);
        if (end == std::string_view::npos) {
            ADD_FAILURE() << "unclosed key name in \"" << script << "\"";
            break;
        }
        const std::string_view name = script.substr(i + 1, end - i - 1);
        KeyCode key = keyNone;
        for (const Named& n : names) {
            if (n.name == name) key = n.key;
        }
        EXPECT_NE(key, keyNone) << "unknown key {" << name << "}";
        keys.push_back(key);
        i = end;
    }
    return keys;
}

// Hands each key of the script to the item; answers what each returned, one digit a key.
inline std::string handKeys(FormItem& item, std::string_view script) {
    std::string actions;
    for (KeyCode key : keyScript(script)) actions += std::to_string(item.handleEvent(key, 0, 0));
    return actions;
}

// Keeps the screen as it was when the program last read a key, so that a box the program
// showed and took away again can still be looked at.
class KeyScreensPlatform : public ScriptedPlatform {
public:
    KeyStroke readKey() override {
        screensAtKeys.push_back(rows(1, 1, screenColumns, screenRows));
        return ScriptedPlatform::readKey();
    }
    const std::vector<std::string>& screenAtLastKey() const { return screensAtKeys.back(); }
    // The first screen, as a key was read, that shows the text; empty when none did.
    std::vector<std::string> screenShowing(std::string_view text) const {
        for (const auto& screenRows : screensAtKeys) {
            for (const auto& row : screenRows) {
                if (row.find(text) != std::string::npos) return screenRows;
            }
        }
        return {};
    }
    std::vector<std::vector<std::string>> screensAtKeys;
};

// The refusal beeps the program sounded: the 2000 Hz tones.
inline int beepsIn(const ScriptedPlatform& machine) {
    int n = 0;
    for (const auto& [at, hertz] : machine.tones) n += hertz == 2000 ? 1 : 0;
    return n;
}

class FieldTest : public BlankFormFixture<KeyScreensPlatform> {
protected:
    void SetUp() override {
        BlankFormFixture::SetUp();
        startNumberFormat();
        // A visible fill character keeps the expected rows readable.
        formLook->setFillChar('.');
    }

    // The characters of columns x .. x + width - 1 of a row.
    std::string shown(int x, int y, int width) const {
        return machine.rowText(y, x, x + width - 1);
    }
    int cursorColumn() { return machine.cursorColumn(); }

    // Scripts every key for the platform's keyboard.
    void script(std::string_view keys) {
        for (KeyCode key : keyScript(keys)) machine.key(key);
    }
};
