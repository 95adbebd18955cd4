// The memo's text apart from its drawing: the caller's array of fixed-size line records, the
// window of rows over it, the cursor, the editing keys and the word wrap. It knows no screen;
// it marks which rows changed, and the memo field draws them once per event.
//
// Record i (1-based) starts at byte (W + 1) * (i - 1): a length byte 0..W, then the
// characters (code page 437). A paragraph is a run of non-empty lines; a line broken by the
// wrap ends with the space it was broken at, so such lines join without a separator. Lines
// the reviewer placed one under another (with Down) have no such space: their words are shown
// apart, and a re-wrap that joins them puts a space between them, except where the key itself
// took away what parted them (Del at a line's end or on the space that ends it, Backspace at
// a line's start). A word longer than the line is cut at the width and goes on in the next
// line as the same word: which line ends are such cuts is kept beside the lines, as the wrap
// made them, and guessed from the width (a whole line of one word) only for lines that come
// from outside. The wrap never moves text into or across an empty line, and the lines are
// fixed in number: a key that would push text past the last line is refused and changes
// nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "form/form_item.h"
#include "input/key_codes.h"

class MemoText {
public:
    // Attaches the caller's array of count records of width + 1 bytes; the array must stay
    // alive while it is edited. count must be at least 2 and width 1 .. 254; otherwise (or
    // for a null array) nothing is attached. The span form takes no more records than the
    // bytes hold.
    void attach(uint8_t* array, int count, int width);
    void attach(std::span<uint8_t> bytes, int count, int width);
    // The window's height in rows (R).
    void setRows(int rows) { rows_ = rows > 0 ? rows : 0; }
    void setInsertMode(bool insert) { insertMode_ = insert; }

    // The line store. Line i of the array, or the empty text for an index outside
    // 1 .. lineCount; setLine stores the text cut to the width and ignores an index outside.
    // A line set from outside ends in a cut word when it is one word as wide as the line.
    std::string getLine(int i) const;
    void setLine(int i, const std::string& text);
    // Lines i + 1 .. lineCount move up one place and the last becomes empty.
    void deleteLine(int i);
    // Lines i .. lineCount - 1 move down one place (the last line's text is lost) and line i
    // becomes empty.
    void insertLine(int i);
    // The working copy of the cursor's line back into the array, and from it.
    void store() { putLine(cursorLine(), currentLine_, endsInCutWord(cursorLine())); }
    void load() { currentLine_ = getLine(cursorLine()); }
    // Whether line i ends in a piece of a word the wrap cut at the width, which goes on at the
    // start of line i + 1 with no space between; false outside 1 .. lineCount.
    bool endsInCutWord(int i) const;

    // A key of the memo's table, or a character 32-255; other keys do nothing. An editing key
    // whose effect would push text past the last line is refused: the text, the cursor and
    // the window stay as they were, and takeChanges says so. Clicks come through clickAt and
    // the scroll bar's jump through jumpTo.
    void handleKey(KeyCode key);
    // The typed characters, then the keys of the memo's table.
    static std::vector<KeyHelp> keyHelp();

    // Cursor movement.
    void lineUp();
    void lineDown();
    void pageUp();
    void pageDown();
    void textStart();
    void textEnd();
    void lineStart() { cursorColumn_ = 1; }
    void lineEnd() { cursorColumn_ = currentLength() + 1; }
    void cursorLeft();
    void cursorRight();
    // A click on text column `column` of window row `row` (both 1-based); a row past the
    // last line holds no line and takes no click.
    void clickAt(int column, int row);
    // The window to start at line `top` (kept inside the text), the cursor at its start.
    void jumpTo(int top);
    // The window moved by `lines` (below 0 up), as far as the text goes: the cursor stays
    // on its character while that is in view, else goes to the nearest line in view.
    void scrollWindow(int lines);

    // Editing, each refused as handleKey says.
    void typeChar(uint8_t ch);
    void splitLine();
    void deleteChar();
    void backspaceChar();
    void toggleInsert();
    // Re-wraps the whole text once; the owner calls it after a finished form.
    void reflow();

    int topLine() const { return topLine_; }
    int lineCount() const { return lineCount_; }
    int lineWidth() const { return lineWidth_; }
    int rows() const { return rows_; }
    bool attached() const { return attached_; }
    uint8_t* lines() const { return lines_; }
    // 1 .. length of currentLine + 1.
    int cursorColumn() const { return cursorColumn_; }
    int cursorRow() const { return cursorRow_; }
    // The array line the cursor is on.
    int cursorLine() const { return topLine_ + cursorRow_ - 1; }
    const std::string& currentLine() const { return currentLine_; }
    bool insertMode() const { return insertMode_; }

    // What changed since the last call: the window rows whose text may differ (none when
    // firstRow > lastRow), whether the insert mode changed, and whether a key was refused.
    struct Changes {
        int firstRow;
        int lastRow;
        bool modeChanged;
        bool refused;
        bool any() const { return firstRow <= lastRow || modeChanged; }
    };
    Changes takeChanges();
    // Every row to be drawn again.
    void markAllRows() { markRows(1, rows_); }

private:
    // A key of the memo's table: the key, the help, the operation.
    struct KeyAction {
        KeyHelp help;
        void (MemoText::*action)();
    };
    static const KeyAction keyTable[];

    // Two neighbouring lines while the wrap walks down the text: `upper` is line `line`,
    // `lower` the line after it, each as the wrap has it so far.
    struct LinePair {
        int line;
        std::string upper;
        std::string lower;
        // The walk may stop after this pair: nothing more moves below it.
        bool settled = false;
        // Whether `upper`, and the line `lower` is (what is left of), ends in a piece of a
        // word cut at the width, which goes on in the next line as it is.
        bool upperEndsInCutWord = false;
        bool lowerEndsInCutWord = false;
    };
    // Everything an editing key may change, to put back when it is refused.
    struct Snapshot {
        std::vector<uint8_t> records;
        std::vector<bool> cutEnds;
        int16_t topLine;
        int cursorColumn;
        int cursorRow;
        std::string currentLine;
        int firstChangedRow;
        int lastChangedRow;
    };

    int currentLength() const { return static_cast<int>(currentLine_.size()); }
    uint8_t* record(int i) const;
    // Stores line i with what its end is. Text that does not fit (past the width, or past
    // the last line) is dropped and marks the key as losing text.
    void putLine(int i, const std::string& text, bool endsInCutWord);
    void setEndsInCutWord(int i, bool cut);
    // A cut word goes on only into a line that holds text: an end before an empty line, or
    // the last line's, is a word's end.
    void settleCutEnds();
    // Runs one editing key; when it would lose text, puts everything back and refuses it.
    template <typename Edit>
    void refuseIfTextLost(Edit edit);
    void typeCharHere(uint8_t ch);
    void splitLineHere();
    void deleteCharHere();
    // The cursor's line from the working copy, every other line from the array.
    std::string lineAsEdited(int i) const;
    void markRows(int first, int last);
    void markFromCursorRow() { markRows(cursorRow_, rows_); }
    // Puts the column back inside the cursor's line.
    void fitCursor();
    // After a character moved the cursor's text on: follow it to the next line if it went.
    void followTypedChar();
    // The same after a typed space that pulled its word up but itself went on.
    void followTypedSpace();
    // Opens an empty line i (lines i .. move down) at the cost of a spare empty line, the
    // last or one of two in a row from line `from` on, else of the last line's text.
    void openLine(int i, int from);

    // The word wrap, walking down from line `line` until a change stops; the cursor's line
    // is taken from and written back to the working copy.
    void rewrapFrom(int line);
    // Moves what does not fit on `upper` (a line longer than the width) to the front of
    // `lower`, breaking after a space where it can.
    void pushOverflowDown(LinePair& pair);
    // Moves leading spaces of `lower` up while `upper` has room; returns how many.
    int pullLeadingSpacesUp(LinePair& pair);
    // Moves whole words of `lower` up while they fit on `upper`, removing lines that empties,
    // and fills a line ending in a cut word with its word's rest up to the width; the cursor
    // stays on its character.
    void pullWordsUp(LinePair& pair);
    // What a pull keeps of the cursor's line while its characters move up.
    struct PulledCursorLine {
        bool pulled;            // the lower line is the cursor's
        bool fromFirst = true;  // the lower line is still the one the pull began with
        bool gone = false;      // the cursor's line moved up whole
        int at = -1;            // where it starts in the upper line once a character moved
        int moved = 0;          // how many of its characters moved
        // count characters moved to position `at` of the upper line.
        void note(int count, int position);
    };
    // One step of the pull: spaces, a line of nothing but spaces or one word (or a cut word's
    // rest) moved up; false when nothing more moves.
    bool pullNextWord(LinePair& pair, PulledCursorLine& cursorLine);
    // The lower line has moved up whole: the lines below it move up.
    void takeLowerLine(LinePair& pair, PulledCursorLine& cursorLine);
    // The cursor after a pull from its line: on the character it was on.
    void keepCursorOnItsCharacter(const PulledCursorLine& cursorLine);

    int16_t topLine_ = 1;
    int16_t lineCount_ = 0;
    bool attached_ = false;
    int cursorColumn_ = 1;  // up to 256 for a moment while a full line of 255 is typed into
    int cursorRow_ = 1;
    std::string currentLine_;
    bool insertMode_ = false;
    uint8_t lineWidth_ = 0;
    int rows_ = 0;
    uint8_t* lines_ = nullptr;
    // Per line (index 0 unused): it ends in a piece of a word cut at the width.
    std::vector<bool> cutEnds_;
    // The key being handled would drop text that does not fit.
    bool lostText_ = false;
    bool refused_ = false;
    Snapshot snapshot_;
    // The line whose end the key being handled joins to the next line as it is (Del past its
    // end or on its last space); 0 for none.
    int directJoinLine_ = 0;
    int firstChangedRow_ = 1;
    int lastChangedRow_ = 0;
    bool modeChanged_ = false;
};
