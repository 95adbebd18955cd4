#include "input/keyboard.h"

#include "input/character_classes.h"
#include "input/mouse.h"

GlobalObject<Keyboard> keyboard;

namespace {

// The code for each combination of released buttons: bit 0 left, bit 1 right, bit 2 middle.
constexpr KeyCode releasedButtonsCode[8] = {
    keyNone,        keyLeftClick,         keyRightClick,         keyLeftRightButtons,
    keyMiddleClick, keyLeftMiddleButtons, keyRightMiddleButtons, keyAllButtons};

// Pause that lets the mouse settle before its stale counts are cleared.
constexpr int settleMs = 20;

constexpr KeyCode firstKeypadKey = keyHome;
constexpr KeyCode lastKeypadKey = keyDel;

}  // namespace

void startKeyboard() {
    // The keyboard was made for the mouse there was: all three go before any is made again.
    keyboard.release();
    mouse.release();
    characterClasses.release();

    characterClasses.make();
    mouse.make();
    keyboard.make();
}

Keyboard::Keyboard() {
    mouseInUse_ = mouse != nullptr && mouse->present();
    buttonCount_ = mouseInUse_ ? mouse->buttonCount() : 0;
    enhanced_ = platform().enhancedKeyboard();
}

bool Keyboard::keyPressed() const { return platform().keyWaiting(); }
bool Keyboard::altDown() const { return (platform().shiftState() & shiftAlt) != 0; }
bool Keyboard::ctrlDown() const { return (platform().shiftState() & shiftCtrl) != 0; }
bool Keyboard::shiftDown() const {
    return (platform().shiftState() & (shiftLeft | shiftRight)) != 0;
}

void Keyboard::getKey() {
    KeyCode code = keyNone;
    uint16_t paste = 0;
    for (;;) {
        const MousePoll poll = mouseInUse_ ? pollMouse() : MousePoll{};
        if (poll.event) {
            code = poll.code;
            break;
        }
        // A poll that applied a report may have more behind it: the mouse reports already
        // there are taken before any keystroke, and only a quiet poll waits.
        if (poll.fresh) continue;
        if (!poll.held && platform().keyWaiting()) {
            code = readKeyCode();
            paste = strokePaste_;
            if (code != keyNone) break;
            continue;
        }
        // Nothing from the user: work that woke the wait has its turn.
        if (platform().takeWake()) {
            code = keyWake;
            break;
        }
        if (mouseInUse_) {
            mouse->waitForReport(poll.waitMs);
        } else {
            platform().waitForInput(-1);
        }
    }
    lastKey_ = code;
    paste_ = paste;
    lastColumn_ = pollColumn_;
    lastRow_ = pollRow_;
}

Keyboard::MousePoll Keyboard::pollMouse() {
    MousePoll result;
    const int32_t now = platform().ticks();
    const int64_t nowMs = platform().milliseconds();
    const MouseStatus status = mouse->status();
    pollColumn_ = status.column;
    pollRow_ = status.row;
    result.fresh = status.fresh;
    result.held = status.left || status.right || status.middle;
    if (status.wheel != 0) {
        // A notch is an event of its own: no click, and no part of a double-click.
        heldAtLastPoll_ = result.held;
        result.event = true;
        result.code = status.wheel < 0 ? keyWheelUp : keyWheelDown;
        return result;
    }
    const bool released = status.fresh && !result.held && heldAtLastPoll_;
    heldAtLastPoll_ = result.held;
    if (!result.held) {
        // On the PC every poll that saw the button held renewed the time stamp, up to the
        // moment it went up; the poll that applies the release stands for the last of them,
        // so the double-click interval runs from the release however long the press was.
        if (released) lastEventTicks_ = now;
        return result;
    }

    const bool newPress = mouse->pressSerial() != eventPressSerial_;
    if (!newPress && nowMs < nextRepeatMs_) {
        // The repeat holds back the code, not the renewal of the time stamp.
        lastEventTicks_ = now;
        result.waitMs = static_cast<int>(nextRepeatMs_ - nowMs);
        return result;
    }
    eventPressSerial_ = mouse->pressSerial();
    nextRepeatMs_ = nowMs + (newPress ? mouseRepeatDelayMs : mouseRepeatIntervalMs);
    result.event = true;
    result.code = translateButtons(now, status);
    return result;
}

KeyCode Keyboard::translateButtons(int32_t now, const MouseStatus& status) {
    KeyCode code = keyNone;
    // Signed 32-bit difference; a negative one (the tick count wrapped) counts as within.
    const auto elapsed =
        static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(lastEventTicks_));
    if (elapsed <= doubleClickTicks) {
        const bool r0 = mouse->releaseInfo(buttonLeft).count > 0;
        const bool r1 = mouse->releaseInfo(buttonRight).count > 0;
        const bool r2 = buttonCount_ > 2 && mouse->releaseInfo(buttonMiddle).count > 0;
        code = releasedButtonsCode[(r0 ? 1 : 0) + (r1 ? 2 : 0) + (r2 ? 4 : 0)];
        if (status.column == lastColumn_ && status.row == lastRow_) {
            if (r0 && lastKey_ == keyLeftClick) {
                code = keyLeftDoubleClick;
            } else if (r1 && lastKey_ == keyRightClick) {
                code = keyRightDoubleClick;
            } else if (r2 && lastKey_ == keyMiddleClick) {
                code = keyMiddleDoubleClick;
            }
        }
    } else {
        platform().sleepMs(settleMs);
        for (int button = 0; button < 3; ++button) mouse->pressInfo(button);
        for (int button = 0; button < 3; ++button) mouse->releaseInfo(button);
    }
    lastEventTicks_ = now;
    if (code == keyNone) {
        code = status.left ? keyLeftClick : status.right ? keyRightClick : keyMiddleClick;
    }
    return code;
}

uint8_t Keyboard::readKeyByte() {
    if (pendingScan_ != 0) {
        const uint8_t scan = pendingScan_;
        pendingScan_ = 0;
        return scan;
    }
    const KeyStroke stroke = platform().readKey();
    strokePaste_ = stroke.paste;
    // E0h is the grey keys' prefix only when a scan code comes with it; a terminal sends
    // the typed character alpha (224) with none.
    const bool greyKey = stroke.character == 0xE0 && stroke.scan != 0;
    if (stroke.character != 0 && !greyKey) {
        pendingScan_ = 0;
        return stroke.character;
    }
    pendingScan_ = stroke.scan;
    return 0;
}

KeyCode Keyboard::readKeyCode() {
    const uint8_t character = readKeyByte();
    if (character != 0) return character;
    // An extended key with scan code 0 has no code of its own; reading on would swallow
    // the next keystroke into it, so it is dropped.
    if (pendingScan_ == 0) return keyNone;
    return adjustKeypad(static_cast<KeyCode>(256 + readKeyByte()));
}

KeyCode keypadAdjusted(KeyCode code, uint8_t shiftState, bool enhanced) {
    if (code < firstKeypadKey || code > lastKeypadKey) return code;
    if (shiftState & shiftAlt) return static_cast<KeyCode>(code + altKeypadOffset);
    if ((shiftState & (shiftLeft | shiftRight)) && enhanced) {
        return static_cast<KeyCode>(code + shiftKeypadOffset);
    }
    if (shiftState & shiftCtrl) return static_cast<KeyCode>(code + ctrlKeypadOffset);
    return code;
}

KeyCode Keyboard::adjustKeypad(KeyCode code) const {
    return keypadAdjusted(code, platform().shiftState(), enhanced_);
}
