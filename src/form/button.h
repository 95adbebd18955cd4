// A push button: a face with a hot-key letter and a drop shadow; pressing it yields its code.
#pragma once

#include <cstdint>
#include <string>

#include "form/form_item.h"

class Button : public LabelledItem {
public:
    // The face at (column, row), as wide as the text without its "~" markers; the text is
    // kept to 25 characters. code is what a press yields (1, 2, 3, 4, 8 or 9..17).
    Button(uint8_t column, uint8_t row, const std::string& text, FormAction code);

    bool hitTest(uint8_t column, uint8_t row) override;
    bool matchesHotKey(KeyCode key) override;
    void drawBody(DrawState state) override;
    FormAction enter(KeyCode key, uint8_t column, uint8_t row) override;
    FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row) override;

    const std::string& text() const { return text_; }
    FormAction code() const { return code_; }

private:
    std::string text_;
    FormAction code_;
};

// escapeFlag = (code is escape), helpFlag = (code is help): any other code clears both.
void setFlagsFromCode(FormAction code);
