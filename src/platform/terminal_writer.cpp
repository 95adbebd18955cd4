#include "platform/terminal_writer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

constexpr std::string_view noticeUtf8 = "Please make the terminal at least 80 \xC3\x97 25";
constexpr std::string_view noticeAscii = "Please make the terminal at least 80 x 25";

std::string csi(int count, char final) {
    if (count == 1) return std::string("\x1b[") + final;
    return "\x1b[" + std::to_string(count) + final;
}

std::string absoluteMove(int row, int column) {
    if (row == 0 && column == 0) return "\x1b[H";
    if (column == 0) return "\x1b[" + std::to_string(row + 1) + "H";
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// A move along the row the cursor is on.
std::string horizontalMove(int from, int to) {
    if (to == from) return {};
    if (to == 0) return "\r";
    if (to > from) return csi(to - from, 'C');
    const int back = from - to;
    if (back <= 3) return std::string(static_cast<std::size_t>(back), '\b');
    // Appended rather than "\r" + csi(...): GCC 12 at -O2 and above warns (-Wrestrict) on
    // inserting a literal in front of a temporary string.
    std::string viaReturn(1, '\r');
    viaReturn += csi(to, 'C');
    std::string left = csi(back, 'D');
    return viaReturn.size() < left.size() ? viaReturn : left;
}

const std::string& shorter(const std::string& a, const std::string& b) {
    return b.size() < a.size() ? b : a;
}

// Each shift costs a delete, an insert and a move: a few cells must be saved to pay.
constexpr int leastGain = 6;
// Text moves by a word or a few at a time; a row in pieces is a new picture, not a shifted
// one. These bound the search on a frame that changes much.
constexpr int farthest = 32;
constexpr std::size_t edgeRuns = 6;

bool sameCell(const uint8_t* a, int i, const uint8_t* b, int j) {
    return a[i * 2] == b[j * 2] && a[i * 2 + 1] == b[j * 2 + 1];
}

// The first column from `column` on whose cell differs byte for byte; screenColumns when
// none. Four cells a word: most of a row is the same.
int nextDifferentCell(const uint8_t* a, const uint8_t* b, int column) {
    constexpr int cellsAWord = sizeof(uint64_t) / 2;
    static_assert(screenColumns % cellsAWord == 0);
    if constexpr (std::endian::native == std::endian::little) {
        if (column >= screenColumns) return screenColumns;
        int word = column / cellsAWord;
        // The cells of the first word before `column` do not count.
        uint64_t skipped = ~uint64_t{0} << (16 * (column % cellsAWord));
        for (; word < screenColumns / cellsAWord; ++word) {
            uint64_t x;
            uint64_t y;
            std::memcpy(&x, a + word * sizeof x, sizeof x);
            std::memcpy(&y, b + word * sizeof y, sizeof y);
            if (const uint64_t differs = (x ^ y) & skipped; differs != 0) {
                return word * cellsAWord + std::countr_zero(differs) / 16;
            }
            skipped = ~uint64_t{0};
        }
        return screenColumns;
    } else {
        while (column < screenColumns && sameCell(a, column, b, column)) ++column;
        return std::min(column, screenColumns);
    }
}

// The runs of changed cells of a row: a shift spans from the start of one to the end of
// another. An unchanged cell parts two runs, so a row holds at most half its width of them.
struct ChangedRuns {
    std::array<int, screenColumns / 2 + 1> starts;
    std::array<int, screenColumns / 2 + 1> ends;
    // The changed cells in the runs before each run, and in all of them at the end.
    std::array<int, screenColumns / 2 + 2> changedBefore;
    std::size_t count = 0;

    int changed() const { return changedBefore[count]; }
    int changed(std::size_t first, std::size_t last) const {
        return changedBefore[last + 1] - changedBefore[first];
    }
    // The search looks only at spans that start and end among the first or last runs.
    static bool atAnEdge(std::size_t run, std::size_t count) {
        return run < edgeRuns || run + edgeRuns >= count;
    }
};

ChangedRuns changedRuns(const uint8_t* now, const uint8_t* was) {
    ChangedRuns runs;
    runs.changedBefore[0] = 0;
    for (int column = nextDifferentCell(now, was, 0); column < screenColumns;
         column = nextDifferentCell(now, was, column)) {
        const int start = column;
        while (column < screenColumns && !sameCell(now, column, was, column)) ++column;
        runs.starts[runs.count] = start;
        runs.ends[runs.count] = column;
        runs.changedBefore[runs.count + 1] = runs.changedBefore[runs.count] + column - start;
        ++runs.count;
    }
    return runs;
}

// For one distance, how many cells from `from` up to each column of [from, to] would be
// right after the shift, so that every span within is weighed at once.
using MatchCounts = std::array<int, screenColumns + 1>;
void countMatches(const uint8_t* now, const uint8_t* was, int by, int from, int to,
                  MatchCounts& matchedBefore) {
    matchedBefore[static_cast<std::size_t>(from)] = 0;
    for (int column = from; column < to; ++column) {
        const int source = column - by;
        const bool matches =
            source >= 0 && source < screenColumns && sameCell(now, column, was, source);
        matchedBefore[static_cast<std::size_t>(column + 1)] =
            matchedBefore[static_cast<std::size_t>(column)] + (matches ? 1 : 0);
    }
}

// The best shift found so far and what it gains; the search may try distances in any order,
// so that a tie goes to the smallest by, left and right whatever the order.
struct ShiftChoice {
    FrameWriter::RowShift shift;
    int gain = leastGain;

    bool found() const { return shift.by != 0; }
    void offer(const FrameWriter::RowShift& candidate, int candidateGain) {
        const bool better =
            candidateGain > gain || (found() && candidateGain == gain &&
                                     std::tie(candidate.by, candidate.left, candidate.right) <
                                         std::tie(shift.by, shift.left, shift.right));
        if (!better) return;
        shift = candidate;
        gain = candidateGain;
    }
    // Whether a shift that gains at most `bound` could still be taken.
    bool couldTake(int bound) const { return found() ? bound >= gain : bound > gain; }
};

// Every span of runs for one distance: the cells the shift gets right, less those it spoils
// (the span's unchanged cells are taken as spoilt; those the shift keeps are counted back
// as right). The cells it opens are sent whatever they held.
void weighSpans(const ChangedRuns& runs, int by, const MatchCounts& matchedBefore,
                ShiftChoice& choice) {
    const int distance = std::abs(by);
    for (std::size_t first = 0; first < runs.count; ++first) {
        if (!ChangedRuns::atAnEdge(first, runs.count)) continue;
        for (std::size_t last = first; last < runs.count; ++last) {
            if (!ChangedRuns::atAnEdge(last, runs.count)) continue;
            const int changed = runs.changed(first, last);
            const int left = runs.starts[first];
            const int right = runs.ends[last];
            // A shift gains at most the changed cells it spans, less those it opens.
            if (!choice.couldTake(changed - distance) || distance >= right - left) continue;
            const int keepFrom = by > 0 ? left + by : left;
            const int keepTo = by > 0 ? right : right + by;
            const int gain = matchedBefore[static_cast<std::size_t>(keepTo)] -
                             matchedBefore[static_cast<std::size_t>(keepFrom)] -
                             (right - left - changed);
            choice.offer(FrameWriter::RowShift{left, right, by}, gain);
        }
    }
}

}  // namespace

Placement placePicture(int terminalColumns, int terminalRows) {
    if (terminalColumns < screenColumns || terminalRows < screenRows) return Placement{};
    return Placement{true, (terminalColumns - screenColumns) / 2, (terminalRows - screenRows) / 2};
}

std::string tooSmallNotice(int terminalColumns, bool utf8) {
    const std::string_view notice = utf8 ? noticeUtf8 : noticeAscii;
    // Cut by columns, not bytes: the multiplication sign is two bytes but one column, and
    // never half of it.
    std::size_t end = 0;
    for (int columns = 0; end < notice.size() && columns < terminalColumns; ++columns) {
        ++end;
        while (end < notice.size() && (static_cast<unsigned char>(notice[end]) & 0xC0) == 0x80) {
            ++end;
        }
    }
    return std::string(notice.substr(0, end));
}

CursorLook cursorLookFor(int top, int bottom) {
    if ((top == 0 && bottom == 0) || (top & 0x20) != 0 || top > bottom) return CursorLook::hidden;
    return bottom - top + 1 >= 4 ? CursorLook::block : CursorLook::underline;
}

FrameWriter::FrameWriter(const GlyphTable& glyphs, WriterStrings strings)
    : glyphs_(&glyphs), strings_(std::move(strings)) {}

void FrameWriter::invalidate() {
    shownValid_ = false;
    noticeShown_ = false;
    penKnown_ = false;
    lookKnown_ = false;
    terminalRow_ = -1;
    terminalColumn_ = -1;
    // The character set is kept: a frame may have ended in the line-drawing set, and the
    // redraw must leave it before its text (clearTerminal does, from this flag).
}

std::string FrameWriter::finish() {
    std::string out;
    if (inLineDrawing_) out += strings_.leaveLineDrawing;
    inLineDrawing_ = false;
    out += "\x1b[m";
    penKnown_ = false;
    return out;
}

// A bit a row in rowsKept_.
static_assert(screenRows <= 32);

FrameWriter::StateBefore FrameWriter::stateNow() const {
    return StateBefore{shownValid_,    noticeShown_,    shownColumns_, shownRows_,
                       terminalRow_,   terminalColumn_, pen_,          penKnown_,
                       inLineDrawing_, shownLook_,      lookKnown_,    terminalWidth_};
}

void FrameWriter::keepRowBefore(int row) {
    const std::size_t first = static_cast<std::size_t>(row * screenColumns * 2);
    std::copy_n(shown_.begin() + first, screenColumns * 2, shownBefore_.begin() + first);
    rowsKept_ |= 1u << row;
}

void FrameWriter::takeBackUpdate() {
    shownValid_ = before_.shownValid;
    noticeShown_ = before_.noticeShown;
    shownColumns_ = before_.shownColumns;
    shownRows_ = before_.shownRows;
    terminalRow_ = before_.terminalRow;
    terminalColumn_ = before_.terminalColumn;
    pen_ = before_.pen;
    penKnown_ = before_.penKnown;
    inLineDrawing_ = before_.inLineDrawing;
    shownLook_ = before_.shownLook;
    lookKnown_ = before_.lookKnown;
    terminalWidth_ = before_.terminalWidth;
    for (int row = 0; row < screenRows; ++row) {
        if ((rowsKept_ & (1u << row)) == 0) continue;
        const std::size_t first = static_cast<std::size_t>(row * screenColumns * 2);
        std::copy_n(shownBefore_.begin() + first, screenColumns * 2, shown_.begin() + first);
    }
    rowsKept_ = 0;
}

std::string FrameWriter::update(const uint8_t* cells, int cursorColumn, int cursorRow,
                                CursorLook look, int terminalColumns, int terminalRows) {
    before_ = stateNow();
    rowsKept_ = 0;
    std::string out;
    terminalWidth_ = terminalColumns;
    const bool resized = terminalColumns != shownColumns_ || terminalRows != shownRows_;
    const Placement place = placePicture(terminalColumns, terminalRows);
    // A terminal that grew keeps what it showed where it was and shows blanks in the new
    // part, which is what the margin around the picture holds anyway: when the picture
    // stays where it was, nothing needs sending again. A shrink clears, since terminals
    // differ in what they keep then.
    const bool grownInPlace = resized && shownValid_ && !noticeShown_ &&
                              terminalColumns >= shownColumns_ && terminalRows >= shownRows_ &&
                              place == placePicture(shownColumns_, shownRows_);
    const int oldColumns = shownColumns_;
    const int oldRows = shownRows_;
    shownColumns_ = terminalColumns;
    shownRows_ = terminalRows;
    if (!place.fits) {
        if (noticeShown_ && !resized) return out;
        // Nothing of the picture is lost: the grid is kept and drawn whole once it fits.
        clearTerminal(out);
        out += tooSmallNotice(terminalColumns, glyphs_->utf8());
        terminalRow_ = terminalColumn_ = -1;
        noticeShown_ = true;
        setLook(out, CursorLook::hidden);
        return out;
    }
    if (grownInPlace) {
        eraseGrownPart(out, oldColumns, oldRows, cells, place);
    } else if (!shownValid_ || noticeShown_ || resized) {
        clearTerminal(out);
    }
    constexpr std::size_t rowBytes = screenColumns * 2;
    // Most frames change a row or two: the others are passed over whole, five at a time
    // where none of the five changed.
    constexpr int rowsAtOnce = 5;
    static_assert(screenRows % rowsAtOnce == 0);
    for (int row = 0; row < screenRows; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * rowBytes;
        if (shownValid_ && row % rowsAtOnce == 0 &&
            std::memcmp(shown_.data() + first, cells + first, rowBytes * rowsAtOnce) == 0) {
            row += rowsAtOnce - 1;
            continue;
        }
        if (shownValid_ && std::memcmp(shown_.data() + first, cells + first, rowBytes) == 0) {
            continue;
        }
        keepRowBefore(row);
        sendRow(out, cells, row, place);
        std::copy_n(cells + first, rowBytes, shown_.begin() + first);
    }
    shownValid_ = true;

    if (look != CursorLook::hidden) {
        const int column = std::clamp(cursorColumn, 1, screenColumns) - 1;
        const int row = std::clamp(cursorRow, 1, screenRows) - 1;
        moveTo(out, place.top + row, place.left + column, cells, place);
    }
    setLook(out, look);
    return out;
}

void FrameWriter::sendChangedCells(std::string& out, const uint8_t* cells, int row,
                                   const Placement& place) {
    const std::size_t first = static_cast<std::size_t>(row * screenColumns * 2);
    for (int column = 0; column < screenColumns; ++column) {
        if (shownValid_) {
            column = nextDifferentCell(cells + first, shown_.data() + first, column);
            if (column == screenColumns) break;
        }
        const std::size_t at = first + static_cast<std::size_t>(column * 2);
        if (shownValid_ && looksSame(shown_.data() + at, cells + at)) continue;
        if (const int run = erasableRun(cells, column, row); run > 0) {
            eraseRun(out, cells, column, row, run, place);
            column += run - 1;
            continue;
        }
        sendCell(out, cells, column, row, place);
    }
}

FrameWriter::RowState FrameWriter::saveRow(int row) const {
    RowState state{terminalRow_, terminalColumn_, pen_, penKnown_, inLineDrawing_, {}};
    const auto first = shown_.begin() + row * screenColumns * 2;
    std::copy(first, first + screenColumns * 2, state.shownRow.begin());
    return state;
}

void FrameWriter::restoreRow(int row, const RowState& state) {
    terminalRow_ = state.terminalRow;
    terminalColumn_ = state.terminalColumn;
    pen_ = state.pen;
    penKnown_ = state.penKnown;
    inLineDrawing_ = state.inLineDrawing;
    std::copy(state.shownRow.begin(), state.shownRow.end(),
              shown_.begin() + row * screenColumns * 2);
}

void FrameWriter::sendRow(std::string& out, const uint8_t* cells, int row, const Placement& place) {
    const std::size_t first = static_cast<std::size_t>(row * screenColumns * 2);
    const RowShift shift = shownValid_ && strings_.shiftCharacters
                               ? bestShift(cells + first, shown_.data() + first)
                               : RowShift{};
    if (shift.by == 0) {
        sendChangedCells(out, cells, row, place);
        return;
    }
    // The row is encoded both ways and the shorter sent (the plain one when they tie),
    // unless the shifted one is shorter than the plain one can be.
    const RowState before = saveRow(row);
    const int leastPlain = leastBytesUnshifted(cells, row);
    std::string shifted;
    shiftRow(shifted, cells, row, shift, place);
    sendChangedCells(shifted, cells, row, place);
    if (static_cast<int>(shifted.size()) < leastPlain) {
        out += shifted;
        return;
    }
    const RowState afterShifted = saveRow(row);
    restoreRow(row, before);
    std::string plain;
    sendChangedCells(plain, cells, row, place);
    if (shifted.size() < plain.size()) {
        restoreRow(row, afterShifted);
        out += shifted;
        return;
    }
    out += plain;
}

FrameWriter::RowShift FrameWriter::bestShift(const uint8_t* now, const uint8_t* was) {
    const ChangedRuns runs = changedRuns(now, was);
    ShiftChoice choice;
    if (runs.count == 0) return choice.shift;
    const int from = runs.starts[0];
    const int to = runs.ends[runs.count - 1];
    MatchCounts matchedBefore;
    // Nearest first: text moves by a column or a word, and once a shift is found the
    // distances that cannot gain as much (a shift gains at most the changed cells, less
    // those it opens) are not tried.
    for (int distance = 1; distance <= std::min(to - from - 1, farthest); ++distance) {
        if (!choice.couldTake(runs.changed() - distance)) break;
        for (const int by : {-distance, distance}) {
            countMatches(now, was, by, from, to, matchedBefore);
            weighSpans(runs, by, matchedBefore, choice);
        }
    }
    return choice.shift;
}

int FrameWriter::leastBytesUnshifted(const uint8_t* cells, int row) const {
    const std::size_t first = static_cast<std::size_t>(row * screenColumns * 2);
    const uint8_t* now = cells + first;
    const uint8_t* was = shown_.data() + first;
    int bytes = 0;
    for (int column = nextDifferentCell(now, was, 0); column < screenColumns;
         column = nextDifferentCell(now, was, column + 1)) {
        const uint8_t character = now[column * 2];
        if (character != ' ') bytes += static_cast<int>((*glyphs_)[character].bytes.size());
    }
    return bytes;
}

void FrameWriter::shiftRow(std::string& out, const uint8_t* cells, int row, const RowShift& shift,
                           const Placement& place) {
    // Deleting first and inserting second leaves every cell outside [left, right) where it
    // was, out to the terminal's right margin: the blanks the delete brings in at the margin
    // are the cells the insert pushes off it.
    const int n = shift.by > 0 ? shift.by : -shift.by;
    const int deleteAt = shift.by > 0 ? shift.right - n : shift.left;
    const int insertAt = shift.by > 0 ? shift.left : shift.right - n;
    moveTo(out, place.top + row, place.left + deleteAt, cells, place);
    out += csi(n, 'P');
    moveTo(out, place.top + row, place.left + insertAt, cells, place);
    out += csi(n, '@');

    uint8_t* was = shown_.data() + row * screenColumns * 2;
    const uint8_t* now = cells + row * screenColumns * 2;
    std::array<uint8_t, screenColumns * 2> moved;
    std::copy(was, was + screenColumns * 2, moved.begin());
    for (int column = shift.left; column < shift.right; ++column) {
        const int from = column - shift.by;
        const std::size_t at = static_cast<std::size_t>(column * 2);
        if (from >= shift.left && from < shift.right) {
            moved[at] = was[from * 2];
            moved[at + 1] = was[from * 2 + 1];
            continue;
        }
        // An opened cell is a blank in the pen's background where the terminal erases so;
        // otherwise its look is not known and it is sent.
        const bool blankAsWanted =
            strings_.backColourErase && penKnown_ && !pen_.reverse &&
            erasesAsBlank(now[at], now[at + 1]) &&
            penFor(now[at + 1], strings_.colours).background == pen_.background;
        // Otherwise it is taken to hold a character that cannot look like the wanted one.
        moved[at + 1] = now[at + 1];
        if (blankAsWanted) {
            moved[at] = now[at];
        } else {
            moved[at] = now[at] == ' ' ? 0 : ' ';
        }
    }
    std::copy(moved.begin(), moved.end(), was);
}

void FrameWriter::eraseGrownPart(std::string& out, int oldColumns, int oldRows,
                                 const uint8_t* cells, const Placement& place) {
    // Terminals fill what a growth adds with blanks in the pen of the moment (libvterm, and
    // xterm with bce), which need not be the margin's default colours: erased again here.
    // Terminals differ in where a resize leaves the cursor, so it is placed anew.
    terminalRow_ = terminalColumn_ = -1;
    if (inLineDrawing_) out += strings_.leaveLineDrawing;
    inLineDrawing_ = false;
    out += "\x1b[m";
    pen_ = Pen{};
    penKnown_ = true;
    if (shownColumns_ > oldColumns) {
        // The new columns of each old row: erased to the end of the row, a line feed (the
        // column stays) between rows.
        for (int row = 0; row < oldRows; ++row) {
            if (row == 0) {
                moveTo(out, 0, oldColumns, cells, place);
            } else {
                out += '\n';
                ++terminalRow_;
            }
            out += "\x1b[K";
        }
    }
    if (shownRows_ > oldRows) {
        moveTo(out, oldRows, 0, cells, place);
        out += "\x1b[J";
    }
}

void FrameWriter::clearTerminal(std::string& out) {
    if (inLineDrawing_) out += strings_.leaveLineDrawing;
    inLineDrawing_ = false;
    // Cleared with the default colours, so the border around a centred picture is plain.
    out += "\x1b[m\x1b[H\x1b[2J";
    pen_ = Pen{};
    penKnown_ = true;
    terminalRow_ = 0;
    terminalColumn_ = 0;
    shownValid_ = false;
    noticeShown_ = false;
}

void FrameWriter::sendCell(std::string& out, const uint8_t* cells, int column, int row,
                           const Placement& place) {
    const std::size_t at = static_cast<std::size_t>((row * screenColumns + column) * 2);
    moveTo(out, place.top + row, place.left + column, cells, place);
    const Glyph& glyph = (*glyphs_)[cells[at]];
    if (glyph.lineDrawing != inLineDrawing_) {
        out += glyph.lineDrawing ? strings_.enterLineDrawing : strings_.leaveLineDrawing;
        inLineDrawing_ = glyph.lineDrawing;
    }
    usePen(out, cells[at + 1]);
    out += glyph.bytes;
    ++terminalColumn_;
    // At the right margin terminals differ in where the cursor is: look it up no more.
    if (terminalColumn_ >= terminalWidth_) terminalRow_ = terminalColumn_ = -1;
}

void FrameWriter::usePen(std::string& out, uint8_t attr) {
    const Pen wanted = penFor(attr, strings_.colours);
    out += sgrChange(pen_, wanted, penKnown_);
    pen_ = wanted;
    penKnown_ = true;
}

bool FrameWriter::erasesAsBlank(uint8_t character, uint8_t attr) const {
    // Erased cells take only the background colour: a space looks the same unless it is
    // underlined or in reverse video.
    if (character != ' ') return false;
    const Pen looks = penFor(attr, strings_.colours);
    return !looks.reverse && !looks.underline;
}

int FrameWriter::erasableRun(const uint8_t* cells, int column, int row) const {
    if (!strings_.eraseCharacters) return 0;
    const std::size_t first = static_cast<std::size_t>((row * screenColumns + column) * 2);
    if (!erasesAsBlank(cells[first], cells[first + 1])) return 0;
    int run = 1;
    while (column + run < screenColumns) {
        const std::size_t at = first + static_cast<std::size_t>(run * 2);
        if (cells[at] != cells[first] || cells[at + 1] != cells[first + 1]) break;
        ++run;
    }
    // Erasing costs the erase and a move past the run; sending the spaces costs a byte each.
    const int cost = 2 * static_cast<int>(csi(run, 'X').size());
    return run > cost ? run : 0;
}

void FrameWriter::eraseRun(std::string& out, const uint8_t* cells, int column, int row, int run,
                           const Placement& place) {
    const std::size_t at = static_cast<std::size_t>((row * screenColumns + column) * 2);
    moveTo(out, place.top + row, place.left + column, cells, place);
    usePen(out, cells[at + 1]);
    out += csi(run, 'X');  // the cursor stays where it is
}

Pen FrameWriter::blankShows(const Pen& pen) {
    // A blank shows its background (and blink, which some terminals show as a bright
    // background); underlined or in reverse video it shows its foreground too.
    if (pen.reverse || pen.underline) return pen;
    Pen shows;
    shows.background = pen.background;
    shows.blink = pen.blink;
    return shows;
}

bool FrameWriter::looksSame(const uint8_t* a, const uint8_t* b) const {
    if (a[0] == b[0] && a[1] == b[1]) return true;
    if (a[0] != ' ' || b[0] != ' ') return false;
    return blankShows(penFor(a[1], strings_.colours)) == blankShows(penFor(b[1], strings_.colours));
}

bool FrameWriter::canRewriteGap(const uint8_t* cells, int row, int fromColumn, int toColumn,
                                const Placement& place) const {
    // Cells the terminal shows already can be sent again instead of moving over them, when
    // they need no change of character set and show the same in the pen of the moment (a
    // blank, only what blankShows says).
    if (!shownValid_ || !penKnown_) return false;
    const Pen blankInPen = blankShows(pen_);
    for (int column = fromColumn - place.left; column < toColumn - place.left; ++column) {
        if (column < 0 || column >= screenColumns) return false;
        const std::size_t at = static_cast<std::size_t>((row * screenColumns + column) * 2);
        if (!looksSame(shown_.data() + at, cells + at)) return false;
        const Glyph& glyph = (*glyphs_)[cells[at]];
        if (glyph.lineDrawing != inLineDrawing_ || glyph.bytes.size() != 1) return false;
        const Pen wanted = penFor(cells[at + 1], strings_.colours);
        if (wanted == pen_) continue;
        if (cells[at] != ' ' || !(blankShows(wanted) == blankInPen)) return false;
    }
    return true;
}

void FrameWriter::moveTo(std::string& out, int row, int column, const uint8_t* cells,
                         const Placement& place) {
    if (terminalRow_ == row && terminalColumn_ == column) return;
    std::string best = absoluteMove(row, column);
    if (terminalRow_ >= 0 && terminalColumn_ >= 0) {
        std::string vertical;
        if (row == terminalRow_ + 1) {
            vertical = "\n";  // output processing is off: a plain line feed
        } else if (row > terminalRow_) {
            vertical = csi(row - terminalRow_, 'B');
        } else if (row < terminalRow_) {
            vertical = csi(terminalRow_ - row, 'A');
        }
        best = shorter(best, vertical + horizontalMove(terminalColumn_, column));
        const int gap = column - terminalColumn_;
        const int gridRow = row - place.top;
        if (row == terminalRow_ && gap > 0 && gap < static_cast<int>(best.size()) &&
            canRewriteGap(cells, gridRow, terminalColumn_, column, place)) {
            std::string again;
            for (int c = terminalColumn_; c < column; ++c) {
                again += (*glyphs_)[cells[(gridRow * screenColumns + c - place.left) * 2]].bytes;
            }
            best = shorter(best, again);
        }
    }
    out += best;
    terminalRow_ = row;
    terminalColumn_ = column;
}

void FrameWriter::setLook(std::string& out, CursorLook look) {
    if (lookKnown_ && look == shownLook_) return;
    if (look == CursorLook::hidden) {
        out += strings_.hideCursor;
    } else {
        if (!lookKnown_ || shownLook_ == CursorLook::hidden) out += strings_.showCursor;
        if (!lookKnown_ || shownLook_ != look) {
            out += look == CursorLook::block ? strings_.blockCursor : strings_.underlineCursor;
        }
    }
    // Without a way to tell the shape apart, a shape change alone sends nothing.
    shownLook_ = look;
    lookKnown_ = true;
}
