// A framed, titled rectangle of the screen that keeps what lay beneath it (shadow included)
// and puts it back when removed. While shown, the global screen's window is its interior;
// it can be moved by its move key or by dragging its top border, and closed by its mark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/key_codes.h"
#include "screen/attr.h"
#include "screen/boxes.h"
#include "screen/write_engine.h"

class Screen;

class Window {
public:
    Window();

    // Virtual operations, in slot order.
    virtual void setBoundary(int left, int top, int right, int bottom);
    // Reacts to the move key, a click on the close mark (key becomes keyWindowClosed) or a
    // drag of the top border (key becomes keyWindowMoved); column and row are the pointer
    // cell recorded with the key.
    virtual void processKey(KeyCode& key, int column, int row);
    virtual void draw();
    virtual ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Stores the rectangle (frame included) and the style; no drawing, no checks.
    void setPosition(int left, int top, int right, int bottom, BorderStyle style);
    void setTitle(std::string_view text);
    // Takes a shown window off the screen, everything beneath it back as it was.
    void remove();

    int left() const { return left_; }
    int top() const { return top_; }
    int right() const { return right_; }
    int bottom() const { return bottom_; }
    BorderStyle borderStyle() const { return borderStyle_; }
    Attr bodyAttr() const { return bodyAttr_; }
    Attr borderAttr() const { return borderAttr_; }
    Attr titleAttr() const { return titleAttr_; }
    Attr iconAttr() const { return iconAttr_; }
    const std::string& title() const { return title_; }
    Corners outer() const { return {outerLeft_, outerTop_, outerRight_, outerBottom_}; }
    Corners boundary() const { return boundary_; }
    KeyCode moveKey() const { return moveKey_; }
    bool shown() const { return background_.has_value(); }
    int32_t backgroundSize() const { return backgroundSize_; }

    bool closable() const { return closable_; }
    bool removeOnDone() const { return removeOnDone_; }
    bool fillInterior() const { return fillInterior_; }
    bool clipToInterior() const { return clipToInterior_; }
    bool movable() const { return movable_; }
    void setClosable(bool on) { closable_ = on; }
    void setRemoveOnDone(bool on) { removeOnDone_ = on; }
    void setFillInterior(bool on) { fillInterior_ = on; }
    void setClipToInterior(bool on) { clipToInterior_ = on; }
    void setMovable(bool on) { movable_ = on; }
    void setColours(Attr border, Attr title, Attr body, Attr icon);
    void setMoveKey(KeyCode key) { moveKey_ = key; }

    // The interior as the screen's window gets it: the whole rectangle for blankStyle,
    // below the title bar for titleBarStyle, inside the frame for any other style.
    Corners interior() const;

private:
    // Takes the window with its shadow as the outer area and keeps what `from` shows there.
    void keepBackground(Screen& from);
    void saveBackground();
    void drawFrame();
    // One move, from lifting the window off its shadow to putting the shadow back.
    class Move;
    // Whether a shown window with a sound rectangle can move: there must be the memory for
    // a snapshot of the screen and the window's image, else the two-tone bleep refuses.
    bool mayMove() const;
    // Arrow keys move a cell at a time until Enter or Esc.
    void moveByKeyboard();
    // Follows the pointer from the clicked cell while the left button is held.
    void moveByMouse(int column, int row);
    void setInteriorWindow();

    int left_ = 10;
    int top_ = 5;
    int right_ = 70;
    int bottom_ = 20;
    int outerLeft_ = 0;
    int outerTop_ = 0;
    int outerRight_ = 0;
    int outerBottom_ = 0;
    bool closable_ = true;
    std::optional<std::vector<uint8_t>> background_;
    int32_t backgroundSize_ = 0;
    std::string title_;
    Attr borderAttr_ = 0;
    Attr titleAttr_ = 0;
    Attr bodyAttr_ = 0;
    Attr iconAttr_ = 0;
    BorderStyle borderStyle_ = singleLineStyle;
    bool removeOnDone_ = true;
    int savedCursorX_ = 1;
    int savedCursorY_ = 1;
    int savedCursorTop_ = 0;
    int savedCursorBottom_ = 0;
    Corners savedWindow_;
    bool savedWindowOn_ = false;
    bool pointerWasShown_ = false;
    bool fillInterior_ = true;
    bool clipToInterior_ = true;
    Corners boundary_;
    KeyCode moveKey_ = keyCtrlF5;
    bool movable_ = true;
};

// One console line, "WinZEB error: " and the message for the code, then the program ends
// with status 0.
[[noreturn]] void windowError(int code);
