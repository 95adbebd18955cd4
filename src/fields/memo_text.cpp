#include "fields/memo_text.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// 1-based position of the first space, 0 when there is none.
int firstSpace(const std::string& text) {
    const auto found = text.find(' ');
    return found == std::string::npos ? 0 : static_cast<int>(found) + 1;
}

int length(const std::string& text) { return static_cast<int>(text.size()); }

// Two lines whose words the memo shows apart: neither the end of the first nor the start of
// the second is a space, so joining them as they are would fuse two words into one.
bool wordsApart(const std::string& first, const std::string& second) {
    return !first.empty() && !second.empty() && first.back() != ' ' && second.front() != ' ';
}

// Index (0-based) of 1-based column, kept inside the text so no edit can reach past it.
std::size_t indexOf(const std::string& text, int column) {
    return static_cast<std::size_t>(std::clamp(column - 1, 0, length(text)));
}

// How a line from outside, whose making is not known, is taken: the whole width with no space
// in it reads as a piece of a word longer than the line, cut at the line's width.
bool looksCut(const std::string& text, int width) {
    if (length(text) < width) return false;
    return text.find(' ') >= static_cast<std::size_t>(width);
}

}  // namespace

// ---- the line store ----

void MemoText::attach(uint8_t* array, int count, int width) {
    if (array == nullptr || count < 2 || count > std::numeric_limits<int16_t>::max() || width < 1 ||
        width > 254) {
        return;
    }
    lines_ = array;
    lineCount_ = static_cast<int16_t>(count);
    lineWidth_ = static_cast<uint8_t>(width);
    attached_ = true;
    // A window scrolled over an earlier, longer array would leave the cursor past the end.
    if (topLine_ > lineCount_) topLine_ = 1;
    cursorColumn_ = 1;
    cursorRow_ = 1;
    // Nothing is known of how the lines were made.
    cutEnds_.assign(static_cast<std::size_t>(lineCount_) + 1, false);
    for (int i = 1; i <= lineCount_; ++i)
        cutEnds_[static_cast<std::size_t>(i)] = looksCut(getLine(i), width);
    // The working copy is the line the cursor is on, so the next store puts it back there.
    load();
    settleCutEnds();
    markAllRows();
}

void MemoText::attach(std::span<uint8_t> bytes, int count, int width) {
    if (width < 1 || width > 254) return;
    const auto fitting = bytes.size() / static_cast<std::size_t>(width + 1);
    if (static_cast<std::size_t>(std::max(count, 0)) > fitting) {
        count = static_cast<int>(std::min<std::size_t>(fitting, 0x7FFF));
    }
    attach(bytes.data(), count, width);
}

uint8_t* MemoText::record(int i) const {
    if (!attached_ || i < 1 || i > lineCount_) return nullptr;
    return lines_ + static_cast<std::size_t>(lineWidth_ + 1) * static_cast<std::size_t>(i - 1);
}

std::string MemoText::getLine(int i) const {
    const uint8_t* line = record(i);
    if (line == nullptr) return {};
    // A length byte past the width (a damaged record) still reads only this record.
    const std::size_t size = std::min<std::size_t>(line[0], lineWidth_);
    return std::string(reinterpret_cast<const char*>(line + 1), size);
}

std::string MemoText::lineAsEdited(int i) const {
    return i == cursorLine() ? currentLine_ : getLine(i);
}

void MemoText::setLine(int i, const std::string& text) {
    putLine(i, text, looksCut(text.substr(0, lineWidth_), lineWidth_));
}

void MemoText::putLine(int i, const std::string& text, bool endsInCutWord) {
    uint8_t* line = record(i);
    if (line == nullptr) {
        if (!text.empty()) lostText_ = true;
        return;
    }
    if (text.size() > lineWidth_) lostText_ = true;
    const std::size_t size = std::min<std::size_t>(text.size(), lineWidth_);
    line[0] = static_cast<uint8_t>(size);
    std::memcpy(line + 1, text.data(), size);
    setEndsInCutWord(i, endsInCutWord);
}

bool MemoText::endsInCutWord(int i) const {
    return i >= 1 && i <= lineCount_ && cutEnds_[static_cast<std::size_t>(i)];
}

void MemoText::setEndsInCutWord(int i, bool cut) {
    if (i >= 1 && i <= lineCount_) cutEnds_[static_cast<std::size_t>(i)] = cut;
}

void MemoText::settleCutEnds() {
    const auto holdsText = [&](int i) {
        return i == cursorLine() ? !currentLine_.empty()
                                 : record(i) != nullptr && record(i)[0] != 0;
    };
    for (int i = 1; i <= lineCount_; ++i) {
        if (i == lineCount_ || !holdsText(i) || !holdsText(i + 1)) setEndsInCutWord(i, false);
    }
}

void MemoText::deleteLine(int i) {
    uint8_t* line = record(i);
    if (line == nullptr) return;
    const std::size_t size = lineWidth_ + 1;
    std::memmove(line, line + size, size * static_cast<std::size_t>(lineCount_ - i));
    record(lineCount_)[0] = 0;
    cutEnds_.erase(cutEnds_.begin() + i);
    cutEnds_.push_back(false);
}

void MemoText::insertLine(int i) {
    uint8_t* line = record(i);
    if (line == nullptr) return;
    if (record(lineCount_)[0] != 0) lostText_ = true;
    const std::size_t size = lineWidth_ + 1;
    std::memmove(line + size, line, size * static_cast<std::size_t>(lineCount_ - i));
    line[0] = 0;
    cutEnds_.insert(cutEnds_.begin() + i, false);
    cutEnds_.pop_back();
}

// ---- what changed ----

void MemoText::markRows(int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, rows_);
    if (first > last) return;
    firstChangedRow_ = std::min(firstChangedRow_, first);
    lastChangedRow_ = std::max(lastChangedRow_, last);
}

MemoText::Changes MemoText::takeChanges() {
    const Changes changes{firstChangedRow_, lastChangedRow_, modeChanged_, refused_};
    firstChangedRow_ = std::numeric_limits<int>::max();
    lastChangedRow_ = 0;
    modeChanged_ = false;
    refused_ = false;
    return changes;
}

// ---- keys ----

// In the order the key help lists them; the pointer's keys move as the arrows do.
const MemoText::KeyAction MemoText::keyTable[] = {
    {{keyUp, "Arrows", "move by line and by character"}, &MemoText::lineUp},
    {{keyDown, nullptr, nullptr}, &MemoText::lineDown},
    {{keyLeft, nullptr, nullptr}, &MemoText::cursorLeft},
    {{keyRight, nullptr, nullptr}, &MemoText::cursorRight},
    {{keyPointerUp, nullptr, nullptr}, &MemoText::lineUp},
    {{keyPointerDown, nullptr, nullptr}, &MemoText::lineDown},
    {{keyPointerLeft, nullptr, nullptr}, &MemoText::cursorLeft},
    {{keyPointerRight, nullptr, nullptr}, &MemoText::cursorRight},
    {{keyHome, "Home", "to the start, to the end of the line"}, &MemoText::lineStart},
    {{keyEnd, "End", nullptr}, &MemoText::lineEnd},
    {{keyPgUp, "PgUp", "a page up, down"}, &MemoText::pageUp},
    {{keyPgDn, "PgDn", nullptr}, &MemoText::pageDown},
    {{keyCtrlPgUp, "Ctrl-PgUp", "to the start, to the end of the text"}, &MemoText::textStart},
    {{keyCtrlPgDn, "-PgDn", nullptr}, &MemoText::textEnd},
    {{keyEnter, "Enter", "end the paragraph"}, &MemoText::splitLine},
    {{keyBackspace, "Backspace", "delete before, under the cursor"}, &MemoText::backspaceChar},
    {{keyDel, "Del", nullptr}, &MemoText::deleteChar},
    {{keyIns, "Ins", "overtype or insert (a block cursor)"}, &MemoText::toggleInsert},
};

void MemoText::handleKey(KeyCode key) {
    if (!attached_) return;
    const auto entry = std::find_if(std::begin(keyTable), std::end(keyTable),
                                    [key](const KeyAction& a) { return a.help.key == key; });
    if (entry != std::end(keyTable)) {
        (this->*entry->action)();
    } else if (key >= 32 && key <= 255) {
        typeChar(static_cast<uint8_t>(key));
    }
}

std::vector<KeyHelp> MemoText::keyHelp() {
    std::vector<KeyHelp> keys{{0, "Characters", "typed at the cursor; words wrap by themselves"}};
    for (const KeyAction& entry : keyTable) keys.push_back(entry.help);
    return keys;
}

// ---- cursor movement ----

void MemoText::fitCursor() {
    if (cursorColumn_ > currentLength()) cursorColumn_ = currentLength() + 1;
}

void MemoText::cursorLeft() {
    if (cursorColumn_ > 1) {
        --cursorColumn_;
    } else if (topLine_ > 1 || cursorRow_ > 1) {
        lineUp();
        lineEnd();
    }
}

void MemoText::cursorRight() {
    if (cursorColumn_ <= currentLength()) {
        ++cursorColumn_;
    } else if (cursorLine() < lineCount_) {
        lineDown();
        lineStart();
    }
}

void MemoText::lineUp() {
    if (cursorRow_ == 1) {
        if (topLine_ > 1) {
            store();
            --topLine_;
            load();
            markAllRows();
            fitCursor();
        }
    } else {
        store();
        --cursorRow_;
        load();
        fitCursor();
    }
}

void MemoText::lineDown() {
    if (cursorLine() >= lineCount_) return;
    store();
    if (cursorRow_ < rows_) {
        ++cursorRow_;
    } else {
        ++topLine_;
        markAllRows();
    }
    load();
    fitCursor();
}

void MemoText::pageUp() {
    if (topLine_ > 1) {
        store();
        topLine_ = static_cast<int16_t>(std::max(topLine_ - rows_, 1));
        load();
        markAllRows();
        fitCursor();
    } else if (cursorRow_ != 1) {
        store();
        cursorRow_ = 1;
        load();
        fitCursor();
    }
}

void MemoText::pageDown() {
    if (topLine_ + rows_ - 1 < lineCount_) {
        store();
        topLine_ = static_cast<int16_t>(topLine_ + rows_);
        cursorRow_ = 1;
        load();
        markAllRows();
        fitCursor();
    } else if (cursorLine() < lineCount_) {
        store();
        cursorRow_ = std::min<int>(rows_, lineCount_ - topLine_ + 1);
        load();
        fitCursor();
    }
}

void MemoText::textStart() {
    if (cursorRow_ != 1 || topLine_ != 1) {
        store();
        cursorRow_ = 1;
        topLine_ = 1;
        load();
        markAllRows();
    }
    lineStart();
}

void MemoText::textEnd() {
    if (topLine_ + rows_ - 1 >= lineCount_) {
        pageDown();
        return;
    }
    store();
    topLine_ = static_cast<int16_t>(lineCount_ - rows_ + 1);
    cursorRow_ = rows_;
    load();
    markAllRows();
    fitCursor();
}

void MemoText::clickAt(int column, int row) {
    if (!attached_ || row < 1 || row > rows_ || column < 1) return;
    // A row past the last line holds no line: text typed there could never be stored.
    if (topLine_ + row - 1 > lineCount_) return;
    cursorColumn_ = column;
    store();
    cursorRow_ = row;
    load();
    fitCursor();
}

void MemoText::jumpTo(int top) {
    if (!attached_) return;
    store();
    topLine_ = static_cast<int16_t>(std::clamp(top, 1, static_cast<int>(lineCount_)));
    cursorRow_ = 1;
    cursorColumn_ = 1;
    load();
    markAllRows();
}

// ---- editing keys ----

template <typename Edit>
void MemoText::refuseIfTextLost(Edit edit) {
    Snapshot& before = snapshot_;
    const std::size_t bytes = static_cast<std::size_t>(lineWidth_ + 1) * lineCount_;
    before.records.assign(lines_, lines_ + bytes);
    before.cutEnds = cutEnds_;
    before.topLine = topLine_;
    before.cursorColumn = cursorColumn_;
    before.cursorRow = cursorRow_;
    before.currentLine = currentLine_;
    before.firstChangedRow = firstChangedRow_;
    before.lastChangedRow = lastChangedRow_;
    lostText_ = false;
    edit();
    directJoinLine_ = 0;
    if (!lostText_) {
        settleCutEnds();
        return;
    }
    // The lines are fixed in number: what no longer fits is not pushed out of the memo, the
    // key is refused instead, as a full line field refuses a character.
    std::copy(before.records.begin(), before.records.end(), lines_);
    cutEnds_ = before.cutEnds;
    topLine_ = before.topLine;
    cursorColumn_ = before.cursorColumn;
    cursorRow_ = before.cursorRow;
    currentLine_ = before.currentLine;
    firstChangedRow_ = before.firstChangedRow;
    lastChangedRow_ = before.lastChangedRow;
    lostText_ = false;
    refused_ = true;
}

void MemoText::typeChar(uint8_t ch) {
    refuseIfTextLost([&] { typeCharHere(ch); });
}

void MemoText::splitLine() {
    refuseIfTextLost([&] { splitLineHere(); });
}

void MemoText::deleteChar() {
    refuseIfTextLost([&] { deleteCharHere(); });
}

void MemoText::typeCharHere(uint8_t ch) {
    const int width = lineWidth_;
    const int line = cursorLine();
    if (cursorColumn_ > width && line == lineCount_) {
        lostText_ = true;  // a full last line: the character has nowhere to go
        return;
    }
    const char typed = static_cast<char>(ch);
    if (insertMode_) {
        currentLine_.insert(indexOf(currentLine_, cursorColumn_), 1, typed);
        if (typed == ' ' && firstSpace(currentLine_) == cursorColumn_ && cursorRow_ != 1) {
            // The word before the new space may now fit on the line above.
            cursorRight();
            rewrapFrom(line - 1);
            followTypedSpace();
        } else if (currentLength() > width) {
            rewrapFrom(line);
            followTypedChar();
        } else {
            markRows(cursorRow_, cursorRow_);
            cursorRight();
        }
        return;
    }
    if (cursorColumn_ > currentLength()) {
        currentLine_.push_back(typed);
    } else {
        currentLine_[indexOf(currentLine_, cursorColumn_)] = typed;
    }
    if ((typed == ' ' && firstSpace(currentLine_) == cursorColumn_ && cursorRow_ != 1) ||
        cursorColumn_ > width) {
        rewrapFrom(line - 1);
        followTypedChar();
    } else {
        markRows(cursorRow_, cursorRow_);
        cursorRight();
    }
}

void MemoText::followTypedChar() {
    const int kept = currentLength();
    if (cursorColumn_ > kept) {
        // The typed character went on to the next line, with the word it ends.
        const int column = cursorColumn_ - kept + 1;
        lineStart();
        lineDown();
        cursorColumn_ = std::min(column, currentLength() + 1);
    } else {
        cursorRight();
    }
}

void MemoText::followTypedSpace() {
    const int kept = currentLength();
    if (cursorColumn_ <= kept + 1) return;
    // A space typed after a word that fills the line goes on to the next line; the cursor
    // follows it there instead of being left past the end of the line.
    const int column = cursorColumn_ - kept;
    lineStart();
    lineDown();
    cursorColumn_ = std::min(column, currentLength() + 1);
}

void MemoText::splitLineHere() {
    const int line = cursorLine();
    if (line >= lineCount_ - 1) {
        lostText_ = true;  // no line for the separator and the tail
        return;
    }
    const std::size_t at = indexOf(currentLine_, cursorColumn_);
    std::string tail = currentLine_.substr(at);
    const bool cutLine = endsInCutWord(line);
    currentLine_.resize(at);
    // The line now ends the paragraph: whatever its end was, a word ends there.
    putLine(line, currentLine_, false);
    // The line after this one and the one after that are where the tail goes and what
    // follows it; a spare is looked for only below them.
    openLine(line + 1, line + 2);
    if (cursorRow_ + 2 > rows_) {
        topLine_ = static_cast<int16_t>(topLine_ + (cursorRow_ == rows_ ? 2 : 1));
        cursorRow_ = rows_;
    } else {
        cursorRow_ += 2;
    }
    markAllRows();
    cursorColumn_ = 1;
    load();
    const bool onSeparator = currentLine_.empty();
    // The tail meets the next line as the split line met it: apart where the memo showed
    // them apart, as one word where the split line ended in a cut word. The joined line ends
    // as the next line did.
    if (!cutLine && wordsApart(tail, currentLine_)) tail.push_back(' ');
    currentLine_ = tail + currentLine_;
    // The tail landed on the empty line that ended its paragraph, right above the next one:
    // that line is opened again below the tail, or the next paragraph would be pulled up and
    // glued to it. Like every opened line it costs a spare empty line where there is one,
    // else the last line's text.
    const int newLine = cursorLine();
    if (onSeparator && !tail.empty() && newLine < lineCount_ && !getLine(newLine + 1).empty()) {
        openLine(newLine + 1, newLine + 1);
    }
    rewrapFrom(newLine);
}

void MemoText::deleteCharHere() {
    if (currentLine_.empty() && cursorRow_ == 1 && topLine_ == 1) return;
    if (currentLine_.empty()) {
        deleteLine(cursorLine());
        load();
        markFromCursorRow();
        if (cursorRow_ != 1) {
            cursorLeft();
            rewrapFrom(cursorLine());
        }
        return;
    }
    // Del past a line's end, or on the space that ends it, takes away what kept this line and
    // the next apart: their words join as they are. Every other joint keeps its words apart.
    const int atEnd = currentLength();
    if (cursorColumn_ > atEnd || (cursorColumn_ == atEnd && currentLine_.back() == ' ')) {
        directJoinLine_ = cursorLine();
    }
    if (cursorColumn_ <= atEnd) currentLine_.erase(indexOf(currentLine_, cursorColumn_), 1);
    store();
    rewrapFrom(cursorLine() - 1);
}

// Steps back and deletes there: at the start of a line that joins it to the line above, or
// removes the line above when that one is empty.
void MemoText::backspaceChar() {
    // On an empty line there is nothing before the cursor to take: the line itself goes.
    if (currentLine_.empty()) {
        deleteChar();
        return;
    }
    if (cursorColumn_ == 1 && cursorRow_ == 1 && topLine_ == 1) return;
    refuseIfTextLost([&] {
        cursorLeft();
        deleteCharHere();
    });
}

void MemoText::toggleInsert() {
    insertMode_ = !insertMode_;
    if (cursorColumn_ > 1 && cursorColumn_ > currentLength() && !insertMode_) cursorLeft();
    modeChanged_ = true;
}

// ---- the wrap engine ----

void MemoText::openLine(int i, int from) {
    // The lines are fixed in number, so the new line costs one: an empty last line, or else
    // one of two empty lines in a row from line `from` on (paragraphs stay apart by the
    // other). Only when there is neither does the last line's text go.
    if (record(lineCount_) != nullptr && record(lineCount_)[0] != 0) {
        for (int j = std::max(from, 1); j < lineCount_; ++j) {
            if (record(j)[0] == 0 && record(j + 1)[0] == 0) {
                deleteLine(j);
                break;
            }
        }
    }
    insertLine(i);
}

void MemoText::rewrapFrom(int line) {
    const int width = lineWidth_;
    line = std::max(line, 1);
    const int firstRow = line - topLine_ + 1;
    if (line >= lineCount_) {
        // The last line: what is past the width has nowhere to go.
        if (line == cursorLine()) {
            store();
            markRows(cursorRow_, cursorRow_);
        }
        return;
    }
    LinePair pair{line, lineAsEdited(line), lineAsEdited(line + 1)};
    pair.upperEndsInCutWord = endsInCutWord(line);
    // Stores the upper line and, when the change stopped there, the lower one; otherwise
    // steps on to the next pair.
    const auto storeAndStep = [&] {
        putLine(pair.line, pair.upper, pair.upperEndsInCutWord);
        if (pair.settled) {
            putLine(pair.line + 1, pair.lower, pair.lowerEndsInCutWord);
            return false;
        }
        ++pair.line;
        pair.upper = pair.lower;
        pair.upperEndsInCutWord = pair.lowerEndsInCutWord;
        return true;
    };
    while (pair.line <= lineCount_) {
        pair.lowerEndsInCutWord = endsInCutWord(pair.line + 1);
        if (length(pair.upper) > width) {
            pair.settled = true;
            pushOverflowDown(pair);
            if (!storeAndStep()) break;
            pair.lower = lineAsEdited(pair.line + 1);
        } else if (pair.lower.empty()) {
            putLine(pair.line, pair.upper, pair.upperEndsInCutWord);
            break;
        } else {
            pair.settled = false;
            if (!pair.upper.empty()) pullWordsUp(pair);
            if (!storeAndStep()) break;
            pair.lower = getLine(pair.line + 1);
        }
    }
    // Past the last line nothing can be stored.
    if (pair.line > lineCount_ && !pair.upper.empty()) lostText_ = true;
    load();
    markRows(std::min(firstRow, cursorRow_ - 1), rows_);
}

void MemoText::pushOverflowDown(LinePair& pair) {
    const int width = lineWidth_;
    std::string& upper = pair.upper;
    int breakAt = 0;  // after this many characters, at a space
    for (int position = std::min(length(upper) - 1, width); position >= 1; --position) {
        if (upper[static_cast<std::size_t>(position - 1)] == ' ') {
            breakAt = position;
            break;
        }
    }
    // An empty line after the upper one stays as the paragraph's separator; the overflow
    // gets a new line, which ends where the paragraph does.
    if (pair.lower.empty()) {
        openLine(pair.line + 1, pair.line + 1);
        pair.lowerEndsInCutWord = false;
    }
    // A word longer than the line is cut at its width, and the line then ends in a piece of
    // it; a line broken at a space ends a word.
    const bool cut = breakAt == 0;
    if (cut) breakAt = width;
    std::string overflow = upper.substr(static_cast<std::size_t>(breakAt));
    // Words pushed in front of a line they were shown apart from keep a space before it;
    // the rest of a word cut at the line's width goes on as the same word. What the upper
    // line ends in meets the lower one as it did before the key.
    if (!pair.upperEndsInCutWord && wordsApart(overflow, pair.lower)) overflow.push_back(' ');
    pair.lower = overflow + pair.lower;
    upper.resize(static_cast<std::size_t>(breakAt));
    pair.upperEndsInCutWord = cut;
    if (length(pair.lower) > width) pair.settled = false;
}

int MemoText::pullLeadingSpacesUp(LinePair& pair) {
    int count = 0;
    while (!pair.lower.empty() && pair.lower.front() == ' ' && length(pair.upper) < lineWidth_) {
        pair.upper.push_back(' ');
        pair.lower.erase(0, 1);
        pair.settled = false;
        ++count;
    }
    return count;
}

void MemoText::PulledCursorLine::note(int count, int position) {
    if (!pulled || !fromFirst || count == 0) return;
    if (at < 0) at = position;
    moved += count;
}

void MemoText::pullWordsUp(LinePair& pair) {
    PulledCursorLine cursorLine{pair.line + 1 == this->cursorLine()};
    while (pullNextWord(pair, cursorLine)) {
    }
    if (cursorLine.at >= 0) keepCursorOnItsCharacter(cursorLine);
}

void MemoText::takeLowerLine(LinePair& pair, PulledCursorLine& cursorLine) {
    const int line = pair.line;
    // The upper line now ends as the lower one did. A joint the key removed at its end is now
    // at the end of the upper line.
    if (directJoinLine_ == line + 1) directJoinLine_ = line;
    if (cursorLine.fromFirst && cursorLine.pulled) cursorLine.gone = true;
    cursorLine.fromFirst = false;
    pair.upperEndsInCutWord = pair.lowerEndsInCutWord;
    deleteLine(line + 1);
    pair.lower = getLine(line + 1);
    pair.lowerEndsInCutWord = endsInCutWord(line + 1);
}

bool MemoText::pullNextWord(LinePair& pair, PulledCursorLine& cursorLine) {
    std::string& upper = pair.upper;
    std::string& lower = pair.lower;
    const int line = pair.line;
    const int before = length(upper);
    const int spaces = pullLeadingSpacesUp(pair);
    cursorLine.note(spaces, before);
    if (spaces > 0) {
        pair.upperEndsInCutWord = false;
        if (directJoinLine_ == line) directJoinLine_ = 0;
    }
    if (spaces > 0 && lower.empty()) {
        // A line of nothing but spaces moved up whole: removed like any line a pull
        // empties, or it would stand as an empty line splitting the paragraph.
        takeLowerLine(pair, cursorLine);
        pair.settled = lower.empty();
        return true;
    }
    // Words the memo shows apart, on two lines with no space between them, stay apart: a
    // space goes between them, unless the key itself took away what parted them or the
    // upper line ends in a piece of the lower one's first word.
    const bool direct = directJoinLine_ == line;
    const bool sameWord = pair.upperEndsInCutWord;
    const int separator = !direct && !sameWord && wordsApart(upper, lower) ? 1 : 0;
    const int room = lineWidth_ - length(upper) - separator;
    if (room <= 0) return false;
    const int space = firstSpace(lower);
    int word = space != 0 ? space : length(lower);
    if (word == 0) return false;
    if (word > room) {
        // A cut word stays cut at the width: its line takes as much of its rest as fits.
        if (!sameWord || lower.front() == ' ') return false;
        word = std::min(room, space != 0 ? space - 1 : length(lower));
    }
    if (separator != 0) upper.push_back(' ');
    cursorLine.note(word, length(upper));
    upper.append(lower, 0, static_cast<std::size_t>(word));
    lower.erase(0, static_cast<std::size_t>(word));
    // The upper line ends in what it took: a word's space, the whole lower line (handled
    // below), or a piece of a cut word that still goes on.
    pair.upperEndsInCutWord = sameWord && !lower.empty() && upper.back() != ' ';
    if (direct) directJoinLine_ = 0;
    if (lower.empty()) takeLowerLine(pair, cursorLine);
    pair.settled = lower.empty();
    return true;
}

void MemoText::keepCursorOnItsCharacter(const PulledCursorLine& cursorLine) {
    // In the upper line where it moved there, else further left on its own line by what left
    // it.
    if (cursorLine.gone || cursorColumn_ <= cursorLine.moved) {
        // Only the cursor steps up: the walk stores every line it passes and loads the
        // cursor's at its end, and the working copy may still be the line as the key left it,
        // longer than the width.
        if (cursorRow_ > 1) {
            --cursorRow_;
        } else {
            --topLine_;
            markAllRows();
        }
        cursorColumn_ = cursorLine.at + cursorColumn_;
    } else {
        cursorColumn_ -= cursorLine.moved;
    }
}

void MemoText::reflow() {
    if (!attached_) return;
    LinePair pair{1, getLine(1), getLine(2)};
    pair.upperEndsInCutWord = endsInCutWord(1);
    do {
        pair.lowerEndsInCutWord = endsInCutWord(pair.line + 1);
        if (length(pair.upper) <= lineWidth_ && !pair.upper.empty()) pullWordsUp(pair);
        if (length(pair.upper) > lineWidth_) pushOverflowDown(pair);
        // Every pair is visited once, top to bottom: whether a change stopped is not asked.
        putLine(pair.line, pair.upper, pair.upperEndsInCutWord);
        ++pair.line;
        if (pair.line <= lineCount_) {
            pair.upper = pair.lower;
            pair.upperEndsInCutWord = pair.lowerEndsInCutWord;
            pair.lower = getLine(pair.line + 1);
        }
    } while (pair.line < lineCount_);
    putLine(lineCount_, pair.upper.substr(0, lineWidth_), pair.upperEndsInCutWord);
    load();
    settleCutEnds();
    markAllRows();
}

void MemoText::scrollWindow(int lines) {
    if (!attached_ || rows_ == 0 || lines == 0) return;
    // Down only as far as the last line reaching the window's last row (or where the window
    // stands already, past that).
    const int lowest = std::max<int>(topLine_, lineCount_ - rows_ + 1);
    const int top = lines < 0 ? std::max(topLine_ + lines, 1) : std::min(topLine_ + lines, lowest);
    if (top == topLine_) return;
    const int line = cursorLine();
    store();
    topLine_ = static_cast<int16_t>(top);
    cursorRow_ = std::clamp(line - top + 1, 1, rows_);
    load();
    fitCursor();
    markAllRows();
}
