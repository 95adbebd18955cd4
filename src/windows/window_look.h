// The colours and the move key every new window takes, chosen once at start-up for a
// colour or a monochrome display; and the two sounds.
#pragma once

#include "input/key_codes.h"
#include "platform/global_object.h"
#include "screen/attr.h"
#include "windows/sounds.h"

class WindowLook {
public:
    // Colour: a red panel with a light-red frame, yellow title and white text.
    // Monochrome: reverse video throughout.
    WindowLook();

    Attr borderAttr() const { return borderAttr_; }
    Attr bodyAttr() const { return bodyAttr_; }
    Attr titleAttr() const { return titleAttr_; }
    Attr iconAttr() const { return iconAttr_; }
    KeyCode moveKey() const { return moveKey_; }

private:
    Attr borderAttr_;
    Attr bodyAttr_;
    Attr titleAttr_;
    Attr iconAttr_;
    KeyCode moveKey_;
};

extern GlobalObject<WindowLook> windowLook;

// Creates `windowLook` afresh for the display now installed.
void startWindowLook();
