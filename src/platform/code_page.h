// Code page 437, the character set of every cell, and its forms on a terminal: the Unicode
// glyph a PC display showed for each byte (its graphic glyphs in 0x01-0x1F and 0x7F too, not
// control codes), UTF-8 for it, the way back from a typed Unicode character, and a plain
// ASCII or line-drawing stand-in for terminals that cannot show Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The code point a PC display shows for the byte; 0x00 shows as a space, 0xFF as a
// no-break space.
char32_t codePageToUnicode(uint8_t code);

// The UTF-8 bytes of that code point (one to three bytes; the view stays valid forever).
std::string_view utf8Of(uint8_t code);

// Appends the UTF-8 form of any code point; invalid ones (surrogates, above U+10FFFF)
// become U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

// The code page 437 byte that shows the code point, if there is one. Besides the glyphs of
// the table it accepts a few look-alikes a keyboard or a font gives for the same letter
// (Greek beta for sharp s, micro sign for mu ...). U+0000 has no byte: 0x00 is only shown.
std::optional<uint8_t> unicodeToCodePage(char32_t codePoint);

// How to show a byte on a terminal without Unicode: `ascii` always holds a printable ASCII
// stand-in; `lineDrawing` is the terminfo `acsc` letter of the terminal's line-drawing set
// for the nearest glyph (double lines fall back to single ones), or 0 when there is none.
// With an acsc letter, a terminal without that letter in its acsc string shows `ascii`.
struct NarrowGlyph {
    char ascii = ' ';
    char lineDrawing = 0;
};
NarrowGlyph narrowGlyph(uint8_t code);
