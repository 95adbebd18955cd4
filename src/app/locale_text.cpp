/*
 * Translates text between code page 437 and the locale's encoding one character at a time, with
 * "_" wherever the other side has no form. currentLocaleEncoding derives the encoding from the C
 * library's codeset name, and callers pass it to the two converters, which keep no state of their
 * own. Into the code page, a UTF-8 sequence goes through decodeUtf8 and then codePageByteOr; the
 * way back looks up each upper-half byte by itself. Bytes below 80h pass unchanged in both
 * directions.
 */
#include "app/locale_text.h"

#include <langinfo.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/code_page.h"

namespace {

constexpr char noForm = '_';

// "UTF-8", "utf8", "ISO-8859-1", "ISO8859-1", "iso88591": the C libraries spell them
// differently, so compare without case, "-" and "_".
std::string normalisedCodeset(const char* codeset) {
    std::string name;
    for (const char* c = codeset; *c != '\0'; ++c) {
        if (*c == '-' || *c == '_') continue;
        // tolower is undefined for negative values other than EOF, hence the unsigned step.
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return name;
}

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The code point of the strictly formed UTF-8 sequence at the start of text and its
// length; nothing for a stray, overlong, truncated or surrogate sequence.
std::optional<std::pair<char32_t, std::size_t>> decodeUtf8(std::string_view text) {
    // Reads the first byte unchecked, so text must not be empty.
    const auto lead = static_cast<uint8_t>(text[0]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    // C0h and C1h could only start overlong forms and F5h to FFh would pass 10FFFFh; these and
    // stray continuation bytes fall through to the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (!isContinuation(byte)) return std::nullopt;
        // Each continuation byte adds six bits: C3h A9h gives 03h from the lead, then (03h << 6) |
        // 29h = E9h.
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Catches the overlong forms the lead byte cannot show: E0h 80h 80h decodes to 0, below 800h.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::pair{codePoint, length};
}

char codePageByteOr(char32_t codePoint) {
    const std::optional<uint8_t> code = unicodeToCodePage(codePoint);
    return code ? static_cast<char>(*code) : noForm;
}

}  // namespace

LocaleEncoding currentLocaleEncoding() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr) return LocaleEncoding::ascii;
    const std::string name = normalisedCodeset(codeset);
    if (name == "utf8") return LocaleEncoding::utf8;
    if (name == "iso88591") return LocaleEncoding::latin1;
    return LocaleEncoding::ascii;
}

std::string codePageOfLocaleText(std::string_view text, LocaleEncoding encoding) {
    std::string converted;
    while (!text.empty()) {
        const auto byte = static_cast<uint8_t>(text[0]);
        std::size_t used = 1;
        if (byte < 0x80) {
            converted += text[0];
        } else if (encoding == LocaleEncoding::latin1) {
            converted += codePageByteOr(byte);  // a Latin-1 byte is its own code point
        } else if (encoding == LocaleEncoding::utf8) {
            if (const auto decoded = decodeUtf8(text)) {
                converted += codePageByteOr(decoded->first);
                used = decoded->second;
            } else {
                // used stays 1, so only this byte is dropped and the next is tried as a new start:
                // C3h before "z" gives "_z".
                converted += noForm;
            }
        } else {
            converted += noForm;
        }
        text.remove_prefix(used);
    }
    return converted;
}

std::string localeTextOfCodePage(std::string_view text, LocaleEncoding encoding) {
    std::string converted;
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) {
            converted += c;
        } else if (encoding == LocaleEncoding::utf8) {
            converted += utf8Of(byte);
        } else if (encoding == LocaleEncoding::latin1) {
            const char32_t codePoint = codePageToUnicode(byte);
            converted += codePoint <= 0xFF ? static_cast<char>(codePoint) : noForm;
        } else {
            converted += noForm;
        }
    }
    return converted;
}

std::string withoutControlBytes(std::string_view text) {
    std::string cleaned(text);
    for (char& c : cleaned) {
        // Compared unsigned: as a signed char, the letters from 80h up would be negative and count
        // as control bytes.
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) c = noForm;
    }
    return cleaned;
}
