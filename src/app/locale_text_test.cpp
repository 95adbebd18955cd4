/*
 * Checks withoutControlBytes by named examples, then over every single byte value from 0 to 255.
 */
#include "app/locale_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/test_case.h"

namespace {

TEST(LocaleTextTest, ControlBytesBecomeUnderscores) {
    using Case = TestCase<std::string, std::string>;
    // The zero byte's case gives its length, 3, since a plain literal would end at that byte.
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
    expectResultsMatch(cases, withoutControlBytes);
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const std::string cleaned = withoutControlBytes(std::string(1, static_cast<char>(byte)));
        const bool control = byte < 0x20 || byte == 0x7F;
        // An underscore comes back unchanged and looks like a replacement, so it is allowed for:
        // 34 values give "_", the 32 below 20h, 7Fh and the underscore itself.
        EXPECT_EQ(cleaned == "_", control || byte == '_') << byte;
    }
}

}  // namespace
