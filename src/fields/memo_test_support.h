// What the memo's tests and its fuzz target share: a line array with guard bytes on both
// sides, so that a write past a record or past the array shows, and the memo's invariants
// checked against the array and the screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fields/memo_field.h"
#include "form/form_look.h"
#include "screen/boxes.h"
#include "screen/screen.h"

class GuardedLines {
public:
    static constexpr std::size_t guardBytes = 64;
    static constexpr uint8_t guardValue = 0xA5;

    GuardedLines(int count, int width, const std::vector<std::string>& initial = {})
        : count(count), width(width),
          bytes(2 * guardBytes + static_cast<std::size_t>(count) * (width + 1), guardValue) {
        for (int i = 1; i <= count; ++i) {
            uint8_t* line = record(i);
            std::fill(line, line + width + 1, uint8_t{0});
            if (static_cast<std::size_t>(i) <= initial.size()) {
                const std::string& text = initial[static_cast<std::size_t>(i - 1)];
                const std::size_t length = std::min<std::size_t>(text.size(), width);
                line[0] = static_cast<uint8_t>(length);
                std::copy_n(text.begin(), length, line + 1);
            }
        }
    }

    uint8_t* data() { return bytes.data() + guardBytes; }
    uint8_t* record(int i) { return data() + static_cast<std::size_t>(width + 1) * (i - 1); }
    const uint8_t* record(int i) const {
        return bytes.data() + guardBytes + static_cast<std::size_t>(width + 1) * (i - 1);
    }
    int storedLength(int i) const { return record(i)[0]; }
    std::string line(int i) const {
        const uint8_t* r = record(i);
        return std::string(reinterpret_cast<const char*>(r + 1),
                           std::min<std::size_t>(r[0], width));
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (int i = 1; i <= count; ++i) all.push_back(line(i));
        return all;
    }
    bool guardsIntact() const {
        const auto intact = [](auto from, auto to) {
            return std::all_of(from, to, [](uint8_t b) { return b == guardValue; });
        };
        return intact(bytes.begin(), bytes.begin() + guardBytes) &&
               intact(bytes.end() - guardBytes, bytes.end());
    }

    int count;
    int width;
    std::vector<uint8_t> bytes;
};

// The text as the reader sees it: the lines of a paragraph joined (they carry their own
// spaces), each empty line a line break, trailing breaks dropped.
inline std::string paragraphText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line.empty() ? std::string("\n") : line;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The lines as the user has them: the array, with the cursor's line from the working copy.
inline std::vector<std::string> editedLines(const MemoField& memo, const GuardedLines& lines) {
    std::vector<std::string> all = lines.texts();
    const int l = memo.cursorLine();
    if (l >= 1 && l <= lines.count) all[static_cast<std::size_t>(l - 1)] = memo.currentLine();
    return all;
}

// The first broken invariant of a focused memo, or the empty text. The screen must show
// what the array holds, the cursor's line as the working copy has it.
inline std::string memoFault(const MemoField& memo, const GuardedLines& lines) {
    if (!lines.guardsIntact()) return "bytes outside the array changed";
    for (int i = 1; i <= lines.count; ++i) {
        if (lines.storedLength(i) > lines.width) {
            return "line " + std::to_string(i) + " holds " +
                   std::to_string(lines.storedLength(i)) + " characters";
        }
    }
    const int rows = memo.rows;
    if (memo.topLine() < 1 || memo.cursorRow() < 1 || memo.cursorRow() > std::max(rows, 1)) {
        return "window at line " + std::to_string(memo.topLine()) + ", row " +
               std::to_string(memo.cursorRow());
    }
    if (memo.cursorLine() > lines.count) {
        return "cursor on line " + std::to_string(memo.cursorLine()) + " of " +
               std::to_string(lines.count);
    }
    const int length = static_cast<int>(memo.currentLine().size());
    if (memo.cursorColumn() < 1 || memo.cursorColumn() > length + 1) {
        return "cursor column " + std::to_string(memo.cursorColumn()) + " in a line of " +
               std::to_string(length);
    }
    if (length > lines.width) return "working line of " + std::to_string(length);
    const std::vector<std::string> all = editedLines(memo, lines);
    const int columns = memo.innerX2 - memo.innerX1;
    const Attr focused = formLook->fieldColour(2);
    for (int row = 1; row <= rows; ++row) {
        const int index = memo.topLine() + row - 1;
        std::string expected =
            index <= lines.count ? all[static_cast<std::size_t>(index - 1)] : std::string();
        expected.resize(static_cast<std::size_t>(columns), ' ');
        std::string shown;
        for (int x = 0; x < columns; ++x) {
            const Cell cell = screen->readCell(memo.innerX1 + x, memo.innerY1 + row - 1);
            shown += cell.character;
            if (cell.attr != focused) return "row " + std::to_string(row) + " not focused";
        }
        if (shown != expected) {
            return "row " + std::to_string(row) + " shows '" + shown + "' for '" + expected +
                   "'";
        }
    }
    if (memo.showScrollBar()) {
        if (screen->readCell(memo.innerX2, memo.innerY1).character != scrollBarChars->up ||
            screen->readCell(memo.innerX2, memo.innerY2).character != scrollBarChars->down) {
            return "no scroll bar";
        }
    }
    if (screen->whereX() != memo.innerX1 + memo.cursorColumn() - 1 ||
        screen->whereY() != memo.innerY1 + memo.cursorRow() - 1) {
        return "screen cursor at " + std::to_string(screen->whereX()) + "," +
               std::to_string(screen->whereY());
    }
    return {};
}
