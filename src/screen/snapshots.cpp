/*
 * Moves cells between a screen's grid, packed buffers and the visible screen. saveRect and
 * restoreRect share transferRect, each passing null for the other's pointer, so both use the same
 * layout. captureVisible turns its object into an off-screen copy of the display, and
 * copyToVisible puts a part of a grid back. The cuts are worked out here, because the engine's
 * block copies check no bounds.
 */
#include "screen/snapshots.h"

#include <algorithm>

#include "platform/platform.h"
#include "screen/display.h"
#include "screen/pointer_hidden.h"

std::size_t rectBytes(int x1, int y1, int x2, int y2) {
    if (x2 < x1 || y2 < y1) return 0;
    // Two bytes a cell: columns 10 to 12 by rows 5 to 6 take 3 * 2 * 2 = 12 bytes.
    return static_cast<std::size_t>(x2 - x1 + 1) * static_cast<std::size_t>(y2 - y1 + 1) * 2;
}

void Screen::readCells(const uint8_t* source, uint8_t* destination, int count) {
    engine_->readCells(source, destination, count);
}

void Screen::writeCells(const uint8_t* source, uint8_t* destination, int count) {
    engine_->writeCells(source, destination, count);
}

void Screen::transferRect(int x1, int y1, int x2, int y2, std::size_t bytes, uint8_t* saveTo,
                          const uint8_t* restoreFrom) {
    if (x2 < x1 || y2 < y1 || grid_ == nullptr) return;
    if (saveTo == nullptr && restoreFrom == nullptr) return;
    const long n = x2 - x1 + 1;
    const long bufferCells = static_cast<long>(bytes / 2);
    // Only the part of the rectangle that lies on the grid moves; the buffer keeps the
    // packed layout of the whole rectangle, so a save and a restore still pair up.
    const int left = std::max(x1, 1);
    const int right = std::min(x2, engine_->rowWidth());
    const int top = std::max(y1, 1);
    const int bottom = std::min(y2, engine_->rows());
    if (left > right) return;
    for (int row = top; row <= bottom; ++row) {
        // Index of the row's first moved cell in the packed buffer. For columns -1 to 3 and rows 0
        // to 2, n is 5, and row 1 starts at 1 * 5 + 2 = 7, byte 14.
        const long at = (row - y1) * n + (left - x1);
        // A short buffer cuts the row it ends in; later rows lie further on, so the loop can stop.
        const long count = std::min<long>(right - left + 1, bufferCells - at);
        if (count <= 0) break;
        uint8_t* cells = grid_ + engine_->cellOffset(left, row);
        if (saveTo != nullptr) {
            readCells(cells, saveTo + at * 2, static_cast<int>(count));
        } else {
            writeCells(restoreFrom + at * 2, cells, static_cast<int>(count));
        }
    }
}

void Screen::saveRect(int x1, int y1, int x2, int y2, std::span<uint8_t> buffer) {
    PointerHidden hidden;
    transferRect(x1, y1, x2, y2, buffer.size(), buffer.data(), nullptr);
}

void Screen::restoreRect(int x1, int y1, int x2, int y2, std::span<const uint8_t> buffer) {
    PointerHidden hidden;
    transferRect(x1, y1, x2, y2, buffer.size(), nullptr, buffer.data());
}

void Screen::captureVisible() {
    releaseGrid();
    const int w = display->width();
    const int d = display->depth();
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(d) * 2;
    if (platform().largestFreeBlock() < bytes) screenError(1);
    width_ = w;
    depth_ = d;
    depthFollowsDisplay_ = false;
    visible_ = false;
    // Rows the platform's grid does not have (a display reporting more than 25) stay blank.
    ownGrid_.assign(bytes, 0);
    for (std::size_t i = 1; i < ownGrid_.size(); i += 2) {
        ownGrid_[i - 1] = ' ';
        ownGrid_[i] = 0x07;
    }
    grid_ = ownGrid_.data();
    PointerHidden hidden;
    const int rows = std::min(d, screenRows);
    // A display of 80 x 50 copies 80 * 25 = 2000 cells and keeps the lower rows blank.
    readCells(display->videoBuffer(), grid_, std::min(w, screenColumns) * rows);
    readCursor();
    engine_->setGrid(grid_, w, d);
    // The corners come from the global screen even when its window is off, and setWindow then
    // switches the window on here. When the global screen itself is captured, the whole display is
    // used.
    const Corners window =
        screen != nullptr && screen != this ? screen->getWindow() : Corners{1, 1, w, d};
    engine_->setWindow(window.x1, window.y1, window.x2, window.y2);
}

void Screen::copyToVisible(int x1, int y1, int x2, int y2, int destX, int destY) {
    x2 = std::min(x2, width_);
    y2 = std::min(y2, engine_->rows());
    if (x2 < x1 || y2 < y1 || grid_ == nullptr) return;
    uint8_t* visibleCells = display->videoBuffer();
    PointerHidden hidden;
    for (int row = y1; row <= y2; ++row) {
        int from = x1;
        int to = destX;
        const int destRow = destY + row - y1;
        // Skips instead of stopping, since rows further down may still lie on both grids.
        if (row < 1 || destRow < 1 || destRow > screenRows) continue;
        // Cut at both ends of both rows: the snapshot's and the visible screen's.
        const int skip = std::max({0, 1 - from, 1 - to});
        from += skip;
        to += skip;
        const int count = std::min(x2 - from + 1, screenColumns - to + 1);
        if (count <= 0) continue;
        const uint8_t* source = grid_ + engine_->cellOffset(from, row);
        uint8_t* destination =
            visibleCells + (static_cast<long>(destRow - 1) * screenColumns + (to - 1)) * 2;
        writeCells(source, destination, count);
    }
}
