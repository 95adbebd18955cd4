// The engine beneath a Screen: it knows where the grid lies, how wide its rows are and which
// window is in effect, and performs every cell access. Every access is bounded by the grid,
// so a text or run past the last cell is cut instead of written outside it.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/attr.h"

// The corners of a rectangle, 1-based, column first.
struct Corners {
    int x1 = 1;
    int y1 = 1;
    int x2 = 1;
    int y2 = 1;
    friend bool operator==(const Corners&, const Corners&) = default;
};

class WriteEngine {
public:
    WriteEngine();

    // Slot order of the engine.
    virtual void writeAt(int x, int y, Attr attr, std::string_view text);
    virtual void writePlain(int x, int y, std::string_view text);
    virtual void consoleWrite(std::string_view text);
    virtual void consoleWriteLine(std::string_view text);
    virtual void gotoXY(int x, int y);
    virtual int whereX();
    virtual int whereY();
    virtual void setWindow(int x1, int y1, int x2, int y2);
    virtual void resetWindow();
    virtual void paintRun(int x, int y, Attr attr, int count);
    // Plain copies of count cells; the caller keeps both ends inside their buffers.
    virtual void readCells(const uint8_t* source, uint8_t* destination, int count);
    virtual void writeCells(const uint8_t* source, uint8_t* destination, int count);
    virtual void clearWindow(Attr attr, char character);
    virtual ~WriteEngine();

    // The grid: rowWidth cells to a row, rows rows. On the visible screen the console's
    // window follows this engine's window.
    void setGrid(uint8_t* grid, int rowWidth, int rows);
    uint8_t* grid() const { return grid_; }
    int rowWidth() const { return rowWidth_; }
    int rows() const { return rows_; }
    bool onVisibleScreen() const { return onVisible_; }

    Corners window() const { return corners_; }
    bool windowOn() const { return windowOn_; }
    // Corners without switching the window on (an off-screen grid's own size).
    void setCorners(const Corners& window) { corners_ = window; }
    // Window off (or on again) with the corners kept; the console window follows on the
    // visible screen, the cursor stays.
    void suspend();
    void resume();

    // Absolute grid position of a window-relative (x, y).
    int absoluteX(int x) const { return windowOn_ ? x + corners_.x1 - 1 : x; }
    int absoluteY(int y) const { return windowOn_ ? y + corners_.y1 - 1 : y; }
    // The byte offset of the absolute cell (x, y), or -1 when it lies outside the grid.
    long cellOffset(int x, int y) const;

private:
    // The cells a write of count cells from window-relative (x, y) reaches, after the window
    // cut, as a first linear cell index and a count bounded by the grid; count 0: none.
    struct Run {
        long first = 0;
        long count = 0;
        long skip = 0;  // leading characters of the text that lie before the grid
    };
    Run runFor(int x, int y, long count) const;

    uint8_t* grid_ = nullptr;
    int rowWidth_ = 0;
    int rows_ = 0;
    Corners corners_;
    bool windowOn_ = false;
    bool onVisible_ = false;
};

// The console's window: cursor positions of the console are relative to it. There is one
// console, so this is shared by every engine on the visible screen.
Corners consoleWindow();
void setConsoleWindow(const Corners& window);
