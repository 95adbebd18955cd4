// Attr: one display attribute byte; bits 0-3 foreground, 4-6 background, 7 blink.
// An attribute of 0 given to a write keeps the attributes already on the screen.
#pragma once

#include <cstdint>

using Attr = uint8_t;

constexpr Attr makeAttr(int foreground, int background) {
    return static_cast<Attr>(background * 16 + foreground);
}
