// Feeds the memo arbitrary line arrays and key sequences and stops at the first broken
// invariant: a line longer than its record, a byte written outside the array, the cursor past
// its line, the screen showing other text than the array holds, text lost or changed by a
// key that should keep it, the cursor moved off its character by a key that does not move
// it, two words fused or text lost by reflow.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fields/memo_field.h"
#include "fields/memo_test_support.h"
#include "form/form_look.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "platform/fuzz_input.h"
#include "platform/scripted_platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "windows/window_look.h"

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::string text = what;
    std::replace(text.begin(), text.end(), '\n', '|');  // a line break in the text
    std::fprintf(stderr, "memo fault: %s\n", text.c_str());
    std::abort();
}

constexpr KeyCode moves[] = {keyUp,          keyDown,         keyLeft,      keyRight,
                             keyHome,        keyEnd,          keyPgUp,      keyPgDn,
                             keyCtrlPgUp,    keyCtrlPgDn,     keyPointerUp, keyPointerDown,
                             keyPointerLeft, keyPointerRight, keyF10,       keyTab};

// Mostly text, so that lines fill and wrap; every editing key, every movement and clicks
// in and around the box (the scroll bar column included).
KeyCode keyFor(FuzzInput& in, const MemoField& memo, uint8_t& column, uint8_t& row) {
    const uint8_t b = in.next();
    column = 0;
    row = 0;
    if (b < 100) return static_cast<KeyCode>('a' + b % 3);
    if (b < 150) return keySpace;
    if (b < 160) return keyEnter;
    if (b < 175) return keyDel;
    if (b < 190) return keyBackspace;
    if (b < 195) return keyIns;
    if (b < 200) return static_cast<KeyCode>(128 + in.next() % 128);
    if (b < 235) return moves[b % std::size(moves)];
    column = static_cast<uint8_t>(memo.innerX1 - 1 + in.next() % (memo.innerX2 - memo.innerX1 + 3));
    row = static_cast<uint8_t>(memo.innerY1 - 1 + in.next() % (memo.innerY2 - memo.innerY1 + 3));
    return keyLeftClick;
}

// The lines quoted, for a fault message.
std::string shown(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "'" + line + "' ";
    return out;
}

ScriptedPlatform* machine = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    machine = new ScriptedPlatform();
    installPlatform(machine);
    startDisplay();
    startWindowLook();
    startKeyboard();
    startScreen();
    startFormEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const uint8_t widthByte = in.next();
    // Mostly narrow lines, where wrapping happens at every few keys; sometimes any width.
    const int width = widthByte < 200 ? 1 + widthByte % 16 : 1 + widthByte % 254;
    const int count = 2 + in.next() % 11;
    const int rows = 1 + in.next() % 8;
    const bool insert = (in.next() & 1) != 0;

    std::vector<std::string> initial;
    for (int i = 0; i < count; ++i) {
        const int length = in.next() % (width + 1);
        std::string text;
        for (int j = 0; j < length; ++j) {
            const uint8_t b = in.next();
            text += (b & 3) == 0 ? ' ' : static_cast<char>('a' + b % 5);
        }
        initial.push_back(text);
    }

    screen->clear(0x07, ' ');
    GuardedLines lines(count, width, initial);
    // The box stays on the screen; a line wider than it shows only its first characters.
    MemoField memo(1, 1, static_cast<uint8_t>(std::min(width + 3, 80)),
                   static_cast<uint8_t>(rows + 2), "");
    memo.setBorder(true);
    memo.attach(lines.data(), count, width);
    memo.setInsertMode(insert);
    memo.enter(0, 0, 0);
    if (const std::string f = memoFault(memo, lines); !f.empty()) fault("on entry: " + f);

    int keys = 0;
    while (!in.empty() && keys < 4000) {
        uint8_t column = 0;
        uint8_t row = 0;
        const KeyCode key = keyFor(in, memo, column, row);
        const std::vector<std::string> before = editedLines(memo, lines);
        const int line = memo.cursorLine();
        const int cursor = memo.cursorColumn();
        const std::optional<Expected> expected = expectedText(memo, before, key);
        memo.handleEvent(key, column, row);
        ++keys;
        std::string f = memoFault(memo, lines);
        if (f.empty() && expected) f = textFault(*expected, memo, editedLines(memo, lines));
        if (!f.empty()) {
            fault("width " + std::to_string(width) + ", key " + std::to_string(keys) + " (" +
                  std::to_string(key) + ") on line " + std::to_string(line) + " column " +
                  std::to_string(cursor) + ": " + f + "; before: " + shown(before) +
                  "; after: " + shown(editedLines(memo, lines)));
        }
    }

    memo.leave();
    const std::string edited = paragraphText(lines.texts(), width);
    memo.reflow();
    if (!lines.guardsIntact()) fault("reflow wrote outside the array");
    for (int i = 1; i <= count; ++i) {
        if (lines.storedLength(i) > width) fault("reflow left a long line");
    }
    if (paragraphText(lines.texts(), width) != edited) fault("reflow changed the text");
    return 0;
}
