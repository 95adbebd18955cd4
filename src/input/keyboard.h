// Keystrokes and mouse-button events merged into one stream of KeyCodes. Every reader does
// the same: getKey, then lastKey (and lastColumn / lastRow for mouse codes), then dispatch.
#pragma once

#include <cstdint>

#include "input/key_codes.h"
#include "platform/global_object.h"
#include "platform/platform.h"

// The keypad adjustment: Home ... Del (327-339) held with Alt, with Shift (on an enhanced
// keyboard only) or with Ctrl have codes of their own; every other code stays as it is.
KeyCode keypadAdjusted(KeyCode code, uint8_t shiftState, bool enhanced);

class Keyboard {
public:
    // Takes the mouse's presence and button count, so the mouse must exist already.
    Keyboard();

    // Waits for the next key or mouse-button event and records it. A mouse event wins over
    // a waiting keystroke; keystrokes typed while a button is held wait for its release, or
    // until one has waited 500 ms with no mouse report (a release the terminal lost). A wake
    // of the platform's wait with no input there gives keyWake.
    void getKey();

    KeyCode lastKey() const { return lastKey_; }
    // A window whose close mark was clicked replaces the click by the window-closed code.
    void setLastKey(KeyCode key) { lastKey_ = key; }
    uint8_t lastColumn() const { return lastColumn_; }
    uint8_t lastRow() const { return lastRow_; }

    // The paste the last event came in, numbered from 1 by the platform; 0 for a key typed
    // and for a mouse event. A pasted key is text, not a command: the form places it.
    uint16_t paste() const { return paste_; }

    bool keyPressed() const;
    // The shift state of the keystroke read last (the terminal reports it with each key).
    bool altDown() const;
    bool ctrlDown() const;
    bool shiftDown() const;

    bool mouseInUse() const { return mouseInUse_; }
    uint8_t buttonCount() const { return buttonCount_; }
    bool enhanced() const { return enhanced_; }
    int32_t lastEventTicks() const { return lastEventTicks_; }

    // About 275 ms of 18.2 Hz clock ticks.
    static constexpr int32_t doubleClickTicks = 5;
    // A held button repeats like a held key: first after this delay, then at this interval.
    static constexpr int mouseRepeatDelayMs = 500;
    static constexpr int mouseRepeatIntervalMs = 100;

private:
    struct MousePoll {
        bool event = false;
        KeyCode code = keyNone;
        bool fresh = false;  // the poll applied a new report
        bool held = false;   // a button is held
        int waitMs = -1;     // how long until a held button's repeat is due
    };

    MousePoll pollMouse();
    KeyCode translateButtons(int32_t now, const MouseStatus& status);
    uint8_t readKeyByte();
    KeyCode readKeyCode();
    KeyCode adjustKeypad(KeyCode code) const;

    bool mouseInUse_ = false;
    uint8_t buttonCount_ = 0;
    bool enhanced_ = false;
    KeyCode lastKey_ = keyNone;
    uint16_t paste_ = 0;
    uint16_t strokePaste_ = 0;  // of the keystroke read last
    uint8_t lastColumn_ = 0;
    uint8_t lastRow_ = 0;
    int32_t lastEventTicks_ = 0;

    // Between the two halves of an extended key.
    uint8_t pendingScan_ = 0;
    // The pointer cell of the latest poll, recorded with the key.
    uint8_t pollColumn_ = 0;
    uint8_t pollRow_ = 0;
    // The press that the last mouse event belonged to, and when the held button repeats.
    uint32_t eventPressSerial_ = 0;
    int64_t nextRepeatMs_ = 0;
    // Whether the latest poll saw a button held, so that the poll applying its release is
    // known.
    bool heldAtLastPoll_ = false;
};

extern GlobalObject<Keyboard> keyboard;

// Creates characterClasses, then mouse, then keyboard, replacing any earlier ones.
void startKeyboard();
