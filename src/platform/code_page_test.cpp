/*
 * Checks the code page functions in two ways. Tables of chosen characters pin single results,
 * including the fallbacks for what has no byte or no encoding, and sweeps over the 256 byte values
 * check rules that must hold for the whole page, such as the way from byte to glyph and back.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(CodePage, GlyphsAsUtf8) {
    struct Case {
        uint8_t code;
        const char* utf8;
    };
    const Case cases[] = {
        {0x00, " "}, {0x01, "☺"},      {0x02, "☻"}, {0x07, "•"}, {0x08, "◘"}, {0x0A, "◙"},
        {0x0D, "♪"}, {0x1A, "→"},      {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"},
        {0x7E, "~"}, {0x7F, "⌂"},      {0x80, "Ç"}, {0x9B, "¢"}, {0xA8, "¿"}, {0xB0, "░"},
        {0xB3, "│"}, {0xC4, "─"},      {0xC9, "╔"}, {0xCD, "═"}, {0xD5, "╒"}, {0xDB, "█"},
        {0xDF, "▀"}, {0xE1, "ß"},      {0xE6, "µ"}, {0xEA, "Ω"}, {0xF9, "∙"}, {0xFA, "·"},
        {0xFE, "■"}, {0xFF, "\u00A0"},
    };
    for (const auto& c : cases) {
        // A uint8_t would be printed as a raw character, so the trace takes its number.
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(utf8Of(c.code), c.utf8);
    }
}

// The ready-made UTF-8 and the code point are two answers about the same byte, so encoding the
// second must give the first for the whole page.
TEST(CodePage, Utf8OfAgreesWithTheCodePoint) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        std::string expected;
        appendUtf8(expected, codePageToUnicode(static_cast<uint8_t>(code)));
        EXPECT_EQ(utf8Of(static_cast<uint8_t>(code)), expected);
    }
}

TEST(CodePage, EveryByteButZeroComesBackFromItsGlyph) {
    std::set<char32_t> seen;
    // Starts at 1 because 0x00 shares its glyph with 0x20, which would break both checks below.
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        const char32_t glyph = codePageToUnicode(static_cast<uint8_t>(code));
        // insert() reports false for a glyph already in the set. Two bytes with one glyph could
        // not both come back from it.
        EXPECT_TRUE(seen.insert(glyph).second) << "two bytes show the same glyph";
        // An empty optional equals no number, so a glyph without a way back fails here too.
        EXPECT_EQ(unicodeToCodePage(glyph), code);
    }
    // 0x00 shows as a space, but a space is 0x20.
    EXPECT_EQ(codePageToUnicode(0x00), U' ');
    EXPECT_EQ(unicodeToCodePage(U' '), 0x20);
}

TEST(CodePage, ReverseMapOfOtherCharacters) {
    struct Case {
        char32_t codePoint;
        std::optional<uint8_t> code;
    };
    // The first three are look-alikes or second code points for a glyph, which the sweep above
    // cannot reach since the table never yields them. The last value is one past U+10FFFF, the end
    // of Unicode.
    const Case cases[] = {
        {U'\u03B2', 0xE1},  // beta for sharp s
        {U'\u03BC', 0xE6},  // mu for micro
        {U'\u2126', 0xEA},  // ohm for omega
        {U'\u00E9', 0x82},  // e acute
        {U'\u00A0', 0xFF},  // no-break space
        {U'\u4E2D', std::nullopt},
        {U'\u20AC', std::nullopt},  // the euro came after the code page
        {U'\U0001F600', std::nullopt},
        {0, std::nullopt},
        {0x110000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.codePoint));
        EXPECT_EQ(unicodeToCodePage(c.codePoint), c.code);
    }
}

TEST(CodePage, AppendUtf8ReplacesWhatCannotBeEncoded) {
    struct Case {
        char32_t codePoint;
        const char* utf8;
    };
    // Covers the four UTF-8 lengths, from one byte for A to four for the emoji, then a surrogate
    // and a value past the end of Unicode.
    const Case cases[] = {
        {U'A', "A"},          {U'\u00E9', "é"},   {U'\u2550', "═"},
        {U'\U0001F600', "😀"}, {0xD800, "\uFFFD"}, {0x110000, "\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.codePoint));
        // Text already in the string shows that the function appends and does not overwrite.
        std::string out = "x";
        appendUtf8(out, c.codePoint);
        EXPECT_EQ(out, std::string("x") + c.utf8);
    }
}

TEST(CodePage, NarrowGlyphs) {
    struct Case {
        uint8_t code;
        char ascii;
        char lineDrawing;
    };
    // Double and single lines share a line-drawing letter but can differ in ASCII: 0xCD gives '='
    // and 0xC4 gives '-', both with 'q'. The '0' of 0xDB is the character, while a plain 0 means
    // that there is no letter.
    const Case cases[] = {
        {0xC4, '-', 'q'}, {0xB3, '|', 'x'}, {0xDA, '+', 'l'}, {0xBF, '+', 'k'}, {0xC0, '+', 'm'},
        {0xD9, '+', 'j'}, {0xC5, '+', 'n'}, {0xC3, '+', 't'}, {0xB4, '+', 'u'}, {0xC1, '+', 'v'},
        {0xC2, '+', 'w'}, {0xCD, '=', 'q'}, {0xBA, '|', 'x'}, {0xC9, '+', 'l'}, {0xBB, '+', 'k'},
        {0xC8, '+', 'm'}, {0xBC, '+', 'j'}, {0xCE, '+', 'n'}, {0xCC, '+', 't'}, {0xB9, '+', 'u'},
        {0xCA, '+', 'v'}, {0xCB, '+', 'w'}, {0xD5, '+', 'l'}, {0xB8, '+', 'k'}, {0xD4, '+', 'm'},
        {0xBE, '+', 'j'}, {0xB0, '#', 'a'}, {0xB1, '#', 'a'}, {0xB2, '#', 'a'}, {0xDB, '#', '0'},
        {0xF8, 'o', 'f'}, {0xF1, '+', 'g'}, {0x41, 'A', 0},   {0x82, 'e', 0},   {0x00, ' ', 0},
        {0xFF, ' ', 0},   {0x20, ' ', 0},   {0x5C, '\\', 0},  {0x1A, '>', '+'}, {0x18, '^', '-'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        const NarrowGlyph g = narrowGlyph(c.code);
        EXPECT_EQ(g.ascii, c.ascii);
        EXPECT_EQ(g.lineDrawing, c.lineDrawing);
    }
}

TEST(CodePage, NarrowGlyphsArePrintableAsciiAndKnownLineDrawingLetters) {
    const std::string acscLetters = "`afghijklmnopqrstuvwxyz{|}~,+.-0";
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const NarrowGlyph g = narrowGlyph(static_cast<uint8_t>(code));
        EXPECT_GE(g.ascii, 0x20);
        EXPECT_LE(g.ascii, 0x7E);
        // Bytes that are printable ASCII already must stand for themselves.
        if (code >= 0x20 && code <= 0x7E) {
            EXPECT_EQ(g.ascii, code);
        }
        if (g.lineDrawing != 0) {
            EXPECT_NE(acscLetters.find(g.lineDrawing), std::string::npos);
        }
    }
}

}  // namespace
