// Framed shapes drawn through a Screen's writing operations: boxes in several line styles,
// optionally filled and titled, drop shadows beside a box and vertical scroll bars.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/global_object.h"
#include "screen/attr.h"
#include "screen/screen.h"

// A style from 7 on is a border of the character with that code (177 draws ▒).
using BorderStyle = uint8_t;

inline constexpr BorderStyle blankStyle = 0;  // spaces, painted in the border attribute
inline constexpr BorderStyle singleLineStyle = 1;
inline constexpr BorderStyle doubleLineStyle = 2;
inline constexpr BorderStyle doubleSidesStyle = 3;      // single top and bottom
inline constexpr BorderStyle doubleTopBottomStyle = 4;  // single sides
inline constexpr BorderStyle raisedStyle = 5;  // single top and left, double right and bottom
inline constexpr BorderStyle titleBarStyle = 6;

struct ShadowSettings {
    ShadowSettings() = default;
    uint8_t position = 3;  // 0 upper left, 1 upper right, 2 lower left, 3 lower right
    Attr attr = 7;
    char character = ' ';  // a space recolours the cells and keeps their characters
    int width = 2;         // columns beside the box
    int depth = 1;         // rows above or below the box
};

struct ScrollBarChars {
    ScrollBarChars();
    void setChars(char upArrow, char downArrow, char leftArrow, char rightArrow, char thumbChar,
                  char trackChar);
    char up = 24;
    char down = 25;
    char left = 27;
    char right = 26;
    char thumb = 8;
    char track = static_cast<char>(176);
};

extern GlobalObject<ShadowSettings> shadowSettings;
extern GlobalObject<ScrollBarChars> scrollBarChars;

// Creates `scrollBarChars`, then `shadowSettings`, with their defaults (part of startScreen,
// screen_start.h).
void startBoxSettings();

// The ten characters of a style other than 6: top-left, top, top-right, left side, right
// end of a separator, bottom-right, bottom-left, left end of a separator, right side, bottom.
struct BorderChars {
    char c[10];
};
BorderChars borderChars(BorderStyle style);

// The general box. Title codes at the start of the title place it: < left, + centre,
// > right; ^ top border, | a bar under the top border, _ bottom border.
void drawBorder(Screen& on, int x1, int y1, int x2, int y2, int leftMargin, int rightMargin,
                Attr borderAttr, Attr titleAttr, Attr bodyAttr, BorderStyle style, bool fill,
                std::string_view title);
void drawBox(Screen& on, int x1, int y1, int x2, int y2, Attr attr, BorderStyle style);
void drawShadowedBox(Screen& on, int x1, int y1, int x2, int y2, Attr attr, BorderStyle style);
void drawTitledBox(Screen& on, int x1, int y1, int x2, int y2, Attr borderAttr, Attr titleAttr,
                   Attr bodyAttr, BorderStyle style, std::string_view title);
void drawScrollBar(Screen& on, int x, int y1, int y2, Attr attr, int32_t value, int32_t maximum);

// The same on the global screen.
void drawBorder(int x1, int y1, int x2, int y2, int leftMargin, int rightMargin, Attr borderAttr,
                Attr titleAttr, Attr bodyAttr, BorderStyle style, bool fill,
                std::string_view title);
void drawBox(int x1, int y1, int x2, int y2, Attr attr, BorderStyle style);
void drawShadowedBox(int x1, int y1, int x2, int y2, Attr attr, BorderStyle style);
void drawTitledBox(int x1, int y1, int x2, int y2, Attr borderAttr, Attr titleAttr, Attr bodyAttr,
                   BorderStyle style, std::string_view title);
void drawScrollBar(int x, int y1, int y2, Attr attr, int32_t value, int32_t maximum);

// The rectangle box and shadow cover together, kept on the global screen.
Corners shadowArea(int x1, int y1, int x2, int y2, const ShadowSettings& settings);
// The shadow of the box on the global screen.
void drawShadow(int x1, int y1, int x2, int y2, const ShadowSettings& settings);
