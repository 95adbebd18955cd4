/*
 * Turns inclusive corner coordinates into writes on a Screen. The box functions go through
 * drawBorder, which draws the frame, fills the inside if asked and puts the title on last, over
 * the finished border; the title bar style branches off to its own layout. Shadows take another
 * path: shadowArea cuts the outline to the global screen and drawShadow paints two strips inside
 * it. The overloads without a Screen pass on the global one. shadowSettings and scrollBarChars are
 * shared state, and startBoxSettings has to create them before drawShadowedBox or drawScrollBar
 * reads them.
 */
#include "screen/boxes.h"

#include <algorithm>
#include <string>

GlobalObject<ShadowSettings> shadowSettings;
GlobalObject<ScrollBarChars> scrollBarChars;

namespace {

// blankStyle to raisedStyle, each character in the order of BorderChars.
constexpr const char* fixedStyles[] = {
    "          ",
    "\xDA\xC4\xBF\xB3\xB4\xD9\xC0\xC3\xB3\xC4",
    "\xC9\xCD\xBB\xBA\xB9\xBC\xC8\xCC\xBA\xCD",
    "\xD6\xC4\xB7\xBA\xB6\xBD\xD3\xC7\xBA\xC4",
    "\xD5\xCD\xB8\xB3\xB5\xBE\xD4\xC6\xB3\xCD",
    "\xDA\xC4\xB7\xB3\xB5\xBC\xD4\xC6\xBA\xCD",
};

constexpr char upperHalfBlock = '\xDF';

enum class Across { left, centre, right };
enum class Along { top, bar, bottom };

// Both tests are false for the null character, which is what title[0] gives on an empty
// std::string, so placeTitle may look at title[0] after erasing a code.
constexpr bool isAcrossCode(char c) { return c == '<' || c == '+' || c == '>'; }
constexpr bool isAlongCode(char c) { return c == '^' || c == '|' || c == '_'; }

// The fill comes first because the two lines and the title are written over it. The title goes out
// whole: placement codes are not read here, so "<Hi" shows its "<".
void drawTitleBar(Screen& on, int x1, int y1, int x2, int y2, Attr borderAttr, Attr titleAttr,
                  Attr bodyAttr, std::string_view title) {
    on.fill(x1, y1, x2, y2, bodyAttr, ' ');
    on.writeAt(x1, y1, borderAttr, replicate(x2 - x1 + 1, upperHalfBlock));
    on.writeAt(x1, y1 + 2, borderAttr, replicate(x2 - x1 + 1, '_'));
    on.writeCentredBetween(x1, x2, y1 + 1, titleAttr, title);
}

// One row of a border: the left end, the middle repeated, the right end.
void drawEdge(Screen& on, int x1, int x2, int y, Attr attr, char left, char middle, char right) {
    on.writeAt(x1, y, attr, std::string(1, left));
    // In a box two columns wide the count is 0 and the two ends stand side by side.
    on.writeAt(x1 + 1, y, attr, replicate(x2 - x1 - 1, middle));
    on.writeAt(x2, y, attr, std::string(1, right));
}

// Strips up to two codes from the title, cuts the rest to the room there is and writes it. It
// gives up without drawing when nothing is left of the title or no column is free.
void placeTitle(Screen& on, int x1, int y1, int x2, int y2, int leftMargin, int rightMargin,
                Attr borderAttr, Attr titleAttr, const BorderChars& s, std::string title) {
    // Puts the horizontal code first, so that "_>End" is read as ">_End" and one order of tests
    // serves both spellings.
    if (title.size() >= 2 && isAlongCode(title[0]) && isAcrossCode(title[1])) {
        std::swap(title[0], title[1]);
    }
    Across across = Across::centre;
    if (isAcrossCode(title[0])) {
        if (title[0] == '<') across = Across::left;
        if (title[0] == '>') across = Across::right;
        title.erase(0, 1);
    }
    if (title.empty()) return;
    Along along = Along::top;
    // A bar needs a row between the borders. In a lower box the title stays on the top border, and
    // its code is still removed below.
    if (title[0] == '|' && y2 - y1 > 1) along = Along::bar;
    if (title[0] == '_') along = Along::bottom;
    if (isAlongCode(title[0])) title.erase(0, 1);
    // Leaves before the separator is drawn, so a title of "|" alone changes nothing.
    if (title.empty()) return;

    // On a border the title keeps off the corners and one more column at each end: columns 1 to 11
    // give 7. A bar title may use the whole inside, here 9.
    int room = along == Along::bar ? x2 - x1 - 1 : x2 - x1 - 3;
    if (along == Along::top) room -= leftMargin + rightMargin;
    if (room <= 0) return;
    // The cast relies on the check above: a negative room would become a huge size and nothing
    // would be cut.
    if (title.size() > static_cast<std::size_t>(room)) title.resize(static_cast<std::size_t>(room));

    int row = y1;
    int left = x1 + 1;
    int centreFrom = x1;
    int centreTo = x2;
    int right = x2 - 1;
    switch (along) {
        case Along::top:
            // Only the top border honours the margins. With columns 1 to 11 and a left margin of
            // 2, a left title starts in column 4.
            left += leftMargin;
            centreFrom = x1 + 1 + leftMargin;
            centreTo = x2 - 1 - rightMargin;
            right -= rightMargin;
            break;
        case Along::bar:
            row = y1 + 1;
            drawEdge(on, x1, x2, y1 + 2, borderAttr, s.c[7], s.c[1], s.c[4]);
            break;
        case Along::bottom: row = y2; break;
    }
    switch (across) {
        case Across::left: on.writeAt(left, row, titleAttr, title); break;
        case Across::centre:
            on.writeCentredBetween(centreFrom, centreTo, row, titleAttr, title);
            break;
        case Across::right: on.writeRight(right, row, titleAttr, title); break;
    }
}

// One strip of a shadow; an empty strip is skipped.
void drawStrip(int x1, int y1, int x2, int y2, const ShadowSettings& settings) {
    if (x1 > x2 || y1 > y2) return;
    if (settings.character == ' ') {
        screen->paintAttr(x1, y1, x2, y2, settings.attr);
    } else {
        screen->fill(x1, y1, x2, y2, settings.attr, settings.character);
    }
}

}  // namespace

BorderChars borderChars(BorderStyle style) {
    BorderChars chars{};
    // The table is indexed by the style itself, so its order must match the style constants 0 to
    // 5.
    if (style < std::size(fixedStyles)) {
        std::copy_n(fixedStyles[style], 10, chars.c);
    } else if (style == titleBarStyle) {
        std::fill_n(chars.c, 10, ' ');
    } else {
        std::fill_n(chars.c, 10, static_cast<char>(style));
    }
    return chars;
}

void drawBorder(Screen& on, int x1, int y1, int x2, int y2, int leftMargin, int rightMargin,
                Attr borderAttr, Attr titleAttr, Attr bodyAttr, BorderStyle style, bool fill,
                std::string_view title) {
    if (style == titleBarStyle) {
        drawTitleBar(on, x1, y1, x2, y2, borderAttr, titleAttr, bodyAttr, title);
        return;
    }
    // Looked up once and handed on to placeTitle, so a separator matches the frame around it.
    const BorderChars s = borderChars(style);
    drawEdge(on, x1, x2, y1, borderAttr, s.c[0], s.c[1], s.c[2]);
    for (int row = y1 + 1; row <= y2 - 1; ++row) {
        on.writeAt(x1, row, borderAttr, std::string(1, s.c[3]));
        on.writeAt(x2, row, borderAttr, std::string(1, s.c[8]));
    }
    // Without fill the inside keeps its old characters and attributes.
    if (fill) on.fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, bodyAttr, ' ');
    drawEdge(on, x1, x2, y2, borderAttr, s.c[6], s.c[9], s.c[5]);
    if (!title.empty()) {
        placeTitle(on, x1, y1, x2, y2, leftMargin, rightMargin, borderAttr, titleAttr, s,
                   std::string(title));
    }
}

void drawBox(Screen& on, int x1, int y1, int x2, int y2, Attr attr, BorderStyle style) {
    drawBorder(on, x1, y1, x2, y2, 0, 0, attr, attr, attr, style, false, "");
}

void drawShadowedBox(Screen& on, int x1, int y1, int x2, int y2, Attr attr, BorderStyle style) {
    drawBorder(on, x1, y1, x2, y2, 0, 0, attr, attr, attr, style, true, "");
    drawShadow(x1, y1, x2, y2, *shadowSettings);
}

void drawTitledBox(Screen& on, int x1, int y1, int x2, int y2, Attr borderAttr, Attr titleAttr,
                   Attr bodyAttr, BorderStyle style, std::string_view title) {
    drawBorder(on, x1, y1, x2, y2, 0, 0, borderAttr, titleAttr, bodyAttr, style, true, title);
}

void drawScrollBar(Screen& on, int x, int y1, int y2, Attr attr, int32_t value, int32_t maximum) {
    const ScrollBarChars& chars = *scrollBarChars;
    on.writeAt(x, y1, attr, std::string(1, chars.up));
    on.writeAt(x, y2, attr, std::string(1, chars.down));
    for (int row = y1 + 1; row <= y2 - 1; ++row)
        on.writeAt(x, row, attr, std::string(1, chars.track));
    // Past this line value is at least 1 and maximum at least value, so the division below cannot
    // be by zero.
    if (value <= 0 || maximum < value) return;
    const int track = y2 - y1 - 1;
    if (track <= 0) return;
    // 64-bit, so a large value cannot overflow the product.
    int64_t place = static_cast<int64_t>(track) * value / maximum;
    // A full value would land one cell past the track: 10 cells at 100 of 100 give 10, while the
    // last offset is 9.
    if (value >= maximum) place = track - 1;
    // Value 1 stays in the top cell even where the division gives more: 1 of 2 on 10 cells would
    // be offset 5. It also wins over the rule for the maximum.
    if (place < 0 || value == 1) place = 0;
    on.writeAt(x, y1 + 1 + static_cast<int>(place), attr, std::string(1, chars.thumb));
}

void drawBorder(int x1, int y1, int x2, int y2, int leftMargin, int rightMargin, Attr borderAttr,
                Attr titleAttr, Attr bodyAttr, BorderStyle style, bool fill,
                std::string_view title) {
    // The leading *screen selects the overload that takes a Screen, so this does not call itself.
    drawBorder(*screen, x1, y1, x2, y2, leftMargin, rightMargin, borderAttr, titleAttr, bodyAttr,
               style, fill, title);
}

void drawBox(int x1, int y1, int x2, int y2, Attr attr, BorderStyle style) {
    drawBox(*screen, x1, y1, x2, y2, attr, style);
}

void drawShadowedBox(int x1, int y1, int x2, int y2, Attr attr, BorderStyle style) {
    drawShadowedBox(*screen, x1, y1, x2, y2, attr, style);
}

void drawTitledBox(int x1, int y1, int x2, int y2, Attr borderAttr, Attr titleAttr, Attr bodyAttr,
                   BorderStyle style, std::string_view title) {
    drawTitledBox(*screen, x1, y1, x2, y2, borderAttr, titleAttr, bodyAttr, style, title);
}

void drawScrollBar(int x, int y1, int y2, Attr attr, int32_t value, int32_t maximum) {
    drawScrollBar(*screen, x, y1, y2, attr, value, maximum);
}

// Widens the box by width and depth towards the shadow, then cuts all four sides to the screen. An
// unknown position adds nothing.
Corners shadowArea(int x1, int y1, int x2, int y2, const ShadowSettings& settings) {
    const int w = settings.width;
    const int d = settings.depth;
    Corners area{x1, y1, x2, y2};
    switch (settings.position) {
        case 0: area = {x1 - w, y1 - d, x2, y2}; break;
        case 1: area = {x1, y1 - d, x2 + w, y2}; break;
        case 2: area = {x1 - w, y1, x2, y2 + d}; break;
        case 3: area = {x1, y1, x2 + w, y2 + d}; break;
        default: break;
    }
    area.x1 = std::max(area.x1, 1);
    area.y1 = std::max(area.y1, 1);
    area.x2 = std::min(area.x2, screen->width());
    area.y2 = std::min(area.y2, screen->depth());
    return area;
}

// Draws an L of two strips, each set back from the box's corner by width or depth. The outer
// limits come from the cut area, so a strip off the screen has its corners reversed and drawStrip
// skips it.
void drawShadow(int x1, int y1, int x2, int y2, const ShadowSettings& settings) {
    const Corners a = shadowArea(x1, y1, x2, y2, settings);
    const int w = settings.width;
    const int d = settings.depth;
    switch (settings.position) {
        case 0:
            drawStrip(a.x1, a.y1, x1 - 1, y2 - d, settings);
            drawStrip(x1, a.y1, x2 - w, y1 - 1, settings);
            break;
        case 1:
            drawStrip(x1 + w, a.y1, a.x2, y1 - 1, settings);
            drawStrip(x2 + 1, y1, a.x2, y2 - d, settings);
            break;
        case 2:
            drawStrip(a.x1, y1 + d, x1 - 1, a.y2, settings);
            drawStrip(x1, y2 + 1, x2 - w, a.y2, settings);
            break;
        case 3:
            // For the box (5, 3, 8, 5) with the defaults this is columns 7 to 10 of row 6, and the
            // next strip is columns 9 and 10 of rows 4 and 5.
            drawStrip(x1 + w, y2 + 1, a.x2, a.y2, settings);
            drawStrip(x2 + 1, y1 + d, a.x2, y2, settings);
            break;
        default: break;
    }
}

ScrollBarChars::ScrollBarChars() { setChars(24, 25, 27, 26, 8, static_cast<char>(176)); }

void ScrollBarChars::setChars(char upArrow, char downArrow, char leftArrow, char rightArrow,
                              char thumbChar, char trackChar) {
    up = upArrow;
    down = downArrow;
    left = leftArrow;
    right = rightArrow;
    thumb = thumbChar;
    track = trackChar;
}

void startBoxSettings() {
    scrollBarChars.make();
    shadowSettings.make();
}
