// How a PC attribute byte is shown on the terminal: colour support decided from the
// terminal's description, and the SGR parameters for each attribute.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal_description.h"

enum class ColourSupport {
    monochrome,  // no colours: normal / bold / reverse / underline
    eight,       // 8 colours, the bright foregrounds as bold
    sixteen,     // 16 foregrounds (SGR 90-97), 8 backgrounds
};

// noColour: the user asked for no colours (NO_COLOR), which gives the monochrome look on
// any terminal.
ColourSupport colourSupportOf(const TerminalDescription& description, bool noColour = false);
// Whether the value of NO_COLOR (null when it is not set) asks for no colours: set and not
// empty, as no-color.org has it.
bool noColourAsked(const char* noColorValue);

// What the terminal is asked to show for a cell; foreground and background are SGR
// parameters (30-37 / 90-97, 40-47) or 0 for the terminal's defaults.
struct Pen {
    int foreground = 0;
    int background = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    bool operator==(const Pen&) const = default;
};

Pen penFor(uint8_t attr, ColourSupport support);

// The SGR sequence that turns the terminal's pen `from` into `to`, naming only what
// changed; empty when nothing did. An attribute switched off needs a reset, which then
// names everything `to` has. fromKnown false (the terminal's state unknown) always resets.
std::string sgrChange(const Pen& from, const Pen& to, bool fromKnown = true);
