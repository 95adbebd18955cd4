/*
 * Translates text between code page 437 and the locale's encoding, byte by byte or one UTF-8
 * character at a time. isUtf8 and codePageOfUtf8 both walk a text with decodeUtf8, which judges
 * only its start, and codePageOfLocaleText passes UTF-8 on to codePageOfUtf8. Bytes below 0x80 are
 * copied both ways without a table lookup. Nothing is kept between calls, but
 * currentLocaleEncoding depends on the locale then in force.
 */
#include "platform/locale_encoding.h"

#include <langinfo.h>

#include <cctype>
#include <cstdint>
#include <optional>

#include "platform/code_page.h"

namespace {

// Drops "-" and "_" and lowers the case, so "ISO-8859-1" becomes "iso88591"; codeset must not be
// null. The cast to unsigned char matters, as tolower is undefined for a negative char.
std::string normalisedCodeset(const char* codeset) {
    std::string name;
    for (const char* c = codeset; *c != '\0'; ++c) {
        if (*c == '-' || *c == '_') continue;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return name;
}

char codePageByteOr(char32_t codePoint) {
    const std::optional<uint8_t> code = unicodeToCodePage(codePoint);
    return code ? static_cast<char>(*code) : noCodePageForm;
}

}  // namespace

LocaleEncoding encodingOfCodeset(const char* codeset) {
    if (codeset == nullptr) return LocaleEncoding::ascii;
    const std::string name = normalisedCodeset(codeset);
    if (name == "utf8") return LocaleEncoding::utf8;
    // The whole name must match: "ISO-8859-15" becomes "iso885915" and ends up as ascii.
    if (name == "iso88591") return LocaleEncoding::latin1;
    return LocaleEncoding::ascii;
}

LocaleEncoding currentLocaleEncoding() { return encodingOfCodeset(nl_langinfo(CODESET)); }

Utf8Character decodeUtf8(std::string_view bytes) {
    using Status = Utf8Character::Status;
    const auto lead = static_cast<uint8_t>(bytes[0]);
    if (lead < 0x80) return {.status = Status::character, .codePoint = lead, .length = 1};
    std::size_t need = 0;
    char32_t value = 0;
    // The second byte's range also rules out overlong forms, surrogates and code points
    // beyond U+10FFFF.
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    // 0xC0 and 0xC1 are left out, as they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0F;
        // E0 9F BF would be U+07FF, which fits in two bytes.
        if (lead == 0xE0) low = 0xA0;
        // ED A0 80 would be U+D800, the first surrogate.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {.status = Status::malformed, .length = 1};
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if (i >= bytes.size()) return {.status = Status::truncated, .length = bytes.size()};
        const auto c = static_cast<uint8_t>(bytes[i]);
        const uint8_t from = i == 1 ? low : 0x80;
        const uint8_t to = i == 1 ? high : 0xBF;
        // The byte that does not fit is not counted, since it may begin the next character: E2 96
        // "z" gives length 2.
        if (c < from || c > to) return {.status = Status::malformed, .length = i};
        // Each continuation adds six bits: E2 96 91 goes 0x02, 0x96, 0x2591.
        value = (value << 6) | (c & 0x3F);
    }
    return {.status = Status::character, .codePoint = value, .length = need + 1};
}

bool isUtf8(std::string_view text) {
    while (!text.empty()) {
        const Utf8Character c = decodeUtf8(text);
        if (c.status != Utf8Character::Status::character) return false;
        text.remove_prefix(c.length);
    }
    return true;
}

CodePageText codePageOfUtf8(std::string_view text) {
    CodePageText converted;
    converted.text.reserve(text.size());
    while (!text.empty()) {
        const Utf8Character c = decodeUtf8(text);
        if (c.status != Utf8Character::Status::character) {
            // One mark per byte: the text keeps a position for each byte that stood there.
            converted.text += noCodePageForm;
            converted.wellFormed = false;
            // Not c.length: E2 96 at the end of a text is one truncated character but must leave
            // two marks.
            text.remove_prefix(1);
            continue;
        }
        if (c.codePoint < 0x80) {
            converted.text += static_cast<char>(c.codePoint);
        } else {
            const std::optional<uint8_t> code = unicodeToCodePage(c.codePoint);
            // A lacking character leaves wellFormed set, and one that occurs twice is listed
            // twice.
            if (!code) converted.lacking.push_back(c.codePoint);
            converted.text += code ? static_cast<char>(*code) : noCodePageForm;
        }
        text.remove_prefix(c.length);
    }
    return converted;
}

std::string codePageOfLocaleText(std::string_view text, LocaleEncoding encoding) {
    if (encoding == LocaleEncoding::utf8) return codePageOfUtf8(text).text;
    std::string converted;
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) {
            converted += c;
        } else if (encoding == LocaleEncoding::latin1) {
            converted += codePageByteOr(byte);  // a Latin-1 byte is its own code point
        } else {
            converted += noCodePageForm;
        }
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
            // Byte 0x98 is U+00FF and just fits; 0xB0 is U+2591, which a char would cut to 0x91.
            converted += codePoint <= 0xFF ? static_cast<char>(codePoint) : noCodePageForm;
        } else {
            converted += noCodePageForm;
        }
    }
    return converted;
}
