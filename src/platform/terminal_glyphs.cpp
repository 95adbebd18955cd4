/*
 * Works out, once at construction, the bytes that print each of the 256 character codes. With
 * UTF-8 that is utf8Of's text; otherwise it is the byte acsc pairs with the glyph's line-drawing
 * letter, or the glyph's ASCII form when there is none.
 */
#include "platform/terminal_glyphs.h"

#include "platform/code_page.h"

namespace {

// The terminal's byte for a vt100 line-drawing letter, or 0 when acsc does not offer it.
char lineDrawingByte(std::string_view pairs, char letter) {
    // The bound leaves out an unpaired last character: in "qqx" only 'q' can be found.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == letter) return pairs[i + 1];
    }
    return 0;
}

}  // namespace

GlyphTable::GlyphTable(bool utf8, std::string_view lineDrawingPairs) : utf8_(utf8) {
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<uint8_t>(code);
        Glyph& glyph = glyphs_[byte];
        if (utf8) {
            glyph.bytes = std::string(utf8Of(byte));
            continue;
        }
        const NarrowGlyph narrow = narrowGlyph(byte);
        const char drawn =
            narrow.lineDrawing != 0 ? lineDrawingByte(lineDrawingPairs, narrow.lineDrawing) : 0;
        if (drawn != 0) {
            glyph.bytes = std::string(1, drawn);
            glyph.lineDrawing = true;
        } else {
            glyph.bytes = std::string(1, narrow.ascii);
        }
    }
}
