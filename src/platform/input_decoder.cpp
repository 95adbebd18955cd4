// The terminal's key and mouse reports, byte by byte. Each step looks at the front of the
// waiting bytes and either recognises one whole report, asks for more bytes, or drops what
// cannot be a report, so that garbage never holds up the keys behind it.
#include "platform/input_decoder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/code_page.h"
#include "platform/locale_encoding.h"

namespace {

constexpr char escapeByte = 0x1B;
constexpr int maxParameters = 8;
constexpr int maxNumber = 1000000;

enum class Status {
    complete,    // `length` bytes make one report (which may still be ignored)
    incomplete,  // the bytes so far begin a report: wait for more
    drop,        // `length` bytes are no report of any kind
    overlong,    // a control sequence too long to be one: drop it and what follows of it
};

struct MouseReport {
    int code = 0;  // the terminal's button byte: buttons, motion 32, wheel 64
    int column = 0;
    int row = 0;
    bool release = false;  // the SGR form's 'm'
};

struct Match {
    Status status = Status::drop;
    std::size_t length = 1;
    enum class What {
        nothing,
        key,
        namedKey,
        mouse,
        refused,
        pasteStart,
        pasteEnd
    } what = What::nothing;
    KeyStroke key{};
    TerminalKey named = TerminalKey::escape;
    uint8_t modifiers = 0;
    MouseReport mouse{};
    char32_t codePoint = 0;
};

Match waitForMore() { return {.status = Status::incomplete, .length = 0}; }
Match dropBytes(std::size_t length) { return {.status = Status::drop, .length = length}; }
Match ignored(std::size_t length) { return {.status = Status::complete, .length = length}; }

Match keyMatch(std::size_t length, KeyStroke key) {
    return {.status = Status::complete, .length = length, .what = Match::What::key, .key = key};
}

Match namedMatch(std::size_t length, TerminalKey named, uint8_t modifiers = 0) {
    return {.status = Status::complete,
            .length = length,
            .what = Match::What::namedKey,
            .named = named,
            .modifiers = modifiers};
}

Match markMatch(std::size_t length, Match::What mark) {
    return {.status = Status::complete, .length = length, .what = mark};
}

Match mouseMatch(std::size_t length, MouseReport report) {
    return {
        .status = Status::complete, .length = length, .what = Match::What::mouse, .mouse = report};
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8); Meta counts as Alt.
uint8_t modifiersOf(int parameter) {
    if (parameter < 2) return 0;
    const int bits = parameter - 1;
    uint8_t result = 0;
    if (bits & 1) result |= shiftLeft;
    if (bits & (2 | 8)) result |= shiftAlt;
    if (bits & 4) result |= shiftCtrl;
    return result;
}

bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// A character arriving with modifiers, from ESC + key or from the extended key reports
// (CSI c ; m u and CSI 27 ; m ; c ~).
Match characterMatch(std::size_t length, int character, uint8_t modifiers) {
    switch (character) {
        case 8:
        case 0x7F: return namedMatch(length, TerminalKey::backspace, modifiers);
        case 9: return namedMatch(length, TerminalKey::tab, modifiers);
        case 13: return namedMatch(length, TerminalKey::enter, modifiers);
        case 27: return namedMatch(length, TerminalKey::escape, modifiers);
        default: break;
    }
    if (character >= 0 && character < 0x20) {
        return keyMatch(length, pcCharacterStroke(static_cast<uint8_t>(character + 0x40),
                                                  modifiers | shiftCtrl));
    }
    if (character >= 0x20 && character <= 0x7E) {
        return keyMatch(length, pcCharacterStroke(static_cast<uint8_t>(character), modifiers));
    }
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    if (character >= 0x80 && character <= 0x10FFFF && !surrogate &&
        !(modifiers & (shiftAlt | shiftCtrl))) {
        const auto code = unicodeToCodePage(static_cast<char32_t>(character));
        if (code && *code >= 0x20) return keyMatch(length, {*code, 0, modifiers});
        return {.status = Status::complete,
                .length = length,
                .what = Match::What::refused,
                .codePoint = static_cast<char32_t>(character)};
    }
    return ignored(length);
}

// A single byte that is not ESC and not part of UTF-8. A control code is its key with Ctrl
// (1 is Ctrl-A, 1Ch Ctrl-backslash), but for the four keys of their own; 0 comes from
// Ctrl-Space far more often than from Ctrl-2, and is a space as on the PC.
Match controlOrAscii(unsigned char c) {
    switch (c) {
        case 0x08:
        case 0x7F: return namedMatch(1, TerminalKey::backspace);
        case 0x09: return namedMatch(1, TerminalKey::tab);
        case 0x0D: return namedMatch(1, TerminalKey::enter);
        case 0x00: return keyMatch(1, pcCharacterStroke(' ', shiftCtrl));
        default: break;
    }
    if (c < 0x20) return keyMatch(1, pcCharacterStroke(static_cast<uint8_t>(c + 0x40), shiftCtrl));
    return keyMatch(1, pcCharacterStroke(c));
}

// Typed text: one UTF-8 character, strictly formed.
Match matchUtf8(std::string_view bytes, bool final) {
    const Utf8Character c = decodeUtf8(bytes);
    switch (c.status) {
        case Utf8Character::Status::character:
            return characterMatch(c.length, static_cast<int>(c.codePoint), 0);
        case Utf8Character::Status::truncated: return final ? dropBytes(c.length) : waitForMore();
        case Utf8Character::Status::malformed: break;
    }
    return dropBytes(c.length);  // the next byte starts afresh
}

// The terminal's own strings, longest first among those that match.
Match matchTerminalString(const std::vector<TerminalKeyString>& keys, std::string_view bytes,
                          bool final) {
    const TerminalKeyString* best = nullptr;
    bool longerPossible = false;
    for (const TerminalKeyString& k : keys) {
        if (bytes.starts_with(k.bytes)) {
            if (!best || k.bytes.size() > best->bytes.size()) best = &k;
        } else if (k.bytes.size() > bytes.size() && std::string_view(k.bytes).starts_with(bytes)) {
            longerPossible = true;
        }
    }
    if (longerPossible && !final) return waitForMore();
    if (best) return keyMatch(best->bytes.size(), best->key);
    return dropBytes(0);  // no match: length 0 tells the caller to go on
}

// A parsed control sequence: ESC [, a private marker, numbers, intermediates, a final byte.
struct ControlSequence {
    char marker = 0;
    int parameters[maxParameters] = {};
    int count = 0;
    bool unusual = false;  // sub-parameters, too many numbers or markers in the middle
    std::string_view intermediates;
    char final = 0;
};

int parameter(const ControlSequence& s, int index, int fallback) {
    return index < s.count ? s.parameters[index] : fallback;
}

// The keys of the VT220 numbering, ESC [ n ~. 25 ... 34 are what the Linux console and rxvt
// send for Shift-F3 ... Shift-F10.
bool tildeKey(int number, TerminalKey& key, uint8_t& extra) {
    using K = TerminalKey;
    struct Row {
        int number;
        TerminalKey key;
        bool shifted;
    };
    static constexpr Row rows[] = {
        {1, K::home, false},   {2, K::insert, false},   {3, K::del, false},  {4, K::end, false},
        {5, K::pageUp, false}, {6, K::pageDown, false}, {7, K::home, false}, {8, K::end, false},
        {11, K::f1, false},    {12, K::f2, false},      {13, K::f3, false},  {14, K::f4, false},
        {15, K::f5, false},    {17, K::f6, false},      {18, K::f7, false},  {19, K::f8, false},
        {20, K::f9, false},    {21, K::f10, false},     {23, K::f11, false}, {24, K::f12, false},
        {25, K::f3, true},     {26, K::f4, true},       {28, K::f5, true},   {29, K::f6, true},
        {31, K::f7, true},     {32, K::f8, true},       {33, K::f9, true},   {34, K::f10, true},
    };
    for (const Row& row : rows) {
        if (row.number == number) {
            key = row.key;
            extra = row.shifted ? shiftLeft : 0;
            return true;
        }
    }
    return false;
}

// The keys named by a final letter: ESC [ X, ESC [ 1 ; m X, ESC O X.
bool letterKey(char final, TerminalKey& key) {
    using K = TerminalKey;
    switch (final) {
        case 'A': key = K::up; return true;
        case 'B': key = K::down; return true;
        case 'C': key = K::right; return true;
        case 'D': key = K::left; return true;
        case 'E': key = K::begin; return true;
        case 'F': key = K::end; return true;
        case 'G': key = K::begin; return true;  // the Linux console's keypad 5
        case 'H': key = K::home; return true;
        case 'P': key = K::f1; return true;
        case 'Q': key = K::f2; return true;
        case 'R': key = K::f3; return true;
        case 'S': key = K::f4; return true;
        case 'Z': key = K::backTab; return true;
        default: return false;
    }
}

// rxvt's arrows: ESC [ a ... with Shift, ESC O a ... with Ctrl.
bool rxvtArrow(char final, TerminalKey& key) {
    switch (final) {
        case 'a': key = TerminalKey::up; return true;
        case 'b': key = TerminalKey::down; return true;
        case 'c': key = TerminalKey::right; return true;
        case 'd': key = TerminalKey::left; return true;
        default: return false;
    }
}

Match interpretControlSequence(const ControlSequence& s, std::size_t length) {
    if (s.unusual) return dropBytes(length);
    if (s.marker == '<') {
        if ((s.final != 'M' && s.final != 'm') || s.count != 3 || !s.intermediates.empty()) {
            return dropBytes(length);
        }
        return mouseMatch(length,
                          {s.parameters[0], s.parameters[1], s.parameters[2], s.final == 'm'});
    }
    if (s.marker != 0) return dropBytes(length);  // answers to queries we never make
    TerminalKey key{};
    uint8_t extra = 0;
    if (s.intermediates.empty()) {
        const uint8_t modifiers = modifiersOf(parameter(s, 1, 1));
        switch (s.final) {
            case '~':
                if (s.count == 1 && s.parameters[0] == 200) {
                    return markMatch(length, Match::What::pasteStart);
                }
                if (s.count == 3 && s.parameters[0] == 27) {
                    return characterMatch(length, s.parameters[2], modifiersOf(s.parameters[1]));
                }
                if (s.count >= 1 && tildeKey(s.parameters[0], key, extra)) {
                    return namedMatch(length, key, modifiers | extra);
                }
                return dropBytes(length);  // a paste's end mark outside a paste and the like
            case '^':                      // rxvt: Ctrl, and Ctrl-Shift with '@'
            case '@':
                if (s.count == 1 && tildeKey(s.parameters[0], key, extra)) {
                    return namedMatch(length, key,
                                      shiftCtrl | extra | (s.final == '@' ? shiftLeft : 0));
                }
                return dropBytes(length);
            case '$':  // rxvt: Shift
                if (s.count == 1 && tildeKey(s.parameters[0], key, extra)) {
                    return namedMatch(length, key, shiftLeft);
                }
                return dropBytes(length);
            case 'u':
                if (s.count >= 1) return characterMatch(length, s.parameters[0], modifiers);
                return dropBytes(length);
            case 'M':  // rxvt's decimal mouse report: button byte + 32, column, row
                if (s.count == 3) {
                    return mouseMatch(
                        length, {s.parameters[0] - 32, s.parameters[1], s.parameters[2], false});
                }
                return dropBytes(length);
            default: break;
        }
        if (letterKey(s.final, key)) {
            if (key == TerminalKey::backTab) return namedMatch(length, key, modifiers | shiftLeft);
            return namedMatch(length, key, modifiers);
        }
        if (s.count == 0 && rxvtArrow(s.final, key)) return namedMatch(length, key, shiftLeft);
    }
    return dropBytes(length);  // focus reports and the rest
}

// ESC [ M and three bytes, each 32 + a value: the button byte, the column, the row.
Match matchX10Mouse(std::string_view bytes, bool final) {
    // The button byte is never below 32; a coordinate byte below 33 is a cell beyond what
    // the form can tell (some terminals send 0 there), and the report is dropped whole.
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[3]) < 0x20) return dropBytes(3);
    if (bytes.size() < 6) return final ? dropBytes(bytes.size()) : waitForMore();
    const auto value = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]) - 32; };
    return mouseMatch(6, {value(3), value(4), value(5), false});
}

// ESC [ [ A ... ESC [ [ E: the Linux console's F1 ... F5.
Match matchLinuxConsoleKey(std::string_view bytes, bool final, Match altBracket) {
    if (bytes.size() == 3) return final ? altBracket : waitForMore();
    if (bytes[3] >= 'A' && bytes[3] <= 'E') {
        return namedMatch(
            4, static_cast<TerminalKey>(static_cast<int>(TerminalKey::f1) + (bytes[3] - 'A')));
    }
    return dropBytes(3);
}

// A new parameter, 0 until its digits come; one past the most kept makes the sequence unusual.
void startParameter(ControlSequence& s) {
    if (s.count == maxParameters) {
        s.unusual = true;
    } else {
        s.parameters[s.count++] = 0;
    }
}

// Reads the parameter bytes from i on into s (numbers and ';'; any other makes it unusual)
// and leaves i after them. Answers the match when the sequence has grown too long.
std::optional<Match> readParameters(std::string_view bytes, std::size_t& i, ControlSequence& s) {
    const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    bool inNumber = false;
    for (; i < bytes.size() && byteAt(i) >= 0x30 && byteAt(i) <= 0x3F; ++i) {
        const unsigned char c = byteAt(i);
        if (c >= '0' && c <= '9') {
            if (!inNumber) {
                startParameter(s);
                inNumber = true;
            }
            if (!s.unusual) {
                int& n = s.parameters[s.count - 1];
                n = std::min(maxNumber, n * 10 + (c - '0'));
            }
        } else if (c == ';') {
            if (!inNumber) startParameter(s);  // an empty number stands for its default
            inNumber = false;
        } else {
            s.unusual = true;
        }
        if (i + 1 >= InputDecoder::maxSequenceBytes)
            return Match{.status = Status::overlong, .length = i + 1};
    }
    return std::nullopt;
}

Match matchControlSequence(std::string_view bytes, bool final) {
    const auto altBracket = [] { return keyMatch(2, pcCharacterStroke('[', shiftAlt)); };
    if (bytes.size() == 2) return final ? altBracket() : waitForMore();
    if (bytes[2] == 'M') return matchX10Mouse(bytes, final);
    if (bytes[2] == '[') return matchLinuxConsoleKey(bytes, final, altBracket());
    ControlSequence s;
    std::size_t i = 2;
    const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    if (byteAt(i) >= '<' && byteAt(i) <= '?') s.marker = static_cast<char>(bytes[i++]);
    if (const std::optional<Match> overlong = readParameters(bytes, i, s)) return *overlong;
    // rxvt ends its shifted keys with '$', which is otherwise an intermediate byte.
    if (s.marker == 0 && i < bytes.size() && bytes[i] == '$') {
        s.final = '$';
        return interpretControlSequence(s, i + 1);
    }
    const std::size_t intermediatesFrom = i;
    for (; i < bytes.size() && byteAt(i) >= 0x20 && byteAt(i) <= 0x2F; ++i) {
        if (i + 1 >= InputDecoder::maxSequenceBytes)
            return {.status = Status::overlong, .length = i + 1};
    }
    // A parameter byte after an intermediate one (ESC [ < 0 ; - 5 ; - 5 M: a negative cell)
    // makes no sequence anyone sends on purpose, but the sequence still runs to its final
    // byte: swallowed whole, none of it is typed.
    bool malformed = false;
    for (; i < bytes.size() && byteAt(i) >= 0x20 && byteAt(i) <= 0x3F; ++i) {
        malformed = true;
        if (i + 1 >= InputDecoder::maxSequenceBytes)
            return {.status = Status::overlong, .length = i + 1};
    }
    if (i >= bytes.size()) return final ? dropBytes(bytes.size()) : waitForMore();
    if (malformed && isFinalByte(byteAt(i))) return dropBytes(i + 1);
    if (!isFinalByte(byteAt(i))) {
        // Broken off by a byte that belongs to the next report: drop what came before it.
        if (i == 2) return altBracket();
        return dropBytes(i);
    }
    s.intermediates = bytes.substr(intermediatesFrom, i - intermediatesFrom);
    s.final = bytes[i];
    return interpretControlSequence(s, i + 1);
}

// The keypad in application mode: ESC O j ... ESC O y and the like.
bool keypadCharacter(char final, KeyStroke& key) {
    struct Row {
        char final;
        uint8_t character;
        uint8_t scan;
    };
    static constexpr Row rows[] = {
        {'j', '*', 0x37}, {'k', '+', 0x4E}, {'l', ',', 0x53}, {'m', '-', 0x4A}, {'n', '.', 0x53},
        {'o', '/', 0x35}, {'p', '0', 0x52}, {'q', '1', 0x4F}, {'r', '2', 0x50}, {'s', '3', 0x51},
        {'t', '4', 0x4B}, {'u', '5', 0x4C}, {'v', '6', 0x4D}, {'w', '7', 0x47}, {'x', '8', 0x48},
        {'y', '9', 0x49}, {'X', '=', 0x0D}, {' ', ' ', 0x39},
    };
    for (const Row& row : rows) {
        if (row.final == final) {
            key = {row.character, row.scan, 0};
            return true;
        }
    }
    return false;
}

// ESC O, optionally a modifier digit (ESC O 5 A from older terminals), and a final byte.
Match matchSs3(std::string_view bytes, bool final) {
    const auto altO = [] { return keyMatch(2, pcCharacterStroke('O', shiftAlt)); };
    if (bytes.size() == 2) return final ? altO() : waitForMore();
    // Older terminals put the modifier in: ESC O 5 A, or ESC O 1 ; 5 A. It is the last number.
    constexpr std::size_t longest = 8;
    std::size_t i = 2;
    int modifier = 0;
    for (; i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'); ++i) {
        if (i + 1 >= longest) return {.status = Status::overlong, .length = i + 1};
        modifier = bytes[i] == ';' ? 0 : modifier * 10 + (bytes[i] - '0');
    }
    if (i >= bytes.size()) return final ? dropBytes(bytes.size()) : waitForMore();
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c > 0x7E) return i == 2 ? altO() : dropBytes(i);
    const std::size_t length = i + 1;
    const uint8_t modifiers = modifiersOf(modifier);
    TerminalKey key{};
    KeyStroke stroke{};
    const char f = static_cast<char>(c);
    if (f == 'M') return namedMatch(length, TerminalKey::enter, modifiers);
    if (f == 'I') return namedMatch(length, TerminalKey::tab, modifiers);
    if (letterKey(f, key)) {
        if (key == TerminalKey::backTab) return namedMatch(length, key, modifiers | shiftLeft);
        return namedMatch(length, key, modifiers);
    }
    if (rxvtArrow(f, key)) return namedMatch(length, key, shiftCtrl);
    if (keypadCharacter(f, stroke)) {
        stroke.shift = modifiers;
        return keyMatch(length, stroke);
    }
    return dropBytes(length);
}

// What the decoder was told about the terminal.
struct Setup {
    const std::vector<TerminalKeyString>& terminalKeys;
    LocaleEncoding textEncoding;
};

// Typed text beyond ASCII.
Match matchText(const Setup& setup, std::string_view bytes, bool final) {
    if (setup.textEncoding != LocaleEncoding::latin1) return matchUtf8(bytes, final);
    const auto c = static_cast<unsigned char>(bytes[0]);
    if (c < 0xA0) return dropBytes(1);  // control codes of the 8-bit set
    return characterMatch(1, c, 0);
}

Match matchAt(const Setup& setup, std::string_view bytes, bool final);

// ESC and what follows it.
Match matchEscape(const Setup& setup, std::string_view bytes, bool final) {
    const auto escapeKey = [] { return namedMatch(1, TerminalKey::escape); };
    if (bytes.size() == 1) return final ? escapeKey() : waitForMore();
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second == '[' || second == 'O') {
        Match m = second == '[' ? matchControlSequence(bytes, final) : matchSs3(bytes, final);
        if (m.status == Status::drop || m.status == Status::overlong) {
            // A sequence we do not know may be one of the terminal's own.
            const Match own = matchTerminalString(setup.terminalKeys, bytes, final);
            if (own.status == Status::incomplete || own.length > 0) return own;
        }
        return m;
    }
    if (second == escapeByte) {
        // ESC before a whole key sequence is that key with Alt; otherwise two Escs.
        if (bytes.size() == 2) return final ? escapeKey() : waitForMore();
        if (bytes[2] != '[' && bytes[2] != 'O') return escapeKey();
        Match inner = matchAt(setup, bytes.substr(1), final);
        if (inner.status == Status::incomplete) return inner;
        if (inner.status == Status::complete && inner.what == Match::What::namedKey) {
            inner.length += 1;
            inner.modifiers |= shiftAlt;
            return inner;
        }
        return escapeKey();
    }
    const Match own = matchTerminalString(setup.terminalKeys, bytes, final);
    if (own.status == Status::incomplete || own.length > 0) return own;
    switch (second) {
        case 0x08:
        case 0x7F: return namedMatch(2, TerminalKey::backspace, shiftAlt);
        case 0x09: return namedMatch(2, TerminalKey::tab, shiftAlt);
        case 0x0D: return namedMatch(2, TerminalKey::enter, shiftAlt);
        default: break;
    }
    if (second >= 0x20 && second <= 0x7E) return keyMatch(2, pcCharacterStroke(second, shiftAlt));
    if (second < 0x20) {
        return keyMatch(
            2, pcCharacterStroke(static_cast<uint8_t>(second + 0x40), shiftAlt | shiftCtrl));
    }
    if (second >= 0x80) {
        // Alt with a character the PC keyboard had no Alt code for: nothing, as there.
        const Match typed = matchText(setup, bytes.substr(1), final);
        if (typed.status == Status::incomplete) return typed;
        if (typed.status == Status::complete) return ignored(1 + typed.length);
    }
    return escapeKey();  // Esc, and the byte after it is read afresh
}

Match matchAt(const Setup& setup, std::string_view bytes, bool final) {
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == escapeByte) return matchEscape(setup, bytes, final);
    if (first >= 0x80) return matchText(setup, bytes, final);
    return controlOrAscii(first);
}

// Inside a paste everything is text up to the end mark: line breaks and Tabs stay keys of
// their own for the form to place, any other control byte is dropped.
Match matchPasted(const Setup& setup, std::string_view bytes, bool final) {
    constexpr std::string_view endMark = "\x1b[201~";
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (first == escapeByte) {
        if (bytes.starts_with(endMark)) return markMatch(endMark.size(), Match::What::pasteEnd);
        // Part of the end mark: wait for the rest; a paste ended by silence drops it.
        if (endMark.starts_with(bytes)) return final ? dropBytes(bytes.size()) : waitForMore();
        return dropBytes(1);
    }
    if (first == '\r') {
        // CR LF is one line break; a CR at the end of a read waits to see whether LF follows.
        if (bytes.size() == 1 && !final) return waitForMore();
        return namedMatch(bytes.size() > 1 && bytes[1] == '\n' ? 2 : 1, TerminalKey::enter);
    }
    if (first == '\n') return namedMatch(1, TerminalKey::enter);
    if (first == '\t') return namedMatch(1, TerminalKey::tab);
    if (first < 0x20 || first == 0x7F) return dropBytes(1);
    if (first >= 0x80) return matchText(setup, bytes, final);
    return keyMatch(1, pcCharacterStroke(first));
}

int driverButton(int terminalButton) {
    switch (terminalButton) {
        case 0: return buttonLeft;
        case 1: return buttonMiddle;
        default: return buttonRight;
    }
}

uint8_t cellByte(int value) { return static_cast<uint8_t>(std::clamp(value, 1, 255)); }

}  // namespace

InputDecoder::InputDecoder(std::vector<TerminalKeyString> keys) {
    for (TerminalKeyString& k : keys) {
        // Only multi-byte strings led by ESC: single bytes are known already, and anything
        // else would take typed text for keys.
        if (k.bytes.size() >= 2 && k.bytes.size() <= maxSequenceBytes && k.bytes[0] == escapeByte) {
            terminalKeys_.push_back(std::move(k));
        }
    }
}

void InputDecoder::feed(std::string_view bytes, int64_t nowMs) {
    if (bytes.empty()) return;
    lastFeedMs_ = nowMs;
    // In slices, so that the waiting bytes stay short however much arrives at once.
    constexpr std::size_t slice = 256;
    while (!bytes.empty()) {
        const std::string_view part = bytes.substr(0, slice);
        bytes.remove_prefix(part.size());
        pending_.append(part);
        decode(false);
    }
}

void InputDecoder::expire(int64_t nowMs) {
    const auto due = deadline();
    if (!due || nowMs < *due) return;
    decode(true);
    pending_.clear();
    skipping_ = false;
    pasteOpen_ = false;
}

std::optional<int64_t> InputDecoder::deadline() const {
    if (pasteOpen_) return lastFeedMs_ + pasteSilenceMs;
    if (pending_.empty() && !skipping_) return std::nullopt;
    return lastFeedMs_ + escapeDelayMs;
}

std::optional<InputEvent> InputDecoder::takeEvent() {
    if (events_.empty()) return std::nullopt;
    InputEvent event = events_.front();
    events_.pop_front();
    return event;
}

void InputDecoder::reset() {
    pending_.clear();
    skipping_ = false;
    pasteOpen_ = false;
    events_.clear();
    std::fill(std::begin(held_), std::end(held_), false);
}

void InputDecoder::dropSkippedBytes() {
    std::size_t n = 0;
    while (skipping_ && n < pending_.size()) {
        const auto c = static_cast<unsigned char>(pending_[n]);
        if (c >= 0x20 && c <= 0x3F) {
            ++n;
        } else {
            if (isFinalByte(c)) ++n;  // the end of the overlong sequence
            skipping_ = false;
        }
    }
    pending_.erase(0, n);
}

void InputDecoder::decode(bool final) {
    std::size_t used = 0;
    while (true) {
        if (skipping_) {
            pending_.erase(0, used);
            used = 0;
            dropSkippedBytes();
            if (skipping_) return;
        }
        if (used >= pending_.size()) break;
        const std::string_view rest = std::string_view(pending_).substr(used);
        const Setup setup{terminalKeys_, textEncoding_};
        Match m = pasteOpen_ ? matchPasted(setup, rest, final) : matchAt(setup, rest, final);
        if (m.status == Status::incomplete) break;
        m.length = std::clamp<std::size_t>(m.length, 1, rest.size());
        used += m.length;
        if (m.status == Status::overlong) skipping_ = true;
        if (m.status != Status::complete) continue;
        const uint16_t paste = pasteOpen_ ? pasteNumber_ : 0;
        switch (m.what) {
            case Match::What::key:
                m.key.paste = paste;
                if (m.key.character != 0 || m.key.scan != 0) push({.key = m.key});
                break;
            case Match::What::namedKey: {
                KeyStroke key = pcKeyStroke(m.named, m.modifiers);
                key.paste = paste;
                push({.key = key});
                break;
            }
            case Match::What::refused:
                push({.kind = InputEvent::Kind::refused, .refusedCharacter = m.codePoint});
                break;
            case Match::What::mouse:
                applyMouse(m.mouse.code, m.mouse.column, m.mouse.row, m.mouse.release);
                break;
            case Match::What::pasteStart:
                pasteOpen_ = true;
                if (++pasteNumber_ == 0) pasteNumber_ = 1;
                break;
            case Match::What::pasteEnd: pasteOpen_ = false; break;
            case Match::What::nothing: break;
        }
    }
    pending_.erase(0, used);
}

void InputDecoder::applyMouse(int code, int column, int row, bool release) {
    if (code < 0 || (code & 128) || column < 1 || row < 1) return;  // buttons 8 and on
    const int terminalButton = code & 3;
    const bool motion = (code & 32) != 0;
    const auto emit = [&](MouseTransition::Kind kind, int button) {
        if (kind == MouseTransition::Kind::press) held_[button] = true;
        if (kind == MouseTransition::Kind::release) held_[button] = false;
        InputEvent event{.kind = InputEvent::Kind::mouse,
                         .mouse = {kind, button, cellByte(column), cellByte(row)},
                         .column = column,
                         .row = row};
        push(event);
    };
    if (code & 64) {
        // The wheel: 64 up, 65 down (66 and 67 tilt it sideways, which nothing here takes).
        if (!release && !motion && terminalButton < 2) {
            emit(terminalButton == 0 ? MouseTransition::Kind::wheelUp
                                     : MouseTransition::Kind::wheelDown,
                 buttonLeft);
        }
    } else if (release && terminalButton != 3) {
        emit(MouseTransition::Kind::release, driverButton(terminalButton));
    } else if (motion) {
        emit(MouseTransition::Kind::move, buttonLeft);
    } else if (terminalButton == 3) {
        // The older form does not say which button was let go: all of those held.
        for (int button : {buttonLeft, buttonRight, buttonMiddle}) {
            if (held_[button]) emit(MouseTransition::Kind::release, button);
        }
    } else {
        emit(MouseTransition::Kind::press, driverButton(terminalButton));
    }
}

void InputDecoder::push(const InputEvent& event) {
    if (events_.size() < maxQueuedEvents) events_.push_back(event);
}
