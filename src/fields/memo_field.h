// The word-wrap memo: a framed box of a few lines of free text with a scroll bar, edited in
// place in the caller's own array of fixed-size line records. The text, its cursor and its
// wrap are a MemoText; the field draws it and turns clicks into what they do to the text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "fields/memo_text.h"
#include "form/form_item.h"
#include "input/key_codes.h"

class MemoField : public FramedItem, public PasteTarget, public WheelTarget, public KeyHelpSource {
public:
    // The box covers width x height cells from (column, row); see FramedItem.
    MemoField(uint8_t column, uint8_t row, uint8_t width, uint8_t height, const std::string& title);

    // Slots 7-11 of the item.
    void drawBody(DrawState state) override;
    FormAction enter(KeyCode key, uint8_t column, uint8_t row) override;
    FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row) override;
    bool leave() override;
    ~MemoField() override;

    // The memo's own slots, in their order (slot 12 is FramedItem's runAlone).
    // Re-wraps the whole text once; the owner calls it after a finished form.
    virtual void reflow();
    // Line i of the array, or the empty text for an index outside 1 .. lineCount.
    virtual std::string getLine(int i);
    // Stores the text (cut to the line width) as line i; nothing for an index outside.
    virtual void setLine(int i, const std::string& text);
    // Lines i + 1 .. lineCount move up one place and the last becomes empty.
    virtual void deleteLine(int i);
    // Lines i .. lineCount - 1 move down one place (the last line's text is lost) and line i
    // becomes empty.
    virtual void insertLine(int i);
    virtual void updateCursorShape(bool insert);

    // A key of a paste: a line break ends the paragraph as Enter does, a Tab is a space.
    void paste(KeyCode key) override;
    // The wheel scrolls the window a line a notch; the cursor stays on its character while
    // that is in view, else goes to the nearest line in view.
    void turnWheel(int notches, bool focused) override;
    std::vector<KeyHelp> keyHelp() const override { return MemoText::keyHelp(); }

    // Attaches the caller's array of count records of width + 1 bytes; see MemoText.
    void attach(uint8_t* array, int count, int width);
    void attach(std::span<uint8_t> bytes, int count, int width);

    void setEndKey(KeyCode key) { endKey_ = key; }
    void setInsertMode(bool insert) { text_.setInsertMode(insert); }

    // The text, the cursor and the wrap, apart from the screen.
    const MemoText& text() const { return text_; }
    int topLine() const { return text_.topLine(); }
    int lineCount() const { return text_.lineCount(); }
    bool attached() const { return text_.attached(); }
    bool showScrollBar() const { return showScrollBar_; }
    // 1 .. length of currentLine + 1.
    int cursorColumn() const { return text_.cursorColumn(); }
    int cursorRow() const { return text_.cursorRow(); }
    const std::string& currentLine() const { return text_.currentLine(); }
    bool insertMode() const { return text_.insertMode(); }
    int lineWidth() const { return text_.lineWidth(); }
    KeyCode endKey() const { return endKey_; }
    uint8_t* lines() const { return text_.lines(); }
    // The array line the cursor is on.
    int cursorLine() const { return text_.cursorLine(); }

    // Drawing: row i (1 .. rows) from the text, all rows, and the scroll bar column.
    void drawRow(int i, DrawState state);
    void drawRows(DrawState state);
    void drawBarColumn(DrawState state);

private:
    int textColumns() const { return innerX2 - innerX1; }
    // R: the interior's rows (none for a box too small to have an interior).
    int textRows() const { return std::max(innerY2 - innerY1 + 1, 0); }
    void placeCursor();
    // A click on the scroll bar column, translated into what it does to the text.
    void barClick(uint8_t row);
    // Draws what the last event changed, once.
    void drawChanges();

    MemoText text_;
    bool showScrollBar_ = false;
    KeyCode endKey_ = keyF10;
    bool lastKeyRefused_ = false;
    // The paste whose line break found no room: the rest of it would run into the line
    // above, gluing its words, so it is refused too.
    uint16_t refusedPaste_ = 0;
};
