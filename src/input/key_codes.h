// KeyCode: 1-255 a typed character (code page 437), 256 + scan code for extended keys,
// 513-525 mouse buttons, 584-592 pointer movements, 600/601 window events, 610/611 the
// wheel, 0 no key.
#pragma once

#include <cstdint>

using KeyCode = uint16_t;

inline constexpr KeyCode keyNone = 0;
inline constexpr KeyCode keyBackspace = 8;
inline constexpr KeyCode keyTab = 9;
inline constexpr KeyCode keyEnter = 13;
inline constexpr KeyCode keyEsc = 27;
inline constexpr KeyCode keySpace = 32;
inline constexpr KeyCode keyShiftTab = 271;
inline constexpr KeyCode keyF1 = 315;
inline constexpr KeyCode keyF10 = 324;
inline constexpr KeyCode keyShiftF1 = 340;
inline constexpr KeyCode keyCtrlF1 = 350;
inline constexpr KeyCode keyCtrlF5 = 354;
inline constexpr KeyCode keyAltF1 = 360;
inline constexpr KeyCode keyHome = 327;
inline constexpr KeyCode keyUp = 328;
inline constexpr KeyCode keyPgUp = 329;
inline constexpr KeyCode keyLeft = 331;
inline constexpr KeyCode keyRight = 333;
inline constexpr KeyCode keyEnd = 335;
inline constexpr KeyCode keyDown = 336;
inline constexpr KeyCode keyPgDn = 337;
inline constexpr KeyCode keyIns = 338;
inline constexpr KeyCode keyDel = 339;
inline constexpr KeyCode keyCtrlLeft = 371;
inline constexpr KeyCode keyCtrlRight = 372;
inline constexpr KeyCode keyCtrlEnd = 373;
inline constexpr KeyCode keyCtrlPgDn = 374;
inline constexpr KeyCode keyCtrlHome = 375;
inline constexpr KeyCode keyCtrlPgUp = 388;
inline constexpr KeyCode keyF11 = 389;
inline constexpr KeyCode keyF12 = 390;

// The keypad adjustment: Home ... Del with Alt, Shift or Ctrl held.
inline constexpr KeyCode altKeypadOffset = 80;
inline constexpr KeyCode shiftKeypadOffset = 100;
inline constexpr KeyCode ctrlKeypadOffset = 120;

// Mouse buttons and double-clicks.
inline constexpr KeyCode keyLeftClick = 513;
inline constexpr KeyCode keyRightClick = 514;
inline constexpr KeyCode keyMiddleClick = 515;
inline constexpr KeyCode keyLeftRightButtons = 516;
inline constexpr KeyCode keyLeftMiddleButtons = 517;
inline constexpr KeyCode keyRightMiddleButtons = 518;
inline constexpr KeyCode keyAllButtons = 519;
inline constexpr KeyCode keyLeftDoubleClick = 523;
inline constexpr KeyCode keyRightDoubleClick = 524;
inline constexpr KeyCode keyMiddleDoubleClick = 525;

// Pointer movements; items treat each like the arrow of the same direction.
inline constexpr KeyCode keyPointerUp = 584;
inline constexpr KeyCode keyPointerRight = 587;
inline constexpr KeyCode keyPointerLeft = 589;
inline constexpr KeyCode keyPointerDown = 592;

// A window's close mark was clicked; a window was dragged by its top border.
inline constexpr KeyCode keyWindowClosed = 600;
inline constexpr KeyCode keyWindowMoved = 601;

// The platform's wait was woken (Platform::wake) by work with something new to show, and no
// input came: no key of the PC's gives it; a form gives it to its key hook alone.
inline constexpr KeyCode keyWake = 602;

// The mouse wheel turned one notch up or down over the pointer's cell. A terminal's, with
// no PC code: no key of the PC's gives these, and only an item that scrolls takes them.
inline constexpr KeyCode keyWheelUp = 610;
inline constexpr KeyCode keyWheelDown = 611;
constexpr bool isWheelKey(KeyCode key) { return key == keyWheelUp || key == keyWheelDown; }

// Alt with a letter: 256 + the letter key's scan code.
constexpr KeyCode altLetter(char letter) {
    constexpr uint8_t scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    if (upper < 'A' || upper > 'Z') return keyNone;
    return static_cast<KeyCode>(256 + scans[upper - 'A']);
}
static_assert(altLetter('U') == 278 && altLetter('a') == 286 && altLetter('M') == 306);
