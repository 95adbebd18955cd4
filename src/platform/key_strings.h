// The PC keystroke (character, scan code) for each key a terminal reports, and the terminfo
// capabilities that name the terminal's own byte strings for those keys.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/platform.h"

// The keys of a terminal that have no character of their own.
enum class TerminalKey {
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    home,
    up,
    pageUp,
    left,
    begin,
    right,
    end,
    down,
    pageDown,
    insert,
    del,
    backTab,
    backspace,
    enter,
    tab,
    escape,
};

// The keystroke an enhanced PC keyboard gives for the key with the modifiers held
// (shiftLeft/shiftRight, shiftCtrl, shiftAlt bits; the result carries them as its shift
// state). Alt wins over Ctrl, and Ctrl over Shift, as in the BIOS: Ctrl-F5 is (0, 5Fh),
// Ctrl-Left (0, 73h); Home ... Del with Shift or Alt keep their plain pair, since the
// keyboard layer adds its keypad offsets from the shift state.
KeyStroke pcKeyStroke(TerminalKey key, uint8_t modifiers = 0);

// The keystroke for a character typed with modifiers, for the ASCII range: Ctrl-letter
// gives 1 ... 26, Alt-letter (either case) gives (0, the letter key's scan code), Alt-digit,
// Alt-minus, Alt-equals and Alt with punctuation their enhanced-keyboard pairs. Plain
// characters carry their US-keyboard scan code. Answers a zero keystroke where the PC
// keyboard had no such combination (Alt with a character above 7Eh, say).
KeyStroke pcCharacterStroke(uint8_t character, uint8_t modifiers = 0);

// A terminfo string capability and the keystroke the key it describes stands for.
struct TerminalKeyName {
    const char* capability;
    KeyStroke key;
};

// Every capability the terminal backend looks up with tigetstr: kf1 ... kf63, the editing
// and cursor keys with their shifted forms (kHOM, kLFT, kri ...), the extended names with
// modifier digits (kUP5 Ctrl-Up, kLFT3 Alt-Left, kNXT5 Ctrl-PgDn ...), kcbt, kbs, kent.
std::span<const TerminalKeyName> terminalKeyNames();

// One of the terminal's own key strings, as the decoder takes them.
struct TerminalKeyString {
    std::string bytes;
    KeyStroke key;
};
