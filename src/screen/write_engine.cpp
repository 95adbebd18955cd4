/*
 * Maps positions to cells, character byte first and attribute second, and reads or changes them.
 * Text and attribute runs pass through runFor, which applies the window and cuts them to one
 * linear stretch of the grid; block copies bypass it. setGrid decides whether the engine is on the
 * visible screen, and only then do window changes reach the shared console window, from which the
 * cursor calls measure. The grid therefore has to be set before the window.
 */
#include "screen/write_engine.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "screen/display.h"

namespace {

Corners console{1, 1, screenColumns, screenRows};

int displayWidth() { return display ? display->width() : screenColumns; }
int displayDepth() { return display ? display->depth() : platform().textRows(); }

Corners wholeDisplay() { return {1, 1, displayWidth(), displayDepth()}; }

// Source and destination may overlap: a rectangle can be copied within one grid.
void copyCells(const uint8_t* source, uint8_t* destination, int count) {
    if (source == nullptr || destination == nullptr || count <= 0) return;
    std::memmove(destination, source, static_cast<std::size_t>(count) * 2);
}

}  // namespace

Corners consoleWindow() { return console; }
void setConsoleWindow(const Corners& window) { console = window; }

WriteEngine::WriteEngine() = default;
WriteEngine::~WriteEngine() = default;

void WriteEngine::setGrid(uint8_t* grid, int rowWidth, int rows) {
    grid_ = grid;
    rowWidth_ = std::max(rowWidth, 0);
    rows_ = std::max(rows, 0);
    // A null grid never counts as visible. The corners and the window switch stay as they were, so
    // callers reset them as needed.
    onVisible_ = grid != nullptr && grid == platform().videoCells();
}

long WriteEngine::cellOffset(int x, int y) const {
    if (grid_ == nullptr || x < 1 || x > rowWidth_ || y < 1 || y > rows_) return -1;
    // With 80 cells to a row, (3, 2) gives (80 + 2) * 2 = 164.
    return (static_cast<long>(y - 1) * rowWidth_ + (x - 1)) * 2;
}

WriteEngine::Run WriteEngine::runFor(int x, int y, long count) const {
    Run run;
    if (grid_ == nullptr || count <= 0) return run;
    const long total = static_cast<long>(rowWidth_) * rows_;
    long first = 0;
    if (!windowOn_) {
        // No window: a text runs on into the next row, but never past the last cell.
        first = static_cast<long>(y - 1) * rowWidth_ + (x - 1);
    } else {
        const int ax = absoluteX(x);
        const int ay = absoluteY(y);
        if (ay > corners_.y2 || ay < 1 || ay > rows_) return run;
        // In a window a text never wraps: with the right edge at 20, five characters from column
        // 18 become 3.
        count = std::min<long>(count, corners_.x2 - ax + 1);
        // The window may reach past the grid's own row; the row's end cuts as well.
        count = std::min<long>(count, rowWidth_ - ax + 1);
        if (count <= 0) return run;
        first = static_cast<long>(ay - 1) * rowWidth_ + (ax - 1);
        if (ax < 1) {
            // A window may begin left of the grid. From column -2 three characters are dropped;
            // otherwise they would land at the end of the row above.
            run.skip = 1 - ax;
        }
    }
    // Without a window, a start before the first cell drops the characters up to it: (-1, 1) gives
    // -2 and skips 2.
    if (first < 0 && run.skip == 0) run.skip = -first;
    first += run.skip;
    count -= run.skip;
    // Cuts at the last cell: on 80 x 25, first 1997 leaves 3.
    count = std::min(count, total - first);
    if (count <= 0 || first < 0) return Run{};
    run.first = first;
    run.count = count;
    return run;
}

void WriteEngine::writeAt(int x, int y, Attr attr, std::string_view text) {
    const Run run = runFor(x, y, static_cast<long>(text.size()));
    // An empty run has first 0 and count 0, so nothing is touched even while grid_ is null.
    uint8_t* cell = grid_ + run.first * 2;
    for (long i = 0; i < run.count; ++i, cell += 2) {
        cell[0] = static_cast<uint8_t>(text[static_cast<std::size_t>(run.skip + i)]);
        cell[1] = attr;
    }
}

void WriteEngine::writePlain(int x, int y, std::string_view text) {
    const Run run = runFor(x, y, static_cast<long>(text.size()));
    uint8_t* cell = grid_ + run.first * 2;
    for (long i = 0; i < run.count; ++i, cell += 2) {
        cell[0] = static_cast<uint8_t>(text[static_cast<std::size_t>(run.skip + i)]);
    }
}

void WriteEngine::consoleWrite(std::string_view text) {
    if (onVisible_) platform().consoleWrite(text);
}

void WriteEngine::consoleWriteLine(std::string_view text) {
    if (!onVisible_) return;
    std::string line(text);
    line += '\n';
    platform().consoleWrite(line);
}

void WriteEngine::gotoXY(int x, int y) {
    const int ax = x + console.x1 - 1;
    const int ay = y + console.y1 - 1;
    // A position outside the console window is ignored and the cursor stays. With the window at
    // columns 10 to 20, x 3 becomes 12.
    if (ax < console.x1 || ax > console.x2 || ay < console.y1 || ay > console.y2) return;
    if (ax > screenColumns || ay > screenRows) return;
    platform().setCursorPosition(ax, ay);
}

int WriteEngine::whereX() { return platform().cursorColumn() - console.x1 + 1; }

int WriteEngine::whereY() { return platform().cursorRow() - console.y1 + 1; }

void WriteEngine::setWindow(int x1, int y1, int x2, int y2) {
    // The corners are stored unchecked; runFor and clearWindow cut them to the grid when they are
    // used.
    corners_ = {x1, y1, x2, y2};
    windowOn_ = true;
    if (onVisible_) setConsoleWindow(corners_);
}

// Unlike suspend, this loses the corners and, on the visible screen, homes the cursor.
void WriteEngine::resetWindow() {
    corners_ = wholeDisplay();
    windowOn_ = false;
    if (onVisible_) {
        setConsoleWindow(wholeDisplay());
        platform().setCursorPosition(1, 1);
    }
}

void WriteEngine::suspend() {
    windowOn_ = false;
    if (onVisible_) setConsoleWindow(wholeDisplay());
}

void WriteEngine::resume() {
    windowOn_ = true;
    if (onVisible_) setConsoleWindow(corners_);
}

void WriteEngine::paintRun(int x, int y, Attr attr, int count) {
    // Without a window the run continues into the next row, as text does.
    const Run run = runFor(x, y, count);
    uint8_t* cell = grid_ + run.first * 2;
    for (long i = 0; i < run.count; ++i, cell += 2) cell[1] = attr;
}

void WriteEngine::readCells(const uint8_t* source, uint8_t* destination, int count) {
    copyCells(source, destination, count);
}

void WriteEngine::writeCells(const uint8_t* source, uint8_t* destination, int count) {
    copyCells(source, destination, count);
}

void WriteEngine::clearWindow(Attr attr, char character) {
    // Works from the absolute corners, whether or not the window is on, and cuts them first so
    // that x and y stay on the grid.
    const int left = std::max(corners_.x1, 1);
    const int right = std::min(corners_.x2, rowWidth_);
    const int top = std::max(corners_.y1, 1);
    const int bottom = std::min(corners_.y2, rows_);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            uint8_t* cell = grid_ + cellOffset(x, y);
            cell[0] = static_cast<uint8_t>(character);
            cell[1] = attr;
        }
    }
}
