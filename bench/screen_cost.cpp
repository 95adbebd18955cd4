/*
 * Prices the change from one screen to another in terminal bytes, so that a program's real output
 * has a low figure to stand beside. Snapshots hold the cells and the cursor; fewestBytes walks the
 * later one row by row and, for the cells that look different, adds up cursor moves, pen changes
 * and characters. Nothing is sent: cursor, pen and pending wrap are simulated, and each price
 * depends on the state the previous changed cell left. Blanks are compared and priced only by what
 * shows of them.
 */
#include "screen_cost.h"

#include <algorithm>

namespace bench {

namespace {

std::size_t digits(int n) { return std::to_string(n).size(); }

// Character 0 counts as a space, so the two compare equal and cost the same.
bool isBlank(const harness::Cell& c) { return c.character == U' ' || c.character == 0; }

// The parameter text of one pen part, as an SGR sends it.
std::size_t foregroundParameter(const harness::Colour& c) {
    if (c.isDefault()) return 2;  // 39
    if (c.index < 16) return 2;   // 30-37, 90-97
    // The prefix is five characters, so index 196 costs 8.
    return 5 + digits(c.index);   // 38;5;n
}
std::size_t backgroundParameter(const harness::Colour& c) {
    if (c.isDefault()) return 2;  // 49
    if (c.index < 8) return 2;    // 40-47
    if (c.index < 16) return 3;   // 100-107
    return 5 + digits(c.index);   // 48;5;n
}
std::size_t flagParameter(bool on) { return on ? 1 : 2; }  // 1/22, 4/24, 5/25, 7/27

// The pen afterwards is kept because it may differ from the wanted one in parts that a blank does
// not show.
struct SgrChoice {
    std::size_t bytes = 0;
    Pen after;
};

// Which parts of the pen a cell needs: all of them for a character, and for a blank what
// shows of it.
struct Needs {
    bool foreground = true;
    bool weight = true;  // bold and blink
};

// A blank shows its foreground only when reversed, since that colour then fills the cell.
// Background, underline and reverse are not listed because callers check them for every cell.
Needs needsOf(const Pen& wanted, bool blank) {
    if (!blank) return {};
    return Needs{wanted.reverse, false};
}

// Prices two ways to reach the pen and returns the cheaper. From bold red on blue to the default
// pen, the changed parts cost 11 (ESC [ 39;49;22 m) and a bare reset 3.
SgrChoice sgrTo(const Pen& from, const Pen& wanted, bool blank) {
    const Needs needs = needsOf(wanted, blank);
    // The changed parts only.
    std::size_t sum = 0;
    std::size_t count = 0;
    // Starts from the old pen, so a part skipped for a blank keeps its old value and a later
    // character still pays for it.
    Pen changed = from;
    auto add = [&](std::size_t parameter) {
        sum += parameter;
        ++count;
    };
    if (needs.foreground && !(from.foreground == wanted.foreground)) {
        add(foregroundParameter(wanted.foreground));
        changed.foreground = wanted.foreground;
    }
    if (!(from.background == wanted.background)) {
        add(backgroundParameter(wanted.background));
        changed.background = wanted.background;
    }
    if (needs.weight && from.bold != wanted.bold) {
        add(flagParameter(wanted.bold));
        changed.bold = wanted.bold;
    }
    if (needs.weight && from.blink != wanted.blink) {
        add(flagParameter(wanted.blink));
        changed.blink = wanted.blink;
    }
    if (from.underline != wanted.underline) {
        add(flagParameter(wanted.underline));
        changed.underline = wanted.underline;
    }
    if (from.reverse != wanted.reverse) {
        add(flagParameter(wanted.reverse));
        changed.reverse = wanted.reverse;
    }
    // ESC, [ and m make 3, plus a semicolon between parameters: 39;49 costs 3 + 4 + 1 = 8.
    SgrChoice partial{count == 0 ? 0 : 3 + sum + count - 1, changed};
    if (count == 0) return partial;

    // A reset, then whatever is not the default: ESC [ ; a ; b m (the empty first
    // parameter is the reset).
    Pen reset;
    std::size_t resetSum = 0;
    std::size_t resetCount = 0;
    if (needs.foreground && !wanted.foreground.isDefault()) {
        resetSum += foregroundParameter(wanted.foreground);
        ++resetCount;
        reset.foreground = wanted.foreground;
    }
    if (!wanted.background.isDefault()) {
        resetSum += backgroundParameter(wanted.background);
        ++resetCount;
        reset.background = wanted.background;
    }
    // Flags that are off need no parameter here, as the reset has cleared them.
    for (auto [flag, target] : {std::pair{needs.weight && wanted.bold, &reset.bold},
                                std::pair{needs.weight && wanted.blink, &reset.blink},
                                std::pair{wanted.underline, &reset.underline},
                                std::pair{wanted.reverse, &reset.reverse}}) {
        if (!flag) continue;
        resetSum += 1;
        ++resetCount;
        *target = true;
    }
    // The empty first parameter means one semicolon for each further one: ESC [ ;31;1 m is 3 + 3 +
    // 2 = 8.
    SgrChoice viaReset{3 + resetSum + resetCount, reset};
    if (resetCount == 0) viaReset.bytes = 3;  // ESC [ m
    return viaReset.bytes < partial.bytes ? viaReset : partial;
}

// Must test the same parts as sgrTo, or a needed pen change would go uncounted.
bool penFits(const Pen& pen, const Pen& wanted, bool blank) {
    const Needs needs = needsOf(wanted, blank);
    if (needs.foreground && !(pen.foreground == wanted.foreground)) return false;
    if (!(pen.background == wanted.background)) return false;
    if (needs.weight && (pen.bold != wanted.bold || pen.blink != wanted.blink)) return false;
    return pen.underline == wanted.underline && pen.reverse == wanted.reverse;
}

// A count of 1 is left out of the sequence, so one step costs 3 and twelve steps cost 5.
std::size_t csiBytes(int count) { return count == 1 ? 3 : 3 + digits(count); }

// Along one row, from column `from` to column `to`.
std::size_t horizontalBytes(int from, int to) {
    if (from == to) return 0;
    if (to == 1) return 1;  // CR
    if (to > from) return csiBytes(to - from);
    const int back = from - to;
    // Backspaces, one relative move, or CR and then forward. From column 80 to 2 these cost 78, 5
    // and 4. Column 1 was handled above, so the forward count is at least 1.
    return std::min<std::size_t>(
        {static_cast<std::size_t>(back), csiBytes(back), 1 + csiBytes(to - 1)});
}

}  // namespace

Pen penOf(const harness::Cell& cell) {
    return Pen{cell.foreground, cell.background, cell.bold,
               cell.underline,  cell.blink,      cell.reverse};
}

// A cursor move alone makes snapshots differ, which lets a typed space over a blank count as a
// change. Sizes are compared first so that one index serves both cell lists.
bool Snapshot::operator==(const Snapshot& other) const {
    if (columns != other.columns || rows != other.rows) return false;
    if (cursorColumn != other.cursorColumn || cursorRow != other.cursorRow) return false;
    if (cursorVisible != other.cursorVisible) return false;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!looksSame(cells[i], other.cells[i])) return false;
    }
    return true;
}

Snapshot blankSnapshot(int columns, int rows) {
    Snapshot s;
    s.columns = columns;
    s.rows = rows;
    s.cells.assign(static_cast<std::size_t>(columns * rows), harness::Cell{});
    return s;
}

Snapshot takeSnapshot(harness::PtySession& session) {
    session.pump();
    Snapshot s = blankSnapshot(session.columns(), session.rows());
    for (int row = 1; row <= s.rows; ++row) {
        for (int column = 1; column <= s.columns; ++column) {
            // Cells lie row after row while coordinates start at 1: column 3 of row 2 at 80
            // columns is index 82.
            s.cells[static_cast<std::size_t>((row - 1) * s.columns + column - 1)] =
                session.cell(column, row);
        }
    }
    s.cursorColumn = session.cursorColumn();
    s.cursorRow = session.cursorRow();
    s.cursorVisible = session.cursorVisible();
    return s;
}

bool looksSame(const harness::Cell& a, const harness::Cell& b) {
    const bool blankA = isBlank(a);
    if (blankA != isBlank(b)) return false;
    if (!blankA) return a.character == b.character && penOf(a) == penOf(b);
    if (!(a.background == b.background) || a.underline != b.underline || a.reverse != b.reverse) {
        return false;
    }
    // Bold and blink are ignored on blanks, and the foreground matters only under reverse.
    return !a.reverse || a.foreground == b.foreground;
}

std::size_t utf8Bytes(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

// Despite the flag's name, underline and reverse still count for a blank, and so does the
// foreground when reversed.
std::size_t sgrBytes(const Pen& from, const Pen& to, bool backgroundOnly) {
    if (penFits(from, to, backgroundOnly)) return 0;
    return sgrTo(from, to, backgroundOnly).bytes;
}

std::size_t moveBytes(int fromColumn, int fromRow, bool pendingWrap, int toColumn, int toRow) {
    // The next character printed wraps to this cell by itself, so the move is free.
    if (pendingWrap && toColumn == 1 && toRow == fromRow + 1) return 0;
    if (fromColumn == toColumn && fromRow == toRow) {
        return pendingWrap ? 3 : 0;  // a move forward at the margin stays, and ends the wrap
    }
    // ESC [ H, ESC [ r H, ESC [ ; c H, ESC [ r ; c H.
    std::size_t best = 3;
    // Row 1 and column 1 can be left out; row 12, column 40 costs 3 + 2 + 3 = 8.
    if (toRow > 1) best += digits(toRow);
    if (toColumn > 1) best += 1 + digits(toColumn);
    const std::size_t across = horizontalBytes(fromColumn, toColumn);
    if (toRow == fromRow) {
        best = std::min(best, across);
    } else {
        const int down = toRow - fromRow;
        // A line feed is taken to keep the column, so one down and one right costs 1 + 3 = 4.
        const std::size_t vertical = down == 1  ? 1
                                     : down > 0 ? csiBytes(down)
                                                : csiBytes(-down);  // LF or CUD/CUU
        best = std::min(best, vertical + across);
    }
    return best;
}

ChangeCost fewestBytes(const Snapshot& before, const Snapshot& after,
                       const std::optional<Pen>& startPen) {
    ChangeCost cost;
    // Without a start pen, the first changed cell sets the pen for free.
    std::optional<Pen> pen = startPen;
    int column = before.cursorColumn;
    int row = before.cursorRow;
    bool pendingWrap = false;
    const bool sameSize = before.columns == after.columns && before.rows == after.rows;
    for (int r = 1; r <= after.rows; ++r) {
        for (int c = 1; c <= after.columns; ++c) {
            const harness::Cell& now = after.at(c, r);
            // After a change of size every cell is redrawn, and the earlier snapshot is not read
            // at places it may lack.
            if (sameSize && looksSame(before.at(c, r), now)) continue;
            const bool cursorHere = !pendingWrap && r == row && c == column;
            if (!cursorHere) cost.bytes += moveBytes(column, row, pendingWrap, c, r);
            // The first changed cell opens a run even if the cursor already stands on it. A run
            // also ends at the right margin, though the wrap itself costs nothing.
            if (!cursorHere || cost.cells == 0) ++cost.runs;
            const Pen wanted = penOf(now);
            const bool blank = isBlank(now);
            if (!pen) {
                pen = wanted;
            } else if (!penFits(*pen, wanted, blank)) {
                const SgrChoice choice = sgrTo(*pen, wanted, blank);
                cost.bytes += choice.bytes;
                // Keeps the pen really reached, not the wanted one, so parts a blank left alone
                // are charged when a character needs them.
                pen = choice.after;
            }
            cost.bytes += utf8Bytes(now.character == 0 ? U' ' : now.character);
            ++cost.cells;
            row = r;
            // After the last column the cursor stays there until the next character, so the column
            // must not go past the margin.
            pendingWrap = c == after.columns;
            column = pendingWrap ? c : c + 1;
        }
    }
    // A cursor waiting to wrap still shows in the last column.
    if (after.cursorVisible && (column != after.cursorColumn || row != after.cursorRow)) {
        cost.bytes += moveBytes(column, row, pendingWrap, after.cursorColumn, after.cursorRow);
    }
    if (after.cursorVisible != before.cursorVisible) cost.bytes += 6;  // ESC [ ? 2 5 h / l
    return cost;
}

// Explains the figure to readers of the results; keep it in step with fewestBytes and moveBytes.
std::string fewestBytesRule() {
    return "fewest B: for each run of cells that look different (along a row), the shortest\n"
           "  cursor move to it (CUP or relative, 0 when the cursor is already there), the\n"
           "  shortest SGR to the pen its cells need (changed parts, or reset + non-default),\n"
           "  and the UTF-8 bytes of its characters; then a move to the final cursor cell and\n"
           "  a show/hide if the cursor's visibility changed. No erase sequences, runs not\n"
           "  joined over unchanged cells; the first frame starts from the default pen, a later\n"
           "  change from whatever pen its first cell needs (a lower bound).";
}

}  // namespace bench
