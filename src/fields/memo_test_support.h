// What the memo's tests and its fuzz target share: a line array with guard bytes on both
// sides, so that a write past a record or past the array shows; the text's invariants
// checked against the array, the picture's against the screen; and a model of the text each
// key must leave.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fields/memo_field.h"
#include "fields/memo_text.h"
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

// The text as the reader sees it: the lines of a paragraph joined, each empty line a line
// break, trailing breaks dropped. A paragraph's lines carry their own spaces where the memo
// broke them; where two lines meet with no space on either side the memo shows two words
// apart, and the text has a space there, unless the first line ends in a piece of a word the
// wrap cut at the width, which goes on as the same word.
using MemoLines = std::vector<std::string>;
// Per line, from the first: it ends in a piece of a cut word (MemoText::endsInCutWord).
using CutEnds = std::vector<bool>;
enum class Joint : int8_t { asShown = -1, joined = 0, apart = 1 };

inline bool wordsApartAt(const std::string& first, const std::string& second, bool cut) {
    return !cut && !first.empty() && !second.empty() && first.back() != ' ' &&
           second.front() != ' ';
}

// The text of the lines, and where each line starts in it. joints[i], where given, says how
// line i + 1 meets line i + 2 instead of the lines' own look and ends.
struct JoinedText {
    std::string text;
    std::vector<std::size_t> starts;
};
inline JoinedText joinLines(const MemoLines& lines, const CutEnds& cut,
                            const std::vector<Joint>& joints = {}) {
    JoinedText out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out.starts.push_back(out.text.size());
        const std::string& line = lines[i];
        if (line.empty()) {
            out.text += '\n';
            continue;
        }
        out.text += line;
        if (i + 1 >= lines.size() || lines[i + 1].empty()) continue;
        const Joint joint = i < joints.size() ? joints[i] : Joint::asShown;
        const bool apart = joint == Joint::asShown
                               ? wordsApartAt(line, lines[i + 1], i < cut.size() && cut[i])
                               : joint == Joint::apart;
        if (apart) out.text += ' ';
    }
    out.starts.push_back(out.text.size());
    return out;
}
inline std::string withoutTrailingBreaks(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}
inline std::string paragraphText(const MemoLines& lines, const CutEnds& cut) {
    return withoutTrailingBreaks(joinLines(lines, cut).text);
}

inline CutEnds cutEnds(const MemoText& memo) {
    CutEnds cut;
    for (int i = 1; i <= memo.lineCount(); ++i) cut.push_back(memo.endsInCutWord(i));
    return cut;
}

// The lines as the user has them: the array, with the cursor's line from the working copy.
inline std::vector<std::string> editedLines(const MemoText& memo, const GuardedLines& lines) {
    std::vector<std::string> all = lines.texts();
    const int l = memo.cursorLine();
    if (l >= 1 && l <= lines.count) all[static_cast<std::size_t>(l - 1)] = memo.currentLine();
    return all;
}
inline std::vector<std::string> editedLines(const MemoField& memo, const GuardedLines& lines) {
    return editedLines(memo.text(), lines);
}

// The first broken invariant of the text, or the empty text.
inline std::string memoTextFault(const MemoText& memo, const GuardedLines& lines) {
    if (!lines.guardsIntact()) return "bytes outside the array changed";
    for (int i = 1; i <= lines.count; ++i) {
        if (lines.storedLength(i) > lines.width) {
            return "line " + std::to_string(i) + " holds " + std::to_string(lines.storedLength(i)) +
                   " characters";
        }
    }
    if (memo.topLine() < 1 || memo.cursorRow() < 1 || memo.cursorRow() > std::max(memo.rows(), 1)) {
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
    const std::vector<std::string> shown = editedLines(memo, lines);
    for (int i = 1; i <= lines.count; ++i) {
        if (memo.endsInCutWord(i) &&
            (i == lines.count || shown[static_cast<std::size_t>(i)].empty() ||
             shown[static_cast<std::size_t>(i - 1)].empty())) {
            return "line " + std::to_string(i) + " ends in a cut word with no text after it";
        }
    }
    return {};
}

// The first broken invariant of a focused memo's text or picture, or the empty text. The
// screen must show what the array holds, the cursor's line as the working copy has it.
inline std::string memoFault(const MemoField& field, const GuardedLines& lines) {
    const MemoText& memo = field.text();
    if (std::string fault = memoTextFault(memo, lines); !fault.empty()) return fault;
    const int rows = field.rows;
    const int length = static_cast<int>(memo.currentLine().size());
    // Straight from the array and the visible cells, without copies: this runs after every
    // one of many thousand keys.
    const int columns = field.innerX2 - field.innerX1;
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
                               ((field.innerY1 + row - 2) * screenColumns + field.innerX1 - 1) * 2;
        for (int x = 0; x < columns; ++x) {
            const char expected = x < textLength ? text[x] : ' ';
            if (static_cast<char>(cells[2 * x]) != expected || cells[2 * x + 1] != focused) {
                return "row " + std::to_string(row) + " column " + std::to_string(x + 1) +
                       " differs from line " + std::to_string(index);
            }
        }
    }
    if (field.showScrollBar()) {
        // With one row the down arrow is drawn over the up arrow.
        if ((field.innerY2 > field.innerY1 &&
             screen->readCell(field.innerX2, field.innerY1).character != scrollBarChars->up) ||
            screen->readCell(field.innerX2, field.innerY2).character != scrollBarChars->down) {
            return "no scroll bar";
        }
    }
    // A line wider than the screen puts the cursor past its edge, where it cannot be shown.
    const int cursorX = field.innerX1 + memo.cursorColumn() - 1;
    if ((cursorX <= screen->width() && screen->whereX() != cursorX) ||
        screen->whereY() != field.innerY1 + memo.cursorRow() - 1) {
        return "screen cursor at " + std::to_string(screen->whereX()) + "," +
               std::to_string(screen->whereY());
    }
    return {};
}

// A random key of every kind the memo knows, biased towards text so that lines fill and
// wrap; nothing where the key is a left click, whose place the caller draws next.
inline std::optional<KeyCode> randomMemoKey(std::mt19937& random) {
    static constexpr KeyCode moves[] = {
        keyUp,        keyDown,        keyLeft,        keyRight,       keyHome,
        keyEnd,       keyPgUp,        keyPgDn,        keyCtrlPgUp,    keyCtrlPgDn,
        keyPointerUp, keyPointerDown, keyPointerLeft, keyPointerRight};
    const int pick = std::uniform_int_distribution<int>(0, 99)(random);
    if (pick < 40) return static_cast<KeyCode>('a' + random() % 3);
    if (pick < 58) return keySpace;
    if (pick < 62) return keyEnter;
    if (pick < 69) return keyDel;
    if (pick < 76) return keyBackspace;
    if (pick < 79) return keyIns;
    if (pick < 80) return static_cast<KeyCode>(128 + random() % 128);
    if (pick < 93) return moves[random() % std::size(moves)];
    return std::nullopt;
}

// The size of a memo for one random run: on even runs the review's memo (50 wide, five
// lines, four rows), on odd ones a narrow memo that wraps all the time.
struct RandomMemoShape {
    int width;
    int count;
    int rows;
};
inline RandomMemoShape randomMemoShape(std::mt19937& random, int run) {
    const bool review = run % 2 == 0;
    const int width = review ? 50 : std::uniform_int_distribution<int>(3, 12)(random);
    const int count = review ? 5 : std::uniform_int_distribution<int>(2, 8)(random);
    const int rows = review ? 4 : std::uniform_int_distribution<int>(1, 6)(random);
    return {width, count, rows};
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

// Lines from line l on that a re-wrap may have to break in two: the whole width, with no space
// at the end and no cut word going on from it, so its last word has no room for the space
// that keeps it apart from the line after it. Each may take one more line.
inline int linesThatMayWiden(const std::vector<std::string>& lines, const CutEnds& cut, int l,
                             int width) {
    int count = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(l - 1, 0)); i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (static_cast<int>(line.size()) == width && line.back() != ' ' && !cut[i]) ++count;
    }
    return count;
}

// The text with every run of empty lines taken as one paragraph break.
inline std::string paragraphsOnly(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c != '\n' || out.empty() || out.back() != '\n') out += c;
    }
    return out;
}

// What a key did to the text as the memo showed it before the key: at offset `at`, `removed`
// characters taken away (a character, or the space or line break the memo showed between two
// lines) and `inserted` put in their place.
struct Acted {
    std::size_t at = 0;
    std::size_t removed = 0;
    std::string inserted;
};

// The text a key must leave, and where the cursor must stand in it, worked out from the
// lines before the key: the key's own edit is made on the lines (a character typed,
// deleted or overtyped, two lines joined as they are by Del at a line's end or on the space
// that ends it, a line split by Enter, an empty line removed), and the re-wrap after it must
// keep that text exactly: nothing is ever lost. Opening lines may take up spare empty lines
// between paragraphs. A key that needs more lines than the memo has spare (a line full to
// the width with no space at its end may need breaking in two) is refused and must leave
// everything as it was.
struct Reading {
    std::string text;
    std::size_t cursor;  // offset of the cursor in text
};
struct Expected {
    std::vector<Reading> readings;  // each one right
    bool checkCursor = true;
    bool paragraphsOnly = false;  // runs of empty lines may have shortened
    bool mayBeRefused = false;    // the key may need lines the memo does not have
    bool mustBeRefused = false;   // it has nowhere to put its text
    std::optional<Acted> acted;   // none: the text must stay as it was
    // Where the window and the cursor were, for a refused key to leave them.
    int topBefore = 1;
    int lineBefore = 1;
    int columnBefore = 1;
};

namespace memo_model {

struct Edit {
    MemoLines lines;
    CutEnds cut;
    std::vector<Joint> joints;
    int line;  // the cursor's, 1-based
    int column;
};

inline Joint jointOf(const MemoLines& lines, const CutEnds& cut, int i) {
    // How line i meets line i + 1 (1-based).
    if (i < 1 || i >= static_cast<int>(lines.size())) return Joint::joined;
    const auto& first = lines[static_cast<std::size_t>(i - 1)];
    const auto& second = lines[static_cast<std::size_t>(i)];
    return wordsApartAt(first, second, cut[static_cast<std::size_t>(i - 1)]) ? Joint::apart
                                                                             : Joint::joined;
}

inline Reading read(const Edit& edit) {
    const JoinedText joined = joinLines(edit.lines, edit.cut, edit.joints);
    const std::size_t start = joined.starts[static_cast<std::size_t>(edit.line - 1)];
    return {withoutTrailingBreaks(joined.text), start + static_cast<std::size_t>(edit.column - 1)};
}

// Offset of column c of line l in the text of the lines.
inline std::size_t offsetOf(const MemoLines& lines, const CutEnds& cut, int l, int c) {
    return joinLines(lines, cut).starts[static_cast<std::size_t>(l - 1)] +
           static_cast<std::size_t>(c - 1);
}

// A line edited in place: read with the joints on both sides as the edited line looks, and
// also as they were before, since a line that gains or loses a space at either end changes
// how it reads to its neighbours.
inline void editedInPlace(std::vector<Reading>& out, const MemoLines& before, const CutEnds& cut,
                          Edit edit, int l) {
    out.push_back(read(edit));
    edit.joints.assign(before.size(), Joint::asShown);
    if (l >= 2) edit.joints[static_cast<std::size_t>(l - 2)] = jointOf(before, cut, l - 1);
    if (l < static_cast<int>(before.size())) {
        edit.joints[static_cast<std::size_t>(l - 1)] = jointOf(before, cut, l);
    }
    out.push_back(read(edit));
}

// Del with the cursor at column c of line l on window row `row`.
inline void deleteAt(Expected& expected, const MemoLines& before, const CutEnds& cut, int l, int c,
                     int row) {
    std::vector<Reading>& out = expected.readings;
    const auto at = [&](int i) -> const std::string& {
        return before[static_cast<std::size_t>(i - 1)];
    };
    const std::string& line = at(l);
    const int count = static_cast<int>(before.size());
    if (line.empty()) {
        if (l == 1) {
            out.push_back(read({before, cut, {}, l, c}));
            return;
        }
        // The line and the break it showed go.
        expected.acted = Acted{offsetOf(before, cut, l, 1), 1, ""};
        Edit edit{before, cut, {}, l, 1};
        edit.lines.erase(edit.lines.begin() + (l - 1));
        edit.cut.erase(edit.cut.begin() + (l - 1));
        if (row != 1) {
            edit.line = l - 1;
            edit.column = static_cast<int>(at(l - 1).size()) + 1;
        }
        out.push_back(read(edit));
        return;
    }
    const int length = static_cast<int>(line.size());
    std::string edited = line;
    bool joins = c > length;
    if (c <= length) {
        joins = c == length && line.back() == ' ' && length > 1;
        edited.erase(static_cast<std::size_t>(c - 1), 1);
        expected.acted = Acted{offsetOf(before, cut, l, c), 1, ""};
    } else {
        // Past the end: the space the memo shows between the lines, if any.
        const bool apart = l < count && jointOf(before, cut, l) == Joint::apart;
        expected.acted = Acted{offsetOf(before, cut, l, c), apart ? 1u : 0u, ""};
    }
    Edit edit{before, cut, {}, l, c};
    edit.lines[static_cast<std::size_t>(l - 1)] = edited;
    editedInPlace(out, before, cut, edit, l);
    if (joins && l < count && !at(l + 1).empty()) {
        // The two lines become one, as they are; the joined line ends as the second did.
        Edit joined = edit;
        joined.lines[static_cast<std::size_t>(l - 1)] = edited + at(l + 1);
        joined.lines.erase(joined.lines.begin() + l);
        joined.cut.erase(joined.cut.begin() + (l - 1));
        joined.joints.clear();
        out.push_back(read(joined));
    }
}

}  // namespace memo_model

inline std::optional<Expected> expectedText(const MemoText& memo, const MemoLines& before,
                                            KeyCode key) {
    using namespace memo_model;
    const CutEnds cut = cutEnds(memo);
    const int width = memo.lineWidth();
    const int count = static_cast<int>(before.size());
    const int l = memo.cursorLine();
    const int c = memo.cursorColumn();
    const int row = memo.cursorRow();
    const std::string& line = memo.currentLine();
    const int length = static_cast<int>(line.size());
    Expected expected;
    expected.topBefore = memo.topLine();
    expected.lineBefore = l;
    expected.columnBefore = c;
    if (movesOnly(key) || key == keyIns) {
        expected.readings.push_back(read({before, cut, {}, l, c}));
        expected.checkCursor = false;
        return expected;
    }
    if (key >= 32 && key <= 255) {
        const char typed = static_cast<char>(key);
        if (l == count && c > width) {
            // After a full last line: the character has nowhere to go.
            expected.readings.push_back(read({before, cut, {}, l, c}));
            expected.mayBeRefused = expected.mustBeRefused = true;
            return expected;
        }
        std::string edited = line;
        const bool replaces = !memo.insertMode() && c <= length;
        if (replaces) {
            edited[static_cast<std::size_t>(c - 1)] = typed;
        } else {
            edited.insert(static_cast<std::size_t>(c - 1), 1, typed);
        }
        expected.acted = Acted{offsetOf(before, cut, l, c), replaces ? 1u : 0u, {typed}};
        Edit edit{before, cut, {}, l, c + 1};
        edit.lines[static_cast<std::size_t>(l - 1)] = edited;
        editedInPlace(expected.readings, before, cut, edit, l);
        expected.paragraphsOnly = true;
        expected.mayBeRefused =
            spareLines(before, l) < 3 + linesThatMayWiden(before, cut, l, width);
        return expected;
    }
    if (key == keyDel) {
        deleteAt(expected, before, cut, l, c, row);
        return expected;
    }
    if (key == keyBackspace) {
        if (line.empty()) {
            deleteAt(expected, before, cut, l, c, row);
        } else if (c > 1) {
            deleteAt(expected, before, cut, l, c - 1, row);
        } else if (l == 1) {
            expected.readings.push_back(read({before, cut, {}, l, c}));
        } else {
            // Back to the end of the line above (the window scrolls on its first row), and Del
            // there.
            const int above = static_cast<int>(before[static_cast<std::size_t>(l - 2)].size());
            deleteAt(expected, before, cut, l - 1, above + 1, std::max(row - 1, 1));
        }
        return expected;
    }
    if (key == keyEnter) {
        if (l >= count - 1) {
            // No line for the paragraph's separator and the rest.
            expected.readings.push_back(read({before, cut, {}, l, c}));
            expected.mayBeRefused = expected.mustBeRefused = true;
            return expected;
        }
        // The line ends at the cursor, an empty line follows, and the rest goes on the line
        // after it, meeting the next line as this line met it.
        const std::string head = line.substr(0, static_cast<std::size_t>(c - 1));
        const std::string tail = line.substr(static_cast<std::size_t>(c - 1));
        expected.acted = Acted{offsetOf(before, cut, l, c), 0, "\n"};
        Edit edit{before, cut, {}, l + 2, 1};
        edit.lines[static_cast<std::size_t>(l - 1)] = head;
        edit.cut[static_cast<std::size_t>(l - 1)] = false;
        if (tail.empty()) {
            edit.lines.insert(edit.lines.begin() + l, std::string());
            edit.cut.insert(edit.cut.begin() + l, false);
        } else {
            edit.lines.insert(edit.lines.begin() + l, {std::string(), tail});
            edit.cut.insert(edit.cut.begin() + l, {false, false});
            edit.joints.assign(edit.lines.size(), Joint::asShown);
            edit.joints[static_cast<std::size_t>(l + 1)] = jointOf(before, cut, l);
        }
        expected.readings.push_back(read(edit));
        expected.paragraphsOnly = true;
        expected.mayBeRefused =
            spareLines(before, l) < 3 + linesThatMayWiden(before, cut, l, width);
        return expected;
    }
    return std::nullopt;
}

// The words of a text as the characters that are not blanks (spaces, line breaks) and the
// places among them where a new word starts.
struct Words {
    std::string letters;
    std::vector<bool> startsWord;  // per letter
};
inline Words wordsOf(const std::string& text) {
    Words words;
    bool blank = true;
    for (const char c : text) {
        if (c == ' ' || c == '\n') {
            blank = true;
            continue;
        }
        words.letters += c;
        words.startsWord.push_back(blank);
        blank = false;
    }
    return words;
}

// Whether the words after a key are the words before it with only the key's own change: no
// letter lost, gained or moved, and no word split, fused or lost except right where the key
// acted. The empty text, or what went wrong.
inline std::string wordFault(const std::string& before, const std::optional<Acted>& acted,
                             const std::string& after) {
    std::string due = before;
    std::size_t from = 0;  // the letters where word starts may change: from .. to
    std::size_t to = 0;
    bool anyChange = false;
    if (acted && acted->at <= due.size()) {
        const std::size_t removed = std::min(acted->removed, due.size() - acted->at);
        due.replace(acted->at, removed, acted->inserted);
        from = wordsOf(due.substr(0, acted->at)).letters.size();
        to = from + wordsOf(acted->inserted).letters.size();
        anyChange = true;
    }
    const Words want = wordsOf(due);
    const Words got = wordsOf(after);
    if (got.letters != want.letters) {
        return "the letters are '" + got.letters + "' where '" + want.letters + "' were due";
    }
    for (std::size_t i = 0; i < got.letters.size(); ++i) {
        if (got.startsWord[i] == want.startsWord[i]) continue;
        if (anyChange && i >= from && i <= to) continue;
        return std::string(got.startsWord[i] ? "a word split" : "two words fused") + " at letter " +
               std::to_string(i) + " of '" + got.letters + "'";
    }
    return {};
}

// How the text a key left, and the cursor in it, differ from what the key should have left,
// or the empty text. `refused`: the memo said it refused the key.
inline std::string textFault(const Expected& expected, const MemoText& memo,
                             const MemoLines& before, const CutEnds& cutBefore,
                             const MemoLines& after, bool refused) {
    const CutEnds cut = cutEnds(memo);
    const JoinedText joined = joinLines(after, cut);
    const std::string text = withoutTrailingBreaks(joined.text);
    // With the breaks at its end, where the key's offset may lie.
    const std::string shownBefore = joinLines(before, cutBefore).text;
    if (refused) {
        if (!expected.mayBeRefused) return "a key with room for its text was refused";
        if (after != before || cut != cutBefore) return "a refused key changed the lines";
        if (memo.topLine() != expected.topBefore || memo.cursorLine() != expected.lineBefore ||
            memo.cursorColumn() != expected.columnBefore) {
            return "a refused key moved the cursor";
        }
        return wordFault(shownBefore, std::nullopt, text);
    }
    if (expected.mustBeRefused) return "a key with no room for its text was taken";
    if (std::string words = wordFault(shownBefore, expected.acted, text); !words.empty()) {
        return words;
    }
    const std::size_t cursor = joined.starts[static_cast<std::size_t>(memo.cursorLine() - 1)] +
                               static_cast<std::size_t>(memo.cursorColumn() - 1);
    const auto seen = [&](const std::string& t) {
        return expected.paragraphsOnly ? paragraphsOnly(t) : t;
    };
    std::string cursorFault;
    for (const Reading& due : expected.readings) {
        if (seen(text) != seen(due.text)) continue;
        if (!expected.checkCursor || cursor == due.cursor) return {};
        cursorFault = "the cursor is at " + std::to_string(cursor) + " where " +
                      std::to_string(due.cursor) + " was due in '" + text + "'";
    }
    if (!cursorFault.empty()) return cursorFault;
    return "the text is '" + seen(text) + "' where '" + seen(expected.readings.front().text) +
           "' was due";
}
