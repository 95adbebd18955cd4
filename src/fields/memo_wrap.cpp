// The memo's editing keys and its word-wrap engine. A paragraph is a run of non-empty lines;
// a line broken by the wrap ends with the space it was broken at, so such lines join without
// a separator. Lines the reviewer placed one under another (with Down) have no such space:
// the memo shows their words apart, and a re-wrap that joins them puts a space between them,
// except where the key itself took away what parted them (Del at a line's end or on the
// space that ends it, Backspace at a line's start). A line of one word as wide as the line
// is a word cut at the width and goes on in the next line as the same word. The engine never
// moves text into or across an empty line, and text that no longer fits the fixed number of
// lines is dropped at the end of the array.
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

// Two lines whose words the memo shows apart: neither the end of the first nor the start of
// the second is a space, so joining them as they are would fuse two words into one.
bool wordsApart(const std::string& first, const std::string& second) {
    return !first.empty() && !second.empty() && first.back() != ' ' && second.front() != ' ';
}

// Index (0-based) of 1-based column, kept inside the text so no edit can reach past it.
std::size_t indexOf(const std::string& text, int column) {
    return static_cast<std::size_t>(std::clamp(column - 1, 0, length(text)));
}

// A piece of a word longer than the line, cut at the line's width: the whole width with no
// space in it. It goes on without a space on the next line.
bool cutWord(const std::string& text, int width) {
    if (length(text) < width) return false;
    return text.find(' ') >= static_cast<std::size_t>(width);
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
    std::string tail = currentLine_.substr(at);
    const bool cutLine = cutWord(currentLine_, lineWidth_);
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
    // The tail meets the next line as the split line met it: apart where the memo showed
    // them apart.
    if (!cutLine && wordsApart(tail, currentLine_)) tail.push_back(' ');
    const bool endsInCutWord = cutWord(currentLine_.empty() ? tail : currentLine_, lineWidth_);
    currentLine_ = tail + currentLine_;
    // The tail landed on the empty line that ended its paragraph, right above the next one:
    // that line is opened again below the tail, or the next paragraph would be pulled up and
    // glued to it. Like every opened line it costs a spare empty line where there is one,
    // else the last line's text.
    const int newLine = cursorLine();
    if (onSeparator && !tail.empty() && newLine < lineCount_ && !getLine(newLine + 1).empty()) {
        openLine(newLine + 1, newLine + 1);
    }
    rewrap(newLine, endsInCutWord);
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
    // Del past a line's end, or on the space that ends it, takes away what kept this line and
    // the next apart: their words join as they are. Every other joint keeps its words apart.
    const int atEnd = length(currentLine_);
    if (cursorColumn_ > atEnd || (cursorColumn_ == atEnd && currentLine_.back() == ' ')) {
        directJoinLine_ = cursorLine();
    }
    if (cursorColumn_ <= atEnd) currentLine_.erase(indexOf(currentLine_, cursorColumn_), 1);
    store();
    rewrap(cursorLine() - 1);
    directJoinLine_ = 0;
}

// Steps back and deletes there: at the start of a line that joins it to the line above, or
// removes the line above when that one is empty.
void MemoField::backspaceChar() {
    // On an empty line there is nothing before the cursor to take: the line itself goes.
    if (currentLine_.empty()) {
        deleteChar();
        return;
    }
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
    const int from = std::max(a, 1);
    rewrap(a, cutWord(from == cursorLine() ? currentLine_ : getLine(from), lineWidth_));
}

void MemoField::rewrap(int a, bool startEndsInCutWord) {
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
    // Whether P ends in a piece of a word cut at the width, which goes on into Q as it is.
    bool endsInCutWord = startEndsInCutWord;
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
        keepApart(p, q, endsInCutWord);
        if (length(p) > width) {
            done = true;
            const bool nextEndsInCutWord = cutWord(q, width);
            pushOverflow(p, q, done, a, endsInCutWord);
            endsInCutWord = nextEndsInCutWord;
            // The push may leave Q one word as wide as the line: then the walk goes on, to
            // keep it apart from the line after it.
            const std::string after = a + 2 == cursorLine() ? currentLine_ : getLine(a + 2);
            if (mustKeepApart(q, after, endsInCutWord)) done = false;
            if (!storeAndStep()) break;
            q = a + 1 == cursorLine() ? currentLine_ : getLine(a + 1);
        } else if (q.empty()) {
            setLine(a, p);
            break;
        } else {
            done = false;
            bool nextEndsInCutWord = cutWord(q, width);
            if (!p.empty()) pullWords(p, q, done, a, endsInCutWord, nextEndsInCutWord);
            if (mustKeepApart(p, q, endsInCutWord)) continue;
            if (!storeAndStep()) break;
            endsInCutWord = nextEndsInCutWord;
            q = getLine(a + 1);
        }
    }
    load();
    if (cursorRow_ > 1 && a >= topLine_) drawRow(cursorRow_ - 1, DrawState::focused);
    for (int i = cursorRow_; i <= textRows(); ++i) drawRow(i, DrawState::focused);
}

void MemoField::pushOverflow(std::string& p, std::string& q, bool& done, int a,
                             bool endsInCutWord) {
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
    std::string tail = p.substr(static_cast<std::size_t>(k));
    // Words pushed in front of a line they were shown apart from keep a space before it; the
    // rest of a word cut at the line's width goes on as the same word. What P ends in met Q
    // as it did before the key.
    if (!endsInCutWord && wordsApart(tail, q)) tail.push_back(' ');
    q = tail + q;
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

bool MemoField::mustKeepApart(const std::string& p, const std::string& q,
                              bool endsInCutWord) const {
    return !endsInCutWord && length(p) == lineWidth_ && cutWord(p, lineWidth_) &&
           wordsApart(p, q);
}

void MemoField::keepApart(std::string& p, const std::string& q, bool endsInCutWord) const {
    // A line of one word filling the width reads as a word cut at the width that goes on in
    // the next line. Where it was not, the space that parts it from the next line is put in
    // and goes down to the start of that line.
    if (mustKeepApart(p, q, endsInCutWord)) p.push_back(' ');
}

void MemoField::pullWords(std::string& p, std::string& q, bool& done, int a,
                          bool& endsInCutWord, bool& qEndsInCutWord) {
    // Where the cursor's line (line a + 1) starts in P once its first character has moved,
    // and how many of its characters have moved.
    const bool fromCursorLine = a + 1 == cursorLine();
    bool cursorLineGone = false;
    int cursorLineAt = -1;
    int movedFromCursorLine = 0;
    bool fromFirstLine = true;  // Q is still the line a + 1 the pull began with
    const auto moved = [&](int count, int at) {
        if (!fromCursorLine || !fromFirstLine || count == 0) return;
        if (cursorLineAt < 0) cursorLineAt = at;
        movedFromCursorLine += count;
    };
    const auto nextLine = [&] {
        // Line a + 1 moved up whole: the lines below move up. A joint the key removed at its
        // end is now at the end of P.
        if (directJoinLine_ == a + 1) directJoinLine_ = a;
        if (fromFirstLine && fromCursorLine) cursorLineGone = true;
        fromFirstLine = false;
        endsInCutWord = qEndsInCutWord;
        deleteLine(a + 1);
        q = getLine(a + 1);
        qEndsInCutWord = cutWord(q, lineWidth_);
    };
    for (;;) {
        const int before = length(p);
        const int spaces = pullSpaces(p, q, done);
        moved(spaces, before);
        if (spaces > 0) endsInCutWord = false;
        if (spaces > 0 && directJoinLine_ == a) directJoinLine_ = 0;
        if (spaces > 0 && q.empty()) {
            // A line of nothing but spaces moved up whole: removed like any line a pull
            // empties, or it would stand as an empty line splitting the paragraph.
            nextLine();
            done = q.empty();
            continue;
        }
        // Words the memo shows apart, on two lines with no space between them, stay apart: a
        // space goes between them, unless the key itself took away what parted them.
        const bool direct = directJoinLine_ == a;
        const int separator = !direct && wordsApart(p, q) ? 1 : 0;
        const int room = lineWidth_ - length(p) - separator;
        if (room <= 0) break;
        const int space = firstSpace(q);
        const int word = space != 0 ? space : length(q);
        if (word == 0 || word > room) break;
        if (separator != 0) p.push_back(' ');
        moved(word, length(p));
        p.append(q, 0, static_cast<std::size_t>(word));
        q.erase(0, static_cast<std::size_t>(word));
        endsInCutWord = false;
        if (direct) directJoinLine_ = 0;
        if (q.empty()) nextLine();
        done = q.empty();
    }
    if (cursorLineAt < 0) return;
    // The cursor stays on its character: in P where it moved there, else further left on
    // its own line by what left it.
    if (cursorLineGone || cursorColumn_ <= movedFromCursorLine) {
        const int column = cursorLineAt + cursorColumn_;
        lineUp();
        cursorColumn_ = column;
    } else {
        cursorColumn_ -= movedFromCursorLine;
    }
    placeCursor();
}

void MemoField::reflow() {
    if (!attached_) return;
    int i = 1;
    std::string p = getLine(1);
    std::string q = getLine(2);
    bool done = false;
    bool endsInCutWord = cutWord(p, lineWidth_);
    do {
        keepApart(p, q, endsInCutWord);
        bool nextEndsInCutWord = cutWord(q, lineWidth_);
        if (length(p) <= lineWidth_ && !p.empty()) {
            pullWords(p, q, done, i, endsInCutWord, nextEndsInCutWord);
            keepApart(p, q, endsInCutWord);
        }
        if (length(p) > lineWidth_) {
            nextEndsInCutWord = cutWord(q, lineWidth_);
            pushOverflow(p, q, done, i, endsInCutWord);
        }
        endsInCutWord = nextEndsInCutWord;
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
