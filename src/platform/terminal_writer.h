// The cell writer: it keeps the frame it sent last and turns the next frame into the bytes
// that change only what changed (shortest cursor moves, only the attributes that change).
// Pure: it answers bytes, the platform writes them in one write().
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_glyphs.h"

// Where the 80 x 25 picture sits on a terminal of the given size: centred when it is
// larger; fits false when it is smaller in either direction. left/top are 0-based.
struct Placement {
    bool fits = false;
    int left = 0;
    int top = 0;
    bool operator==(const Placement&) const = default;
};
Placement placePicture(int terminalColumns, int terminalRows);

// The one-line notice shown while the terminal is too small, cut to its width.
std::string tooSmallNotice(int terminalColumns, bool utf8);

enum class CursorLook { hidden, underline, block };
// The PC cursor's scan lines as a terminal cursor: (0, 0) or a start line past the end
// hides it; a thin cursor at the bottom is the underline, a thick one the block.
CursorLook cursorLookFor(int top, int bottom);

// The terminal's strings the writer needs, already formatted.
struct WriterStrings {
    ColourSupport colours = ColourSupport::sixteen;
    std::string enterLineDrawing;
    std::string leaveLineDrawing;
    std::string hideCursor;
    std::string showCursor;
    std::string underlineCursor;  // empty: the terminal cannot change the shape
    std::string blockCursor;
    // The terminal erases characters (ECH) in the current background colour: long runs of
    // blanks are erased instead of sent.
    bool eraseCharacters = false;
    // The terminal deletes (DCH) and inserts (ICH) characters along a row: where a row's
    // text moved sideways, it is shifted on the terminal instead of sent again.
    bool shiftCharacters = false;
    // Blanks the terminal makes take the current background colour (bce).
    bool backColourErase = false;
};

class FrameWriter {
public:
    FrameWriter(const GlyphTable& glyphs, WriterStrings strings);

    // The next present redraws every cell (after the terminal was set up again).
    void invalidate();
    // The bytes that show the grid (80 x 25 cells, character then attribute) with the cursor
    // at (column, row), 1-based; empty when the terminal already shows exactly that. After
    // the terminal grew with the picture staying where it was, only the new part is erased
    // and the cells that changed are sent: the terminal is taken to keep what it showed
    // (call invalidate() first where that cannot be relied on).
    std::string update(const uint8_t* cells, int cursorColumn, int cursorRow, CursorLook look,
                       int terminalColumns, int terminalRows);
    // The bytes that put the pen and the character set back to the terminal's defaults.
    std::string finish();
    // Puts the writer back as it stood before the last update, for a frame none of whose
    // bytes reached the terminal: the next update then draws over what the terminal still
    // shows. Once, right after that update (anything done since is undone too).
    void takeBackUpdate();

    // Cells [left, right) of a grid row whose content moved by `by` columns (right when
    // positive); by 0: no shift worth trying.
    struct RowShift {
        int left = 0;
        int right = 0;
        int by = 0;
        bool operator==(const RowShift&) const = default;
    };
    // The shift that turns the row the terminal shows (`was`) nearest into the one wanted
    // (`now`; both screenColumns cells, character then attribute): the one that leaves the
    // most cells right, by 0 where none leaves enough to pay for itself. Of shifts that
    // leave as many right, the one of the smallest `by`, then `left`, then `right`.
    static RowShift bestShift(const uint8_t* now, const uint8_t* was);

private:
    // Clears the whole terminal in the default colours; every cell counts as unsent.
    void clearTerminal(std::string& out);
    // Erases what the terminal added when it grew from oldColumns x oldRows to the shown
    // size, in the default colours.
    void eraseGrownPart(std::string& out, int oldColumns, int oldRows, const uint8_t* cells,
                        const Placement& place);
    void usePen(std::string& out, uint8_t attr);
    void sendCell(std::string& out, const uint8_t* cells, int column, int row,
                  const Placement& place);
    void moveTo(std::string& out, int row, int column, const uint8_t* cells,
                const Placement& place);
    void setLook(std::string& out, CursorLook look);
    bool erasesAsBlank(uint8_t character, uint8_t attr) const;
    // How many blanks from this cell on are cheaper erased than sent; 0 when none.
    int erasableRun(const uint8_t* cells, int column, int row) const;
    void eraseRun(std::string& out, const uint8_t* cells, int column, int row, int run,
                  const Placement& place);
    // What a blank drawn with the pen shows: two blanks whose answers are equal look the same.
    static Pen blankShows(const Pen& pen);
    // The two cells (character, attribute) look the same on the terminal.
    bool looksSame(const uint8_t* a, const uint8_t* b) const;
    bool canRewriteGap(const uint8_t* cells, int row, int fromColumn, int toColumn,
                       const Placement& place) const;

    // What the terminal holds of one row and the writer's state: a row is encoded twice,
    // with and without a shift, and the shorter kept.
    struct RowState {
        int terminalRow, terminalColumn;
        Pen pen;
        bool penKnown, inLineDrawing;
        std::array<uint8_t, screenColumns * 2> shownRow;
    };
    RowState saveRow(int row) const;
    void restoreRow(int row, const RowState& state);
    void sendRow(std::string& out, const uint8_t* cells, int row, const Placement& place);
    void sendChangedCells(std::string& out, const uint8_t* cells, int row, const Placement& place);
    // The fewest bytes the row's cells can be sent in without a shift: each changed cell
    // that is not a blank is sent (an erase covers only blanks).
    int leastBytesUnshifted(const uint8_t* cells, int row) const;
    void shiftRow(std::string& out, const uint8_t* cells, int row, const RowShift& shift,
                  const Placement& place);

    // What takeBackUpdate puts back: the writer's state before the last update and the rows
    // of the shown frame that update changed.
    struct StateBefore {
        bool shownValid, noticeShown;
        int shownColumns, shownRows;
        int terminalRow, terminalColumn;
        Pen pen;
        bool penKnown, inLineDrawing;
        CursorLook shownLook;
        bool lookKnown;
        int terminalWidth;
    };
    StateBefore stateNow() const;
    void keepRowBefore(int row);

    const GlyphTable* glyphs_;  // a pointer, so a writer can be saved and put back whole
    WriterStrings strings_;
    std::array<uint8_t, screenCellBytes> shown_{};
    bool shownValid_ = false;
    bool noticeShown_ = false;
    int shownColumns_ = -1;
    int shownRows_ = -1;
    // The terminal's cursor, 0-based on the whole terminal; -1 when not known.
    int terminalRow_ = -1;
    int terminalColumn_ = -1;
    Pen pen_;
    bool penKnown_ = false;
    bool inLineDrawing_ = false;
    CursorLook shownLook_ = CursorLook::underline;
    bool lookKnown_ = false;
    int terminalWidth_ = 0;
    StateBefore before_{};
    uint32_t rowsKept_ = 0;  // a bit for each row kept in shownBefore_
    std::array<uint8_t, screenCellBytes> shownBefore_{};
};
