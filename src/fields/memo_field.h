// The word-wrap memo: a framed box of a few lines of free text with a scroll bar, edited in
// place in the caller's own array of fixed-size line records. Record i (1-based) starts at
// byte (W + 1) * (i - 1): a length byte 0..W, then the characters (code page 437).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "form/form_item.h"
#include "input/key_codes.h"

class MemoField : public FramedItem {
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

    // Attaches the caller's array of count records of width + 1 bytes; the array must stay
    // alive until the memo is destroyed. count must be at least 2 and width 1 .. 254;
    // otherwise (or for a null array) nothing is attached. The span form takes no more
    // records than the bytes hold.
    void attach(uint8_t* array, int count, int width);
    void attach(std::span<uint8_t> bytes, int count, int width);

    void setEndKey(KeyCode key) { endKey_ = key; }
    void setInsertMode(bool insert) { insertMode_ = insert; }

    int topLine() const { return topLine_; }
    int lineCount() const { return lineCount_; }
    bool attached() const { return attached_; }
    bool showScrollBar() const { return showScrollBar_; }
    // 1 .. length of currentLine + 1.
    int cursorColumn() const { return cursorColumn_; }
    int cursorRow() const { return cursorRow_; }
    const std::string& currentLine() const { return currentLine_; }
    bool insertMode() const { return insertMode_; }
    int lineWidth() const { return lineWidth_; }
    KeyCode endKey() const { return endKey_; }
    uint8_t* lines() const { return lines_; }
    // The array line the cursor is on.
    int cursorLine() const { return topLine_ + cursorRow_ - 1; }

    // Drawing: row i (1 .. rows) from the array, all rows, and the scroll bar column.
    void drawRow(int i, DrawState state);
    void drawRows(DrawState state);
    void drawBarColumn(DrawState state);

    // Cursor movement.
    void lineUp();
    void lineDown();
    void pageUp();
    void pageDown();
    void textStart();
    void textEnd();
    void lineStart();
    void lineEnd();
    void cursorLeft();
    void cursorRight();
    void clickAt(int column, int row);
    void scrollBarJump(int row);

    // Editing.
    void typeChar(uint8_t ch);
    void splitLine();
    void deleteChar();
    void backspaceChar();
    void toggleInsert();

protected:
    // The word-wrap engine.
    void rewrap(int a);
    // The same, where what line a ends in is known to be (or not to be) a word cut at the
    // width.
    void rewrap(int a, bool startEndsInCutWord);
    void pushOverflow(std::string& p, std::string& q, bool& done, int a, bool endsInCutWord);
    int pullSpaces(std::string& p, std::string& q, bool& done);
    // endsInCutWord: whether P ends in a piece of a word cut at the width; qEndsInCutWord:
    // the same for the line Q is (what is left of) at the end.
    void pullWords(std::string& p, std::string& q, bool& done, int a, bool& endsInCutWord,
                   bool& qEndsInCutWord);
    bool mustKeepApart(const std::string& p, const std::string& q, bool endsInCutWord) const;
    void keepApart(std::string& p, const std::string& q, bool endsInCutWord) const;

    // Steps shared by the movements.
    void store();
    void load();
    void placeCursor();
    void fitCursor();

private:
    int textColumns() const { return innerX2 - innerX1; }
    // R: the interior's rows (none for a box too small to have an interior).
    int textRows() const { return std::max(innerY2 - innerY1 + 1, 0); }
    uint8_t* record(int i) const;
    Attr rowAttr(DrawState state) const;
    // After a character moved the cursor's text on: follow it to the next line if it went.
    void followTypedChar();
    // The same after a typed space that pulled its word up but itself went on.
    void followTypedSpace();
    // Opens an empty line i (lines i .. move down) at the cost of a spare empty line, the
    // last or one of two in a row from line `from` on, else of the last line's text.
    void openLine(int i, int from);
    // Writes the cursor's row from currentLine, before the array has it.
    void drawCurrentRow();

    int16_t topLine_ = 1;
    int16_t lineCount_ = 0;
    bool attached_ = false;
    bool showScrollBar_ = false;
    int cursorColumn_ = 1;  // up to 256 for a moment while a full line of 255 is typed into
    int cursorRow_ = 1;
    std::string currentLine_;
    bool insertMode_;
    uint8_t lineWidth_ = 0;
    KeyCode endKey_ = keyF10;
    uint8_t* lines_ = nullptr;
    // The line whose end the key being handled joins to the next line as it is (Del past its
    // end or on its last space); 0 for none.
    int directJoinLine_ = 0;
};
