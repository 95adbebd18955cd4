#include "form/key_items.h"

#include "form/button.h"
#include "form/form.h"
#include "input/character_classes.h"

namespace {

// No screen cell reaches it, so the item is never drawn over or hit.
constexpr uint8_t offScreen = 128;

}  // namespace

HotKeyItem::HotKeyItem(KeyCode key, FormAction code) : code_(code) {
    x1 = y1 = x2 = y2 = offScreen;
    hotKey_ = key;
}

bool HotKeyItem::matchesHotKey(KeyCode key) {
    if (key != hotKey_) return false;
    setFlagsFromCode(code_);
    return true;
}

FormAction HotKeyItem::enter(KeyCode, uint8_t, uint8_t) { return code_; }

void ControlKeys::setKeys(KeyCode next, KeyCode previous, KeyCode finish, KeyCode escape) {
    nextKey_ = next;
    previousKey_ = previous;
    finishKey_ = finish;
    escapeKey_ = escape;
}

bool ControlKeys::matchesHotKey(KeyCode key) {
    // Escape must win over the current item's leave, so it is flagged right here.
    if (key == escapeKey_) escapeFlag = true;
    return key == finishKey_ || key == nextKey_ || key == previousKey_ || key == escapeKey_;
}

FormAction ControlKeys::enter(KeyCode key, uint8_t, uint8_t) {
    key = characterClasses->upperCaseKey(key);
    if (key == finishKey_) return actionFinish;
    if (key == nextKey_) return actionNext;
    if (key == previousKey_) return actionPrevious;
    if (key == escapeKey_) return actionEscape;
    return actionNone;
}
