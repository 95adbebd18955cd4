// Where keyview puts things on its 80 x 25 picture. keyview draws from these, and the
// end-to-end tests read the same cells and wait for the same texts.
#pragma once

namespace keyviewPicture {

inline constexpr int columns = 80;
inline constexpr int rows = 25;

// One box in each border style, side by side from column 2.
struct BoxPlace {
    int left, top, right, bottom;
};
inline constexpr int boxTop = 3;
inline constexpr int boxBottom = 6;
inline constexpr int boxWidth = 10;
inline constexpr int boxStep = 11;
inline constexpr BoxPlace styleBox(int style) {
    const int left = 2 + style * boxStep;
    return {left, boxTop, left + boxWidth - 1, boxBottom};
}

inline constexpr int colourTop = 8;  // the colour table's heading; its rows follow
inline constexpr int scrollBarColumn = 79;
inline constexpr int historyTop = 18;  // the earlier events, one a row
inline constexpr int historyRows = 5;
inline constexpr int eventRow = 24;  // the newest event
inline constexpr int typedRow = 25;  // the typed characters

// The end of the header, the first row drawn; and the label of the typed row, drawn last, so
// that once it shows the whole picture is there.
inline constexpr char headerEnd[] = "Esc Esc or F10 ends";
inline constexpr char typedLabel[] = "Typed:";

}  // namespace keyviewPicture
