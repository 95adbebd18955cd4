// A field for a whole number in a range: digits and a leading sign only, and the focus
// stays until the text is a number within the range (the user is told in a message box).
#pragma once

#include <cstdint>
#include <string>

#include "fields/line_field.h"

class IntegerField : public LineField {
public:
    IntegerField(int column, int row, int width);

    bool leave() override;
    bool acceptChar(uint8_t& ch) override;
    void drawValue(DrawState state) override;
    std::vector<KeyHelp> keyHelp() const override;

    // A minimum equal to the maximum means no range at all.
    void setRange(int32_t minimum, int32_t maximum);
    // The number as text (empty for 0 with zeroAsBlank); the cursor placed, nothing drawn.
    void setNumber(int32_t n);
    // The text as it stands (cut to 255), also one that is empty or out of range, as a
    // reopened review held it; the field's rules apply when it is left. Nothing is drawn.
    void setText(const std::string& text);
    // The text as a number; 0 for the empty text or one that is not a 32-bit integer.
    int32_t number() const;

    // Whether the field may be left with its text: a number within the range (the empty text
    // where that is allowed).
    bool acceptable() const;

    int32_t minimum() const { return minimum_; }
    int32_t maximum() const { return maximum_; }

    // The refusal box: title " Invalid Input! ", the four texts between two empty lines.
    static void showInvalidInput(const std::string& l1, const std::string& l2,
                                 const std::string& l3, const std::string& l4);

private:
    int32_t minimum_ = 0;
    int32_t maximum_ = 0;
};
