/*
 * Pads, justifies, masks, re-cases and strips byte strings, and converts between text and 32-bit
 * integers. The functions that take a width turn it into a length through clampWidth, while the
 * case, mask and strip functions shorten their text with capped before working on it. Letter
 * handling goes through three helpers that consult the shared characterClasses object on each
 * call, so results for the same byte can change once the keyboard layer starts. isValidInteger and
 * strToInt share one parser, so they agree on which non-empty texts are numbers.
 */
#include "util/strings.h"

#include <algorithm>
#include <optional>

#include "input/character_classes.h"

GlobalObject<NumberFormat> numberFormat;

namespace {

// Clamps while the value is still signed: cast directly, -3 would become a huge length, but here
// it gives 0, and 300 gives 255.
std::size_t clampWidth(int width) {
    return static_cast<std::size_t>(std::clamp(width, 0, static_cast<int>(maxTextLength)));
}

std::string capped(std::string text) {
    if (text.size() > maxTextLength) text.resize(maxTextLength);
    return text;
}

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// Before the keyboard layer has started there are no character classes; the ASCII letters
// are what they would hold.
uint8_t upperOf(uint8_t character) {
    if (characterClasses != nullptr) return characterClasses->toUpper(character);
    return character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
}

uint8_t lowerOf(uint8_t character) {
    if (characterClasses != nullptr) return characterClasses->toLower(character);
    return character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
}

bool isLowerLetter(uint8_t character) {
    if (characterClasses != nullptr) return characterClasses->isLower(character);
    return character >= 'a' && character <= 'z';
}

// One optional sign and digits within the signed 32-bit range; nothing for any other text,
// the empty one included.
std::optional<int32_t> integerValue(const std::string& text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) i = 1;
    // Catches the empty text, where i is still 0, and a lone sign, where i and the size are both
    // 1.
    if (i == text.size()) return std::nullopt;
    // Leading zeros may make the text long; the value is capped as soon as it leaves range.
    const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // Checking after each digit keeps the 64-bit value far from overflow. The negative limit
        // is one larger, so "-2147483648" passes and "2147483648" stops here.
        if (value > limit) return std::nullopt;
    }
    // Negated before the cast, because 2147483648 itself does not fit in int32_t.
    return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

void startNumberFormat() { numberFormat.make(); }

bool isMaskFormatChar(char character) {
    return character == '!' || character == '#' || character == '*' || character == '@';
}

std::string padRight(std::string text, int width, char pad) {
    text.resize(clampWidth(width), pad);
    return text;
}

std::string justify(uint8_t mode, std::string text, int width, char pad) {
    const std::size_t size = clampWidth(width);
    // A text that fills the field must leave here, or the unsigned subtraction below would wrap.
    if (text.size() >= size || mode == justifyLeft || mode > justifyRight) {
        return padRight(std::move(text), width, pad);
    }
    const std::size_t surplus = size - text.size();
    // Halving rounds down, so an odd pad character goes right: "ab" in width 5 has surplus 3, one
    // before and two added by the last resize.
    const std::size_t before = mode == justifyCentre ? surplus / 2 : surplus;
    std::string result(before, pad);
    result += text;
    result.resize(size, pad);
    return result;
}

std::string stringWindow(std::string text, int start, int width, char pad) {
    // A start past the end erases the whole text, leaving only pad characters; 0 and negative
    // starts erase nothing.
    if (start > 1) text.erase(0, std::min(text.size(), static_cast<std::size_t>(start - 1)));
    return padRight(std::move(text), width, pad);
}

std::string mergeWithMask(std::string value, std::string mask, char pad) {
    mask = capped(std::move(mask));
    std::string result(mask.size(), pad);
    std::size_t literals = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (isMaskFormatChar(mask[i])) {
            // Literals use up no value characters: in "##-##" the '#' at index 3 follows one
            // literal and takes value[2].
            const std::size_t j = i - literals;
            result[i] = j < value.size() ? value[j] : pad;
        } else {
            result[i] = mask[i];
            ++literals;
        }
    }
    return result;
}

std::string changeCase(uint8_t mode, std::string text) {
    switch (mode) {
        case caseLower: return lowerCase(std::move(text));
        case caseUpper: return upperCase(std::move(text));
        case caseProper: return properCase(std::move(text));
        default: return capped(std::move(text));
    }
}

std::string upperCase(std::string text) {
    text = capped(std::move(text));
    for (char& c : text) c = static_cast<char>(upperOf(static_cast<uint8_t>(c)));
    return text;
}

std::string lowerCase(std::string text) {
    text = capped(std::move(text));
    for (char& c : text) c = static_cast<char>(lowerOf(static_cast<uint8_t>(c)));
    return text;
}

std::string properCase(std::string text) {
    text = lowerCase(std::move(text));
    bool wordStart = true;
    for (char& c : text) {
        const auto byte = static_cast<uint8_t>(c);
        // The flag waits for a lower-case letter, so digits do not use it up and "3rd" becomes
        // "3Rd".
        if (wordStart && isLowerLetter(byte)) {
            c = static_cast<char>(upperOf(byte));
            wordStart = false;
        } else if (!wordStart && c == ' ') {
            wordStart = true;
        }
    }
    return text;
}

std::string stripChar(char mode, char character, std::string text) {
    text = capped(std::move(text));
    const char upperMode = static_cast<char>(upperOf(static_cast<uint8_t>(mode)));
    const bool leading = upperMode == 'L' || upperMode == 'B';
    const bool trailing = upperMode == 'R' || upperMode == 'B';
    if (upperMode == 'A') {
        std::erase(text, character);
        return text;
    }
    // When the text holds only this character the search returns npos, which min turns into the
    // full size.
    if (leading) text.erase(0, std::min(text.find_first_not_of(character), text.size()));
    if (trailing) {
        const std::size_t last = text.find_last_not_of(character);
        text.erase(last == std::string::npos ? 0 : last + 1);
    }
    return text;
}

std::string intToStr(int32_t value) { return std::to_string(value); }

// The parser rejects the empty text, so it is admitted separately.
bool isValidInteger(std::string text) { return text.empty() || integerValue(text).has_value(); }

int32_t strToInt(std::string text) { return integerValue(text).value_or(0); }
