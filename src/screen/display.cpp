/*
 * Serves the text screen's size, adapter and cells. Rows and adapter are captured at construction;
 * colours and cells come from the platform when asked.
 */
#include "screen/display.h"

#include "platform/platform.h"

GlobalObject<Display> display;

AdapterType adapterForDisplay(bool colour) {
    return colour ? AdapterType::VgaColour : AdapterType::VgaMono;
}

Display::Display()
    : depth_(platform().textRows()), adapterType_(adapterForDisplay(platform().colourDisplay())) {}

uint8_t* Display::videoBuffer() const { return platform().videoCells(); }

bool Display::isColour() const {
    switch (adapterType_) {
        case AdapterType::Monochrome:
        case AdapterType::McgaMono:
        case AdapterType::EgaMono:
        case AdapterType::VgaMono: return false;
        default: return platform().colourDisplay();
    }
}

void Display::resetTo25Lines() {
    // A display already at 25 rows leaves the platform alone; otherwise the depth is read back
    // from it.
    if (depth_ == 25) return;
    platform().resetTo25Rows();
    depth_ = platform().textRows();
}

void startDisplay() { display.make(); }
