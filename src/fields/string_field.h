// The plain text field: up to maxLength characters seen through width columns that
// scroll sideways with the cursor.
#pragma once

#include <cstdint>

#include "fields/line_field.h"

class StringField : public TextField {
public:
    StringField(int column, int row, int width, int maxLength);

    // The editing slots that know about the sideways window.
    void clearValue() override;
    void cursorToEnd() override;
    void cursorToStart() override;
    void cursorLeft() override;
    void cursorRight() override;
    void placeCursor() override;
    void drawValue(DrawState state) override;
    void cursorAfterSet() override;
    void cursorOnShow() override;

    int firstVisible() const { return firstVisible_; }

private:
    // Puts the cursor after the last character, scrolling so that it stays in view.
    void cursorAfterLast();

    int firstVisible_ = 1;
};
