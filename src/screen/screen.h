// The screen writer: a grid of character cells with attributes, bound either to the visible
// screen or to an off-screen grid in memory. Coordinates are 1-based, column first, and
// relative to the window while one is set. Anything past the grid is cut, never written.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/global_object.h"
#include "screen/attr.h"
#include "screen/write_engine.h"

// Bits 4-6 of an attribute: its background colour without the blink bit.
constexpr int attrBackground(Attr attr) { return (attr >> 4) & 0x07; }

// A text of count copies of the character; empty for count 0 or less.
std::string replicate(int count, char character);

struct Cell {
    char character = ' ';
    Attr attr = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorPosition {
    int column = 1;
    int row = 1;
};

// Where suspendWindow keeps the cursor (window-relative) until resumeWindow.
extern CursorPosition savedCursor;

class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // (0, 0): bind to the visible screen; otherwise an off-screen grid of width x depth
    // cells cleared to spaces in attr. Ends the program when memory for it is short.
    void create(int width, int depth, Attr attr);

    int width() const { return width_; }
    int depth() const;  // the display's rows while this is the visible screen
    uint8_t* grid() const { return grid_; }
    bool isVisible() const { return visible_; }
    char highlightMarker() const { return highlightMarker_; }
    WriteEngine& engine() { return *engine_; }

    // Window.
    void setWindow(int x1, int y1, int x2, int y2);
    void resetWindow();
    bool suspendWindow();
    void resumeWindow();
    Corners getWindow() const;
    bool hasWindow() const;

    // Writing, filling and reading.
    void writeAt(int x, int y, Attr attr, std::string_view text);
    void writePlain(int x, int y, std::string_view text);
    void writeHighlighted(int x, int y, Attr highlightAttr, Attr normalAttr, std::string_view text);
    void writeCentred(int y, Attr attr, std::string_view text);
    void writeCentredBetween(int x1, int x2, int y, Attr attr, std::string_view text);
    void writeRight(int x, int y, Attr attr, std::string_view text);
    void writeDown(int x, int y, Attr attr, std::string_view text);
    void paintAttr(int x1, int y1, int x2, int y2, Attr attr);
    void fill(int x1, int y1, int x2, int y2, Attr attr, char character);
    void clear(Attr attr, char character);
    Cell readCell(int x, int y) const;  // outside the grid: a space in attribute 0
    Attr readAttr(int x, int y) const;

    // Cursor.
    void gotoXY(int x, int y);
    int whereX();
    int whereY();
    void readCursor();
    void setCursorShape(int top, int bottom);
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    int cursorTop() const { return cursorTop_; }
    int cursorBottom() const { return cursorBottom_; }
    int cursorHeight() const;
    void cursorNormal();
    void cursorHalf();
    void cursorOff();
    void resetCursor();

    // Block transfer and snapshots (absolute grid positions; no window applies). A packed
    // rectangle buffer holds rectBytes(...) bytes; cells outside the grid or the buffer are
    // left alone.
    void readCells(const uint8_t* source, uint8_t* destination, int count);
    void writeCells(const uint8_t* source, uint8_t* destination, int count);
    void saveRect(int x1, int y1, int x2, int y2, std::span<uint8_t> buffer);
    void restoreRect(int x1, int y1, int x2, int y2, std::span<const uint8_t> buffer);
    void captureVisible();
    void copyToVisible(int x1, int y1, int x2, int y2, int destX, int destY);

private:
    // Copies the rectangle of this grid into a packed buffer (saveTo) or back (restoreFrom).
    void transferRect(int x1, int y1, int x2, int y2, std::size_t bytes, uint8_t* saveTo,
                      const uint8_t* restoreFrom);
    void releaseGrid();

    int width_ = 0;
    int depth_ = 0;
    uint8_t* grid_ = nullptr;
    int cursorX_ = 1;
    int cursorY_ = 1;
    int cursorTop_ = 0;
    int cursorBottom_ = 0;
    std::unique_ptr<WriteEngine> engine_;
    char highlightMarker_ = '~';
    bool depthFollowsDisplay_ = false;
    bool visible_ = false;
    std::vector<uint8_t> ownGrid_;  // the cells of an off-screen grid
};

// Bytes of a packed buffer for the rectangle x1..x2 x y1..y2 (0 when it is empty).
std::size_t rectBytes(int x1, int y1, int x2, int y2);

// One console line, `prefix` and the message for the code (the first message, for a code
// it has none for), then the program ends with status 0.
[[noreturn]] void endWithError(std::string_view prefix, std::span<const std::string_view> messages,
                               int code);

// One line on the console, "zebFAST error: " and the message for the code, then the
// program ends with status 0.
[[noreturn]] void screenError(int code);

extern GlobalObject<Screen> screen;

// startScreen (screen_start.h) creates it.
