// The code page 437 table. The glyphs are those a PC display showed, taken from the code page
// chart; a library codec would turn 0x00-0x1F and 0x7F into control codes instead.
#include "platform/code_page.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<char32_t, 256> unicodeOf = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Plain ASCII for every byte: letters without their accents, corners and tees as '+'.
constexpr char asciiOf[257] =
    " oov***o#o#mfdd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";

// The terminfo acsc letter of the nearest line-drawing glyph; ' ' where there is none.
constexpr char acscOf[257] =
    "    `  ~        +,      -.+,  -."
    "                                "
    "                                "
    "                                "
    "                            }   "
    "                aaaxuuukkuxkjjjk"
    "mvwtqnttmlvwtqnvvwwmmllnnjl0    "
    "   {             gzy    f~~     ";

struct Utf8 {
    std::array<char, 4> bytes{};
    std::size_t length = 0;
};

constexpr Utf8 encode(char32_t c) {
    Utf8 u;
    if (c < 0x80) {
        u.bytes[0] = static_cast<char>(c);
        u.length = 1;
    } else if (c < 0x800) {
        u.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        u.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        u.length = 2;
    } else if (c < 0x10000) {
        u.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        u.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        u.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        u.length = 3;
    } else {
        u.bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        u.bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        u.bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        u.bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        u.length = 4;
    }
    return u;
}

constexpr std::array<Utf8, 256> utf8Table = [] {
    std::array<Utf8, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = encode(unicodeOf[i]);
    return t;
}();

// Glyphs that fonts and keyboards give for the same letters as the table's.
constexpr std::pair<char32_t, uint8_t> lookAlikes[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // ohm sign for omega
    {0x2211, 0xE4},  // n-ary sum for sigma
    {0x03D5, 0xED},  // phi symbol
    {0x2205, 0xED},  // empty set, drawn with the same glyph
    {0x2208, 0xEE},  // element of, drawn as epsilon
};

using Entry = std::pair<char32_t, uint8_t>;
constexpr std::size_t reverseSize = 255 + std::size(lookAlikes);

// Sorted by code point; 0x00 is left out since it only shows as a space.
constexpr std::array<Entry, reverseSize> reverseTable = [] {
    std::array<Entry, reverseSize> t{};
    std::size_t n = 0;
    for (std::size_t i = 1; i < 256; ++i) t[n++] = {unicodeOf[i], static_cast<uint8_t>(i)};
    for (const auto& alike : lookAlikes) t[n++] = alike;
    std::sort(t.begin(), t.end());
    return t;
}();

static_assert(std::adjacent_find(reverseTable.begin(), reverseTable.end(),
                                 [](const Entry& a, const Entry& b) {
                                     return a.first == b.first;
                                 }) == reverseTable.end(),
              "every code point names one byte");

}  // namespace

char32_t codePageToUnicode(uint8_t code) { return unicodeOf[code]; }

std::string_view utf8Of(uint8_t code) {
    const Utf8& u = utf8Table[code];
    return {u.bytes.data(), u.length};
}

void appendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
    const Utf8 u = encode(codePoint);
    out.append(u.bytes.data(), u.length);
}

std::optional<uint8_t> unicodeToCodePage(char32_t codePoint) {
    const auto it = std::lower_bound(reverseTable.begin(), reverseTable.end(), codePoint,
                                     [](const Entry& e, char32_t c) { return e.first < c; });
    if (it == reverseTable.end() || it->first != codePoint) return std::nullopt;
    return it->second;
}

NarrowGlyph narrowGlyph(uint8_t code) {
    const char letter = acscOf[code];
    return {asciiOf[code], letter == ' ' ? '\0' : letter};
}
