/*
 * Checks the translation between the locale's encoding and code page 437 in both directions with
 * tables of byte strings, then sends the code page's whole upper half there and back. The
 * converters take the encoding as an argument, so those tests do not depend on the machine's
 * locale. Only the test of currentLocaleEncoding switches the process's LC_CTYPE, and it puts the
 * old one back. The last test covers the replacement of control bytes, first by examples and then
 * for all 256 byte values.
 */
#include "app/locale_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Shared by the two conversion tables: text is what goes into the converter, so its encoding is
// the locale's in the first test and code page 437 in the second.
struct Case {
    const char* name;
    LocaleEncoding encoding;
    std::string text;
    std::string expected;
};

TEST(LocaleTextTest, ArgumentIntoCodePage) {
    // The malformed rows fix how many "_" come out: a refused lead byte costs one position and
    // decoding resumes at the next byte, so the surrogate EDh A0h 80h gives three, while a
    // well-formed character without a code page form gives one.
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

TEST(LocaleTextTest, CodePageIntoTheLocale) {
    const Case cases[] = {
        {"ASCII stays", LocaleEncoding::ascii, "GAME12.QC", "GAME12.QC"},
        {"UTF-8 e acute", LocaleEncoding::utf8, "CAF\x82.QC", "CAF\xC3\xA9.QC"},
        {"UTF-8 line drawing", LocaleEncoding::utf8, "\xB0", "\xE2\x96\x91"},
        {"Latin-1 e acute", LocaleEncoding::latin1, "CAF\x82.QC", "CAF\xE9.QC"},
        {"Latin-1 no-break space", LocaleEncoding::latin1, "\xFF", "\xA0"},
        {"Latin-1 without the character", LocaleEncoding::latin1, "\xB0\xE0", "__"},
        {"ASCII locale", LocaleEncoding::ascii, "CAF\x82.QC", "CAF_.QC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(localeTextOfCodePage(c.text, c.encoding), c.expected);
    }
}

TEST(LocaleTextTest, EveryCodePageCharacterOfTheLocaleComesBack) {
    for (int code = 0x80; code <= 0xFF; ++code) {
        SCOPED_TRACE(code);
        const std::string text(1, static_cast<char>(code));
        EXPECT_EQ(codePageOfLocaleText(localeTextOfCodePage(text, LocaleEncoding::utf8),
                                       LocaleEncoding::utf8),
                  text);
        // No code from 80h up is "_" itself (5Fh), so a "_" here can only mean that Latin-1 lacks
        // the character, and there is nothing to bring back.
        const std::string latin1 = localeTextOfCodePage(text, LocaleEncoding::latin1);
        if (latin1 != "_") {
            EXPECT_EQ(codePageOfLocaleText(latin1, LocaleEncoding::latin1), text);
        }
    }
}

TEST(LocaleTextTest, EncodingOfTheLocaleInForce) {
    // Copied into a string because a later setlocale call may overwrite the storage the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(currentLocaleEncoding(), LocaleEncoding::ascii);
    const bool utf8Installed = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    if (utf8Installed) {
        EXPECT_EQ(currentLocaleEncoding(), LocaleEncoding::utf8);
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    // GTEST_SKIP leaves the test at once, so it has to come after the locale is restored.
    if (!utf8Installed) GTEST_SKIP() << "no C.UTF-8 locale on this machine";
}

TEST(LocaleTextTest, ControlBytesBecomeUnderscores) {
    struct Case {
        const char* name;
        std::string text;
        std::string cleaned;
    };
    // Some literals are split because a hex escape takes every hex digit after it: "\x07b" would
    // be read as one number. The row with a zero byte gives its length, since the string would
    // otherwise end there.
    const Case cases[] = {
        {"plain text stays", "game12.zip", "game12.zip"},
        {"a title sequence",
         "a\x1b]2;X\x07"
         "b.zip",
         "a_]2;X_b.zip"},
        {"a terminal reset",
         "\x1b"
         "c.zip",
         "_c.zip"},
        {"line breaks and a tab", "a\rb\nc\td", "a_b_c_d"},
        {"the lowest and the highest", std::string("\x01\x1f\x20\x7e\x7f", 5), "__ ~_"},
        {"a zero byte", std::string("a\0b", 3), "a_b"},
        // The upper half is the code page's letters and pictures: kept.
        {"the upper half stays", "caf\x82\xCD\xFF", "caf\x82\xCD\xFF"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(withoutControlBytes(c.text), c.cleaned);
    }
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const std::string cleaned = withoutControlBytes(std::string(1, static_cast<char>(byte)));
        const bool control = byte < 0x20 || byte == 0x7F;
        // An underscore also comes out as "_", though unchanged, so it is counted beside the
        // control bytes.
        EXPECT_EQ(cleaned == "_", control || byte == '_') << byte;
    }
}

}  // namespace
