/*
 * Pins what the two cleaners and the FILE_ID.DIZ functions return for chosen inputs, mostly as
 * tables of a named input and its expected output. A loop runs each table with a trace and EXPECT
 * checks, so a failing row is identified and the later rows still run. The first two tests call
 * the cleaners directly. The DIZ tests feed raw text to the parser, and the description is then
 * built from the parser's result. The tests share no state and can run in any order.
 */
#include "release/release_text.h"

#include <gtest/gtest.h>

#include "release/file_id.h"

namespace {

TEST(ReleaseText, EntryNamesAreCleanedForShowing) {
    struct Case {
        const char* name;
        // Built from a C string, so a row ends at its first zero byte; testing one inside a name
        // would need a string with an explicit length.
        std::string raw;
        std::string expected;
    };
    // Entry names get no escape parsing: ESC becomes "_" and the "[2J" after it stays. A decoded
    // character gives one byte out, so C3 A9 becomes 82h, while an overlong or cut sequence falls
    // back to copying byte by byte.
    const Case cases[] = {
        {"plain", "GAME/README.TXT", "GAME/README.TXT"},
        {"paths stay as they are, to be seen", "../x", "../x"},
        {"absolute", "/etc/passwd", "/etc/passwd"},
        {"control bytes", "A\x1b[2JB\x07\x7f\n", "A_[2JB___"},
        {"UTF-8 into code page 437", "Caf\xc3\xa9 \xe2\x96\x91", "Caf\x82 \xb0"},
        {"UTF-8 with no form there", "\xe6\x97\xa5", "_"},
        {"a control-range glyph is not a control byte out", "\xe2\x98\xba", "_"},
        {"bytes that are not UTF-8 are code page 437 already", "CAF\x90.TXT", "CAF\x90.TXT"},
        {"an overlong form is not UTF-8", "\xc0\xaf", "\xc0\xaf"},
        {"a cut sequence at the end", "A\xc3", "A\xc3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanEntryName(c.raw), c.expected);
    }
}

TEST(ReleaseText, DizLinesLoseTheirEscapeSequences) {
    struct Case {
        const char* name;
        std::string raw;
        std::string expected;
    };
    // Some literals are split because \x takes every hex digit that follows: "\x07" joined to "B"
    // would read as one escape, 7Bh. Tabs count the output so far, not the input: after a removed
    // colour code "AB" is 2 wide, so the Tab adds 6 blanks.
    const Case cases[] = {
        {"colours", "\x1b[1;33mGAME\x1b[0m v1.0", "GAME v1.0"},
        {"cursor moves and private modes", "\x1b[2J\x1b[?25lA\x1b[10;20HB", "AB"},
        {"other escapes with their final byte",
         "\x1b"
         "7A\x1b(BB\x1b"
         "c",
         "AB"},
        {"a sequence cut at the line's end", "AB\x1b[1;3", "AB"},
        {"a title to its BEL", "\x1b]0;TITLE\x07GAME", "GAME"},
        {"a title to its ST", "\x1b]2;TITLE\x1b\\GAME", "GAME"},
        {"a hyperlink keeps only its text", "\x1b]8;;http://x/\x1b\\link\x1b]8;;\x1b\\.", "link."},
        {"a status request (DCS)", "A\x1bP$q m\x1b\\B\x1bP1$r0m\x1b\\C", "ABC"},
        {"APC, PM and SOS strings",
         "\x1b_hidden\x1b\\A\x1b^private\x07"
         "B\x1bXstring\x1b\\C",
         "ABC"},
        {"a string to the line's end", "AB\x1b]0;never ended", "AB"},
        {"a string cut by another sequence", "\x1b]0;x\x1b[1mA", "A"},
        {"a string's text is never shown, control bytes and all", "\x1bP\x07", ""},
        {"code page 437 as written", "\xc9\xcd\xbb \x80", "\xc9\xcd\xbb \x80"},
        {"a Tab is blanks to the next column of eight", "A\tB\t\tC\t",
         "A       B               C       "},
        {"a Tab at a tab stop is eight blanks", "ABCDEFGH\tI", "ABCDEFGH        I"},
        {"a Tab after a removed sequence counts what shows", "\x1b[1mAB\tC", "AB      C"},
        {"other control bytes",
         "A\x01"
         "B\x07"
         "C\x7f",
         "A_B_C_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cleanDizLine(c.raw), c.expected);
    }
}

TEST(FileId, NamesAreFoundInAnyCaseRootFirst) {
    struct Case {
        std::string path;
        bool isFileId;
        bool inRoot;
    };
    const Case cases[] = {
        {"FILE_ID.DIZ", true, true},        {"file_id.diz", true, true},
        {"./File_Id.Diz", true, true},      {"/FILE_ID.DIZ", true, true},
        {"DESC.SDI", true, true},           {"GAME/FILE_ID.DIZ", true, false},
        {"GAME\\FILE_ID.DIZ", true, false}, {"FILE_ID.DIZ.TXT", false, true},
        {"XFILE_ID.DIZ", false, true},      {"FILE_ID.DIZ/", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts as the opposite of the expected value, so a call that leaves it unset fails the
        // check below.
        bool inRoot = !c.inRoot;
        EXPECT_EQ(isFileIdName(c.path, inRoot), c.isFileId);
        // For names that are not a match, the row's inRoot is not compared.
        if (c.isFileId) {
            EXPECT_EQ(inRoot, c.inRoot);
        }
    }
}

TEST(FileId, IsFittedToTenLinesOfFortyFiveCharacters) {
    std::string fourteen;
    for (int i = 1; i <= 14; ++i) fourteen.append("Line ").append(std::to_string(i)).append("\r\n");
    const FileId long_ = parseFileId(fourteen);
    // ASSERT, not EXPECT: front() and back() on an empty vector would be undefined.
    ASSERT_EQ(long_.lines.size(), 10u);
    EXPECT_EQ(long_.lines.front(), "Line 1");
    EXPECT_EQ(long_.lines.back(), "Line 10");
    EXPECT_TRUE(long_.cut);

    // The 46 W's are one over the limit and lose one. The X line is 47 long only through its two
    // trailing blanks and comes out at 45.
    const FileId wide = parseFileId(std::string(46, 'W') + "\n" + std::string(45, 'X') + "  ");
    EXPECT_EQ(wide.lines, (std::vector<std::string>{std::string(45, 'W'), std::string(45, 'X')}));
    EXPECT_TRUE(wide.cut);

    // Colour codes take no room; CR, LF and CR LF all end a line; the text ends at Ctrl-Z;
    // trailing empty lines go.
    const FileId fits = parseFileId("\x1b[1;31m" + std::string(45, 'R') +
                                    "\x1b[0m\rtwo\nthree\r\n\r\n\x1a junk after Ctrl-Z");
    EXPECT_EQ(fits.lines, (std::vector<std::string>{std::string(45, 'R'), "two", "three"}));
    // Dropped escape sequences, trailing empty lines and text after Ctrl-Z do not count as a cut.
    EXPECT_FALSE(fits.cut);

    // Empty input gives no lines at all, not one empty line.
    EXPECT_TRUE(parseFileId("").lines.empty());
}

TEST(FileId, DescriptionIsTheFirstLineWithTextItsBlanksCollapsed) {
    struct Case {
        const char* name;
        // Raw lines without their ends. Rows wider than 45 show that the description is not taken
        // from the fitted lines: in one, 30 A's and 20 blanks put "BBBB" at column 50, yet it is
        // expected in the result.
        std::vector<std::string> lines;
        std::string expected;
    };
    // Whole: the form cuts it to its field.
    const Case cases[] = {
        {"blank lines skipped, blanks collapsed",
         {"", "   ", "  GAME   v1.0  by  X "},
         "GAME v1.0 by X"},
        {"a long line whole",
         {"Super Game Deluxe - the space shooter of the year (c) 1997"},
         "Super Game Deluxe - the space shooter of the year (c) 1997"},
        {"nothing", {"", " "}, ""},
        {"Tabs are blanks", {"GAME\tv1.0\t\tby  Someone"}, "GAME v1.0 by Someone"},
        {"blanks collapsed before the cut, past the panel's columns",
         {"GAME v1.0" + std::string(40, ' ') + "by Someone"},
         "GAME v1.0 by Someone"},
        {"escape sequences gone before the cut",
         {"\x1b]0;" + std::string(60, 'T') + "\x07\x1b[1;33mGAME\x1b[0m v1.0"},
         "GAME v1.0"},
        {"a long line's words past the panel's 45 columns",
         {std::string(30, 'A') + std::string(20, ' ') + "BBBB CCCC DDDD"},
         std::string(30, 'A') + " BBBB CCCC DDDD"},
        {"the first line with text, not the first line",
         {"\t", "\x1b[2J", "  Then this"},
         "Then this"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // Each line gets its CR LF here, so blank rows reach the parser as real empty lines to
        // skip.
        for (const std::string& line : c.lines) text += line + "\r\n";
        EXPECT_EQ(fileIdDescription(parseFileId(text)), c.expected);
    }
}

}  // namespace
