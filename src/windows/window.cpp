#include "windows/window.h"

#include <algorithm>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/text_limit.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/pointer_hidden.h"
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
        moveByKeyboard();
        return;
    }
    if (key != keyLeftClick || row != top_ || column < left_ || column > right_) return;
    if (column == left_ + 3 && closable_) {
        if (removeOnDone_) remove();
        key = keyWindowClosed;
        keyboard->setLastKey(keyWindowClosed);
        mouse->waitForRelease();
    } else if (movable_) {
        moveByMouse(column, row);
        key = keyWindowMoved;
    }
}

class Window::Move {
public:
    // Keeps the cursor and turns it off, takes the snapshot and the window's image, and
    // lifts the window off its shadow; the pointer stays hidden until finish.
    explicit Move(Window& window);
    Move(const Move&) = delete;
    Move& operator=(const Move&) = delete;

    // Moves the window by (dx, dy); a part that would cross the boundary is dropped whole,
    // so the window does not move up to it.
    void stepBy(int dx, int dy);
    // The shadow at the new place, the background taken from the snapshot, the interior as
    // the screen's window and the cursor back in its cell of the interior.
    void finish();

private:
    Corners place() const { return {window_.left_, window_.top_, window_.right_, window_.bottom_}; }

    Window& window_;
    int cursorColumn_ = 1;
    int cursorRow_ = 1;
    int cursorTop_ = 0;
    int cursorBottom_ = 0;
    // The screen as it would be without the window and its shadow.
    Screen snapshot_;
    std::optional<PointerHidden> pointerHidden_;
    std::vector<uint8_t> image_;
};

Window::Move::Move(Window& window) : window_(window) {
    screen->readCursor();
    cursorColumn_ = screen->whereX();
    cursorRow_ = screen->whereY();
    cursorTop_ = screen->cursorTop();
    cursorBottom_ = screen->cursorBottom();
    screen->cursorOff();

    snapshot_.captureVisible();
    snapshot_.restoreRect(window_.outerLeft_, window_.outerTop_, window_.outerRight_,
                          window_.outerBottom_, *window_.background_);

    pointerHidden_.emplace();
    const Corners at = place();
    image_.resize(rectBytes(at.x1, at.y1, at.x2, at.y2));
    screen->saveRect(at.x1, at.y1, at.x2, at.y2, image_);
    // The window travels without its shadow.
    repaintOutside(snapshot_, window_.outer(), at);
}

void Window::Move::stepBy(int dx, int dy) {
    Window& w = window_;
    if (w.left_ + dx < w.boundary_.x1 || w.right_ + dx > w.boundary_.x2) dx = 0;
    if (w.top_ + dy < w.boundary_.y1 || w.bottom_ + dy > w.boundary_.y2) dy = 0;
    if (dx == 0 && dy == 0) return;
    const Corners old = place();
    w.left_ += dx;
    w.right_ += dx;
    w.top_ += dy;
    w.bottom_ += dy;
    mouse->hide();
    screen->restoreRect(w.left_, w.top_, w.right_, w.bottom_, image_);
    repaintOutside(snapshot_, old, place());
}

void Window::Move::finish() {
    mouse->hide();
    const bool suspended = screen->suspendWindow();
    drawShadow(window_.left_, window_.top_, window_.right_, window_.bottom_, *shadowSettings);
    if (suspended) screen->resumeWindow();
    pointerHidden_.reset();

    window_.keepBackground(snapshot_);

    window_.setInteriorWindow();
    screen->gotoXY(cursorColumn_, cursorRow_);
    screen->setCursorShape(cursorTop_, cursorBottom_);
}

bool Window::mayMove() const {
    // Moving only makes sense for a window on the screen; its background is the picture
    // beneath it.
    if (!background_) return false;
    if (right_ < left_ || bottom_ < top_) return false;
    const std::size_t image = rectBytes(left_, top_, right_, bottom_);
    const std::size_t need =
        std::size_t{2} * static_cast<std::size_t>(screen->width() * screen->depth()) + image;
    if (platform().largestFreeBlock() < need) {
        bleep();
        return false;
    }
    return true;
}

void Window::moveByKeyboard() {
    if (!mayMove()) return;
    Move move(*this);
    KeyCode key = keyNone;
    while (key != keyEnter && key != keyEsc) {
        keyboard->getKey();
        key = keyboard->lastKey();
        // A paste is no arrow, and its line breaks must not end the move.
        if (keyboard->paste() != 0) {
            beep();
            key = keyNone;
            continue;
        }
        const Step step = arrowStep(key);
        move.stepBy(step.dx, step.dy);
    }
    move.finish();
}

void Window::moveByMouse(int column, int row) {
    if (!mayMove()) return;
    Move move(*this);
    int previousColumn = column;
    int previousRow = row;
    for (;;) {
        mouse->show();
        const MouseStatus status = mouse->status();
        if (!status.left) break;
        move.stepBy(status.column - previousColumn, status.row - previousRow);
        // The pointer leads even when the boundary held the window back.
        previousColumn = status.column;
        previousRow = status.row;
        if (!status.fresh) mouse->waitForReport();
    }
    move.finish();
}
