/*
 * Turns an attribute byte into the escape sequence that shows it. colourSupportOf picks one of
 * three levels, penFor translates the byte into a Pen for that level, and sgrChange compares two
 * pens and writes the difference. No state is kept here, so the caller has to remember which pen
 * the terminal has.
 */
#include "platform/terminal_colours.h"

namespace {

// The PC numbers colours blue = 1, red = 4; ANSI the other way round.
constexpr int ansiColour(int pcColour) {
    // Bits 0 and 2 change places and bit 1 stays: cyan 3 becomes 6, brown 6 becomes 3.
    return (pcColour & 0x2) | ((pcColour & 0x1) << 2) | ((pcColour & 0x4) >> 2);
}

// A monochrome adapter's reading of the attribute byte: black on a light background is
// reverse video, blue on black is underlined, the intensity bit is bold.
Pen monochromePen(uint8_t attr) {
    Pen pen;
    const int foreground = attr & 0x07;
    const int background = (attr >> 4) & 0x07;
    pen.bold = (attr & 0x08) != 0;
    pen.blink = (attr & 0x80) != 0;
    // Both numbers leave out the intensity bit. 0x43 is reversed since 4 > 3, but 0x7F compares 7
    // with 7 and is not, which sets it apart from 0x70.
    pen.reverse = background != 0 && (foreground == 0 || background > foreground);
    pen.underline = !pen.reverse && foreground == 1;
    return pen;
}

void addParameter(std::string& out, int parameter) {
    if (!out.empty()) out += ';';
    out += std::to_string(parameter);
}

}  // namespace

ColourSupport colourSupportOf(const TerminalDescription& description, bool noColour) {
    if (noColour || !description.canSetColour || description.colors < 8) {
        return ColourSupport::monochrome;
    }
    if (description.colors >= 16) return ColourSupport::sixteen;
    return ColourSupport::eight;
}

bool noColourAsked(const char* noColorValue) {
    return noColorValue != nullptr && noColorValue[0] != '\0';
}

Pen penFor(uint8_t attr, ColourSupport support) {
    if (support == ColourSupport::monochrome) return monochromePen(attr);
    Pen pen;
    const int foreground = attr & 0x0F;
    const int background = (attr >> 4) & 0x07;
    const bool bright = (foreground & 0x08) != 0;
    // For 0x1F the low bits give 7, so sixteen colours yield 97, and eight yield 37 with bold.
    if (support == ColourSupport::sixteen && bright) {
        pen.foreground = 90 + ansiColour(foreground & 0x07);
    } else {
        pen.foreground = 30 + ansiColour(foreground & 0x07);
        pen.bold = bright;
    }
    pen.background = 40 + ansiColour(background);
    pen.blink = (attr & 0x80) != 0;
    return pen;
}

std::string sgrChange(const Pen& from, const Pen& to, bool fromKnown) {
    if (fromKnown && from == to) return {};
    // Anything switched off forces a reset, and so does a colour going back to the default 0.
    const bool reset = !fromKnown || (from.bold && !to.bold) || (from.blink && !to.blink) ||
                       (from.reverse && !to.reverse) || (from.underline && !to.underline) ||
                       (from.foreground != 0 && to.foreground == 0) ||
                       (from.background != 0 && to.background == 0);
    // After a reset the comparison starts from the default pen, so colours that did not change are
    // named again.
    const Pen base = reset ? Pen{} : from;
    std::string parameters;
    if (reset) parameters = "0";
    if (to.bold && !base.bold) addParameter(parameters, 1);
    if (to.underline && !base.underline) addParameter(parameters, 4);
    if (to.blink && !base.blink) addParameter(parameters, 5);
    if (to.reverse && !base.reverse) addParameter(parameters, 7);
    if (to.foreground != base.foreground && to.foreground != 0) {
        addParameter(parameters, to.foreground);
    }
    if (to.background != base.background && to.background != 0) {
        addParameter(parameters, to.background);
    }
    // An empty list cannot get here: pens that differ without a reset add at least one parameter.
    // That matters because a sequence without parameters is itself a reset.
    if (parameters == "0") return "\x1b[m";
    return "\x1b[" + parameters + "m";
}
