#include "form/list_view.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "form/form_look.h"
#include "screen/boxes.h"
#include "screen/screen.h"
#include "util/strings.h"

namespace {

Attr listAttr(DrawState state) { return pickColours(formLook->listColours(), state).plain; }

}  // namespace

ListView::ListView(uint8_t column, uint8_t row, uint8_t width, uint8_t height,
                   const std::string& title)
    : FramedItem(column, row, width, height, title) {}

int ListView::textRows() const { return std::max(innerY2 - innerY1 + 1, 0); }

int ListView::lastTop() const { return std::max(lineCount() - textRows() + 1, 1); }

void ListView::setLines(std::vector<std::string> lines) {
    auto kept = std::make_shared<const std::vector<std::string>>(std::move(lines));
    setLines(static_cast<int>(kept->size()),
             [kept](int i) { return (*kept)[static_cast<std::size_t>(i - 1)]; });
}

void ListView::setLines(int count, LineSource source) {
    lineCount_ = std::max(count, 0);
    source_ = std::move(source);
    topLine_ = 1;
}

// ---- drawing ----

void ListView::drawRows(DrawState state) {
    const Attr attr = listAttr(state);
    const int width = std::max(textColumns(), 0);
    for (int i = 0; i < textRows(); ++i) {
        const int line = topLine_ + i;
        // A line is shown, never read as markup: "~" in a file name is a "~".
        std::string text = line <= lineCount() && source_ ? source_(line) : "";
        text.resize(static_cast<std::size_t>(width), ' ');
        screen->writeAt(innerX1, innerY1 + i, attr, text);
    }
}

void ListView::drawBarColumn(DrawState state) {
    const Attr attr = listAttr(state);
    if (showScrollBar()) {
        // The thumb stands for the first row: at the top for the first line, at the bottom
        // for the last page.
        drawScrollBar(innerX2, innerY1, innerY2, attr, topLine_, lastTop());
    } else {
        screen->writeDown(innerX2, innerY1, attr, replicate(textRows(), ' '));
    }
}

void ListView::drawBody(DrawState state) {
    drawnState_ = state;
    drawFrame(state);
    drawRows(state);
    drawBarColumn(state);
}

// ---- focus and keys ----

FormAction ListView::enter(KeyCode, uint8_t, uint8_t) {
    drawBody(DrawState::focused);
    showHelp();
    // Nothing here is typed at: no cursor blinks in the list.
    screen->cursorOff();
    return actionNone;
}

void ListView::scrollTo(int top) {
    top = std::clamp(top, 1, lastTop());
    if (top == topLine_) return;
    topLine_ = top;
    drawRows(drawnState_);
    drawBarColumn(drawnState_);
}

void ListView::scrollBy(int n) { scrollTo(topLine_ + n); }

void ListView::turnWheel(int notches, bool) { scrollBy(notches); }

void ListView::barClick(uint8_t row) {
    if (row == innerY2) {
        scrollBy(1);
    } else if (row == innerY1) {
        scrollBy(-1);
    } else if (row == innerY1 + 1) {
        scrollTo(1);
    } else if (row == innerY2 - 1) {
        scrollTo(lastTop());
    } else if (row > innerY1 && row < innerY2) {
        // Rows in between jump in proportion along the track.
        const int track = innerY2 - innerY1 - 1;
        if (track > 0) scrollTo((row - innerY1) * lastTop() / track);
    }
}

FormAction ListView::handleEvent(KeyCode key, uint8_t column, uint8_t row) {
    const int page = std::max(textRows(), 1);
    switch (key) {
        case keyUp:
        case keyPointerUp: scrollBy(-1); break;
        case keyDown:
        case keyPointerDown: scrollBy(1); break;
        case keyPgUp: scrollBy(-page); break;
        case keyPgDn: scrollBy(page); break;
        case keyHome:
        case keyCtrlPgUp: scrollTo(1); break;
        case keyEnd:
        case keyCtrlPgDn: scrollTo(lastTop()); break;
        // A quick second click on an arrow is a double-click; it scrolls again all the same.
        case keyLeftClick:
        case keyLeftDoubleClick:
            if (showScrollBar() && column == innerX2) barClick(row);
            break;
        default: break;
    }
    return actionNone;
}
