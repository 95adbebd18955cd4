#include "release/release_text.h"

#include <cstdint>
#include <optional>

#include "platform/code_page.h"

namespace {

constexpr char controlMark = '_';
constexpr char noFormMark = '?';
constexpr unsigned char escape = 0x1B;

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// One UTF-8 sequence at the start of `text`: its code point and length, or nothing when the
// bytes there are not a well-formed sequence (overlong forms and surrogates included).
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};
std::optional<Decoded> decodeUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return Decoded{codePoint, length};
}

// The one place a Unicode character becomes a byte of the PC set here, so that the shared
// conversion can take its place in one edit.
char toCodePage(char32_t codePoint) {
    const std::optional<uint8_t> byte = unicodeToCodePage(codePoint);
    if (!byte) return noFormMark;
    // A glyph of the control range (a smiley, an arrow) is still shown as the mark: no
    // control byte ever leaves this layer.
    return isControl(*byte) ? controlMark : static_cast<char>(*byte);
}

}  // namespace

std::string cleanEntryName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        const auto lead = static_cast<unsigned char>(name.front());
        if (lead >= 0x80) {
            if (const std::optional<Decoded> d = decodeUtf8(name)) {
                out += toCodePage(d->codePoint);
                name.remove_prefix(d->length);
                continue;
            }
        }
        // ASCII, or a byte of an older archive's own set: PKZIP wrote code page 437.
        out += isControl(lead) ? controlMark : static_cast<char>(lead);
        name.remove_prefix(1);
    }
    return out;
}

std::string cleanDizLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(line[k]); };
    while (i < line.size()) {
        const unsigned char byte = at(i);
        if (byte != escape) {
            out += isControl(byte) ? controlMark : static_cast<char>(byte);
            ++i;
            continue;
        }
        ++i;
        if (i < line.size() && at(i) == '[') {
            // ESC [ parameters and intermediates, then one final byte in 40h-7Eh.
            ++i;
            while (i < line.size() && at(i) >= 0x20 && at(i) <= 0x3F) ++i;
            if (i < line.size() && at(i) >= 0x40 && at(i) <= 0x7E) ++i;
        } else {
            // ESC, any intermediates, then its final byte.
            while (i < line.size() && at(i) >= 0x20 && at(i) <= 0x2F) ++i;
            if (i < line.size() && at(i) >= 0x30 && at(i) <= 0x7E) ++i;
        }
    }
    return out;
}
