// The memo's editing keys and its word-wrap engine. A paragraph is a run of non-empty lines;
// every line of a paragraph but its last ends with the space it was broken at, so lines join
// without a separator. The engine never moves text into or across an empty line, and text
// that no longer fits the fixed number of lines is dropped at the end of the array.
#include <algorithm>
#include <string>

#include "fields/memo_field.h"

namespace {

// 1-based position of the first space, 0 when there is none.
int firstSpace(const std::string& text) {
    const auto found = text.find(' ');
    return found == std::string::npos ? 0 : static_cast<int>(found) + 1;
}

int length(const std::string& text) { return static_cast<int>(text.size()); }

// Index (0-based) of 1-based column, kept inside the text so no edit can reach past it.
std::size_t indexOf(const std::string& text, int column) {
    return static_cast<std::size_t>(std::clamp(column - 1, 0, length(text)));
}

}  // namespace

// ---- editing keys ----

void MemoField::typeChar(uint8_t ch) {
    const int width = lineWidth_;
    const int line = cursorLine();
    if (cursorColumn_ > width && line == lineCount_) return;
    const char typed = static_cast<char>(ch);
    if (insertMode_) {
        currentLine_.insert(indexOf(currentLine_, cursorColumn_), 1, typed);
        if (typed == ' ' && firstSpace(currentLine_) == cursorColumn_ && cursorRow_ != 1) {
            // The word before the new space may now fit on the line above.
            cursorRight();
            rewrap(line - 1);
            followTypedSpace();
        } else if (length(currentLine_) > width) {
            rewrap(line);
            followTypedChar();
        } else {
            drawCurrentRow();
            cursorRight();
        }
        return;
    }
    if (cursorColumn_ > length(currentLine_)) {
        currentLine_.push_back(typed);
    } else {
        currentLine_[indexOf(currentLine_, cursorColumn_)] = typed;
    }
    if ((typed == ' ' && firstSpace(currentLine_) == cursorColumn_ && cursorRow_ != 1) ||
        cursorColumn_ > width) {
        rewrap(line - 1);
        followTypedChar();
    } else {
        drawCurrentRow();
        cursorRight();
    }
}

void MemoField::followTypedChar() {
    const int kept = length(currentLine_);
    if (cursorColumn_ > kept) {
        // The typed character went on to the next line, with the word it ends.
        const int column = cursorColumn_ - kept + 1;
        lineStart();
        lineDown();
        cursorColumn_ = std::min(column, length(currentLine_) + 1);
        placeCursor();
    } else {
        cursorRight();
    }
}

void MemoField::followTypedSpace() {
    const int kept = length(currentLine_);
    if (cursorColumn_ <= kept + 1) return;
    // A space typed after a word that fills the line goes on to the next line; the cursor
    // follows it there instead of being left past the end of the line.
    const int column = cursorColumn_ - kept;
    lineStart();
    lineDown();
    cursorColumn_ = std::min(column, length(currentLine_) + 1);
    placeCursor();
}

void MemoField::splitLine() {
    const int line = cursorLine();
    if (line >= lineCount_ - 1) return;
    const std::size_t at = indexOf(currentLine_, cursorColumn_);
    const std::string tail = currentLine_.substr(at);
    currentLine_.resize(at);
    store();
    // The line after this one and the one after that are where the tail goes and what
    // follows it; a spare is looked for only below them.
    openLine(line + 1, line + 2);
    if (cursorRow_ + 2 > textRows()) {
        topLine_ = static_cast<int16_t>(topLine_ + (cursorRow_ == textRows() ? 2 : 1));
        cursorRow_ = textRows();
        drawRows(DrawState::focused);
    } else {
        cursorRow_ += 2;
        for (int i = 1; i <= cursorRow_; ++i) drawRow(i, DrawState::focused);
    }
    cursorColumn_ = 1;
    placeCursor();
    load();
    const bool onSeparator = currentLine_.empty();
    currentLine_ = tail + currentLine_;
    // The tail landed on the empty line that ended its paragraph, right above the next one:
    // that line is opened again below the tail, or the next paragraph would be pulled up and
    // glued to it. Opened only when there is a spare empty line, so no text is lost for it.
    const int newLine = cursorLine();
    if (onSeparator && !tail.empty() && newLine < lineCount_ && !getLine(newLine + 1).empty() &&
        hasSpareLine(newLine + 1)) {
        openLine(newLine + 1, newLine + 1);
    }
    rewrap(newLine);
}

void MemoField::deleteChar() {
    if (currentLine_.empty() && cursorRow_ == 1 && topLine_ == 1) return;
    if (currentLine_.empty()) {
        deleteLine(cursorLine());
        load();
        for (int i = cursorRow_; i <= textRows(); ++i) drawRow(i, DrawState::focused);
        if (cursorRow_ != 1) {
            cursorLeft();
            rewrap(cursorLine());
        }
        return;
    }
    if (cursorColumn_ <= length(currentLine_)) {
        currentLine_.erase(indexOf(currentLine_, cursorColumn_), 1);
    }
    store();
    rewrap(cursorLine() - 1);
}

// Steps back and deletes there: at the start of a line that joins it to the line above, or
// removes the line above when that one is empty.
void MemoField::backspaceChar() {
    if (cursorColumn_ == 1 && cursorRow_ == 1 && topLine_ == 1) return;
    cursorLeft();
    deleteChar();
}

void MemoField::toggleInsert() {
    insertMode_ = !insertMode_;
    if (cursorColumn_ > 1 && cursorColumn_ > length(currentLine_) && !insertMode_) {
        cursorLeft();
    }
    updateCursorShape(insertMode_);
}

// ---- the wrap engine ----

bool MemoField::hasSpareLine(int from) {
    if (record(lineCount_) != nullptr && record(lineCount_)[0] == 0) return true;
    for (int j = std::max(from, 1); j < lineCount_; ++j) {
        if (record(j)[0] == 0 && record(j + 1)[0] == 0) return true;
    }
    return false;
}

void MemoField::openLine(int i, int from) {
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

void MemoField::rewrap(int a) {
    const int width = lineWidth_;
    if (a < 1) a = 1;
    if (a >= lineCount_) {
        if (a == cursorLine()) {
            if (length(currentLine_) > width) currentLine_.resize(width);
            store();
            drawRow(cursorRow_, DrawState::focused);
        }
        return;
    }
    std::string p = a == cursorLine() ? currentLine_ : getLine(a);
    std::string q = a + 1 == cursorLine() ? currentLine_ : getLine(a + 1);
    bool done = false;
    // Stores line a and, when the change stopped there, the line after it; otherwise steps
    // on to the next pair.
    const auto storeAndStep = [&] {
        setLine(a, p);
        if (done) {
            setLine(a + 1, q);
            return false;
        }
        ++a;
        p = q;
        return true;
    };
    // Past the last line nothing can be stored any more: what is left there is lost.
    while (a <= lineCount_) {
        if (length(p) > width) {
            done = true;
            pushOverflow(p, q, done, a);
            if (!storeAndStep()) break;
            q = a + 1 == cursorLine() ? currentLine_ : getLine(a + 1);
        } else if (q.empty()) {
            setLine(a, p);
            break;
        } else {
            done = false;
            if (!p.empty()) pullWords(p, q, done, a);
            if (!storeAndStep()) break;
            q = getLine(a + 1);
        }
    }
    load();
    if (cursorRow_ > 1 && a >= topLine_) drawRow(cursorRow_ - 1, DrawState::focused);
    for (int i = cursorRow_; i <= textRows(); ++i) drawRow(i, DrawState::focused);
}

void MemoField::pushOverflow(std::string& p, std::string& q, bool& done, int a) {
    const int width = lineWidth_;
    int k = 0;
    for (int position = std::min(length(p) - 1, width); position >= 1; --position) {
        if (p[static_cast<std::size_t>(position - 1)] == ' ') {
            k = position;
            break;
        }
    }
    // An empty line after P stays as the paragraph's separator; the overflow gets a new line.
    if (q.empty()) openLine(a + 1, a + 1);
    if (k == 0) k = width;  // a word longer than the line is cut at the line's width
    q = p.substr(static_cast<std::size_t>(k)) + q;
    p.resize(static_cast<std::size_t>(k));
    if (length(q) > width) done = false;
}

int MemoField::pullSpaces(std::string& p, std::string& q, bool& done) {
    int count = 0;
    while (!q.empty() && q.front() == ' ' && length(p) < lineWidth_) {
        p.push_back(' ');
        q.erase(0, 1);
        done = false;
        ++count;
    }
    return count;
}

void MemoField::pullWords(std::string& p, std::string& q, bool& done, int a) {
    int moved = 0;
    for (;;) {
        const int spaces = pullSpaces(p, q, done);
        moved += spaces;
        if (spaces > 0 && q.empty()) {
            // A line of nothing but spaces moved up whole: removed like any line a pull
            // empties, or it would stand as an empty line splitting the paragraph.
            deleteLine(a + 1);
            q = getLine(a + 1);
            done = q.empty();
            continue;
        }
        const int room = lineWidth_ - length(p);
        if (room <= 0) break;
        const int space = firstSpace(q);
        const int word = space != 0 ? space : length(q);
        if (word == 0 || word > room) break;
        p.append(q, 0, static_cast<std::size_t>(word));
        q.erase(0, static_cast<std::size_t>(word));
        moved += word;
        if (q.empty()) {
            deleteLine(a + 1);
            q = getLine(a + 1);
        }
        done = q.empty();
    }
    if (moved > 0 && a + 1 == cursorLine()) {
        if (cursorColumn_ > moved) {
            cursorColumn_ -= moved;
        } else {
            lineUp();
            cursorColumn_ = length(p) - moved + 1;
        }
        placeCursor();
    }
}

void MemoField::reflow() {
    if (!attached_) return;
    int i = 1;
    std::string p = getLine(1);
    std::string q = getLine(2);
    bool done = false;
    do {
        if (length(p) > lineWidth_) {
            pushOverflow(p, q, done, i);
        } else if (!p.empty()) {
            pullWords(p, q, done, i);
        }
        setLine(i, p);
        ++i;
        if (i <= lineCount_) {
            p = q;
            q = getLine(i + 1);
        }
    } while (i < lineCount_);
    setLine(lineCount_, p.substr(0, lineWidth_));
    load();
}
