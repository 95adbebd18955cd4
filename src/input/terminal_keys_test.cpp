// The terminal's bytes as the program reads them: the platform's input decoder turns them into
// PC keystrokes and mouse transitions, and the keys are shown as the KeyCodes the keyboard
// makes of them. Here, beside the keyboard, so that its own keypad adjustment is the one used.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/keyboard.h"
#include "platform/input_decoder.h"

namespace {

using Events = std::vector<std::string>;

// The KeyCode the keyboard makes of a keystroke: the character, or 256 + the scan code for
// an extended key (E0h with a scan code is a grey key's prefix), adjusted on the keypad by the
// shift state the keystroke came with. A terminal's keyboard is an enhanced one.
int keyCodeOf(const KeyStroke& k) {
    const bool extended = k.character == 0 || (k.character == 0xE0 && k.scan != 0);
    if (!extended) return k.character;
    return keypadAdjusted(static_cast<KeyCode>(256 + k.scan), k.shift, true);
}

std::string describe(const InputEvent& e) {
    char text[64];
    switch (e.kind) {
        case InputEvent::Kind::key: {
            std::string s = "key " + std::to_string(keyCodeOf(e.key));
            if (e.key.shift & (shiftLeft | shiftRight)) s += " S";
            if (e.key.shift & shiftCtrl) s += " C";
            if (e.key.shift & shiftAlt) s += " A";
            if (e.key.paste != 0) s += " P" + std::to_string(e.key.paste);
            return s;
        }
        case InputEvent::Kind::refused:
            std::snprintf(text, sizeof text, "refused U+%04X",
                          static_cast<unsigned>(e.refusedCharacter));
            return text;
        case InputEvent::Kind::mouse: {
            const char* kinds[] = {"press", "release", "move", "wheel up", "wheel down"};
            const char* buttons[] = {"L", "R", "M"};
            const auto kind = static_cast<int>(e.mouse.kind);
            if (e.mouse.kind != MouseTransition::Kind::press &&
                e.mouse.kind != MouseTransition::Kind::release) {
                std::snprintf(text, sizeof text, "%s %d,%d", kinds[kind], e.column, e.row);
            } else {
                std::snprintf(text, sizeof text, "%s %s %d,%d", kinds[kind],
                              buttons[e.mouse.button], e.column, e.row);
            }
            return text;
        }
    }
    return "?";
}

Events drain(InputDecoder& d) {
    Events out;
    while (auto e = d.takeEvent()) out.push_back(describe(*e));
    return out;
}

// Everything decoded once the terminal has gone quiet.
Events decodeQuiet(std::string_view bytes, std::vector<TerminalKeyString> keys = {}) {
    InputDecoder d(std::move(keys));
    d.feed(bytes, 0);
    d.expire(1000);
    return drain(d);
}

std::string x10(int button, int column, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
}

struct Case {
    std::string bytes;
    Events expected;
};

void checkCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(decodeQuiet(c.bytes), c.expected);
    }
}

TEST(InputDecoder, PlainKeysInEveryForm) {
    checkCases({
        {"\r", {"key 13"}},
        // A terminal sends CR for Enter and LF for Ctrl-J, alone, with Alt, or in the
        // extended report of a character with modifiers.
        {"\n", {"key 10 C"}},
        {"\x1b\n", {"key 292 C A"}},
        {"\x1b\r", {"key 284 A"}},
        {"\x1b[10;5u", {"key 10 C"}},
        {"\x1b[13;5u", {"key 13 C"}},
        {"\t", {"key 9"}},
        {"\x7f", {"key 8"}},
        {"\b", {"key 8"}},
        {"\x1b", {"key 27"}},
        {"a", {"key 97"}},
        {"A", {"key 65"}},
        {" ", {"key 32"}},
        {"~", {"key 126"}},
        {"\x1b[Z", {"key 271 S"}},
        // F1 ... F4: SS3 (xterm), VT220 numbers (rxvt), the Linux console.
        {"\x1bOP", {"key 315"}},
        {"\x1bOQ", {"key 316"}},
        {"\x1bOR", {"key 317"}},
        {"\x1bOS", {"key 318"}},
        {"\x1b[11~", {"key 315"}},
        {"\x1b[12~", {"key 316"}},
        {"\x1b[13~", {"key 317"}},
        {"\x1b[14~", {"key 318"}},
        {"\x1b[[A", {"key 315"}},
        {"\x1b[[B", {"key 316"}},
        {"\x1b[[C", {"key 317"}},
        {"\x1b[[D", {"key 318"}},
        {"\x1b[[E", {"key 319"}},
        {"\x1b[15~", {"key 319"}},
        {"\x1b[17~", {"key 320"}},
        {"\x1b[18~", {"key 321"}},
        {"\x1b[19~", {"key 322"}},
        {"\x1b[20~", {"key 323"}},
        {"\x1b[21~", {"key 324"}},
        {"\x1b[23~", {"key 389"}},
        {"\x1b[24~", {"key 390"}},
        // The editing and cursor keys, normal and application forms.
        {"\x1b[H", {"key 327"}},
        {"\x1bOH", {"key 327"}},
        {"\x1b[1~", {"key 327"}},
        {"\x1b[7~", {"key 327"}},
        {"\x1b[A", {"key 328"}},
        {"\x1bOA", {"key 328"}},
        {"\x1b[5~", {"key 329"}},
        {"\x1b[D", {"key 331"}},
        {"\x1bOD", {"key 331"}},
        {"\x1b[C", {"key 333"}},
        {"\x1bOC", {"key 333"}},
        {"\x1b[F", {"key 335"}},
        {"\x1bOF", {"key 335"}},
        {"\x1b[4~", {"key 335"}},
        {"\x1b[8~", {"key 335"}},
        {"\x1b[B", {"key 336"}},
        {"\x1bOB", {"key 336"}},
        {"\x1b[6~", {"key 337"}},
        {"\x1b[2~", {"key 338"}},
        {"\x1b[3~", {"key 339"}},
        // The keypad in application mode.
        {"\x1bOM", {"key 13"}},
        {"\x1bOp", {"key 48"}},
        {"\x1bOy", {"key 57"}},
        {"\x1bOk", {"key 43"}},
        {"\x1bOm", {"key 45"}},
        {"\x1bOj", {"key 42"}},
        {"\x1bOo", {"key 47"}},
        {"\x1bOn", {"key 46"}},
    });
}

// The key table with modifiers: KeyCodes with Shift, Alt and Ctrl, by xterm's
// modifier parameter (Shift 2, Alt 3, Ctrl 5).
TEST(InputDecoder, ModifiedKeysGiveTheirTableCodes) {
    struct Row {
        const char* format;  // %d is the modifier parameter
        int shift, alt, ctrl;
    };
    const Row rows[] = {
        {"\x1b[1;%dP", 340, 360, 350},  {"\x1b[1;%dQ", 341, 361, 351},
        {"\x1b[1;%dR", 342, 362, 352},  {"\x1b[1;%dS", 343, 363, 353},
        {"\x1b[15;%d~", 344, 364, 354}, {"\x1b[17;%d~", 345, 365, 355},
        {"\x1b[18;%d~", 346, 366, 356}, {"\x1b[19;%d~", 347, 367, 357},
        {"\x1b[20;%d~", 348, 368, 358}, {"\x1b[21;%d~", 349, 369, 359},
        {"\x1b[23;%d~", 391, 395, 393}, {"\x1b[24;%d~", 392, 396, 394},
        {"\x1b[1;%dH", 427, 407, 375},  {"\x1b[1;%dA", 428, 408, 397},
        {"\x1b[5;%d~", 429, 409, 388},  {"\x1b[1;%dD", 431, 411, 371},
        {"\x1b[1;%dC", 433, 413, 372},  {"\x1b[1;%dF", 435, 415, 373},
        {"\x1b[1;%dB", 436, 416, 401},  {"\x1b[6;%d~", 437, 417, 374},
        {"\x1b[2;%d~", 438, 418, 402},  {"\x1b[3;%d~", 439, 419, 403},
        {"\x1b[1;%d~", 427, 407, 375},  {"\x1b[4;%d~", 435, 415, 373},
    };
    for (const Row& row : rows) {
        const auto withModifier = [&](int m) {
            char bytes[32];
            std::snprintf(bytes, sizeof bytes, row.format, m);
            return decodeQuiet(bytes);
        };
        SCOPED_TRACE(testing::PrintToString(std::string(row.format)));
        const std::string s = std::to_string(row.shift);
        const std::string a = std::to_string(row.alt);
        const std::string c = std::to_string(row.ctrl);
        EXPECT_EQ(withModifier(2), Events{"key " + s + " S"});
        EXPECT_EQ(withModifier(3), Events{"key " + a + " A"});
        EXPECT_EQ(withModifier(4), Events{"key " + a + " S A"});  // Alt wins
        EXPECT_EQ(withModifier(5), Events{"key " + c + " C"});
        EXPECT_EQ(withModifier(6), Events{"key " + c + " S C"});  // Ctrl over Shift
        EXPECT_EQ(withModifier(7), Events{"key " + a + " C A"});
        EXPECT_EQ(withModifier(9), Events{"key " + a + " A"});  // Meta is Alt
    }
}

TEST(InputDecoder, AltLettersInEitherCase) {
    struct Row {
        const char* letters;
        int firstCode;
    };
    const Row rows[] = {{"QWERTYUIOP", 272}, {"ASDFGHJKL", 286}, {"ZXCVBNM", 300}};
    for (const Row& row : rows) {
        for (int i = 0; row.letters[i] != 0; ++i) {
            const std::string expected = "key " + std::to_string(row.firstCode + i) + " A";
            const char upper = row.letters[i];
            const char lower = static_cast<char>(upper + 32);
            SCOPED_TRACE(std::string(1, upper));
            EXPECT_EQ(decodeQuiet(std::string("\x1b") + upper), Events{expected});
            EXPECT_EQ(decodeQuiet(std::string("\x1b") + lower), Events{expected});
        }
    }
}

TEST(InputDecoder, AltDigitsAndOtherAltKeys) {
    checkCases({
        {"\x1b"
         "1",
         {"key 376 A"}},
        {"\x1b"
         "9",
         {"key 384 A"}},
        {"\x1b"
         "0",
         {"key 385 A"}},
        {"\x1b-", {"key 386 A"}},
        {"\x1b=", {"key 387 A"}},
        {"\x1b!", {"key 376 A"}},  // Shift-1 with Alt is still the 1 key
        {"\x1b\x7f", {"key 270 A"}},
        {"\x1b\r", {"key 284 A"}},
        {"\x1b\t", {"key 421 A"}},
        {"\x1b\x1b[A", {"key 408 A"}},  // ESC before a whole sequence: the key with Alt
        {"\x1b\x1bOP", {"key 360 A"}},
        {"\x1b\x1b[15~", {"key 364 A"}},
        {"\x1b\x1b", {"key 27", "key 27"}},
    });
}

TEST(InputDecoder, ControlCharacters) {
    for (int c = 1; c <= 26; ++c) {
        if (c == 8 || c == 9 || c == 10 || c == 13) continue;
        SCOPED_TRACE(c);
        EXPECT_EQ(decodeQuiet(std::string(1, static_cast<char>(c))),
                  Events{"key " + std::to_string(c) + " C"});
    }
    checkCases({
        {std::string(1, '\0'), {"key 32 C"}},  // Ctrl-Space
        {"\x1c", {"key 28 C"}},
        {"\x1d", {"key 29 C"}},
        {"\x1e", {"key 30 C"}},
        {"\x1f", {"key 31 C"}},
    });
}

TEST(InputDecoder, OtherTerminalsForms) {
    checkCases({
        // Linux console and rxvt: ESC [ 25 ~ ... for Shift-F3 ... Shift-F10.
        {"\x1b[25~", {"key 342 S"}},
        {"\x1b[26~", {"key 343 S"}},
        {"\x1b[28~", {"key 344 S"}},
        {"\x1b[29~", {"key 345 S"}},
        {"\x1b[31~", {"key 346 S"}},
        {"\x1b[32~", {"key 347 S"}},
        {"\x1b[33~", {"key 348 S"}},
        {"\x1b[34~", {"key 349 S"}},
        {"\x1b[G", {"key 332"}},
        // rxvt: $ Shift, ^ Ctrl, @ Ctrl-Shift; lower-case arrows.
        {"\x1b[2$", {"key 438 S"}},
        {"\x1b[7^", {"key 375 C"}},
        {"\x1b[6^", {"key 374 C"}},
        {"\x1b[23$", {"key 391 S"}},
        {"\x1b[11^", {"key 350 C"}},
        {"\x1b[3@", {"key 403 S C"}},
        {"\x1b[a", {"key 428 S"}},
        {"\x1b[d", {"key 431 S"}},
        {"\x1bOa", {"key 397 C"}},
        {"\x1bOd", {"key 371 C"}},
        // Older terminals: the modifier as a digit after ESC O.
        {"\x1bO2P", {"key 340 S"}},
        {"\x1bO5A", {"key 397 C"}},
        {"\x1bO3H", {"key 407 A"}},
        {"\x1bO1;2P", {"key 340 S"}},
        {"\x1bO1;5D", {"key 371 C"}},
        // Shift-Tab with more modifiers; the extended key reports.
        {"\x1b[1;2Z", {"key 271 S"}},
        {"\x1b[27;5;9~", {"key 404 C"}},
        {"\x1b[27;3;97~", {"key 286 A"}},
        {"\x1b[97;5u", {"key 1 C"}},
        {"\x1b[97;3u", {"key 286 A"}},
        {"\x1b[9;2u", {"key 271 S"}},
        {"\x1b[233u", {"key 130"}},
    });
}

TEST(InputDecoder, TypedTextInCodePage437) {
    checkCases({
        {"é", {"key 130"}},
        {"ß", {"key 225"}},
        {"α", {"key 224"}},  // E0h typed, with no scan code: a character, not a grey key
        {"β", {"key 225"}},
        {"½", {"key 171"}},
        {"\u00A0", {"key 255"}},
        {"⌂", {"key 127"}},
        {"aé z", {"key 97", "key 130", "key 32", "key 122"}},
        {"中", {"refused U+4E2D"}},
        {"€", {"refused U+20AC"}},
        {"😀", {"refused U+1F600"}},
        {"☺", {"refused U+263A"}},  // would read as Ctrl-A
    });
}

TEST(InputDecoder, TypedTextInLatin1) {
    const Case cases[] = {
        {"\xe9", {"key 130"}},
        {"\xa0", {"key 255"}},
        {"\xbd"
         "a",
         {"key 171", "key 97"}},
        {"\xa4", {"refused U+00A4"}},
        {"\x85"
         "a",
         {"key 97"}},  // a control code of the 8-bit set
        {"\x1b\xe9"
         "a",
         {"key 97"}},
        {"\xc4\xa9", {"key 142", "refused U+00A9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        InputDecoder d;
        d.setTextEncoding(LocaleEncoding::latin1);
        d.feed(c.bytes, 0);
        d.expire(1000);
        EXPECT_EQ(drain(d), c.expected);
    }
}

TEST(InputDecoder, InvalidUtf8IsDroppedAndWhatFollowsSurvives) {
    checkCases({
        {"\xff"
         "a",
         {"key 97"}},
        {"\x80\xbf"
         "a",
         {"key 97"}},
        {"\xc3(", {"key 40"}},
        {"\xc0\xaf"
         "a",
         {"key 97"}},  // overlong slash
        {"\xe0\x80\xaf"
         "a",
         {"key 97"}},  // overlong
        {"\xed\xa0\x80"
         "a",
         {"key 97"}},  // surrogate
        {"\xf4\x90\x80\x80"
         "a",
         {"key 97"}},  // beyond U+10FFFF
        {"\xe2\x94"
         "\x1b[A",
         {"key 328"}},
        {"\xe2\x94", {}},  // cut off, and the terminal went quiet
    });
}

TEST(InputDecoder, SgrMouseReports) {
    checkCases({
        {"\x1b[<0;10;5M", {"press L 10,5"}},
        {"\x1b[<0;10;5m", {"release L 10,5"}},
        {"\x1b[<1;3;4M", {"press M 3,4"}},
        {"\x1b[<2;3;4M", {"press R 3,4"}},
        {"\x1b[<2;3;4m", {"release R 3,4"}},
        {"\x1b[<32;11;5M", {"move 11,5"}},
        {"\x1b[<34;11;6M", {"move 11,6"}},
        {"\x1b[<4;1;1M", {"press L 1,1"}},    // with Shift
        {"\x1b[<16;2;2M", {"press L 2,2"}},   // with Ctrl
        {"\x1b[<64;1;1M", {"wheel up 1,1"}},  // the wheel
        {"\x1b[<65;30;20M", {"wheel down 30,20"}},
        {"\x1b[<68;5;6M", {"wheel up 5,6"}},    // with Shift
        {"\x1b[<81;5;6M", {"wheel down 5,6"}},  // with Ctrl
        {"\x1b[<65;5;6m", {}},                  // no wheel is let go
        {"\x1b[<66;1;1M\x1b[<67;1;1M", {}},     // tilted sideways
        {"\x1b[<96;1;1M", {}},                  // moved with the wheel "held"
        {"\x1b[<128;1;1M", {}},                 // buttons 8 and on
        {"\x1b[<0;0;5M", {}},                   // no cell 0
        {"\x1b[<0;10;5M\x1b[<0;10;5m", {"press L 10,5", "release L 10,5"}},
        {"\x1b[<0;300;200M", {"press L 300,200"}},
    });
    InputDecoder d;
    d.feed("\x1b[<0;300;200M", 0);
    const auto e = d.takeEvent();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->mouse.column, 255);
    EXPECT_EQ(e->mouse.row, 200);
    EXPECT_EQ(e->mouse.button, buttonLeft);
}

TEST(InputDecoder, OlderMouseReports) {
    checkCases({
        {x10(0, 10, 5), {"press L 10,5"}},
        {x10(0, 10, 5) + x10(3, 10, 5), {"press L 10,5", "release L 10,5"}},
        {x10(2, 1, 1) + x10(3, 2, 2), {"press R 1,1", "release R 2,2"}},
        {x10(1, 7, 7) + x10(35 - 32 + 32, 7, 8) + x10(3, 7, 8),
         {"press M 7,7", "move 7,8", "release M 7,8"}},
        {x10(3, 1, 1), {}},  // nothing held
        {x10(64, 1, 1), {"wheel up 1,1"}},
        {x10(65, 10, 5) + x10(65, 10, 5), {"wheel down 10,5", "wheel down 10,5"}},
        {x10(66, 1, 1), {}},
        {"\x1b[96;3;4M", {"wheel up 3,4"}},        // rxvt's decimal form
        {"\x1b[M\xff\xff\xff", {}},                // a button past the wheel's
        {"\x1b[M \xff\xfe", {"press L 223,222"}},  // the largest cells of the form
        {"\x1b[32;10;5M", {"press L 10,5"}},
        {std::string("\x1b[M \0%x", 7),
         {"key 120"}},  // a cell the form cannot tell       // rxvt's decimal form
        {"\x1b[M\x01"
         "ab",
         {"key 1 C", "key 97", "key 98"}},  // not a report after all
    });
}

TEST(InputDecoder, EscWaitsForTheDelay) {
    InputDecoder d;
    d.feed("\x1b", 100);
    EXPECT_FALSE(d.hasEvent());
    ASSERT_EQ(d.deadline(), 100 + InputDecoder::escapeDelayMs);
    d.expire(100 + InputDecoder::escapeDelayMs - 1);
    EXPECT_FALSE(d.hasEvent());
    d.expire(100 + InputDecoder::escapeDelayMs);
    EXPECT_EQ(drain(d), Events{"key 27"});
    EXPECT_EQ(d.deadline(), std::nullopt);
}

TEST(InputDecoder, EscThenALetterWithinTheDelayIsAlt) {
    InputDecoder d;
    d.feed("\x1b", 0);
    d.feed("u", 10);
    EXPECT_EQ(drain(d), Events{"key 278 A"});
    EXPECT_EQ(d.deadline(), std::nullopt);
}

TEST(InputDecoder, EscThenALetterAfterTheDelayIsEscAndTheLetter) {
    InputDecoder d;
    d.feed("\x1b", 0);
    d.expire(30);
    d.feed("u", 40);
    EXPECT_EQ(drain(d), (Events{"key 27", "key 117"}));
}

TEST(InputDecoder, BytesReadLateStillCompleteTheirSequence) {
    // They sat in the terminal's buffer while the program was busy: feed alone never
    // expires the ESC.
    InputDecoder d;
    d.feed("\x1b", 0);
    d.feed("[A", 500);
    EXPECT_EQ(drain(d), Events{"key 328"});
}

TEST(InputDecoder, PrefixesResolvedAtTheDelay) {
    checkCases({
        {"\x1b[", {"key 282 A"}},
        {"\x1bO", {"key 280 A"}},
        {"\x1b[[", {"key 282 A", "key 91"}},
        {"\x1b[1;5", {}},
        {"\x1bO5", {}},
        {"\x1b[M!", {}},
    });
}

TEST(InputDecoder, TheDeadlineMovesWithEachRead) {
    InputDecoder d;
    d.feed("\x1b[", 0);
    d.feed("1;", 20);
    EXPECT_EQ(d.deadline(), 20 + InputDecoder::escapeDelayMs);
    d.expire(30);
    EXPECT_FALSE(d.hasEvent());
    d.feed("5A", 40);
    EXPECT_EQ(drain(d), Events{"key 397 C"});
}

// Every sequence, cut at every position across two reads (and read byte by byte), gives
// the same events as in one read.
TEST(InputDecoder, SplitReadsGiveTheSameEvents) {
    const std::vector<std::string> sequences = {
        "\x1b[A",
        "\x1bOP",
        "\x1b[15;5~",
        "\x1b[1;3H",
        "\x1b[[E",
        "\x1b[Z",
        "\x1bu",
        "\x1b\x1b[B",
        "\x1b[<0;10;5M",
        "\x1b[<2;80;25m",
        x10(0, 3, 4),
        "é",
        "中",
        "\x1b[2$",
        "\x1bO5A",
        "\x1b[27;5;9~",
        "ab\x1b[24~cd",
        "\x1b[<0;1;1M\x1b[<0;1;1m",
        "\xe2\x94\x80x",
        "\x1b[200~a\r\nb\tc\x01\xc3\xa9\x1b[201~d",
    };
    const std::vector<TerminalKeyString> own = {{"\x1b[[F", {0, 0x40, 0}}};
    for (const std::string& s : sequences) {
        SCOPED_TRACE(testing::PrintToString(s));
        const Events whole = decodeQuiet(s, own);
        ASSERT_FALSE(whole.empty());
        for (std::size_t cut = 1; cut < s.size(); ++cut) {
            SCOPED_TRACE(cut);
            InputDecoder d(own);
            d.feed(s.substr(0, cut), 0);
            d.feed(s.substr(cut), 5);
            d.expire(1000);
            EXPECT_EQ(drain(d), whole);
        }
        InputDecoder d(own);
        for (std::size_t i = 0; i < s.size(); ++i) d.feed(s.substr(i, 1), static_cast<int64_t>(i));
        d.expire(1000);
        EXPECT_EQ(drain(d), whole);
    }
}

TEST(InputDecoder, TheTerminalsOwnStrings) {
    const std::vector<TerminalKeyString> own = {
        {"\x1b[[F", {0, 0x40, 0}},           // F6 somewhere
        {"\x1bN1", {0, 0x85, 0}},            // F11 led by a letter
        {"\x1b[211z", {0, 0x3B, 0}},         // F1 as a Sun terminal sends it
        {"\x1b[A", {0, 0x3B, 0}},            // the decoder's own forms win
        {"\x1b[25~", {0, 0x54, shiftLeft}},  // the Linux console's kf13 is Shift-F3
        {"\x1b\t", {0, 0x0F, shiftLeft}},    // and its Shift-Tab is ESC Tab
        {"x", {0, 0x3B, 0}},                 // typed text is never a key string
        {"", {0, 0x3B, 0}},
    };
    struct OwnCase {
        std::string bytes;
        Events expected;
    };
    const OwnCase cases[] = {
        {"\x1b[[F", {"key 320"}},
        {"\x1bN1", {"key 389"}},
        {"\x1bNx", {"key 305 A", "key 120"}},
        {"\x1bN", {"key 305 A"}},
        {"\x1b[211z", {"key 315"}},
        {"\x1b[A", {"key 328"}},
        {"\x1b[25~", {"key 342 S"}},
        {"\x1b\t", {"key 271 S"}},
        {"\x1b\x7f", {"key 270 A"}},
        {"x", {"key 120"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(decodeQuiet(c.bytes, own), c.expected);
    }
}

TEST(InputDecoder, GarbageIsDroppedAndTheNextKeyArrives) {
    const std::string overlong = "\x1b[" + std::string(500, '1');
    checkCases({
        {"\x1b[99~x", {"key 120"}},
        {"\x1b[?1;2cx", {"key 120"}},    // a device attributes answer
        {"\x1b[Ix\x1b[O", {"key 120"}},  // focus reports
        {"\x1b[201~x", {"key 120"}},     // a paste's end mark with no paste
        {"\x1b[1;2;3;4;5;6;7;8;9;10Ax", {"key 120"}},
        {"\x1b[1:2Ax", {"key 120"}},
        {"\x1b[<0;1Mx", {"key 120"}},
        {"\x1b[<0;-5;-5Mx", {"key 120"}},  // parameters after an intermediate: to the final
        {"\x1b[1 2;3 4~x", {"key 120"}},
        {"\x1b[<0;-5\x1b[A", {"key 328"}},  // still broken off by the next report
        {"\x1b[12\x1b[A", {"key 328"}},     // broken off by the next report
        {"\x1b[12\rx", {"key 13", "key 120"}},
        {"\x1bO\x01", {"key 280 A", "key 1 C"}},
        {"\x1bOZ", {"key 271 S"}},
        {"\x1bO~x", {"key 120"}},
        {"\x1bO1;2;3;4;5Px", {"key 120"}},
        {"\x1b[[Zx", {"key 90", "key 120"}},
        {"\x1b\x80x", {"key 27", "key 120"}},
        {"\x1b\xc3\xa9x", {"key 120"}},  // Alt-é: no such key on a PC
        {"\x1b\xe4\xb8\xadx", {"key 120"}},
        {"\x1b\x01", {"key 286 C A"}},
        {"\x1b\x1d", {"key 283 C A"}},
        {overlong + "~x", {"key 120"}},
        {overlong + ";;;;\x1b[B", {"key 336"}},
        {overlong, {}},
    });
}

TEST(InputDecoder, APasteIsTextBetweenItsMarks) {
    checkCases({
        {"\x1b[200~ab\x1b[201~c", {"key 97 P1", "key 98 P1", "key 99"}},
        // Each line break is one Enter, whichever of the three forms it takes.
        {"\x1b[200~a\r\nb\rc\nd\r\n\r\ne\x1b[201~",
         {"key 97 P1", "key 13 P1", "key 98 P1", "key 13 P1", "key 99 P1", "key 13 P1",
          "key 100 P1", "key 13 P1", "key 13 P1", "key 101 P1"}},
        {"\x1b[200~a\tb\x1b[201~", {"key 97 P1", "key 9 P1", "key 98 P1"}},
        // Other control bytes are dropped: Ctrl keys, DEL, Backspace, a lone ESC; what
        // followed an ESC is text.
        {"\x1b[200~a\x01\x08\x7f\x1b[31mb\x1b[201~",
         {"key 97 P1", "key 91 P1", "key 51 P1", "key 49 P1", "key 109 P1", "key 98 P1"}},
        // Keys and mouse reports inside are text too; the start mark again is no new paste.
        {"\x1b[200~\x1bOP\x1b[200~\x1b[201~",
         {"key 79 P1", "key 80 P1", "key 91 P1", "key 50 P1", "key 48 P1", "key 48 P1",
          "key 126 P1"}},
        {"\x1b[200~\xc3\xa9\xe6\x97\xa5\x1b[201~", {"key 130 P1", "refused U+65E5"}},
        {"\x1b[200~\x1b[201~\x1b[200~x\x1b[201~", {"key 120 P2"}},
        {"\x1b[200~\x1b[201~", {}},
        // After the paste, an Esc is the Esc key again.
        {"\x1b[200~a\x1b[201~\x1b", {"key 97 P1", "key 27"}},
    });
}

TEST(InputDecoder, APasteWithNoEndMarkEndsAfterHalfASecondOfSilence) {
    InputDecoder d;
    d.feed("\x1b[200~ab\x1b[20", 0);
    EXPECT_EQ(drain(d), (Events{"key 97 P1", "key 98 P1"}));
    EXPECT_TRUE(d.pasting());
    d.feed("c\x1b[2", 100);  // each read starts the wait again
    EXPECT_EQ(d.deadline(), 100 + InputDecoder::pasteSilenceMs);
    d.expire(100 + InputDecoder::pasteSilenceMs - 1);
    EXPECT_TRUE(d.pasting());
    d.expire(100 + InputDecoder::pasteSilenceMs);
    EXPECT_FALSE(d.pasting());
    EXPECT_EQ(d.deadline(), std::nullopt);
    d.feed("\rx", 700);  // the end mark's start, cut off, was dropped
    EXPECT_EQ(drain(d),
              (Events{"key 91 P1", "key 50 P1", "key 48 P1", "key 99 P1", "key 13", "key 120"}));
}

TEST(InputDecoder, AnOverlongSequenceLeftOpenEndsAtTheDelay) {
    InputDecoder d;
    d.feed("\x1b[" + std::string(200, '9'), 0);
    EXPECT_FALSE(d.hasEvent());
    EXPECT_TRUE(d.deadline());
    d.expire(100);
    d.feed("x", 200);
    EXPECT_EQ(drain(d), Events{"key 120"});
}

TEST(InputDecoder, BuffersStayBounded) {
    InputDecoder d;
    d.feed(std::string(3 * InputDecoder::maxQueuedEvents, 'a'), 0);
    int count = 0;
    while (d.takeEvent()) ++count;
    EXPECT_EQ(count, static_cast<int>(InputDecoder::maxQueuedEvents));
    d.feed("b", 1);
    EXPECT_EQ(drain(d), Events{"key 98"});
}

TEST(InputDecoder, ResetForgetsEverything) {
    InputDecoder d;
    d.feed(x10(0, 1, 1) + "a\x1b[", 0);
    d.reset();
    EXPECT_FALSE(d.hasEvent());
    EXPECT_EQ(d.deadline(), std::nullopt);
    d.feed(x10(3, 1, 1) + "A", 10);  // no button is held any more
    EXPECT_EQ(drain(d), Events{"key 65"});
}

TEST(KeyStrings, TerminfoNamesStandForTheirKeys) {
    struct NameCase {
        const char* capability;
        int keyCode;
    };
    const NameCase cases[] = {
        {"kf1", 315},   {"kf10", 324},  {"kf11", 389},  {"kf12", 390},  {"kf13", 340},
        {"kf22", 349},  {"kf24", 392},  {"kf25", 350},  {"kf29", 354},  {"kf36", 394},
        {"kf37", 350},  {"kf49", 360},  {"kf60", 396},  {"kf61", 360},  {"khome", 327},
        {"kend", 335},  {"kpp", 329},   {"knp", 337},   {"kich1", 338}, {"kdch1", 339},
        {"kcuu1", 328}, {"kcud1", 336}, {"kcub1", 331}, {"kcuf1", 333}, {"kcbt", 271},
        {"kbs", 8},     {"kent", 13},   {"kHOM", 427},  {"kri", 428},   {"kind", 436},
        {"kLFT", 431},  {"kRIT", 433},  {"kDC", 439},   {"kUP5", 397},  {"kDN5", 401},
        {"kLFT5", 371}, {"kRIT5", 372}, {"kNXT5", 374}, {"kPRV5", 388}, {"kHOM5", 375},
        {"kEND5", 373}, {"kIC5", 402},  {"kDC5", 403},  {"kLFT3", 411}, {"kUP3", 408},
        {"kDN2", -1},
    };
    const auto names = terminalKeyNames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capability);
        int found = -1;
        for (const auto& n : names) {
            if (std::string(n.capability) == c.capability) found = keyCodeOf(n.key);
        }
        EXPECT_EQ(found, c.keyCode);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_STRNE(names[i].capability, names[j].capability);
        }
    }
}

}  // namespace
