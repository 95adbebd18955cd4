// What a change of the terminal's picture costs at the least: the screen as the emulator
// shows it before and after, and the fewest bytes that turn the one into the other.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "harness/pty_session.h"

namespace bench {

// The pen a cell is drawn with.
struct Pen {
    harness::Colour foreground;
    harness::Colour background;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

Pen penOf(const harness::Cell& cell);

// The terminal's picture at one moment.
struct Snapshot {
    int columns = 0;
    int rows = 0;
    std::vector<harness::Cell> cells;  // row by row
    int cursorColumn = 1;              // 1-based
    int cursorRow = 1;
    bool cursorVisible = true;

    const harness::Cell& at(int column, int row) const {
        return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
    }
    bool operator==(const Snapshot&) const;
};

// A freshly reset terminal: blank cells in the default colours, the cursor at the top left.
Snapshot blankSnapshot(int columns, int rows);
Snapshot takeSnapshot(harness::PtySession& session);

// Two cells a viewer cannot tell apart: a blank shows only its background (and underline or
// reverse), so its foreground, bold and blink do not count.
bool looksSame(const harness::Cell& a, const harness::Cell& b);

struct ChangeCost {
    std::size_t cells = 0;  // cells that look different
    std::size_t runs = 0;   // runs of such cells along a row
    std::size_t bytes = 0;  // the fewest bytes, counted as below
};

// Each run of changed cells costs the shortest cursor move to its start (absolute or
// relative; nothing when the cursor is there, or when the previous run ended at the right
// margin and this one starts the next row), the shortest SGR that sets what its cells need
// of the pen (the changed parts, or a reset and the non-default parts), and the UTF-8 bytes
// of its characters. Then one move to the final cursor cell when the cursor shows there and
// is elsewhere, and a show or hide when its visibility changed. Runs are not joined across
// unchanged cells, and no erase sequences are counted. startPen: the pen the terminal holds
// before the change; none when unknown, and the first SGR is then free (a lower bound).
ChangeCost fewestBytes(const Snapshot& before, const Snapshot& after,
                       const std::optional<Pen>& startPen);

// The description of the counting above, for the benchmark's output.
std::string fewestBytesRule();

// Helpers of the count, visible for the tests.
std::size_t sgrBytes(const Pen& from, const Pen& to, bool backgroundOnly);
std::size_t moveBytes(int fromColumn, int fromRow, bool pendingWrap, int toColumn, int toRow);
std::size_t utf8Bytes(char32_t c);

}  // namespace bench
