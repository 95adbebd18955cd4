#include "fields/memo_field.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "form/form_look.h"
#include "screen/boxes.h"
#include "screen/screen.h"
#include "util/strings.h"

namespace {

// What a key does once a click on the scroll bar column has been translated.
enum class MemoKey : uint8_t {
    none,
    lineUp,
    lineDown,
    click,
    pageDown,
    pageUp,
    lineEnd,
    lineStart,
    textStart,
    textEnd,
    cursorRight,
    cursorLeft,
    barTrack,
    backspace,
    deleteChar,
    toggleInsert,
    splitLine,
};

struct KeyRow {
    KeyCode key;
    MemoKey action;
};

// The key table in its order; characters 32-255 follow it.
constexpr KeyRow keyTable[] = {
    {keyUp, MemoKey::lineUp},
    {keyPointerUp, MemoKey::lineUp},
    {keyDown, MemoKey::lineDown},
    {keyPointerDown, MemoKey::lineDown},
    {keyLeftClick, MemoKey::click},
    {keyPgDn, MemoKey::pageDown},
    {keyPgUp, MemoKey::pageUp},
    {keyEnd, MemoKey::lineEnd},
    {keyHome, MemoKey::lineStart},
    {keyCtrlPgUp, MemoKey::textStart},
    {keyCtrlPgDn, MemoKey::textEnd},
    {keyRight, MemoKey::cursorRight},
    {keyPointerRight, MemoKey::cursorRight},
    {keyLeft, MemoKey::cursorLeft},
    {keyPointerLeft, MemoKey::cursorLeft},
    {keyBackspace, MemoKey::backspace},
    {keyDel, MemoKey::deleteChar},
    {keyIns, MemoKey::toggleInsert},
    {keyEnter, MemoKey::splitLine},
};

MemoKey lookUp(KeyCode key) {
    for (const KeyRow& row : keyTable) {
        if (row.key == key) return row.action;
    }
    return MemoKey::none;
}

}  // namespace

MemoField::MemoField(uint8_t column, uint8_t row, uint8_t width, uint8_t height,
                     const std::string& title)
    : FramedItem(column, row, width, height, title), insertMode_(formLook->insertMode()) {}

MemoField::~MemoField() = default;

// ---- the line store ----

void MemoField::attach(uint8_t* array, int count, int width) {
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
    // The working copy is the line the cursor is on, so the next store puts it back there.
    load();
}

void MemoField::attach(std::span<uint8_t> bytes, int count, int width) {
    if (width < 1 || width > 254) return;
    const auto fitting = bytes.size() / static_cast<std::size_t>(width + 1);
    if (static_cast<std::size_t>(std::max(count, 0)) > fitting) {
        count = static_cast<int>(std::min<std::size_t>(fitting, 0x7FFF));
    }
    attach(bytes.data(), count, width);
}

uint8_t* MemoField::record(int i) const {
    if (!attached_ || i < 1 || i > lineCount_) return nullptr;
    return lines_ + static_cast<std::size_t>(lineWidth_ + 1) * static_cast<std::size_t>(i - 1);
}

std::string MemoField::getLine(int i) {
    const uint8_t* line = record(i);
    if (line == nullptr) return {};
    // A length byte past the width (a damaged record) still reads only this record.
    const std::size_t length = std::min<std::size_t>(line[0], lineWidth_);
    return std::string(reinterpret_cast<const char*>(line + 1), length);
}

void MemoField::setLine(int i, const std::string& text) {
    uint8_t* line = record(i);
    if (line == nullptr) return;
    const std::size_t length = std::min<std::size_t>(text.size(), lineWidth_);
    line[0] = static_cast<uint8_t>(length);
    std::memcpy(line + 1, text.data(), length);
}

void MemoField::deleteLine(int i) {
    uint8_t* line = record(i);
    if (line == nullptr) return;
    const std::size_t size = lineWidth_ + 1;
    std::memmove(line, line + size, size * static_cast<std::size_t>(lineCount_ - i));
    record(lineCount_)[0] = 0;
}

void MemoField::insertLine(int i) {
    uint8_t* line = record(i);
    if (line == nullptr) return;
    const std::size_t size = lineWidth_ + 1;
    std::memmove(line + size, line, size * static_cast<std::size_t>(lineCount_ - i));
    line[0] = 0;
}

void MemoField::updateCursorShape(bool insert) {
    if (insert) {
        screen->cursorHalf();
    } else {
        screen->cursorNormal();
    }
}

void MemoField::store() { setLine(cursorLine(), currentLine_); }

void MemoField::load() { currentLine_ = getLine(cursorLine()); }

// ---- drawing ----

Attr MemoField::rowAttr(DrawState state) const {
    switch (state) {
        case DrawState::focused: return formLook->fieldColour(2);
        case DrawState::normal: return formLook->fieldColour(1);
        case DrawState::inactive: break;
    }
    return formLook->fieldColour(4);
}

void MemoField::placeCursor() {
    screen->gotoXY(innerX1 + cursorColumn_ - 1, innerY1 + cursorRow_ - 1);
}

void MemoField::fitCursor() {
    const int length = static_cast<int>(currentLine_.size());
    if (cursorColumn_ > length) cursorColumn_ = length + 1;
    placeCursor();
}

void MemoField::drawRow(int i, DrawState state) {
    if (!attached_ || i < 1 || i > textRows()) return;
    screen->writeAt(innerX1, innerY1 + i - 1, rowAttr(state),
                    padRight(getLine(topLine_ + i - 1), std::max(textColumns(), 0), ' '));
}

void MemoField::drawCurrentRow() {
    screen->writeAt(innerX1, innerY1 + cursorRow_ - 1, rowAttr(DrawState::focused),
                    padRight(currentLine_, std::max(textColumns(), 0), ' '));
}

void MemoField::drawRows(DrawState state) {
    for (int i = 1; i <= textRows(); ++i) drawRow(i, state);
    fitCursor();
}

void MemoField::drawBarColumn(DrawState state) {
    const Attr attr = rowAttr(state);
    if (showScrollBar_) {
        drawScrollBar(innerX2, innerY1, innerY2, attr, cursorLine(), lineCount_);
    } else {
        screen->writeDown(innerX2, innerY1, attr, replicate(textRows(), ' '));
    }
}

// ---- focus ----

void MemoField::drawBody(DrawState state) {
    // The rows are drawn from the array; while the memo has the focus the cursor's newest
    // text may be only in the working copy, so it goes there first.
    if (state == DrawState::focused) store();
    drawFrame(state);
    for (int i = 1; i <= textRows(); ++i) drawRow(i, state);
    drawBarColumn(state);
}

FormAction MemoField::enter(KeyCode, uint8_t, uint8_t) {
    showScrollBar_ = textRows() < lineCount_;
    drawBody(DrawState::focused);
    showHelp();
    // The cursor shows the memo's own mode, not the one the previous item left.
    updateCursorShape(insertMode_);
    placeCursor();
    return actionNone;
}

bool MemoField::leave() {
    showScrollBar_ = false;
    store();
    return LabelledItem::leave();
}

FormAction MemoField::handleEvent(KeyCode key, uint8_t column, uint8_t row) {
    MemoKey action = lookUp(key);
    if (key == keyLeftClick && showScrollBar_ && column == innerX2) {
        if (row == innerY2) {
            action = MemoKey::lineDown;
        } else if (row == innerY1) {
            action = MemoKey::lineUp;
        } else if (row > innerY1 && row < innerY2) {
            action = MemoKey::barTrack;
        }
    }
    if (attached_) {
        switch (action) {
            case MemoKey::lineUp: lineUp(); break;
            case MemoKey::lineDown: lineDown(); break;
            case MemoKey::click: clickAt(column, row); break;
            case MemoKey::pageDown: pageDown(); break;
            case MemoKey::pageUp: pageUp(); break;
            case MemoKey::lineEnd: lineEnd(); break;
            case MemoKey::lineStart: lineStart(); break;
            case MemoKey::textStart: textStart(); break;
            case MemoKey::textEnd: textEnd(); break;
            case MemoKey::cursorRight: cursorRight(); break;
            case MemoKey::cursorLeft: cursorLeft(); break;
            case MemoKey::barTrack:
                if (row == innerY1 + 1) {
                    textStart();
                } else if (row == innerY2 - 1) {
                    textEnd();
                } else {
                    scrollBarJump(row);
                }
                break;
            case MemoKey::backspace: backspaceChar(); break;
            case MemoKey::deleteChar: deleteChar(); break;
            case MemoKey::toggleInsert: toggleInsert(); break;
            case MemoKey::splitLine: splitLine(); break;
            case MemoKey::none:
                if (key >= 32 && key <= 255) typeChar(static_cast<uint8_t>(key));
                break;
        }
    }
    showScrollBar_ = textRows() < lineCount_;
    drawBarColumn(DrawState::focused);
    return key == endKey_ ? actionNext : actionNone;
}

// ---- cursor movement ----

void MemoField::lineStart() {
    cursorColumn_ = 1;
    placeCursor();
}

void MemoField::lineEnd() {
    cursorColumn_ = static_cast<int>(currentLine_.size()) + 1;
    placeCursor();
}

void MemoField::cursorLeft() {
    if (cursorColumn_ > 1) {
        --cursorColumn_;
        placeCursor();
    } else if (topLine_ > 1 || cursorRow_ > 1) {
        lineUp();
        lineEnd();
    }
}

void MemoField::cursorRight() {
    if (cursorColumn_ <= static_cast<int>(currentLine_.size())) {
        ++cursorColumn_;
        placeCursor();
    } else if (cursorLine() < lineCount_) {
        lineDown();
        lineStart();
    }
}

void MemoField::lineUp() {
    if (cursorRow_ == 1) {
        if (topLine_ > 1) {
            store();
            --topLine_;
            load();
            drawRows(DrawState::focused);
        }
    } else {
        store();
        --cursorRow_;
        load();
        fitCursor();
    }
}

void MemoField::lineDown() {
    if (cursorLine() >= lineCount_) return;
    store();
    if (cursorRow_ < textRows()) {
        ++cursorRow_;
        load();
        fitCursor();
    } else {
        ++topLine_;
        load();
        drawRows(DrawState::focused);
    }
}

void MemoField::pageUp() {
    if (topLine_ > 1) {
        store();
        topLine_ = static_cast<int16_t>(std::max(topLine_ - textRows(), 1));
        load();
        drawRows(DrawState::focused);
    } else if (cursorRow_ != 1) {
        store();
        cursorRow_ = 1;
        load();
        fitCursor();
    }
}

void MemoField::pageDown() {
    if (topLine_ + textRows() - 1 < lineCount_) {
        store();
        topLine_ = static_cast<int16_t>(topLine_ + textRows());
        cursorRow_ = 1;
        load();
        drawRows(DrawState::focused);
    } else if (cursorLine() < lineCount_) {
        store();
        cursorRow_ = std::min<int>(textRows(), lineCount_ - topLine_ + 1);
        load();
        fitCursor();
    }
}

void MemoField::textStart() {
    if (cursorRow_ != 1 || topLine_ != 1) {
        store();
        cursorRow_ = 1;
        topLine_ = 1;
        load();
        drawRows(DrawState::focused);
    }
    lineStart();
}

void MemoField::textEnd() {
    if (topLine_ + textRows() - 1 >= lineCount_) {
        pageDown();
        return;
    }
    store();
    topLine_ = static_cast<int16_t>(lineCount_ - textRows() + 1);
    cursorRow_ = textRows();
    load();
    drawRows(DrawState::focused);
}

void MemoField::clickAt(int column, int row) {
    if (column < innerX1 || column >= innerX2 || row < innerY1 || row > innerY2) return;
    // A row past the last line holds no line: text typed there could never be stored.
    if (topLine_ + (row - innerY1) > lineCount_) return;
    cursorColumn_ = column - innerX1 + 1;
    store();
    cursorRow_ = row - innerY1 + 1;
    load();
    fitCursor();
}

void MemoField::scrollBarJump(int row) {
    const int track = innerY2 - innerY1 - 1;
    if (track <= 0) return;
    store();
    const int top = (row - innerY1) * lineCount_ / track;
    topLine_ = static_cast<int16_t>(std::clamp(top, 1, static_cast<int>(lineCount_)));
    cursorRow_ = 1;
    cursorColumn_ = 1;
    placeCursor();
    load();
    drawRows(DrawState::focused);
}
