/*
 * Checks the translations between code page 437, UTF-8, Latin-1 and ASCII, mostly in tables of
 * cases run in a loop, where SCOPED_TRACE names the row that failed. Codeset names and the decoder
 * come first, then each direction of the translation, then a round trip through both. The last
 * test alone changes the process's locale, and puts it back.
 */
#include "platform/locale_encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

TEST(LocaleEncodingTest, CodesetNames) {
    struct Case {
        const char* codeset;
        LocaleEncoding expected;
    };
    // ISO-8859-15 begins with Latin-1's whole name, so a comparison by prefix would wrongly pass
    // it; it has to fall to ascii.
    const Case cases[] = {
        {"UTF-8", LocaleEncoding::utf8},        {"utf8", LocaleEncoding::utf8},
        {"Utf_8", LocaleEncoding::utf8},        {"ISO-8859-1", LocaleEncoding::latin1},
        {"ISO8859-1", LocaleEncoding::latin1},  {"iso88591", LocaleEncoding::latin1},
        {"ISO-8859-15", LocaleEncoding::ascii}, {"ANSI_X3.4-1968", LocaleEncoding::ascii},
        {"UTF-16", LocaleEncoding::ascii},      {"", LocaleEncoding::ascii},
        {nullptr, LocaleEncoding::ascii},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codeset ? c.codeset : "(null)");
        EXPECT_EQ(encodingOfCodeset(c.codeset), c.expected);
    }
}

// The one decoder every reader of UTF-8 uses: the typed keys, the command line, files.
TEST(LocaleEncodingTest, OneUtf8Character) {
    using S = Utf8Character::Status;
    struct Case {
        const char* name;
        // A std::string, not a char pointer, so that the zero byte of one row is data: that row
        // gives its length, 2, as a bare literal would end at the zero.
        std::string bytes;
        S status;
        char32_t codePoint;
        std::size_t length;
    };
    // Several rows are pairs around a limit: ED 9F BF is U+D7FF but ED A0 80 is refused, F4 8F BF
    // BF is U+10FFFF but F4 90 80 80 is refused. Where the second byte is at fault the length is
    // 1, for the lead alone.
    const Case cases[] = {
        {"ASCII", "az", S::character, U'a', 1},
        {"a zero byte", std::string("\0a", 2), S::character, 0, 1},
        {"two bytes", "\xC3\xA9z", S::character, U'\u00E9', 2},
        {"the smallest of two", "\xC2\x80", S::character, 0x80, 2},
        {"three bytes", "\xE2\x96\x91", S::character, U'\u2591', 3},
        {"the last before the surrogates", "\xED\x9F\xBF", S::character, 0xD7FF, 3},
        {"four bytes", "\xF0\x9F\x98\x80", S::character, 0x1F600, 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", S::character, 0x10FFFF, 4},
        {"a stray continuation", "\xA9-", S::malformed, 0, 1},
        {"overlong two bytes", "\xC1\x81", S::malformed, 0, 1},
        {"overlong three bytes", "\xE0\x9F\xBF", S::malformed, 0, 1},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", S::malformed, 0, 1},
        {"a surrogate", "\xED\xA0\x80", S::malformed, 0, 1},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", S::malformed, 0, 1},
        {"a lead that starts nothing", "\xF5\x80", S::malformed, 0, 1},
        {"a lead before ASCII", "\xC3z", S::malformed, 0, 1},
        // The bytes that did begin the character go with it; the next one starts afresh.
        {"cut by ASCII after two of three", "\xE2\x96z", S::malformed, 0, 2},
        {"cut by a lead after three of four", "\xF0\x9F\x98\xC3", S::malformed, 0, 3},
        {"one of two", "\xC3", S::truncated, 0, 1},
        {"two of three", "\xE2\x96", S::truncated, 0, 2},
        {"three of four", "\xF0\x9F\x98", S::truncated, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8Character decoded = decodeUtf8(c.bytes);
        EXPECT_EQ(decoded.status, c.status);
        EXPECT_EQ(decoded.length, c.length);
        // The decoder leaves codePoint at 0 when it finds no character, so the 0 in those rows is
        // a filler and is not compared.
        if (c.status == S::character) {
            EXPECT_EQ(decoded.codePoint, c.codePoint);
        }
    }
}

TEST(LocaleEncodingTest, Utf8IntoTheCodePage) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
        std::vector<char32_t> lacking;
        bool wellFormed;
    };
    // Some literals are split because "b" is a hex digit: "\xE9b" in one piece would read as a
    // single escape. The last row ends after two of three bytes and gets two marks, while a whole
    // character the code page lacks gets one, however long it is.
    const Case cases[] = {
        {"ASCII stays", "Zed", "Zed", {}, true},
        {"e acute", "Jos\xC3\xA9", "Jos\x82", {}, true},
        {"empty", "", "", {}, true},
        {"box drawing", "\xE2\x95\x90\xE2\x96\x91", "\xCD\xB0", {}, true},
        {"the smiley glyph", "\xE2\x98\xBA", "\x01", {}, true},
        {"characters it lacks, in order",
         "a\xE6\x97\xA5"
         "b\xF0\x9F\x98\x80",
         "a_b_",
         {0x65E5, 0x1F600},
         true},
        {"a byte that is no UTF-8",
         "a\xE9"
         "b",
         "a_b",
         {},
         false},
        {"cut short at the end", "ab\xE2\x96", "ab__", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CodePageText converted = codePageOfUtf8(c.text);
        EXPECT_EQ(converted.text, c.expected);
        EXPECT_EQ(converted.lacking, c.lacking);
        EXPECT_EQ(converted.wellFormed, c.wellFormed);
        // isUtf8 has to agree with wellFormed, also where the code page lacks a character: that is
        // no fault of the text's UTF-8.
        EXPECT_EQ(isUtf8(c.text), c.wellFormed);
    }
}

// Shared by the two table tests below. encoding is that of the locale's side, so it describes text
// in the first test and expected in the second.
struct Case {
    const char* name;
    LocaleEncoding encoding;
    std::string text;
    std::string expected;
};

TEST(LocaleEncodingTest, ArgumentIntoCodePage) {
    // The same two bytes C3 A9 make one 0x82 as UTF-8 but two marks in an ASCII locale, where each
    // byte is judged alone. The Latin-1 row A0 FF gives FF 98: a byte value may stand for
    // different characters in the two sets.
    const Case cases[] = {
        {"ASCII stays", LocaleEncoding::utf8, "dl/game12.zip", "dl/game12.zip"},
        {"UTF-8 e acute", LocaleEncoding::utf8, "caf\xC3\xA9.zip", "caf\x82.zip"},
        {"UTF-8 capital E acute", LocaleEncoding::utf8, "CAF\xC3\x89", "CAF\x90"},
        {"UTF-8 three bytes", LocaleEncoding::utf8, "\xE2\x96\x91x", "\xB0x"},
        {"UTF-8 without a code page form", LocaleEncoding::utf8, "\xE6\x97\xA5\xE6\x9C\xAC.zip",
         "__.zip"},
        {"UTF-8 four bytes", LocaleEncoding::utf8, "a\xF0\x9F\x98\x80z", "a_z"},
        {"UTF-8 cut short", LocaleEncoding::utf8, "ab\xC3", "ab_"},
        {"UTF-8 stray continuation", LocaleEncoding::utf8, "\xA9-", "_-"},
        {"UTF-8 overlong", LocaleEncoding::utf8, "\xC1\x81", "__"},
        {"UTF-8 surrogate", LocaleEncoding::utf8, "\xED\xA0\x80", "___"},
        {"UTF-8 lead before ASCII", LocaleEncoding::utf8, "\xC3z", "_z"},
        {"Latin-1 e acute", LocaleEncoding::latin1, "caf\xE9", "caf\x82"},
        {"Latin-1 no-break space and y diaeresis", LocaleEncoding::latin1, "\xA0\xFF", "\xFF\x98"},
        {"Latin-1 without a code page form", LocaleEncoding::latin1, "\xA9\x85", "__"},
        {"ASCII locale", LocaleEncoding::ascii, "caf\xC3\xA9", "caf__"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codePageOfLocaleText(c.text, c.encoding), c.expected);
    }
}

TEST(LocaleEncodingTest, CodePageIntoTheLocale) {
    const Case cases[] = {
        {"ASCII stays", LocaleEncoding::ascii, "GAME12.QC", "GAME12.QC"},
        {"UTF-8 e acute", LocaleEncoding::utf8, "CAF\x82.QC", "CAF\xC3\xA9.QC"},
        {"UTF-8 line drawing", LocaleEncoding::utf8, "\xB0", "\xE2\x96\x91"},
        {"Latin-1 e acute", LocaleEncoding::latin1, "CAF\x82.QC", "CAF\xE9.QC"},
        {"Latin-1 no-break space", LocaleEncoding::latin1, "\xFF", "\xA0"},
        // U+00FF is the last character Latin-1 spells: it must not fall off the end.
        {"Latin-1 y diaeresis, the last of the set", LocaleEncoding::latin1, "\x98", "\xFF"},
        {"Latin-1 sharp s", LocaleEncoding::latin1, "\xE1", "\xDF"},
        {"Latin-1 without the character", LocaleEncoding::latin1, "\xB0\xE0", "__"},
        {"ASCII locale", LocaleEncoding::ascii, "CAF\x82.QC", "CAF_.QC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localeTextOfCodePage(c.text, c.encoding), c.expected);
    }
}

TEST(LocaleEncodingTest, EveryCodePageCharacterOfTheLocaleComesBack) {
    // Starts at 0x80 because lower bytes are copied unchanged. The counter is an int, as a uint8_t
    // could not pass 0xFF and the loop would not end.
    for (int code = 0x80; code <= 0xFF; ++code) {
        SCOPED_TRACE(code);
        const std::string text(1, static_cast<char>(code));
        EXPECT_EQ(codePageOfLocaleText(localeTextOfCodePage(text, LocaleEncoding::utf8),
                                       LocaleEncoding::utf8),
                  text);
        const std::string latin1 = localeTextOfCodePage(text, LocaleEncoding::latin1);
        // A "_" here means Latin-1 lacks the character, so it cannot come back; no code from 0x80
        // up is the underscore itself.
        if (latin1 != "_") {
            EXPECT_EQ(codePageOfLocaleText(latin1, LocaleEncoding::latin1), text);
        }
    }
}

TEST(LocaleEncodingTest, EncodingOfTheLocaleInForce) {
    // Copied into a string, since a later setlocale may overwrite what the pointer refers to.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(currentLocaleEncoding(), LocaleEncoding::ascii);
    const bool utf8Installed = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    if (utf8Installed) {
        EXPECT_EQ(currentLocaleEncoding(), LocaleEncoding::utf8);
    }
    // Put back before the skip, which returns from the test, so that later tests keep their
    // locale.
    std::setlocale(LC_CTYPE, previous.c_str());
    if (!utf8Installed) GTEST_SKIP() << "no C.UTF-8 locale on this machine";
}

}  // namespace
