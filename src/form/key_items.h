// Invisible items that turn keys into form actions: a single hot key anywhere in the form,
// and the form's four navigation keys.
#pragma once

#include "form/form_item.h"
#include "input/key_codes.h"

// Yields code when its key is pressed; never drawn, focused or hit by the mouse.
class HotKeyItem : public FormItem {
public:
    HotKeyItem(KeyCode key, FormAction code);

    bool matchesHotKey(KeyCode key) override;
    FormAction enter(KeyCode key, uint8_t column, uint8_t row) override;

    FormAction code() const { return code_; }

private:
    FormAction code_;
};

// The keys for next item, previous item, finish and escape (Tab, Shift-Tab, F10, Esc).
class ControlKeys : public FormItem {
public:
    ControlKeys() = default;

    bool matchesHotKey(KeyCode key) override;
    FormAction enter(KeyCode key, uint8_t column, uint8_t row) override;

    void setKeys(KeyCode next, KeyCode previous, KeyCode finish, KeyCode escape);

    KeyCode finishKey() const { return finishKey_; }
    KeyCode nextKey() const { return nextKey_; }
    KeyCode previousKey() const { return previousKey_; }
    KeyCode escapeKey() const { return escapeKey_; }

private:
    KeyCode finishKey_ = keyF10;
    KeyCode nextKey_ = keyTab;
    KeyCode previousKey_ = keyShiftTab;
    KeyCode escapeKey_ = keyEsc;
};
