#include "fields/memo_field.h"

#include <algorithm>
#include <utility>

#include "fields/cursor_shape.h"
#include "form/form_look.h"
#include "input/keyboard.h"
#include "screen/boxes.h"
#include "screen/screen.h"
#include "util/strings.h"
#include "windows/sounds.h"

MemoField::MemoField(uint8_t column, uint8_t row, uint8_t width, uint8_t height,
                     const std::string& title)
    : FramedItem(column, row, width, height, title) {
    text_.setInsertMode(formLook->insertMode());
    text_.setRows(textRows());
}

MemoField::~MemoField() = default;

// ---- the line store, kept by the text ----

void MemoField::attach(uint8_t* array, int count, int width) {
    text_.setRows(textRows());
    text_.attach(array, count, width);
    text_.takeChanges();  // drawn when the memo is
}

void MemoField::attach(std::span<uint8_t> bytes, int count, int width) {
    text_.setRows(textRows());
    text_.attach(bytes, count, width);
    text_.takeChanges();
}

std::string MemoField::getLine(int i) { return text_.getLine(i); }

void MemoField::setLine(int i, const std::string& text) { text_.setLine(i, text); }

void MemoField::deleteLine(int i) { text_.deleteLine(i); }

void MemoField::insertLine(int i) { text_.insertLine(i); }

void MemoField::updateCursorShape(bool insert) { showTypingMode(insert); }

void MemoField::reflow() { text_.reflow(); }

// ---- drawing ----

void MemoField::placeCursor() {
    screen->gotoXY(innerX1 + text_.cursorColumn() - 1, innerY1 + text_.cursorRow() - 1);
}

void MemoField::drawRow(int i, DrawState state) {
    if (!text_.attached() || i < 1 || i > textRows()) return;
    // While focused the cursor's newest text may be only in the working copy.
    const int line = text_.topLine() + i - 1;
    std::string text = state == DrawState::focused && line == text_.cursorLine()
                           ? text_.currentLine()
                           : text_.getLine(line);
    screen->writeAt(innerX1, innerY1 + i - 1, fieldAttr(state),
                    padRight(std::move(text), std::max(textColumns(), 0), ' '));
}

void MemoField::drawRows(DrawState state) {
    for (int i = 1; i <= textRows(); ++i) drawRow(i, state);
}

void MemoField::drawBarColumn(DrawState state) {
    const Attr attr = fieldAttr(state);
    if (showScrollBar_) {
        drawScrollBar(innerX2, innerY1, innerY2, attr, text_.cursorLine(), text_.lineCount());
    } else {
        screen->writeDown(innerX2, innerY1, attr, replicate(textRows(), ' '));
    }
}

void MemoField::drawChanges() {
    const MemoText::Changes changes = text_.takeChanges();
    for (int i = changes.firstRow; i <= changes.lastRow; ++i) drawRow(i, DrawState::focused);
    if (changes.modeChanged) updateCursorShape(text_.insertMode());
    // A key refused for want of room, as a full line field refuses one; during a paste the
    // bell rings once for the batch.
    lastKeyRefused_ = changes.refused;
    if (changes.refused) beep();
}

// ---- focus ----

void MemoField::drawBody(DrawState state) {
    // The window is as high as the interior, which a border set after attaching changes.
    text_.setRows(textRows());
    // The rows are drawn from the array; while the memo has the focus the cursor's newest
    // text may be only in the working copy, so it goes there first.
    if (state == DrawState::focused) text_.store();
    drawFrame(state);
    drawRows(state);
    drawBarColumn(state);
}

FormAction MemoField::enter(KeyCode, uint8_t, uint8_t) {
    showScrollBar_ = textRows() < text_.lineCount();
    drawBody(DrawState::focused);
    showHelp();
    // The cursor shows the memo's own mode, not the one the previous item left.
    updateCursorShape(text_.insertMode());
    placeCursor();
    return actionNone;
}

bool MemoField::leave() {
    showScrollBar_ = false;
    text_.store();
    return LabelledItem::leave();
}

void MemoField::barClick(uint8_t row) {
    if (row == innerY2) {
        text_.lineDown();
    } else if (row == innerY1) {
        text_.lineUp();
    } else if (row == innerY1 + 1) {
        text_.textStart();
    } else if (row == innerY2 - 1) {
        text_.textEnd();
    } else if (row > innerY1 && row < innerY2) {
        // Rows in between jump in proportion along the track.
        const int track = innerY2 - innerY1 - 1;
        if (track > 0) text_.jumpTo((row - innerY1) * text_.lineCount() / track);
    }
}

void MemoField::paste(KeyCode key) {
    const uint16_t pasteNumber = keyboard->paste();
    if (key == keyTab) key = keySpace;
    if (key != keyEnter && (key < keySpace || key > 255)) return;
    if (pasteNumber != 0 && pasteNumber == refusedPaste_) {
        beep();  // the paste rings once, however much of it is refused
        return;
    }
    lastKeyRefused_ = false;
    handleEvent(key, 0, 0);
    if (key == keyEnter && lastKeyRefused_) refusedPaste_ = pasteNumber;
}

void MemoField::turnWheel(int notches, bool focused) {
    if (!text_.attached()) return;
    text_.scrollWindow(notches);
    if (!focused) {
        // Unfocused, the rows are drawn afresh from the array.
        if (text_.takeChanges().any()) drawRows(DrawState::normal);
        return;
    }
    drawChanges();
    placeCursor();
    drawBarColumn(DrawState::focused);
}

FormAction MemoField::handleEvent(KeyCode key, uint8_t column, uint8_t row) {
    if (text_.attached()) {
        if (key != keyLeftClick) {
            text_.handleKey(key);
        } else if (showScrollBar_ && column == innerX2) {
            barClick(row);
        } else if (column >= innerX1 && column < innerX2 && row >= innerY1 && row <= innerY2) {
            text_.clickAt(column - innerX1 + 1, row - innerY1 + 1);
        }
        // Drawn once, from what the key changed.
        drawChanges();
        placeCursor();
    }
    showScrollBar_ = textRows() < text_.lineCount();
    drawBarColumn(DrawState::focused);
    return key == endKey_ ? actionNext : actionNone;
}
