// What the memo's tests and its fuzz target share: a line array with guard bytes on both
// sides, so that a write past a record or past the array shows, and the memo's invariants
// checked against the array and the screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fields/memo_field.h"
#include "form/form_look.h"
#include "input/key_codes.h"
#include "platform/platform.h"
#include "screen/boxes.h"
#include "screen/screen.h"

class GuardedLines {
public:
    static constexpr std::size_t guardBytes = 64;
    static constexpr uint8_t guardValue = 0xA5;

    GuardedLines(int count, int width, const std::vector<std::string>& initial = {})
        : count(count),
          width(width),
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
        const uint8_t* before = bytes.data();
        const uint8_t* after = bytes.data() + bytes.size() - guardBytes;
        for (std::size_t i = 0; i < guardBytes; ++i) {
            if (before[i] != guardValue || after[i] != guardValue) return false;
        }
        return true;
    }

    int count;
    int width;
    std::vector<uint8_t> bytes;
};

// The text as the reader sees it: the lines of a paragraph joined (they carry their own
// spaces), each empty line a line break, trailing breaks dropped.
inline std::string withoutTrailingBreaks(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}
inline std::string joinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line.empty() ? std::string("\n") : line;
    return text;
}
inline std::string paragraphText(const std::vector<std::string>& lines) {
    return withoutTrailingBreaks(joinedLines(lines));
}
// Where column 1 of line l (1-based) stands in joinedLines.
inline std::size_t textOffset(const std::vector<std::string>& lines, int l) {
    std::size_t offset = 0;
    for (int i = 1; i < l; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i - 1)];
        offset += line.empty() ? 1 : line.size();
    }
    return offset;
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
            return "line " + std::to_string(i) + " holds " + std::to_string(lines.storedLength(i)) +
                   " characters";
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
    // Straight from the array and the visible cells, without copies: this runs after every
    // one of many thousand keys.
    const int columns = memo.innerX2 - memo.innerX1;
    const Attr focused = formLook->fieldColour(2);
    for (int row = 1; row <= rows; ++row) {
        const int index = memo.topLine() + row - 1;
        const char* text = "";
        int textLength = 0;
        if (index == memo.cursorLine()) {
            text = memo.currentLine().data();
            textLength = length;
        } else if (index <= lines.count) {
            text = reinterpret_cast<const char*>(lines.record(index) + 1);
            textLength = lines.storedLength(index);
        }
        const uint8_t* cells = platform().videoCells() +
                               ((memo.innerY1 + row - 2) * screenColumns + memo.innerX1 - 1) * 2;
        for (int x = 0; x < columns; ++x) {
            const char expected = x < textLength ? text[x] : ' ';
            if (static_cast<char>(cells[2 * x]) != expected || cells[2 * x + 1] != focused) {
                return "row " + std::to_string(row) + " column " + std::to_string(x + 1) +
                       " differs from line " + std::to_string(index);
            }
        }
    }
    if (memo.showScrollBar()) {
        // With one row the down arrow is drawn over the up arrow.
        if ((memo.innerY2 > memo.innerY1 &&
             screen->readCell(memo.innerX2, memo.innerY1).character != scrollBarChars->up) ||
            screen->readCell(memo.innerX2, memo.innerY2).character != scrollBarChars->down) {
            return "no scroll bar";
        }
    }
    // A line wider than the screen puts the cursor past its edge, where it cannot be shown.
    const int cursorX = memo.innerX1 + memo.cursorColumn() - 1;
    if ((cursorX <= screen->width() && screen->whereX() != cursorX) ||
        screen->whereY() != memo.innerY1 + memo.cursorRow() - 1) {
        return "screen cursor at " + std::to_string(screen->whereX()) + "," +
               std::to_string(screen->whereY());
    }
    return {};
}

// Keys that only move the cursor or the window; they never change the text.
inline bool movesOnly(KeyCode key) {
    return key != keyEnter && key != keyDel && key != keyBackspace && key != keyIns &&
           (key < 32 || key > 255);
}

// Spare empty lines below line l that opening lines may use up without losing text: the
// empty lines at the end, and all but one of every other run of empty lines.
inline int spareLines(const std::vector<std::string>& lines, int l) {
    int spare = 0;
    int run = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(l, 0)); i < lines.size(); ++i) {
        if (lines[i].empty()) {
            ++run;
        } else {
            spare += std::max(run - 1, 0);
            run = 0;
        }
    }
    return spare + run;
}

// The text with every run of empty lines taken as one paragraph break.
inline std::string paragraphsOnly(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c != '\n' || out.empty() || out.back() != '\n') out += c;
    }
    return out;
}

// The text a key must leave: the same after a movement; a character or an empty line
// deleted (a line whose only character goes stays as an empty line); a letter typed into a
// line or a paragraph break put in, where the lines opened for it may take up spare empty
// lines between paragraphs, and, when fewer than three spare lines were left, text may be
// pushed past the last line: then only the end of the text is lost.
struct Expected {
    std::string text;
    bool paragraphsOnly;  // runs of empty lines may have shortened
    bool mayLoseEnd;
    std::string otherwise = {};  // a second text that is right too, when not empty
};

inline std::optional<Expected> expectedText(const MemoField& memo,
                                            const std::vector<std::string>& before, KeyCode key) {
    if (movesOnly(key)) return Expected{paragraphText(before), false, false};
    const int count = static_cast<int>(before.size());
    const std::string& line = memo.currentLine();
    const int l = memo.cursorLine();
    const bool tight = spareLines(before, l) < 3;
    std::string text = joinedLines(before);
    const std::size_t at =
        textOffset(before, l) + static_cast<std::size_t>(memo.cursorColumn() - 1);
    if (key >= 32 && key <= 255 && memo.insertMode() && !line.empty()) {
        text.insert(at, 1, static_cast<char>(key));
        return Expected{withoutTrailingBreaks(text), true, tight};
    }
    if (key == keyDel) {
        if (line.empty() && l == 1) {
            // an empty first line stays
        } else if (line.size() == 1 && memo.cursorColumn() == 1) {
            text[at] = '\n';  // the emptied line stays, as an empty line
        } else if (line.empty() || memo.cursorColumn() <= static_cast<int>(line.size())) {
            if (at < text.size()) text.erase(at, 1);
        }
        return Expected{withoutTrailingBreaks(text), false, false};  // Del only pulls up
    }
    if (key == keyBackspace && !(memo.cursorColumn() == 1 && l == 1)) {
        if (memo.cursorColumn() > 1) {
            if (line.size() == 1) {
                text[at - 1] = '\n';
            } else {
                text.erase(at - 1, 1);
            }
        } else if (before[static_cast<std::size_t>(l - 2)].empty() && l > 2) {
            text.erase(at - 1, 1);  // the empty line above goes, unless it is the first
        }
        return Expected{withoutTrailingBreaks(text), false, false};
    }
    if (key == keyEnter && l < count - 1) {
        std::string split = text;
        split.insert(at, 1, '\n');
        Expected expected{withoutTrailingBreaks(split), true, tight};
        // A tail that lands on the empty line above the next paragraph joins that paragraph
        // when no spare line is left to keep them apart: the empty line moves up to the cursor.
        const auto below = [&](int k) -> const std::string& {
            return before[static_cast<std::size_t>(l - 1 + k)];
        };
        const bool tail = memo.cursorColumn() <= static_cast<int>(line.size());
        if (tail && l + 2 <= count && below(1).empty() && !below(2).empty()) {
            text.erase(textOffset(before, l + 1), 1);
            text.insert(at, 1, '\n');
            expected.otherwise = withoutTrailingBreaks(text);
        }
        return expected;
    }
    return std::nullopt;
}

// How the text a key left differs from the text it should have left, or the empty text.
inline std::string textFault(const Expected& expected, const std::vector<std::string>& after) {
    const auto seen = [&](const std::string& text) {
        return expected.paragraphsOnly ? paragraphsOnly(text) : text;
    };
    const std::string text = seen(paragraphText(after));
    for (const std::string* due : {&expected.text, &expected.otherwise}) {
        if (due != &expected.text && due->empty()) continue;
        const std::string want = seen(*due);
        if (expected.mayLoseEnd ? want.starts_with(text) : text == want) return {};
    }
    return "the text is '" + text + "' where '" + seen(expected.text) + "' was due";
}
