/*
 * Checks the string functions against tables of named cases, comparing complete results so that a
 * misplaced or missing character shows. Before each test the fixture installs a scripted platform,
 * then starts the keyboard layer and the number format, so case conversion runs with the keyboard
 * layer up. The table loops use EXPECT checks, which let the remaining rows run after a failure.
 * Two closing tests cover the 255-character limit and the re-creatable number format object.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include "input/keyboard.h"
#include "platform/scripted_platform.h"

namespace {

// GoogleTest builds a new fixture object for each test, so platform_ carries nothing over, and
// SetUp repeats the start calls each time.
class StringsTest : public testing::Test {
protected:
    void SetUp() override {
        installPlatform(&platform_);
        startKeyboard();
        startNumberFormat();
    }
    ScriptedPlatform platform_;
};

// The '.' pad makes added characters visible in the expected text. The last two rows pin both ends
// of the width clamp.
TEST_F(StringsTest, PadRightFillsOrCuts) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"padded", "abc", 5, "abc.."},
        {"cut", "abcdef", 4, "abcd"},
        {"width 0", "abc", 0, ""},
        {"exact", "abc", 3, "abc"},
        {"negative width is 0", "abc", -3, ""},
        {"width past 255 is 255", "", 300, std::string(255, '.')},
    };
    for (const auto& c : cases) {
        // All rows share one EXPECT line, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(padRight(c.text, c.width, '.'), c.expected);
    }
}

// In width 6 "ab" leaves a surplus of 4, split two and two. The empty text on the right has its
// whole surplus of 3 placed before it, so the final resize adds nothing.
TEST_F(StringsTest, JustifyPlacesTextInTheField) {
    struct Case {
        const char* name;
        uint8_t mode;
        std::string text;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"left", justifyLeft, "ab", 5, "ab***"},
        {"centre, odd surplus extra on the right", justifyCentre, "ab", 5, "*ab**"},
        {"centre, even surplus", justifyCentre, "ab", 6, "**ab**"},
        {"right", justifyRight, "ab", 5, "***ab"},
        {"right, too long keeps the beginning", justifyRight, "12345", 3, "123"},
        {"centre, too long keeps the beginning", justifyCentre, "12345", 3, "123"},
        {"width 0", justifyRight, "ab", 0, ""},
        {"empty text right", justifyRight, "", 3, "***"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(justify(c.mode, c.text, c.width, '*'), c.expected);
    }
}

// Erasing comes before fitting: start 7 of "Hello world" leaves "world", cut to "wor", while start
// 4 of "Hello" leaves "lo", which gets two pads to reach width 4.
TEST_F(StringsTest, StringWindowShowsPartOfTheText) {
    struct Case {
        const char* name;
        std::string text;
        int start;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"middle", "Hello world", 7, 3, "wor"},  {"start past the end", "Hi", 5, 3, "..."},
        {"from 1, padded", "Hi", 1, 4, "Hi.."},  {"exact rest", "Hello", 3, 3, "llo"},
        {"rest shorter", "Hello", 4, 4, "lo.."}, {"start 0 counts as 1", "Hello", 0, 2, "He"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stringWindow(c.text, c.start, c.width, '.'), c.expected);
    }
}

// The literal count decides which value character is read. In "##/##/##" index 6 follows two
// slashes and reads value[4], the '5'; in "(###)" the last '#' asks for value[2], past the end of
// "12", and gets the pad.
TEST_F(StringsTest, MergeWithMaskFillsFormatPositions) {
    struct Case {
        const char* name;
        std::string value;
        std::string mask;
        std::string expected;
    };
    const Case cases[] = {
        {"short value padded", "12", "(###)", "(12_)"},
        {"long value cut", "ABCDEF", "##-##", "AB-CD"},
        {"archive mask", "GAME", "!!!!!!!!.ZIP", "GAME____.ZIP"},
        {"all four format characters", "abcd", "!#*@", "abcd"},
        {"literals between", "123456", "##/##/##", "12/34/56"},
        {"empty value", "", "#-#", "_-_"},
        {"empty mask", "abc", "", ""},
        {"literal only mask", "abc", "x.y", "x.y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mergeWithMask(c.value, c.mask, '_'), c.expected);
    }
}

TEST_F(StringsTest, CaseConversions) {
    struct Case {
        const char* name;
        uint8_t mode;
        std::string text;
        std::string expected;
    };
    // In the last row 't' is not a hexadecimal digit, so the \x82 escape ends before it. The 't'
    // is raised while the bytes around it stay as they are.
    const Case cases[] = {
        {"lower", caseLower, "MiXeD 12", "mixed 12"},
        {"upper", caseUpper, "MiXeD 12", "MIXED 12"},
        {"proper", caseProper, "hELLO   wORLD", "Hello   World"},
        {"proper: only the space starts a word", caseProper, "3rd o'neil-smith",
         "3Rd O'neil-smith"},
        {"proper: leading spaces", caseProper, "  ab", "  Ab"},
        {"mode 3 unchanged", 3, "MiXeD", "MiXeD"},
        {"mode 255 unchanged", 255, "MiXeD", "MiXeD"},
        {"accented letters are not letters", caseUpper, "\x82t\x82", "\x82T\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(changeCase(c.mode, c.text), c.expected);
    }
    // These calls bypass the dispatch in changeCase; digits and the dot must come through
    // unchanged.
    EXPECT_EQ(upperCase("game12.zip"), "GAME12.ZIP");
    EXPECT_EQ(lowerCase("GAME12.ZIP"), "game12.zip");
    EXPECT_EQ(properCase("the QUICK fox"), "The Quick Fox");
}

TEST_F(StringsTest, StripCharModes) {
    struct Case {
        const char* name;
        char mode;
        char character;
        std::string text;
        std::string expected;
    };
    // Rows made up only of the stripped character reach the branches where the searches return
    // npos and the whole text must go. The 'l' and 'b' rows show that the mode letter is raised
    // before it is compared.
    const Case cases[] = {
        {"all markers removed", 'A', '~', "~O~K", "OK"},
        {"two in a row show nothing", 'A', '~', "~~", ""},
        {"lower-case mode letter", 'l', ' ', "  x ", "x "},
        {"leading", 'L', ' ', "  x  ", "x  "},
        {"trailing", 'R', ' ', "  x  ", "  x"},
        {"both", 'B', ' ', "  x  ", "x"},
        {"both, only the character", 'b', ' ', "    ", ""},
        {"leading, only the character", 'L', '0', "000", ""},
        {"trailing, only the character", 'R', '0', "000", ""},
        {"inner kept by both", 'B', '-', "-a-b-", "a-b"},
        {"unknown mode", 'X', ' ', "  x  ", "  x  "},
        {"empty text", 'A', '~', "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stripChar(c.mode, c.character, c.text), c.expected);
    }
}

TEST_F(StringsTest, IntegersToAndFromText) {
    EXPECT_EQ(intToStr(-42), "-42");
    EXPECT_EQ(intToStr(0), "0");
    EXPECT_EQ(intToStr(2147483647), "2147483647");
    // The smallest value is built by subtraction because in -2147483648 the minus applies to
    // 2147483648, which is too large for a 32-bit int.
    EXPECT_EQ(intToStr(-2147483647 - 1), "-2147483648");

    struct Case {
        const char* name;
        std::string text;
        bool valid;
        int32_t value;
    };
    // Both columns are needed because 0 is ambiguous: "", "-0" and "12a" all read as 0, and only
    // the valid flag separates the last. Range is judged by value and not by length, so the long
    // run of zeros passes, whereas the twenty nines are rejected at the tenth digit.
    const Case cases[] = {
        {"empty", "", true, 0},
        {"plus sign", "+7", true, 7},
        {"minus zero", "-0", true, 0},
        {"plain", "12", true, 12},
        {"leading zeros", "000000000000042", true, 42},
        {"largest", "2147483647", true, 2147483647},
        {"smallest", "-2147483648", true, -2147483647 - 1},
        {"one past largest", "2147483648", false, 0},
        {"one past smallest", "-2147483649", false, 0},
        {"far too long", "99999999999999999999", false, 0},
        {"letter after digits", "12a", false, 0},
        {"leading space", " 12", false, 0},
        {"trailing space", "12 ", false, 0},
        {"inner space", "1 000", false, 0},
        {"hex", "$1F", false, 0},
        {"sign alone", "-", false, 0},
        {"plus alone", "+", false, 0},
        {"two signs", "--5", false, 0},
        {"sign after digits", "5-", false, 0},
        {"sign in the middle", "1+2", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidInteger(c.text), c.valid);
        EXPECT_EQ(strToInt(c.text), c.value);
    }
}

// The limit is applied in different places: upperCase and stripChar cut the text, mergeWithMask
// cuts the mask that sets its length, and stringWindow clamps the width. The stripped 'x' does not
// occur in the text, so the drop to 255 comes from the cap alone.
TEST_F(StringsTest, ResultsNeverPass255Characters) {
    const std::string long_(300, 'a');
    EXPECT_EQ(upperCase(long_).size(), 255u);
    EXPECT_EQ(stripChar('A', 'x', long_).size(), 255u);
    EXPECT_EQ(mergeWithMask("", std::string(300, '#'), ' ').size(), 255u);
    EXPECT_EQ(stringWindow(long_, 1, 300, ' ').size(), 255u);
}

TEST_F(StringsTest, NumberFormatHasTheDecimalPoint) {
    // ASSERT ends the test on a null object, which the next line would otherwise dereference.
    ASSERT_NE(numberFormat, nullptr);
    EXPECT_EQ(numberFormat->decimalPoint(), '.');
    startNumberFormat();  // made afresh, as every test's start-up does
    ASSERT_NE(numberFormat, nullptr);
    EXPECT_EQ(numberFormat->decimalPoint(), '.');
}

}  // namespace
