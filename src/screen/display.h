// The text display the program runs on: the kind of adapter, whether colours can be used,
// the size of the text screen and where the visible screen's cells live. On a terminal the
// platform stands in for the video BIOS and the text buffer.
#pragma once

#include <cstdint>

#include "platform/global_object.h"

enum class AdapterType : uint8_t {
    NoDisplay = 0,
    Monochrome = 1,
    Cga = 2,
    McgaMono = 3,
    McgaColour = 4,
    EgaMono = 5,
    EgaColour = 6,
    VgaMono = 7,
    VgaColour = 8,
};

// A colour-capable device is reported as a colour VGA, one without colours as a VGA with
// a monochrome display; both give the character height the platform reports.
AdapterType adapterForDisplay(bool colour);

class Display {
public:
    Display();

    int width() const { return width_; }  // always 80
    int depth() const { return depth_; }  // text rows the platform reports
    // The visible screen's cells: 80 x 25 cells, character then attribute, row by row.
    uint8_t* videoBuffer() const;
    AdapterType adapterType() const { return adapterType_; }
    // Asked of the platform at every call, so a change of the device's mode shows at once.
    bool isColour() const;
    void resetTo25Lines();

private:
    int width_ = 80;
    int depth_ = 25;
    AdapterType adapterType_ = AdapterType::VgaColour;
};

extern GlobalObject<Display> display;

// Creates `display` afresh on the installed platform.
void startDisplay();
