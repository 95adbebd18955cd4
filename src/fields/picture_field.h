// A text field typed through a mask: "#" takes a digit, "-" or the decimal point, "@" a
// letter or punctuation, "!" anything upper-cased, "*" anything; every other mask
// character is a literal that is shown in place, skipped by the cursor and never stored.
#pragma once

#include <cstdint>
#include <string>

#include "fields/line_field.h"

class PictureField : public TextField {
public:
    // The mask is cut to 80 characters; the field covers its columns.
    PictureField(int column, int row, const std::string& mask);

    bool acceptChar(uint8_t& ch) override;
    void clearValue() override;
    void cursorToEnd() override;
    void cursorToStart() override;
    void cursorLeft() override;
    void cursorRight() override;
    void deleteAtCursor() override;
    void deleteBeforeCursor() override;
    void placeCursor() override;
    void drawValue(DrawState state) override;
    void cursorAfterSet() override;
    void cursorOnShow() override;
    std::vector<KeyHelp> keyHelp() const override;

    const std::string& mask() const { return mask_; }
    int cursorColumn() const { return cursorColumn_; }

    // Whether a mask character is one of the four format characters.
    static bool isFormatChar(uint8_t ch);

private:
    // Screen column of format position k (1-based); past the last one, the column just
    // right of the mask.
    int columnOf(int position) const;
    // Mask character under a screen column, 0 outside the mask.
    uint8_t maskCharAt(int column) const;
    void placeColumn() { cursorColumn_ = columnOf(cursor_); }

    std::string mask_;
    int cursorColumn_ = 0;
};
