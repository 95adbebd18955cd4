/*
 * Runs tables of edge values through the shared characterClasses object, which KeyboardFixture
 * makes anew before each test. The rows lie on both sides of the letter ranges, where an
 * off-by-one would show. Codes above 255 are included to prove that a key is classified by its
 * full 16 bits and not by its low byte.
 */
#include "input/character_classes.h"

#include <gtest/gtest.h>

#include "input/input_test_support.h"
#include "input/keyboard.h"
#include "platform/scripted_platform.h"

namespace {

using CharacterClassesTest = KeyboardFixture;

TEST_F(CharacterClassesTest, Tests) {
    struct Case {
        const char* name;
        uint16_t value;
        bool lower, letter, punctuation;
    };
    // 353 is 256 + 97 and 97 is 'a'; Alt-Z is 256 + 44 and 44 is the comma. Cut to a byte before
    // the lookup, they would pass as a letter and as punctuation.
    const Case cases[] = {
        {"a", 'a', true, true, false},
        {"z", 'z', true, true, false},
        {"A", 'A', false, true, false},
        {"Z", 'Z', false, true, false},
        {"@ before A", '@', false, false, false},
        {"[ after Z", '[', false, false, false},
        {"` before a", '`', false, false, false},
        {"{ after z", '{', false, false, false},
        {"extended key whose low byte is a", 353, false, false, false},
        {"Alt-Z, whose low byte is a comma", 256 + 44, false, false, false},
        {"e acute", 130, false, false, false},
        {"space", ' ', false, false, true},
        {"comma", ',', false, false, true},
        {"full stop", '.', false, false, true},
        {"colon", ':', false, false, true},
        {"semicolon", ';', false, false, true},
        {"hyphen", '-', false, false, false},
        {"exclamation mark", '!', false, false, false},
        {"0", 0, false, false, false},
        {"255", 255, false, false, false},
        {"65535", 65535, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(characterClasses->isLower(c.value), c.lower);
        EXPECT_EQ(characterClasses->isLetter(c.value), c.letter);
        EXPECT_EQ(characterClasses->isPunctuation(c.value), c.punctuation);
    }
}

TEST_F(CharacterClassesTest, CaseConversion) {
    struct Case {
        uint8_t in, upper, lower;
    };
    // 130 and 144 are the small and capital e acute of code page 437; a conversion reaching beyond
    // ASCII would turn one into the other.
    const Case cases[] = {
        {'a', 'A', 'a'}, {'z', 'Z', 'z'}, {'A', 'A', 'a'}, {'Z', 'Z', 'z'},
        {'1', '1', '1'}, {130, 130, 130}, {144, 144, 144}, {'{', '{', '{'},
        {'@', '@', '@'}, {0, 0, 0},       {255, 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.in));
        EXPECT_EQ(characterClasses->toUpper(c.in), c.upper);
        EXPECT_EQ(characterClasses->toLower(c.in), c.lower);
    }
}

TEST_F(CharacterClassesTest, HotKeysCompareCapitals) {
    struct Case {
        const char* name;
        KeyCode in, out;
    };
    // Cast to a byte too early, 353 would come back as 'A' and set off that letter's hot key.
    const Case cases[] = {
        {"a", 'a', 'A'},
        {"A", 'A', 'A'},
        {"digit", '7', '7'},
        {"e acute", 130, 130},
        {"extended key whose low byte is a", 353, 353},
        {"left click", keyLeftClick, keyLeftClick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(characterClasses->upperCaseKey(c.in), c.out);
    }
}

}  // namespace
