// What each key gives as a PC keystroke, and the terminfo names of the terminal's own strings.
#include "platform/key_strings.h"

#include <array>
#include <optional>
#include <vector>

namespace {

// What a PC keyboard reports for one keystroke. Character 0 means that only the scan code tells
// the key, as in (0, 3Bh) for F1; Enter, which has a character, is (13, 1Ch).
struct Pair {
    uint8_t character;
    uint8_t scan;
};

// The enhanced keyboard's pair for each key, plain and with Shift, Ctrl or Alt held.
struct PcKey {
    // The rows of pcKeys are filled by position, so this order and that of the initialisers have
    // to change together. There is no column for combinations; pcKeyStroke picks one of the four.
    Pair plain, shift, ctrl, alt;
};

// A function key has a scan code of its own for each modifier and never a character: F1 is 3Bh,
// with Shift 54h, with Ctrl 5Eh and with Alt 68h.
constexpr PcKey functionKey(uint8_t plain, uint8_t shift, uint8_t ctrl, uint8_t alt) {
    return {{0, plain}, {0, shift}, {0, ctrl}, {0, alt}};
}

// Home ... Del keep their pair with Shift and Alt: the keyboard layer adds its offsets.
constexpr PcKey editingKey(uint8_t plain, uint8_t ctrl) {
    // Shift-Home leaves here as 47h, 256 + 71 = 327, and becomes 427 once 100 is added for Shift;
    // with Alt it becomes 407. A Shift code of its own in this row would break that sum. Ctrl-Home
    // has 77h, which gives 375 and lies outside the range that takes offsets.
    return {{0, plain}, {0, plain}, {0, ctrl}, {0, plain}};
}

// In the order of TerminalKey.
constexpr PcKey pcKeys[] = {
    functionKey(0x3B, 0x54, 0x5E, 0x68),  // F1
    functionKey(0x3C, 0x55, 0x5F, 0x69),
    functionKey(0x3D, 0x56, 0x60, 0x6A),
    functionKey(0x3E, 0x57, 0x61, 0x6B),
    functionKey(0x3F, 0x58, 0x62, 0x6C),
    functionKey(0x40, 0x59, 0x63, 0x6D),
    functionKey(0x41, 0x5A, 0x64, 0x6E),
    functionKey(0x42, 0x5B, 0x65, 0x6F),
    functionKey(0x43, 0x5C, 0x66, 0x70),
    functionKey(0x44, 0x5D, 0x67, 0x71),              // F10
    functionKey(0x85, 0x87, 0x89, 0x8B),              // F11
    functionKey(0x86, 0x88, 0x8A, 0x8C),              // F12
    editingKey(0x47, 0x77),                           // Home
    editingKey(0x48, 0x8D),                           // Up
    editingKey(0x49, 0x84),                           // PgUp
    editingKey(0x4B, 0x73),                           // Left
    editingKey(0x4C, 0x8F),                           // the keypad's centre key
    editingKey(0x4D, 0x74),                           // Right
    editingKey(0x4F, 0x75),                           // End
    editingKey(0x50, 0x91),                           // Down
    editingKey(0x51, 0x76),                           // PgDn
    editingKey(0x52, 0x92),                           // Ins
    editingKey(0x53, 0x93),                           // Del
    {{0, 0x0F}, {0, 0x0F}, {0, 0x0F}, {0, 0x0F}},     // Shift-Tab
    {{8, 0x0E}, {8, 0x0E}, {8, 0x0E}, {0, 0x0E}},     // Backspace
    {{13, 0x1C}, {13, 0x1C}, {13, 0x1C}, {0, 0x1C}},  // Enter
    {{9, 0x0F}, {0, 0x0F}, {0, 0x94}, {0, 0xA5}},     // Tab
    {{27, 0x01}, {27, 0x01}, {27, 0x01}, {0, 0x01}},  // Esc
};
// The table is indexed by TerminalKey, so it needs one row for each value up to escape, which has
// to stay the last. This stops the build when a row is missing or left over, but it can't notice
// two rows in the wrong order.
static_assert(std::size(pcKeys) == static_cast<std::size_t>(TerminalKey::escape) + 1);

// The US keyboard's scan code of each character from space to tilde.
constexpr uint8_t asciiScans[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34,
    0x35,                                                        // space ... /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,  // 0 ... 9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                    // : ... @
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // A ... Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                // [ ... `
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // a ... z
    0x1A, 0x2B, 0x1B, 0x29,                                            // { ... ~
};

// ASCII letters only. The accented letters of the code page don't count, and pcCharacterStroke has
// turned them away before ctrlPair asks.
constexpr bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Alt gives (0, scan) for the letters and punctuation keys, and its own scan codes for the
// top row: Alt-1 ... Alt-0 78h ... 81h, Alt-minus 82h, Alt-equals 83h.
Pair altPair(uint8_t scan) {
    // The twelve keys from 1 to equals have scan codes 02h to 0Dh, and adding 76h moves them to
    // 78h to 83h: 1 is 02h + 76h = 78h. Since the scan code decides and not the character, Alt
    // with an exclamation mark gives the same as Alt-1.
    if (scan >= 0x02 && scan <= 0x0D) return {0, static_cast<uint8_t>(scan + 0x76)};
    // Space keeps its character with Alt, so it has to be caught before the general return, which
    // would make it an extended key.
    if (scan == 0x39) return {' ', 0x39};
    return {0, scan};
}

// Ctrl gives the control codes: the letters 1 ... 26, and the few other keys that have one on
// a PC (Ctrl-2 is the extended 03h; Ctrl-6, Ctrl-minus, the brackets and the backslash).
std::optional<Pair> ctrlPair(uint8_t c, uint8_t scan) {
    // The low five bits number the letters in both cases: 'a' is 61h and 'A' is 41h, and both give
    // 1. The scan code is kept, so the key can still be told.
    if (isLetter(c)) return Pair{static_cast<uint8_t>(c & 0x1F), scan};
    // The labels come in pairs because a key gives two characters, with and without Shift, but
    // only one Ctrl code. The scan codes written here are those asciiScans holds for the same
    // characters, so a change there has to be repeated here.
    switch (c) {
        case '@':
        // The character is 0, so this is an extended key, 256 + 3 = 259, unlike the other results
        // of this switch.
        case '2': return Pair{0, 0x03};
        case '^':
        case '6': return Pair{0x1E, 0x07};
        case '_':
        case '-': return Pair{0x1F, 0x0C};
        case '[':
        case '{': return Pair{0x1B, 0x1A};
        case '\\':
        case '|': return Pair{0x1C, 0x2B};
        case ']':
        case '}': return Pair{0x1D, 0x1B};
        case ' ': return Pair{' ', 0x39};
        // Ctrl with another character, such as 5 or a comma, has no code. The caller makes an
        // empty keystroke of it.
        default: return std::nullopt;
    }
}

// Ties a terminfo name to a key and the modifiers held with it, a sum of shift bits with 0 for
// none. The row doesn't hold the scan code; pcKeyStroke looks it up, so pcKeys stays the one place
// where the codes are kept.
struct NameRow {
    const char* capability;
    TerminalKey key;
    uint8_t modifiers;
};

// kf13 ... are the function keys with modifiers in twelves (Shift, Ctrl, Ctrl-Shift, Alt,
// Alt-Shift) as xterm and its descendants number them; the extended names carry xterm's
// modifier digit (3 Alt, 4 Shift-Alt, 5 Ctrl, 6 Ctrl-Shift, 7 Ctrl-Alt). The Linux console
// and rxvt call their Shift-F3 ... kf13 ...; the decoder knows those sequences itself, and
// its own reading comes before the terminal's strings.
constexpr NameRow nameRows[] = {
    {"kf1", TerminalKey::f1, 0},
    {"kf2", TerminalKey::f2, 0},
    {"kf3", TerminalKey::f3, 0},
    {"kf4", TerminalKey::f4, 0},
    {"kf5", TerminalKey::f5, 0},
    {"kf6", TerminalKey::f6, 0},
    {"kf7", TerminalKey::f7, 0},
    {"kf8", TerminalKey::f8, 0},
    {"kf9", TerminalKey::f9, 0},
    {"kf10", TerminalKey::f10, 0},
    {"kf11", TerminalKey::f11, 0},
    {"kf12", TerminalKey::f12, 0},
    {"kf13", TerminalKey::f1, shiftLeft},
    {"kf14", TerminalKey::f2, shiftLeft},
    {"kf15", TerminalKey::f3, shiftLeft},
    {"kf16", TerminalKey::f4, shiftLeft},
    {"kf17", TerminalKey::f5, shiftLeft},
    {"kf18", TerminalKey::f6, shiftLeft},
    {"kf19", TerminalKey::f7, shiftLeft},
    {"kf20", TerminalKey::f8, shiftLeft},
    {"kf21", TerminalKey::f9, shiftLeft},
    {"kf22", TerminalKey::f10, shiftLeft},
    {"kf23", TerminalKey::f11, shiftLeft},
    {"kf24", TerminalKey::f12, shiftLeft},
    {"kf25", TerminalKey::f1, shiftCtrl},
    {"kf26", TerminalKey::f2, shiftCtrl},
    {"kf27", TerminalKey::f3, shiftCtrl},
    {"kf28", TerminalKey::f4, shiftCtrl},
    {"kf29", TerminalKey::f5, shiftCtrl},
    {"kf30", TerminalKey::f6, shiftCtrl},
    {"kf31", TerminalKey::f7, shiftCtrl},
    {"kf32", TerminalKey::f8, shiftCtrl},
    {"kf33", TerminalKey::f9, shiftCtrl},
    {"kf34", TerminalKey::f10, shiftCtrl},
    {"kf35", TerminalKey::f11, shiftCtrl},
    {"kf36", TerminalKey::f12, shiftCtrl},
    {"kf37", TerminalKey::f1, shiftCtrl | shiftLeft},
    {"kf38", TerminalKey::f2, shiftCtrl | shiftLeft},
    {"kf39", TerminalKey::f3, shiftCtrl | shiftLeft},
    {"kf40", TerminalKey::f4, shiftCtrl | shiftLeft},
    {"kf41", TerminalKey::f5, shiftCtrl | shiftLeft},
    {"kf42", TerminalKey::f6, shiftCtrl | shiftLeft},
    {"kf43", TerminalKey::f7, shiftCtrl | shiftLeft},
    {"kf44", TerminalKey::f8, shiftCtrl | shiftLeft},
    {"kf45", TerminalKey::f9, shiftCtrl | shiftLeft},
    {"kf46", TerminalKey::f10, shiftCtrl | shiftLeft},
    {"kf47", TerminalKey::f11, shiftCtrl | shiftLeft},
    {"kf48", TerminalKey::f12, shiftCtrl | shiftLeft},
    {"kf49", TerminalKey::f1, shiftAlt},
    {"kf50", TerminalKey::f2, shiftAlt},
    {"kf51", TerminalKey::f3, shiftAlt},
    {"kf52", TerminalKey::f4, shiftAlt},
    {"kf53", TerminalKey::f5, shiftAlt},
    {"kf54", TerminalKey::f6, shiftAlt},
    {"kf55", TerminalKey::f7, shiftAlt},
    {"kf56", TerminalKey::f8, shiftAlt},
    {"kf57", TerminalKey::f9, shiftAlt},
    {"kf58", TerminalKey::f10, shiftAlt},
    {"kf59", TerminalKey::f11, shiftAlt},
    {"kf60", TerminalKey::f12, shiftAlt},
    {"kf61", TerminalKey::f1, shiftAlt | shiftLeft},
    {"kf62", TerminalKey::f2, shiftAlt | shiftLeft},
    {"kf63", TerminalKey::f3, shiftAlt | shiftLeft},
    {"khome", TerminalKey::home, 0},
    {"kcuu1", TerminalKey::up, 0},
    {"kpp", TerminalKey::pageUp, 0},
    {"kcub1", TerminalKey::left, 0},
    {"kb2", TerminalKey::begin, 0},
    {"kcuf1", TerminalKey::right, 0},
    {"kend", TerminalKey::end, 0},
    {"kcud1", TerminalKey::down, 0},
    {"knp", TerminalKey::pageDown, 0},
    {"kich1", TerminalKey::insert, 0},
    {"kdch1", TerminalKey::del, 0},
    {"ka1", TerminalKey::home, 0},
    {"ka3", TerminalKey::pageUp, 0},
    {"kc1", TerminalKey::end, 0},
    {"kc3", TerminalKey::pageDown, 0},
    {"kcbt", TerminalKey::backTab, 0},
    {"kbs", TerminalKey::backspace, 0},
    {"kent", TerminalKey::enter, 0},
    {"kHOM", TerminalKey::home, shiftLeft},
    {"kri", TerminalKey::up, shiftLeft},
    {"kPRV", TerminalKey::pageUp, shiftLeft},
    {"kLFT", TerminalKey::left, shiftLeft},
    {"kRIT", TerminalKey::right, shiftLeft},
    {"kEND", TerminalKey::end, shiftLeft},
    {"kind", TerminalKey::down, shiftLeft},
    {"kNXT", TerminalKey::pageDown, shiftLeft},
    {"kIC", TerminalKey::insert, shiftLeft},
    {"kDC", TerminalKey::del, shiftLeft},
    {"kUP", TerminalKey::up, shiftLeft},
    {"kDN", TerminalKey::down, shiftLeft},
    {"kUP3", TerminalKey::up, shiftAlt},
    {"kUP4", TerminalKey::up, shiftAlt | shiftLeft},
    {"kUP5", TerminalKey::up, shiftCtrl},
    {"kUP6", TerminalKey::up, shiftCtrl | shiftLeft},
    {"kUP7", TerminalKey::up, shiftCtrl | shiftAlt},
    {"kDN3", TerminalKey::down, shiftAlt},
    {"kDN4", TerminalKey::down, shiftAlt | shiftLeft},
    {"kDN5", TerminalKey::down, shiftCtrl},
    {"kDN6", TerminalKey::down, shiftCtrl | shiftLeft},
    {"kDN7", TerminalKey::down, shiftCtrl | shiftAlt},
    {"kLFT3", TerminalKey::left, shiftAlt},
    {"kLFT4", TerminalKey::left, shiftAlt | shiftLeft},
    {"kLFT5", TerminalKey::left, shiftCtrl},
    {"kLFT6", TerminalKey::left, shiftCtrl | shiftLeft},
    {"kLFT7", TerminalKey::left, shiftCtrl | shiftAlt},
    {"kRIT3", TerminalKey::right, shiftAlt},
    {"kRIT4", TerminalKey::right, shiftAlt | shiftLeft},
    {"kRIT5", TerminalKey::right, shiftCtrl},
    {"kRIT6", TerminalKey::right, shiftCtrl | shiftLeft},
    {"kRIT7", TerminalKey::right, shiftCtrl | shiftAlt},
    {"kHOM3", TerminalKey::home, shiftAlt},
    {"kHOM4", TerminalKey::home, shiftAlt | shiftLeft},
    {"kHOM5", TerminalKey::home, shiftCtrl},
    {"kHOM6", TerminalKey::home, shiftCtrl | shiftLeft},
    {"kHOM7", TerminalKey::home, shiftCtrl | shiftAlt},
    {"kEND3", TerminalKey::end, shiftAlt},
    {"kEND4", TerminalKey::end, shiftAlt | shiftLeft},
    {"kEND5", TerminalKey::end, shiftCtrl},
    {"kEND6", TerminalKey::end, shiftCtrl | shiftLeft},
    {"kEND7", TerminalKey::end, shiftCtrl | shiftAlt},
    {"kPRV3", TerminalKey::pageUp, shiftAlt},
    {"kPRV4", TerminalKey::pageUp, shiftAlt | shiftLeft},
    {"kPRV5", TerminalKey::pageUp, shiftCtrl},
    {"kPRV6", TerminalKey::pageUp, shiftCtrl | shiftLeft},
    {"kPRV7", TerminalKey::pageUp, shiftCtrl | shiftAlt},
    {"kNXT3", TerminalKey::pageDown, shiftAlt},
    {"kNXT4", TerminalKey::pageDown, shiftAlt | shiftLeft},
    {"kNXT5", TerminalKey::pageDown, shiftCtrl},
    {"kNXT6", TerminalKey::pageDown, shiftCtrl | shiftLeft},
    {"kNXT7", TerminalKey::pageDown, shiftCtrl | shiftAlt},
    {"kIC3", TerminalKey::insert, shiftAlt},
    {"kIC4", TerminalKey::insert, shiftAlt | shiftLeft},
    {"kIC5", TerminalKey::insert, shiftCtrl},
    {"kIC6", TerminalKey::insert, shiftCtrl | shiftLeft},
    {"kIC7", TerminalKey::insert, shiftCtrl | shiftAlt},
    {"kDC3", TerminalKey::del, shiftAlt},
    {"kDC4", TerminalKey::del, shiftAlt | shiftLeft},
    {"kDC5", TerminalKey::del, shiftCtrl},
    {"kDC6", TerminalKey::del, shiftCtrl | shiftLeft},
    {"kDC7", TerminalKey::del, shiftCtrl | shiftAlt},
};

}  // namespace

// Gives the keystroke for a key that isn't typed text. The key is used as an index without a
// check, so it must be one of the values of TerminalKey.
KeyStroke pcKeyStroke(TerminalKey key, uint8_t modifiers) {
    const PcKey& k = pcKeys[static_cast<std::size_t>(key)];
    // Only one modifier picks the column: Alt before Ctrl before Shift. Ctrl-Shift-F1 therefore
    // takes the Ctrl code 5Eh, and Ctrl-Alt-F1 takes the Alt code 68h.
    const Pair& p = (modifiers & shiftAlt)                   ? k.alt
                    : (modifiers & shiftCtrl)                ? k.ctrl
                    : (modifiers & (shiftLeft | shiftRight)) ? k.shift
                                                             : k.plain;
    // All the modifiers are passed on, also those that didn't choose the column. Home and its
    // neighbours depend on it, because their pair is the same with Shift as without, and only the
    // modifiers tell the two apart.
    return {p.character, p.scan, modifiers};
}

// Gives the keystroke for a typed character, which is a code of page 437 and not Unicode. An empty
// keystroke means that a PC has no such key.
KeyStroke pcCharacterStroke(uint8_t character, uint8_t modifiers) {
    // asciiScans covers 20h to 7Eh only, so this test also guards the index below. The accented
    // letters and the other characters above 7Eh end up here.
    if (character < 0x20 || character > 0x7E) {
        // Alt or Ctrl with such a character has no PC code: é is 130, and Alt-é gives the empty
        // keystroke, so no key comes of it.
        if (modifiers & (shiftAlt | shiftCtrl)) return {};
        // Scan code 0 marks the character as typed. Alpha is E0h, and with a scan code beside it
        // it would be taken for an extended key.
        return {character, 0, modifiers};
    }
    // The table starts at space: 'a' is 61h, so its index is 65 and its scan code 1Eh.
    const uint8_t scan = asciiScans[character - 0x20];
    // Alt comes before Ctrl, as in pcKeyStroke. Ctrl-Alt-J is therefore (0, 24h), 256 + 36 = 292,
    // and not control code 10.
    if (modifiers & shiftAlt) {
        const Pair p = altPair(scan);
        return {p.character, p.scan, modifiers};
    }
    if (modifiers & shiftCtrl) {
        const auto p = ctrlPair(character, scan);
        if (!p) return {};
        return {p->character, p->scan, modifiers};
    }
    // Shift needs no step of its own, because the character already shows it: 'A' and 'a' come in
    // as 41h and 61h and share scan code 1Eh.
    return {character, scan, modifiers};
}

// The names with their finished keystrokes, in the order of nameRows. A name can be looked up by a
// plain search, since none appears twice.
std::span<const TerminalKeyName> terminalKeyNames() {
    // Static, because the span returned below only points into the vector: a local one would be
    // gone when the function returns. It is built on the first call and never changes afterwards,
    // so spans from earlier calls stay valid.
    static const std::vector<TerminalKeyName> names = [] {
        std::vector<TerminalKeyName> out;
        out.reserve(std::size(nameRows));
        for (const NameRow& row : nameRows) {
            // kf13 is F1 with shiftLeft and becomes (0, 54h) with shiftLeft kept. kHOM becomes (0,
            // 47h) with shiftLeft, the plain scan code, and still needs the offset for Shift.
            out.push_back({row.capability, pcKeyStroke(row.key, row.modifiers)});
        }
        return out;
    }();
    return names;
}
