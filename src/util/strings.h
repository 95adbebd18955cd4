// Pure functions on the byte strings the toolkit shows and edits (code page 437, at most
// 255 characters, positions 1-based), and the number-format settings of the input fields.
// Every function takes its inputs by value, returns a new string and never fails; a result
// that would pass 255 characters is cut to 255.
#pragma once

#include <cstdint>
#include <string>

#include "input/text_limit.h"
#include "platform/global_object.h"

// Justification modes.
inline constexpr uint8_t justifyLeft = 0;
inline constexpr uint8_t justifyCentre = 1;
inline constexpr uint8_t justifyRight = 2;

// Case modes; any other value leaves a text as it is.
inline constexpr uint8_t caseLower = 0;
inline constexpr uint8_t caseUpper = 1;
inline constexpr uint8_t caseProper = 2;

// The four format positions of a display mask; every other mask character is a literal.
bool isMaskFormatChar(char character);

// Exactly `width` characters: the text, then pad characters, or the text's beginning.
std::string padRight(std::string text, int width, char pad);
// Exactly `width` characters, the text placed left, centred or right; a text wider than
// the field keeps its beginning whatever the mode.
// Any other mode places the text left: no caller uses one, and the text stays readable.
std::string justify(uint8_t mode, std::string text, int width, char pad);
// The text from position `start` on, fitted to exactly `width` characters.
std::string stringWindow(std::string text, int start, int width, char pad);
// The value's characters in the mask's format positions, the mask's literals copied, and
// the pad character where the value has run out; as long as the mask.
std::string mergeWithMask(std::string value, std::string mask, char pad);

std::string changeCase(uint8_t mode, std::string text);
std::string upperCase(std::string text);
std::string lowerCase(std::string text);
// First letter of each space-separated word upper case, every other letter lower case.
std::string properCase(std::string text);

// Mode letter (either case): 'L' leading, 'R' trailing, 'B' both, 'A' every occurrence of
// the character removed; any other letter returns the text unchanged.
std::string stripChar(char mode, char character, std::string text);

// Plain decimal: an optional "-" and the digits.
std::string intToStr(int32_t value);
// The empty text, or one optional sign and digits within the signed 32-bit range.
bool isValidInteger(std::string text);
// The value of a valid integer text; 0 for the empty text and for anything invalid.
int32_t strToInt(std::string text);

class NumberFormat {
public:
    NumberFormat() = default;

    // The picture field takes it, besides the digits, in a digit position of its mask.
    char decimalPoint() const { return decimalPoint_; }

private:
    char decimalPoint_ = '.';
};

extern GlobalObject<NumberFormat> numberFormat;
// (Re)creates numberFormat.
void startNumberFormat();
