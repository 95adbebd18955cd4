// Feeds the memo's text engine arbitrary line arrays and key sequences and stops at the first
// broken invariant: a line longer than its record, a byte written outside the array, the
// cursor past its line or its window, any text lost, a word split or fused where the key did
// not act, text changed by a key that should keep it, a refused key that changed anything or
// had room, the cursor moved off its character by a key that does not move it, two words
// fused or text lost by reflow.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fields/memo_test_support.h"
#include "fields/memo_text.h"
#include "input/key_codes.h"
#include "platform/fuzz_input.h"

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

// Mostly text, so that lines fill and wrap; every editing key, every movement, clicks in and
// around the window and jumps of the window.
struct FuzzKey {
    KeyCode key;
    int column = 0;  // for a click
    int row = 0;
    int jump = 0;  // for a window jump: its first line
};
FuzzKey keyFor(FuzzInput& in, const MemoText& memo) {
    const uint8_t b = in.next();
    if (b < 100) return {static_cast<KeyCode>('a' + b % 3)};
    if (b < 150) return {keySpace};
    if (b < 160) return {keyEnter};
    if (b < 175) return {keyDel};
    if (b < 190) return {keyBackspace};
    if (b < 195) return {keyIns};
    if (b < 200) return {static_cast<KeyCode>(128 + in.next() % 128)};
    if (b < 235) return {moves[b % std::size(moves)]};
    if (b < 250) {
        const int column = in.next() % (memo.lineWidth() + 3);
        const int row = in.next() % (memo.rows() + 2);
        return {keyLeftClick, column, row};
    }
    return {keyNone, 0, 0, in.next() % (memo.lineCount() + 2)};
}

// The lines quoted, for a fault message.
std::string shown(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "'" + line + "' ";
    return out;
}

}  // namespace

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

    GuardedLines lines(count, width, initial);
    MemoText memo;
    memo.setRows(rows);
    memo.attach(lines.data(), count, width);
    memo.setInsertMode(insert);
    if (const std::string f = memoTextFault(memo, lines); !f.empty()) fault("on entry: " + f);

    int keys = 0;
    while (!in.empty() && keys < 4000) {
        const FuzzKey key = keyFor(in, memo);
        const std::vector<std::string> before = editedLines(memo, lines);
        const CutEnds cutBefore = cutEnds(memo);
        const int line = memo.cursorLine();
        const int cursor = memo.cursorColumn();
        // A click or a jump only moves the cursor.
        const std::optional<Expected> expected = key.key == keyLeftClick || key.key == keyNone
                                                     ? expectedText(memo, before, keyUp)
                                                     : expectedText(memo, before, key.key);
        if (key.key == keyLeftClick) {
            memo.clickAt(key.column, key.row);
        } else if (key.key == keyNone) {
            memo.jumpTo(key.jump);
        } else {
            memo.handleKey(key.key);
        }
        const bool refused = memo.takeChanges().refused;
        ++keys;
        std::string f = memoTextFault(memo, lines);
        if (f.empty() && expected) {
            f = textFault(*expected, memo, before, cutBefore, editedLines(memo, lines), refused);
        }
        if (!f.empty()) {
            fault("width " + std::to_string(width) + ", key " + std::to_string(keys) + " (" +
                  std::to_string(key.key) + ") on line " + std::to_string(line) + " column " +
                  std::to_string(cursor) + ": " + f + "; before: " + shown(before) +
                  "; after: " + shown(editedLines(memo, lines)));
        }
    }

    memo.store();
    const std::string edited = paragraphText(lines.texts(), cutEnds(memo));
    memo.reflow();
    if (!lines.guardsIntact()) fault("reflow wrote outside the array");
    for (int i = 1; i <= count; ++i) {
        if (lines.storedLength(i) > width) fault("reflow left a long line");
    }
    if (paragraphText(lines.texts(), cutEnds(memo)) != edited) fault("reflow changed the text");
    return 0;
}
