/*
 * Shows a value through a window of width_ columns that begins at character firstVisible_. The
 * cursor may stand from the first column to the one just after the window, so cursor_ -
 * firstVisible_ stays between 0 and width_. Moves that scroll redraw at once; the slots run after
 * a value is set or shown adjust positions and leave drawing to their caller.
 */
#include "fields/string_field.h"

#include <algorithm>

#include "screen/screen.h"
#include "util/strings.h"

StringField::StringField(int column, int row, int width, int maxLength)
    : TextField(column, row, width, maxLength) {}

void StringField::clearValue() {
    value_.clear();
    cursor_ = 1;
    firstVisible_ = 1;
    cursorOnShow();
    drawBody(DrawState::focused);
}

void StringField::cursorToEnd() {
    if (cursor_ > length()) return;
    cursor_ = length() + 1;
    // With width 5 and "abcdefgh" the cursor becomes 9 and the window starts at 9 - 5 = 4, showing
    // "defgh".
    if (cursor_ - firstVisible_ > width_) {
        firstVisible_ = cursor_ - width_;
        drawValue(DrawState::focused);
    }
}

void StringField::cursorToStart() {
    cursor_ = 1;
    if (firstVisible_ != 1) {
        firstVisible_ = 1;
        drawValue(DrawState::focused);
    }
}

void StringField::cursorLeft() {
    if (cursor_ <= 1) return;
    if (cursor_ == firstVisible_) {
        --cursor_;
        --firstVisible_;
        drawValue(DrawState::focused);
    } else {
        --cursor_;
    }
}

void StringField::cursorRight() {
    if (cursor_ > length()) return;
    if (cursor_ - firstVisible_ == width_) {
        ++cursor_;
        ++firstVisible_;
        drawValue(DrawState::focused);
    } else {
        ++cursor_;
    }
}

void StringField::placeCursor() { screen->gotoXY(x1 + cursor_ - firstVisible_, y1); }

void StringField::drawValue(DrawState state) {
    if (state != DrawState::focused || caseWhileEditing_) value_ = changeCase(caseMode_, value_);
    screen->writeAt(x1, y1, fieldAttr(state),
                    stringWindow(value_, firstVisible_, width_, fillChar_));
}

void StringField::cursorAfterSet() {
    if (cursorStart_ == cursorAtStart) {
        cursor_ = 1;
        firstVisible_ = 1;
    } else {
        cursorAfterLast();
    }
}

// Unlike cursorAfterSet, a cursorStart_ that is neither start nor end leaves cursor and window
// where they were. clearValue therefore resets both itself before calling this.
void StringField::cursorOnShow() {
    if (cursorStart_ == cursorAtStart) {
        cursor_ = 1;
        firstVisible_ = 1;
    } else if (cursorStart_ == cursorAtEnd) {
        cursorAfterLast();
    }
}

void StringField::cursorAfterLast() {
    cursor_ = length() + 1;
    if (cursor_ - firstVisible_ > width_) firstVisible_ = cursor_ - width_;
    // A shorter value set into a scrolled field would otherwise be scrolled out of sight.
    if (firstVisible_ > cursor_) firstVisible_ = std::max(1, cursor_ - width_);
}
