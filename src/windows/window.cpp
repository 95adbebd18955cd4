#include "windows/window.h"

#include <algorithm>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/text_limit.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "windows/sounds.h"
#include "windows/window_look.h"

namespace {

// Title margins of a framed window: room for the close mark left of the title.
constexpr int markMargin = 4;
constexpr char closeMarkCentre = static_cast<char>(0xFE);

bool empty(const Corners& c) { return c.x1 > c.x2 || c.y1 > c.y2; }

// Repaints from the snapshot every cell of `from` that lies outside `keep`, as at most four
// strips (left, right, above, below), so the cells of `keep` are never touched.
void repaintOutside(Screen& snapshot, const Corners& from, const Corners& keep) {
    const Corners strips[] = {
        {from.x1, from.y1, std::min(from.x2, keep.x1 - 1), from.y2},
        {std::max(from.x1, keep.x2 + 1), from.y1, from.x2, from.y2},
        {from.x1, from.y1, from.x2, std::min(from.y2, keep.y1 - 1)},
        {from.x1, std::max(from.y1, keep.y2 + 1), from.x2, from.y2},
    };
    for (const Corners& s : strips) {
        if (!empty(s)) snapshot.copyToVisible(s.x1, s.y1, s.x2, s.y2, s.x1, s.y1);
    }
}

struct Step {
    int dx = 0;
    int dy = 0;
};

Step arrowStep(KeyCode key) {
    switch (key) {
        case keyUp: return {0, -1};
        case keyDown: return {0, 1};
        case keyLeft: return {-1, 0};
        case keyRight: return {1, 0};
        default: return {};
    }
}

}  // namespace

void windowError(int code) {
    constexpr std::string_view messages[] = {
        "Unknown Error",
        "Not enough memory to create window",
        "Invalid window dimensions",
        "Not enough memory to create DorizEdo",
    };
    endWithError("WinZEB error: ", messages, code);
}

Window::Window() {
    if (windowLook != nullptr) {
        if (windowLook->borderAttr() != 0) borderAttr_ = windowLook->borderAttr();
        if (windowLook->titleAttr() != 0) titleAttr_ = windowLook->titleAttr();
        if (windowLook->bodyAttr() != 0) bodyAttr_ = windowLook->bodyAttr();
        if (windowLook->iconAttr() != 0) iconAttr_ = windowLook->iconAttr();
        moveKey_ = windowLook->moveKey();
    }
    const int width = display != nullptr ? display->width() : screenColumns;
    const int depth = display != nullptr ? display->depth() : screenRows;
    // Called through the class itself: a constructor does not dispatch to a derived kind.
    Window::setBoundary(1, 1, width, depth);
}

Window::~Window() {
    if (removeOnDone_ && background_) remove();
    background_.reset();
}

void Window::setBoundary(int left, int top, int right, int bottom) {
    boundary_ = {left, top, right, bottom};
}

void Window::setPosition(int left, int top, int right, int bottom, BorderStyle style) {
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    borderStyle_ = style;
}

void Window::setTitle(std::string_view text) {
    title_ = std::string(text.substr(0, std::min(text.size(), maxTextLength)));
}

void Window::setColours(Attr border, Attr title, Attr body, Attr icon) {
    borderAttr_ = border;
    titleAttr_ = title;
    bodyAttr_ = body;
    iconAttr_ = icon;
}

Corners Window::interior() const {
    switch (borderStyle_) {
        case blankStyle: return {left_, top_, right_, bottom_};
        case titleBarStyle: return {left_ + 1, top_ + 3, right_ - 1, bottom_};
        default: return {left_ + 1, top_ + 1, right_ - 1, bottom_ - 1};
    }
}

void Window::setInteriorWindow() {
    if (!clipToInterior_) return;
    const Corners c = interior();
    screen->setWindow(c.x1, c.y1, c.x2, c.y2);
}

void Window::keepBackground(Screen& from) {
    const Corners outer = shadowArea(left_, top_, right_, bottom_, *shadowSettings);
    outerLeft_ = outer.x1;
    outerTop_ = outer.y1;
    outerRight_ = outer.x2;
    outerBottom_ = outer.y2;
    const std::size_t size = rectBytes(outer.x1, outer.y1, outer.x2, outer.y2);
    if (platform().largestFreeBlock() < size) windowError(1);
    background_.reset();
    background_.emplace(size);
    from.saveRect(outer.x1, outer.y1, outer.x2, outer.y2, *background_);
    backgroundSize_ = static_cast<int32_t>(size);
}

void Window::saveBackground() {
    keepBackground(*screen);

    savedCursorX_ = screen->whereX();
    savedCursorY_ = screen->whereY();
    screen->readCursor();
    savedCursorTop_ = screen->cursorTop();
    savedCursorBottom_ = screen->cursorBottom();
    savedWindow_ = screen->getWindow();
    savedWindowOn_ = screen->hasWindow();
}

void Window::drawFrame() {
    if (borderStyle_ >= singleLineStyle && borderStyle_ <= raisedStyle && closable_) {
        drawBorder(left_, top_, right_, bottom_, markMargin, markMargin, borderAttr_, titleAttr_,
                   bodyAttr_, borderStyle_, fillInterior_, title_);
        screen->writeAt(left_ + 2, top_, borderAttr_, "[ ]");
        screen->writeAt(left_ + 3, top_, iconAttr_, std::string_view(&closeMarkCentre, 1));
        return;
    }
    drawBorder(left_, top_, right_, bottom_, 0, 0, borderAttr_, titleAttr_, bodyAttr_, borderStyle_,
               fillInterior_, title_);
    if (borderStyle_ == titleBarStyle && closable_) {
        screen->writeAt(left_ + 3, top_, iconAttr_, std::string_view(&closeMarkCentre, 1));
    }
}

void Window::draw() {
    pointerWasShown_ = mouse->visible();
    saveBackground();
    screen->suspendWindow();
    drawShadow(left_, top_, right_, bottom_, *shadowSettings);
    drawFrame();
    setInteriorWindow();
    screen->gotoXY(1, 1);
    // While a window is shown the pointer is always visible.
    if (!pointerWasShown_) mouse->show();
}

void Window::remove() {
    if (!background_) return;
    mouse->hide();
    screen->restoreRect(outerLeft_, outerTop_, outerRight_, outerBottom_, *background_);
    background_.reset();
    if (savedWindowOn_) {
        screen->setWindow(savedWindow_.x1, savedWindow_.y1, savedWindow_.x2, savedWindow_.y2);
    } else {
        screen->resetWindow();
    }
    screen->gotoXY(savedCursorX_, savedCursorY_);
    screen->setCursorShape(savedCursorTop_, savedCursorBottom_);
    if (pointerWasShown_) mouse->show();
}

void Window::processKey(KeyCode& key, int column, int row) {
    if (key == moveKey_ && movable_) {
        move(false, column, row);
        return;
    }
    if (key != keyLeftClick || row != top_ || column < left_ || column > right_) return;
    if (column == left_ + 3 && closable_) {
        if (removeOnDone_) remove();
        key = keyWindowClosed;
        keyboard->setLastKey(keyWindowClosed);
        mouse->waitForRelease();
    } else if (movable_) {
        move(true, column, row);
        key = keyWindowMoved;
    }
}

void Window::move(bool byMouse, int column, int row) {
    // Moving only makes sense for a window on the screen; its background is the picture
    // beneath it.
    if (!background_) return;
    if (right_ < left_ || bottom_ < top_) return;
    // A snapshot of the whole screen and the window's image.
    const std::size_t image = rectBytes(left_, top_, right_, bottom_);
    const std::size_t need =
        std::size_t{2} * static_cast<std::size_t>(screen->width() * screen->depth()) + image;
    if (platform().largestFreeBlock() < need) {
        bleep();
        return;
    }

    screen->readCursor();
    const int cursorColumn = screen->whereX();
    const int cursorRow = screen->whereY();
    const int cursorTop = screen->cursorTop();
    const int cursorBottom = screen->cursorBottom();
    screen->cursorOff();

    // The screen as it would be without the window and its shadow.
    Screen snapshot;
    snapshot.captureVisible();
    snapshot.restoreRect(outerLeft_, outerTop_, outerRight_, outerBottom_, *background_);

    const bool pointerShown = mouse->visible();
    mouse->hide();

    std::vector<uint8_t> windowImage(image);
    screen->saveRect(left_, top_, right_, bottom_, windowImage);
    // The window travels without its shadow.
    repaintOutside(snapshot, outer(), {left_, top_, right_, bottom_});

    const auto stepBy = [&](int dx, int dy) {
        if (left_ + dx < boundary_.x1 || right_ + dx > boundary_.x2) dx = 0;
        if (top_ + dy < boundary_.y1 || bottom_ + dy > boundary_.y2) dy = 0;
        if (dx == 0 && dy == 0) return;
        const Corners old{left_, top_, right_, bottom_};
        left_ += dx;
        right_ += dx;
        top_ += dy;
        bottom_ += dy;
        mouse->hide();
        screen->restoreRect(left_, top_, right_, bottom_, windowImage);
        repaintOutside(snapshot, old, {left_, top_, right_, bottom_});
    };

    if (byMouse) {
        int previousColumn = column;
        int previousRow = row;
        for (;;) {
            mouse->show();
            const MouseStatus status = mouse->status();
            if (!status.left) break;
            const int dx = status.column - previousColumn;
            const int dy = status.row - previousRow;
            if (dx != 0 || dy != 0) stepBy(dx, dy);
            // The pointer leads even when the boundary held the window back.
            previousColumn = status.column;
            previousRow = status.row;
            if (!status.fresh) mouse->waitForReport();
        }
    } else {
        for (;;) {
            keyboard->getKey();
            const KeyCode key = keyboard->lastKey();
            const Step step = arrowStep(key);
            if (step.dx != 0 || step.dy != 0) stepBy(step.dx, step.dy);
            if (key == keyEnter || key == keyEsc) break;
        }
    }

    mouse->hide();
    const bool suspended = screen->suspendWindow();
    drawShadow(left_, top_, right_, bottom_, *shadowSettings);
    if (suspended) screen->resumeWindow();
    if (pointerShown) mouse->show();

    keepBackground(snapshot);

    setInteriorWindow();
    screen->gotoXY(cursorColumn, cursorRow);
    screen->setCursorShape(cursorTop, cursorBottom);
}
