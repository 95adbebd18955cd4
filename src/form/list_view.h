// A read-only list of text lines in a framed box, scrolled a line or a page at a time, with
// the memo's scroll bar in the interior's last column. It shows lines; it edits nothing and
// has no cursor of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "form/form_item.h"
#include "input/key_codes.h"

class ListView : public FramedItem, public WheelTarget {
public:
    // The box covers width x height cells from (column, row); see FramedItem.
    ListView(uint8_t column, uint8_t row, uint8_t width, uint8_t height, const std::string& title);

    // Slots 7-10 of the item.
    void drawBody(DrawState state) override;
    FormAction enter(KeyCode key, uint8_t column, uint8_t row) override;
    // Up, Down, PgUp, PgDn, Home, End (and Ctrl-PgUp, Ctrl-PgDn), the pointer's up and down
    // codes, and clicks on the scroll bar scroll the list; every key answers 0.
    FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row) override;

    // Line i (from 1) of the list, made when it is shown: a long list costs no text until
    // its rows are drawn.
    using LineSource = std::function<std::string(int i)>;

    // The lines shown, from the first; each row shows as much of its line as fits. Shown at
    // the top again.
    void setLines(std::vector<std::string> lines);
    void setLines(int count, LineSource source);
    int lineCount() const { return lineCount_; }

    // The index (from 1) of the line in the first row.
    int topLine() const { return topLine_; }
    // Scrolls by n lines (up for n < 0), kept between the first line and the last page,
    // and redraws what changed: for the mouse wheel and every key of the list.
    void scrollBy(int n);
    // The mouse wheel over the list, focused or not: a line a notch, as scrollBy.
    void turnWheel(int notches, bool focused) override;
    // Puts line `top` in the first row, kept as scrollBy keeps it.
    void scrollTo(int top);

    // The highest topLine: the last line in the last row (1 when every line fits).
    int lastTop() const;
    // Rows of the interior, and the text columns left of the scroll bar's column.
    int textRows() const;
    int textColumns() const { return innerX2 - innerX1; }
    // Whether the bar shows: more lines than rows.
    bool showScrollBar() const { return lineCount() > textRows(); }

private:
    void drawRows(DrawState state);
    void drawBarColumn(DrawState state);
    // A click on the scroll bar's column, as the memo's bar takes it.
    void barClick(uint8_t row);

    LineSource source_;
    int lineCount_ = 0;
    int topLine_ = 1;
    // The state the list was drawn in last, so a scroll redraws it the same way.
    DrawState drawnState_ = DrawState::normal;
};
