// The bytes that show each code page 437 character on this terminal: UTF-8 where the
// locale is UTF-8, else the terminal's line-drawing set (acsc) and plain ASCII stand-ins.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct Glyph {
    std::string bytes;
    bool lineDrawing = false;  // to be sent inside the terminal's line-drawing set
};

class GlyphTable {
public:
    // lineDrawingPairs is terminfo's acsc: pairs of (vt100 letter, the terminal's byte).
    GlyphTable(bool utf8, std::string_view lineDrawingPairs);
    const Glyph& operator[](uint8_t code) const { return glyphs_[code]; }
    bool utf8() const { return utf8_; }

private:
    std::array<Glyph, 256> glyphs_;
    bool utf8_;
};
