/*
 * Checks the glyph table in its three settings: UTF-8, a line-drawing set, and neither. The last
 * is checked for every code, the others by sample.
 */
#include "platform/terminal_glyphs.h"

#include <gtest/gtest.h>

namespace {

// xterm's acsc: every vt100 letter maps to itself.
constexpr const char* xtermPairs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TEST(GlyphTable, Utf8ShowsEveryCodeAsThePcDid) {
    const GlyphTable glyphs(true, "");
    struct Case {
        uint8_t code;
        std::string bytes;
    };
    // Codes 0x00 and 0xFF both look blank, but the first is a plain space and the last a no-break
    // space.
    const Case cases[] = {
        {0x00, " "},
        {0x01, "\xE2\x98\xBA"},
        {0x41, "A"},
        {0x7F, "\xE2\x8C\x82"},
        {0xD5, "\xE2\x95\x92"},
        {0xFF, "\xC2\xA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(glyphs[c.code].bytes, c.bytes);
        EXPECT_FALSE(glyphs[c.code].lineDrawing);
    }
}

TEST(GlyphTable, WithoutUtf8LinesComeFromTheLineDrawingSetOrAscii) {
    const GlyphTable drawn(false, xtermPairs);
    EXPECT_EQ(drawn[0xC4].bytes, "q");  // ─
    EXPECT_TRUE(drawn[0xC4].lineDrawing);
    EXPECT_EQ(drawn[0xCD].bytes, "q");  // ═ falls back to the single line
    EXPECT_EQ(drawn['A'].bytes, "A");
    EXPECT_FALSE(drawn['A'].lineDrawing);

    const GlyphTable plain(false, "");  // a terminal without a line-drawing set
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const Glyph& glyph = plain[static_cast<uint8_t>(code)];
        // Must hold before bytes[0] is looked at below.
        ASSERT_EQ(glyph.bytes.size(), 1u);
        EXPECT_FALSE(glyph.lineDrawing);
        // Where char is signed, a byte from 0x80 up is negative and fails here; where unsigned, it
        // fails the next check.
        EXPECT_GE(glyph.bytes[0], 0x20);
        EXPECT_LT(glyph.bytes[0], 0x7F);
    }
}

}  // namespace
