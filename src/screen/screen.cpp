/*
 * Draws text, attributes and a cursor on a grid of two-byte cells, either the platform's own or
 * one held in memory. create chooses the grid and hands it to the engine, which turns
 * window-relative positions into cells and cuts what does not fit. The text calls end in writeAt
 * or writePlain, which hide the pointer when it is on the span. Cursor moves reach the platform
 * while visible_ is set, and otherwise change just the remembered fields. A grid has to be bound
 * before drawing has any effect.
 */
#include "screen/screen.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "input/mouse.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/pointer_hidden.h"

GlobalObject<Screen> screen;
CursorPosition savedCursor;

namespace {

int displayDepth() { return display ? display->depth() : platform().textRows(); }

// Whether the pointer lies on the written span: the columns of the text and one more.
bool pointerOnSpan(bool visibleScreen, int x, int y, std::size_t length) {
    if (!visibleScreen || mouse == nullptr || !mouse->visible()) return false;
    return mouse->inArea(x, y, x + static_cast<int>(length), y);
}

}  // namespace

std::string replicate(int count, char character) {
    if (count <= 0) return {};
    return std::string(static_cast<std::size_t>(count), character);
}

// The engine has no grid yet, so this sets its corners to the display's size and leaves the
// console window and cursor alone.
Screen::Screen() : engine_(std::make_unique<WriteEngine>()) { engine_->resetWindow(); }

Screen::~Screen() { releaseGrid(); }

void Screen::releaseGrid() {
    // Swapping with an empty vector gives the memory back; clearing alone would keep the capacity.
    std::vector<uint8_t>().swap(ownGrid_);
    grid_ = nullptr;
    // The engine must not keep cells that are gone.
    engine_->setGrid(nullptr, 0, 0);
}

void Screen::create(int width, int depth, Attr attr) {
    width = std::clamp(width, 0, 255);
    depth = std::clamp(depth, 0, 255);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) * 2;
    if (platform().largestFreeBlock() < bytes) screenError(1);
    releaseGrid();
    // Only two zeros select the visible screen: 0 x 10 makes an empty off-screen grid whose grid_
    // is null. Negative sizes were clamped to 0 above.
    if (width == 0 && depth == 0) {
        width_ = display ? display->width() : screenColumns;
        depth_ = displayDepth();
        depthFollowsDisplay_ = true;
        grid_ = display ? display->videoBuffer() : platform().videoCells();
        // The platform's grid always holds 80 x 25 cells, whatever rows the display reports.
        engine_->setGrid(grid_, screenColumns, screenRows);
        visible_ = true;
        // Read before resetWindow, which homes the cursor on the platform's grid; the fields so
        // keep the position found at start.
        readCursor();
        engine_->resetWindow();
        return;
    }
    width_ = width;
    depth_ = depth;
    depthFollowsDisplay_ = false;
    visible_ = false;
    ownGrid_.assign(bytes, 0);
    grid_ = ownGrid_.empty() ? nullptr : ownGrid_.data();
    engine_->setGrid(grid_, width, depth);
    // A grid made afresh has no window, even when this object held a snapshot before.
    engine_->resetWindow();
    // resetWindow has just set the corners to the whole display, so they are replaced by this
    // grid's size, with the window still off.
    engine_->setCorners({1, 1, width, depth});
    clear(attr, ' ');
    resetCursor();
}

int Screen::depth() const { return depthFollowsDisplay_ ? displayDepth() : depth_; }

void Screen::setWindow(int x1, int y1, int x2, int y2) { engine_->setWindow(x1, y1, x2, y2); }

void Screen::resetWindow() { engine_->resetWindow(); }

// The cursor is read before the window goes off, because its position is relative to that window.
// There is one shared savedCursor; a second call while suspended returns false and leaves it
// intact. Call resumeWindow only after a true result, since it switches the window on
// unconditionally.
bool Screen::suspendWindow() {
    if (!engine_->windowOn()) return false;
    savedCursor = {whereX(), whereY()};
    engine_->suspend();
    return true;
}

void Screen::resumeWindow() {
    engine_->resume();
    gotoXY(savedCursor.column, savedCursor.row);
}

Corners Screen::getWindow() const { return engine_->window(); }

bool Screen::hasWindow() const { return engine_->windowOn(); }

void Screen::writeAt(int x, int y, Attr attr, std::string_view text) {
    // Attribute 0 means "keep the colours already there"; to really set 0, use paintAttr or fill.
    if (attr == 0) {
        writePlain(x, y, text);
        return;
    }
    // The pointer test needs absolute positions, but the engine is given x and y as they came,
    // since it adds the window's offset itself.
    const int ax = engine_->absoluteX(x);
    const int ay = engine_->absoluteY(y);
    PointerHidden hidden(pointerOnSpan(visible_, ax, ay, text.size()));
    engine_->writeAt(x, y, attr, text);
}

void Screen::writePlain(int x, int y, std::string_view text) {
    const int ax = engine_->absoluteX(x);
    const int ay = engine_->absoluteY(y);
    PointerHidden hidden(pointerOnSpan(visible_, ax, ay, text.size()));
    engine_->writePlain(x, y, text);
}

// Each marker switches between the two attributes and takes up no column. With marker '~', "Save
// ~F2~ now" at x 1 puts "Save " at 1, "F2" highlighted at 6 and " now" at 8. An unclosed marker
// leaves the rest highlighted.
void Screen::writeHighlighted(int x, int y, Attr highlightAttr, Attr normalAttr,
                              std::string_view text) {
    Attr selected = normalAttr;
    for (;;) {
        const std::size_t marker = text.find(highlightMarker_);
        if (marker == std::string_view::npos) {
            if (!text.empty()) writeAt(x, y, selected, text);
            return;
        }
        if (marker > 0) {
            writeAt(x, y, selected, text.substr(0, marker));
            x += static_cast<int>(marker);
        }
        text.remove_prefix(marker + 1);
        selected = selected == normalAttr ? highlightAttr : normalAttr;
    }
}

void Screen::writeCentred(int y, Attr attr, std::string_view text) {
    const Corners window = getWindow();
    const int room = hasWindow() ? window.x2 - window.x1 + 1 : width();
    const int length = static_cast<int>(text.size());
    // In 80 columns a text of 5 starts at 75 / 2 + 1 = 38, the odd column going to the right. A
    // longer text starts at 1 and loses its end.
    const int x = length <= room ? (room - length) / 2 + 1 : 1;
    writeAt(x, y, attr, text);
}

void Screen::writeCentredBetween(int x1, int x2, int y, Attr attr, std::string_view text) {
    const int room = x2 - x1 + 1;
    const int length = static_cast<int>(text.size());
    // Between 10 and 20 a text of 4 has room 11 and starts at 10 + 7 / 2 = 13.
    writeAt(length >= room ? x1 : x1 + (room - length) / 2, y, attr, text);
}

void Screen::writeRight(int x, int y, Attr attr, std::string_view text) {
    // The last character falls on x: 5 characters ending at 10 start at 6. A text too long for
    // that starts at 1 and runs past x.
    writeAt(std::max(x - static_cast<int>(text.size()) + 1, 1), y, attr, text);
}

void Screen::writeDown(int x, int y, Attr attr, std::string_view text) {
    // On 25 rows, y 23 leaves room for 3 characters; a y below the last row gives no passes.
    const int count = std::min(static_cast<int>(text.size()), displayDepth() + 1 - y);
    for (int i = 0; i < count; ++i) {
        writeAt(x, y + i, attr, text.substr(static_cast<std::size_t>(i), 1));
    }
}

void Screen::paintAttr(int x1, int y1, int x2, int y2, Attr attr) {
    if (x2 < x1) return;
    PointerHidden hidden;
    for (int row = y1; row <= y2; ++row) engine_->paintRun(x1, row, attr, x2 - x1 + 1);
}

void Screen::fill(int x1, int y1, int x2, int y2, Attr attr, char character) {
    // Attributes and characters go in separate passes because writePlain leaves attributes alone,
    // so attribute 0 works here too.
    paintAttr(x1, y1, x2, y2, attr);
    if (x2 < x1) return;
    const std::string run = replicate(x2 - x1 + 1, character);
    for (int row = y1; row <= y2; ++row) writePlain(x1, row, run);
}

// While a window is set, (1, 1) is its corner and the engine cuts at its edges, so only the window
// is cleared.
void Screen::clear(Attr attr, char character) { fill(1, 1, width(), depth(), attr, character); }

Cell Screen::readCell(int x, int y) const {
    // The window shifts the position but does not cut it: a cell beyond the window and still on
    // the grid is read.
    const long offset = engine_->cellOffset(engine_->absoluteX(x), engine_->absoluteY(y));
    if (offset < 0) return Cell{' ', 0};
    const uint8_t* cell = engine_->grid() + offset;
    return Cell{static_cast<char>(cell[0]), cell[1]};
}

Attr Screen::readAttr(int x, int y) const { return readCell(x, y).attr; }

void Screen::gotoXY(int x, int y) {
    if (visible_) {
        engine_->gotoXY(x, y);
    } else {
        // Stored without a range check, whereas the engine ignores a position outside the console
        // window.
        cursorX_ = x;
        cursorY_ = y;
    }
}

int Screen::whereX() { return visible_ ? engine_->whereX() : cursorX_; }

int Screen::whereY() { return visible_ ? engine_->whereY() : cursorY_; }

void Screen::readCursor() {
    cursorX_ = platform().cursorColumn();
    cursorY_ = platform().cursorRow();
    cursorTop_ = platform().cursorTop() & 0x0F;
    cursorBottom_ = platform().cursorBottom() & 0x0F;
}

void Screen::setCursorShape(int top, int bottom) {
    if (visible_) platform().setCursorShape(top, bottom);
    cursorTop_ = top;
    cursorBottom_ = bottom;
}

int Screen::cursorHeight() const {
    const AdapterType adapter = display ? display->adapterType() : AdapterType::VgaColour;
    if (adapter == AdapterType::Monochrome) return 14;
    // Off screen the height is 8, except on a monochrome adapter, which was answered above.
    if (!visible_ || adapter == AdapterType::Cga || adapter == AdapterType::EgaColour) return 8;
    return platform().characterHeight();
}

void Screen::cursorNormal() {
    const int h = cursorHeight();
    setCursorShape(h - 3, h - 2);
}

void Screen::cursorHalf() {
    const int h = cursorHeight();
    setCursorShape(h / 2, h - 1);
}

void Screen::cursorOff() { setCursorShape(0, 0); }

void Screen::resetCursor() {
    gotoXY(1, 1);
    cursorNormal();
}

void endWithError(std::string_view prefix, std::span<const std::string_view> messages, int code) {
    // Codes below 1 or past the list fall back to entry 0, so the list must hold at least one
    // message.
    const bool known = code >= 1 && static_cast<std::size_t>(code) < messages.size();
    std::string line(prefix);
    line += messages[known ? static_cast<std::size_t>(code) : 0];
    line += '\n';
    platform().consoleWrite(line);
    platform().endProgram(0);
    // endProgram does not return; the compiler cannot see that through the virtual call.
    std::abort();
}

void screenError(int code) {
    // A message's position is its code, so new ones belong at the end.
    constexpr std::string_view messages[] = {
        "Unknown Error",
        "Not enough memory to initialize screen",
        "Cannot write to inactive screen",
        "Not enough memory for screen move/copy",
    };
    endWithError("zebFAST error: ", messages, code);
}
