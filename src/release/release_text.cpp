#include "release/release_text.h"

#include <cstdint>
#include <optional>

#include "platform/code_page.h"
#include "platform/locale_encoding.h"

namespace {

constexpr char controlMark = '_';
constexpr unsigned char escape = 0x1B;

constexpr unsigned char bell = 0x07;
constexpr unsigned char tab = 0x09;
constexpr std::size_t tabWidth = 8;

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM), ESC X (SOS): a string follows, which a
// terminal takes whole (a window title, a hyperlink, a status request) and shows nothing of.
bool opensString(unsigned char byte) {
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// Where the text goes on after a string that starts at `from`: past its BEL or its ST
// (ESC \), at another ESC (which starts a sequence of its own, as a terminal takes it), or
// at the line's end.
std::size_t endOfString(std::string_view line, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte == bell) return i + 1;
        if (byte == escape) return i + 1 < line.size() && line[i + 1] == '\\' ? i + 2 : i;
    }
    return line.size();
}

// A character of a UTF-8 name as the PC set shows it; one the set lacks is marked as the
// rest of the program marks it.
char toCodePage(char32_t codePoint) {
    const std::optional<uint8_t> byte = unicodeToCodePage(codePoint);
    if (!byte) return noCodePageForm;
    // A glyph of the control range (a smiley, an arrow) is still shown as the mark: no
    // control byte ever leaves this layer.
    return isControl(*byte) ? controlMark : static_cast<char>(*byte);
}

}  // namespace

std::string cleanEntryName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    while (!name.empty()) {
        // Printable ASCII, most of every name, goes over as a run.
        std::size_t run = 0;
        while (run < name.size() && static_cast<unsigned char>(name[run]) >= 0x20 &&
               static_cast<unsigned char>(name[run]) < 0x7F)
            ++run;
        out.append(name.substr(0, run));
        name.remove_prefix(run);
        if (name.empty()) break;
        const auto lead = static_cast<unsigned char>(name.front());
        if (lead >= 0x80) {
            const Utf8Character c = decodeUtf8(name);
            if (c.status == Utf8Character::Status::character) {
                out += toCodePage(c.codePoint);
                name.remove_prefix(c.length);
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
        if (byte == tab) {
            // To the next tab stop, as a text viewer shows it.
            out.append(tabWidth - out.size() % tabWidth, ' ');
            ++i;
            continue;
        }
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
        } else if (i < line.size() && opensString(at(i))) {
            i = endOfString(line, i + 1);
        } else {
            // ESC, any intermediates, then its final byte.
            while (i < line.size() && at(i) >= 0x20 && at(i) <= 0x2F) ++i;
            if (i < line.size() && at(i) >= 0x30 && at(i) <= 0x7E) ++i;
        }
    }
    return out;
}
