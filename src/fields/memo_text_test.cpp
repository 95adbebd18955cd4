/*
 * Drives MemoText without a screen and compares its lines, cursor, window and refusals with tables
 * and with random trials. A test attaches a new memo to guarded lines, sends keys or clicks, and
 * reads the edit through editedLines while it is still in progress. After store the text is in the
 * lines themselves, and reflow then re-wraps those stored lines, so the order is attach, keys,
 * store, reflow. memoTextFault is asked again after keys to check that the engine's own state
 * still agrees with its lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fields/field_test_support.h"
#include "fields/memo_test_support.h"
#include "fields/memo_text.h"
#include "form/form_look.h"
#include "form/form_test_support.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "platform/scripted_platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "windows/window_look.h"

namespace {

using Lines = std::vector<std::string>;

// Key scripts as keyScript reads them, with {CtrlPgUp} for the start of the text.
std::vector<KeyCode> memoScript(std::string_view script) {
    // The marker is cut out here and sent as its own key code; only the pieces between markers
    // reach keyScript. For example "ab{CtrlPgUp}c" becomes the keys of "ab", then keyCtrlPgUp,
    // then the key of "c".
    static constexpr std::string_view textStart = "{CtrlPgUp}";
    std::vector<KeyCode> keys;
    for (;;) {
        const std::size_t at = script.find(textStart);
        // When no marker is left, at is npos and substr takes the whole rest, so this line also
        // handles the last piece before the loop returns.
        const std::vector<KeyCode> part = keyScript(script.substr(0, at));
        keys.insert(keys.end(), part.begin(), part.end());
        if (at == std::string_view::npos) return keys;
        keys.push_back(keyCtrlPgUp);
        // Both the piece already read and the marker must go, or the next find would stop at the
        // same marker for ever.
        script.remove_prefix(at + textStart.size());
    }
}

// The memo's text engine alone, with no screen: its lines, cursor and wrap.
class MemoTextTest : public testing::Test {
protected:
    // A text of `count` lines of `width` characters in a window of `rows` rows.
    MemoText& makeMemo(int count, int width, int rows, const Lines& initial) {
        // The memo works on the array that GuardedLines owns, so the lines must exist before
        // attach and stay in place as long as this memo is used. Both are replaced on each call,
        // which lets a loop over cases start each one without text, cursor or insert mode left
        // from the one before.
        lines = std::make_unique<GuardedLines>(count, width, initial);
        memo = std::make_unique<MemoText>();
        memo->setRows(rows);
        memo->attach(lines->data(), count, width);
        return *memo;
    }

    // Puts the cursor on a line in the window: a click on its first column, then Right.
    void placeCursor(int line, int column) {
        memo->clickAt(1, line - memo->topLine() + 1);
        // Starts at 1 because the click already stands on column 1; column 4 takes three Rights. A
        // column one past the text is allowed, and is how cases stand at the end of a line.
        for (int i = 1; i < column; ++i) memo->handleKey(keyRight);
    }
    // Sends the whole script and leaves takeChanges to the caller, so a test that wants to know
    // which key was refused has to send the keys one at a time, as runKeyByKey does.
    void keys(std::string_view script) {
        for (const KeyCode code : memoScript(script)) memo->handleKey(code);
    }

    // One step of a key-by-key case: its keys; then the lines as the reviewer has them, the
    // cursor's line and column, and how many of its keys were refused.
    struct KeyStep {
        // Steps build on each other: the keys act on the text and cursor the step before left
        // behind, so changing one step shifts what the later ones must expect.
        std::string keys;
        Lines lines;
        int line;
        int column;
        int refused = 0;
    };
    struct KeyByKeyCase {
        const char* name;
        bool insert;
        std::string typed;  // before the steps, none of it refused
        std::vector<KeyStep> steps;
        Lines reflowed;  // after the form
    };
    // Runs each case on the review memo (50 characters, five lines, four rows), afresh.
    void runKeyByKey(const std::vector<KeyByKeyCase>& cases) {
        // A failed ASSERT in this helper returns from it at once, so the remaining cases are
        // skipped; the EXPECT checks let the later steps run on and report too.
        for (const KeyByKeyCase& c : cases) {
            SCOPED_TRACE(c.name);
            makeMemo(5, 50, 4, {});
            memo->setInsertMode(c.insert);
            for (const KeyCode code : memoScript(c.typed)) memo->handleKey(code);
            // Taking the changes here also clears them, so that a refusal counted in the first
            // step belongs to that step's keys.
            ASSERT_FALSE(memo->takeChanges().refused);
            for (const KeyStep& step : c.steps) {
                // The trace is shortened because a step can be a paste of more than a thousand
                // characters.
                SCOPED_TRACE(step.keys.substr(0, 40));
                int refused = 0;
                for (const KeyCode code : memoScript(step.keys)) {
                    memo->handleKey(code);
                    // Changes are taken after each key, since one reading at the end could only
                    // tell that something was refused, not how many keys were.
                    refused += memo->takeChanges().refused ? 1 : 0;
                }
                // The edit has not been stored yet, so the lines are read through the memo and not
                // from the array alone.
                EXPECT_EQ(editedLines(*memo, *lines), step.lines);
                EXPECT_EQ(memo->cursorLine(), step.line);
                EXPECT_EQ(memo->cursorColumn(), step.column);
                EXPECT_EQ(refused, step.refused);
                EXPECT_EQ(memoTextFault(*memo, *lines), "");
            }
            // reflow works on the stored lines, so the edit has to be written back first; the
            // result can then be read from the array without another store.
            memo->store();
            memo->reflow();
            EXPECT_EQ(lines->texts(), c.reflowed);
        }
    }

    // Declared before the memo so that it is destroyed after it: members go in reverse order, and
    // the memo is attached to this array.
    std::unique_ptr<GuardedLines> lines;
    std::unique_ptr<MemoText> memo;
};

// Ten characters a line, five lines, all visible.
TEST_F(MemoTextTest, EditingExamplesAtWidthTen) {
    struct Case {
        const char* name;
        Lines initial;
        int line;
        int column;
        bool insert;
        const char* keys;
        // Trailing spaces matter here: "ab " carries the space that parts it from the next line,
        // while "ab" has none and a re-wrap has to supply one.
        Lines expected;
        int expectedLine;
        int expectedColumn;
    };
    // Each case: its name; the lines, the cursor's line and column, insert mode, the keys;
    // the lines afterwards and the cursor's line and column.
    // clang-format off
    const Case cases[] = {
        {"the word that no longer fits goes down with the typed letter",
         {}, 1, 1, true, "aaaa bbbbbc",
         {"aaaa ", "bbbbbc", "", "", ""}, 2, 7},
        {"a word longer than the line is cut at its width",
         {}, 1, 1, true, "xxxxxxxxxxx",
         {"xxxxxxxxxx", "x", "", "", ""}, 2, 2},
        {"Del at the end of a line pulls the next one up",
         {"ab ", "cd", "", "ef"}, 1, 4, false, "{Del}",
         {"ab cd", "", "ef", "", ""}, 1, 4},
        {"Backspace at the start of a line joins it to the one above",
         {"ab ", "cd", "", "ef"}, 2, 1, false, "{BS}",
         {"ab cd", "", "ef", "", ""}, 1, 4},
        {"Del at a paragraph's end does not cross the empty line",
         {"ab ", "", "cd"}, 1, 4, false, "{Del}",
         {"ab ", "", "cd", "", ""}, 1, 4},
        {"Del on an empty line removes it and re-wraps",
         {"ab ", "", "cd"}, 2, 1, false, "{Del}",
         {"ab cd", "", "", "", ""}, 1, 4},
        {"Backspace on an empty line removes it as Del does",
         {"ab ", "", "cd"}, 2, 1, false, "{BS}",
         {"ab cd", "", "", "", ""}, 1, 4},
        {"Backspace on the second of two empty lines removes it",
         {"ab ", "", "", "cd"}, 3, 1, false, "{BS}",
         {"ab ", "", "cd", "", ""}, 2, 1},
        {"Backspace at a paragraph's start removes the empty line above",
         {"ab ", "", "cd"}, 3, 1, false, "{BS}",
         {"ab cd", "", "", "", ""}, 1, 4},
        {"Enter ends the paragraph with an empty line",
         {"one two"}, 1, 5, false, "{Enter}",
         {"one ", "", "two", "", ""}, 3, 1},
        {"an overflow opens a line before the next paragraph, taking the empty last line",
         {"aaaa ", "bbbb ", "cccc ddddd", "", "eeee"}, 3, 4, true, "{End}",
         {"aaaa ", "bbbb ", "cccc ddddd", "", "eeee"}, 3, 11},
        {"overtype on a full last line replaces",
         {"", "", "", "", "abcdefghij"}, 5, 10, false, "x",
         {"", "", "", "", "abcdefghix"}, 5, 11},
        {"words join without a space",
         {"abc", "def "}, 1, 4, false, "{Del}",
         {"abcdef ", "", "", "", ""}, 1, 4},
        {"a line of spaces pulled up leaves no empty line behind",
         {"ab", "  ", "cd", "", "e"}, 1, 3, false, "{Del}",
         {"ab  cd", "", "e", "", ""}, 1, 3},
        {"a typed space pulls its word up to the line above",
         {"aaaa ", "bb"}, 2, 3, true, " ",
         {"aaaa bb ", "", "", "", ""}, 1, 9},
        {"overtype replaces the character under the cursor",
         {"abc"}, 1, 2, false, "X",
         {"aXc", "", "", "", ""}, 1, 3},
        {"overtype past the width wraps the word",
         {"aaaa bbbbb"}, 1, 11, false, "c",
         {"aaaa ", "bbbbbc", "", "", ""}, 2, 7},
        {"back to overtype at a line's end steps onto its last character",
         {"abc"}, 1, 4, true, "{Ins}",
         {"abc", "", "", "", ""}, 1, 3},
        {"Backspace deletes the character before the cursor",
         {"abc"}, 1, 3, false, "{BS}",
         {"ac", "", "", "", ""}, 1, 2},
        {"Backspace at the very start does nothing",
         {"ab"}, 1, 1, false, "{BS}",
         {"ab", "", "", "", ""}, 1, 1},
        {"Del on an empty first line does nothing",
         {"", "ab", "", "cd"}, 1, 1, false, "{Del}",
         {"", "ab", "", "cd", ""}, 1, 1},
        {"Backspace below an empty first line only steps onto it",
         {"", "ab", "", "cd"}, 2, 1, false, "{BS}",
         {"", "ab", "", "cd", ""}, 1, 1},
        {"Del in an empty text does nothing",
         {}, 1, 1, false, "{Del}",
         {"", "", "", "", ""}, 1, 1},
        {"Del on one of two empty lines leaves the other",
         {"ab", "", "", "cd"}, 2, 1, false, "{Del}",
         {"ab", "", "cd", "", ""}, 1, 3},
        {"a typed space pulls its word up from a line then too long, the cursor with it",
         {"e", "a daaaeeee"}, 2, 2, true, " ",
         {"e a  ", "daaaeeee", "", "", ""}, 1, 5},
        {"a space after a word that fills its line goes down, the cursor with it",
         {"aa ", "xxxxxxxxxx"}, 2, 11, true, " ",
         {"aa ", "xxxxxxxxxx", " ", "", ""}, 3, 2},
        {"Enter keeps the next paragraph apart",
         {"one two", "", "three"}, 1, 5, false, "{Enter}",
         {"one ", "", "two", "", "three"}, 3, 1},
        {"Enter above two empty lines: the tail takes the first, the second stays the separator",
         {"one two", "", "", "three"}, 1, 5, false, "{Enter}",
         {"one ", "", "two", "", "three"}, 3, 1},
        {"Backspace at the start of a line joins its word to the line above as it is",
         {"abc", "def"}, 2, 1, false, "{BS}",
         {"abcdef", "", "", "", ""}, 1, 4},
        {"Del on the space that ends a line joins the words around it",
         {"ab ", "cd"}, 1, 3, false, "{Del}",
         {"abcd", "", "", "", ""}, 1, 3},
        {"a re-wrap keeps apart the words of lines typed one under another",
         {"ab", "cd", "ef"}, 1, 1, false, "{Del}",
         {"b cd ef", "", "", "", ""}, 1, 1},
        {"a join that makes one word as wide as the line keeps it apart from the next",
         {"abcde", "fghij", "kl"}, 1, 6, false, "{Del}",
         {"abcdefghij", "kl", "", "", ""}, 1, 6},
        {"a line typed up to the width reads as a word of its own, not a cut one",
         {"abcdefghi", "kl"}, 1, 10, true, "j{Down}{Home}{Del}",
         {"abcdefghij", "l", "", "", ""}, 2, 1},
        {"a word too long for the line above with its space stays below",
         {"abcdef", "ghijk"}, 1, 1, false, "{Del}",
         {"bcdef", "ghijk", "", "", ""}, 1, 1},
        {"a pushed word keeps its space before a line typed under it",
         {"aaaa bbbb", "cc"}, 1, 10, true, "xy",
         {"aaaa ", "bbbbxy cc", "", "", ""}, 2, 7},
        {"the rest of a word cut at the width goes on without a space",
         {"xxxxxxxxxx", "x"}, 1, 1, true, "y",
         {"yxxxxxxxxx", "xx", "", "", ""}, 1, 2},
        {"the cursor keeps its character when its word is pulled up",
         {"aaaa ", "bbb cccccc"}, 2, 3, false, "{Del}",
         {"aaaa bb ", "cccccc", "", "", ""}, 1, 8},
        {"the cursor at the end of a line pulled up whole stays after it",
         {"aaaa ", "bb x", "", "cc"}, 2, 4, false, "{Del}",
         {"aaaa bb ", "", "cc", "", ""}, 1, 9},
        {"Enter takes a spare empty line rather than the last line's text",
         {"one two ", "three", "", "", "five"}, 1, 5, false, "{Enter}",
         {"one ", "", "two three", "", "five"}, 3, 1},
        {"an overflow takes a spare empty line rather than the last line's text",
         {"aaaa ", "cccc ddddd", "", "", "eeee"}, 2, 11, true, "e",
         {"aaaa ", "cccc ", "ddddde", "", "eeee"}, 3, 7},
        {"a whole-width line kept apart from the next takes a line more to end in its space",
         {"aaaa bbbbb", "cccc ddddd", "", "", ""}, 1, 1, true, "{Enter}",
         {"", "", "aaaa ", "bbbbb ", "cccc ddddd"}, 3, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeMemo(5, 10, 5, c.initial);
        // The mode is set before the cursor is placed because changing it can move the cursor:
        // going back to overtype after "abc" steps from column 4 to column 3.
        memo->setInsertMode(c.insert);
        placeCursor(c.line, c.column);
        // Confirms the starting place first, since a wrong start would make the expected lines
        // below meaningless; a failure ends the whole test.
        ASSERT_EQ(memo->cursorLine(), c.line);
        ASSERT_EQ(memo->cursorColumn(), c.column);
        for (KeyCode code : keyScript(c.keys)) {
            memo->handleKey(code);
            // Checked after every key, so a state that is broken in the middle of a script and
            // repaired by its end is still reported.
            EXPECT_EQ(memoTextFault(*memo, *lines), "");
        }
        memo->store();
        EXPECT_EQ(lines->texts(), c.expected);
        EXPECT_EQ(memo->cursorLine(), c.expectedLine);
        EXPECT_EQ(memo->cursorColumn(), c.expectedColumn);
    }
}

// The lines are fixed in number: a key that would push text past the last one is refused
// (the memo field rings the bell), and the lines, the cursor and the window stay as they were.
TEST_F(MemoTextTest, KeysWithNoRoomForTheirTextAreRefused) {
    struct Case {
        const char* name;
        Lines initial;
        int line;
        int column;
        bool insert;
        const char* key;
    };
    // clang-format off
    const Case cases[] = {
        {"Enter on line 4 of 5", {"a", "b", "c", "dd", "e"}, 4, 2, false, "{Enter}"},
        {"Enter on line 5 of 5", {"a", "b", "c", "dd", "e"}, 5, 1, true, "{Enter}"},
        {"Enter at the end of line 4, with nothing after it", {"a", "", "c", "dd"}, 4, 3, true,
         "{Enter}"},
        {"Enter with no line spare for the separator and its tail",
         {"one two", "", "three", "four", "five"}, 1, 5, false, "{Enter}"},
        {"inserting into a full last line", {"", "", "", "", "abcdefghij"}, 5, 1, true, "x"},
        {"overtyping after a full last line", {"", "", "", "", "abcdefghij"}, 5, 11, false, "x"},
        {"a space after a full last line", {"", "", "", "", "abcde fghi"}, 5, 11, true, " "},
        {"an overflow with no spare line for it",
         {"aaaa ", "bbbb ", "cccc ddddd", "", "eeee"}, 3, 11, true, "e"},
        {"a character in the middle of a full memo",
         {"aaaa bbbb ", "cccc dddd ", "eeee ffff ", "gggg hhhh ", "iiii jjjj"}, 2, 3, true, "x"},
        {"a push through every line of a full memo",
         {"aaaa bbbbb", "cccc ddddd", "eeee fffff", "gggg hhhhh", "iiii jjjjj"}, 1, 1, true,
         "xyz"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeMemo(5, 10, 5, c.initial);
        memo->setInsertMode(c.insert);
        placeCursor(c.line, c.column);
        // The text is copied before the key, in its edited form, so that the comparison below also
        // sees changes that were never stored.
        const Lines before = editedLines(*memo, *lines);
        // Drops whatever placing the cursor reported, so that the changes read after the key come
        // from the key alone.
        memo->takeChanges();
        keys(c.key);
        const MemoText::Changes changes = memo->takeChanges();
        EXPECT_TRUE(changes.refused);
        // A first row greater than the last is the empty range, which means no row needs drawing.
        EXPECT_GT(changes.firstRow, changes.lastRow) << "nothing to draw again";
        EXPECT_EQ(editedLines(*memo, *lines), before);
        EXPECT_EQ(memo->cursorLine(), c.line);
        EXPECT_EQ(memo->cursorColumn(), c.column);
        EXPECT_EQ(memo->topLine(), 1);
        EXPECT_EQ(memoTextFault(*memo, *lines), "");
    }
}

// The review memo, key by key: pull-ups, empty lines and lines typed one under another.
TEST_F(MemoTextTest, ReviewMemoKeyByKey) {
    // Eight groups of five make 40 characters, which leaves ten of the 50 columns free.
    // "abcdefghijk " takes 12, so it stays below; after one Del it takes 11 and still stays, after
    // two it takes 10 and is pulled up. The cursor goes with it, from column 3 to column 40 + 3 =
    // 43.
    const std::string a8 = "aaaa bbbb cccc dddd eeee ffff gggg hhhh ";
    const std::string words = a8 + "abcdefghijk rest";
    // These are 48 characters with the last space, so the next word, "keeps", cannot fit in the
    // two columns left and starts a line of its own.
    const std::string fox = "The quick brown fox jumps over the lazy dog and ";
    // Of the 46 letters typed, two stay before the overtyped space and one is replaced by it,
    // which leaves 43 for the line below.
    const std::string w43(43, 'w');
    // clang-format off
    const std::vector<KeyByKeyCase> cases = {
        {"Del after a pull-up deletes the character the cursor was on", true, words, {
            {"{Home}", {a8, "abcdefghijk rest", "", "", ""}, 2, 1},
            {"{Right}{Right}", {a8, "abcdefghijk rest", "", "", ""}, 2, 3},
            {"{Del}", {a8, "abdefghijk rest", "", "", ""}, 2, 3},
            {"{Del}", {a8 + "abefghijk ", "rest", "", "", ""}, 1, 43},
            {"{Del}", {a8 + "abfghijk ", "rest", "", "", ""}, 1, 43},
         }, {a8 + "abfghijk ", "rest", "", "", ""}},
        {"Backspace after a pull-up deletes the character before the cursor", true, words, {
            {"{Home}{Right}{Right}{Right}", {a8, "abcdefghijk rest", "", "", ""}, 2, 4},
            {"{BS}", {a8, "abdefghijk rest", "", "", ""}, 2, 3},
            {"{BS}", {a8 + "adefghijk ", "rest", "", "", ""}, 1, 42},
            {"{BS}", {a8 + "defghijk ", "rest", "", "", ""}, 1, 41},
         }, {a8 + "defghijk ", "rest", "", "", ""}},
        {"an overtyped space that pulls its word up leaves the cursor after it", false,
         "hello " + std::string(46, 'w'), {
            {"{Home}{Right}{Right}", {"hello ", "ww" + std::string(44, 'w'), "", "", ""}, 2, 3},
            {" ", {"hello ww ", w43, "", "", ""}, 1, 10},
            {"Z", {"hello ww Z", w43, "", "", ""}, 1, 11},
         }, {"hello ww Z", w43, "", "", ""}},
        {"Enter with no spare line for the paragraph it opens is refused", true,
         "end{Enter}" + fox + "keeps running far away.", {
            {"{CtrlPgUp}", {"end", "", fox, "keeps running far away.", ""}, 1, 1},
            {"{Enter}", {"end", "", fox, "keeps running far away.", ""}, 1, 1, 1},
         }, {"end", "", fox, "keeps running far away.", ""}},
        {"Backspace on an empty line removes it", true, "abc {Enter}def", {
            {"{Up}", {"abc ", "", "def", "", ""}, 2, 1},
            {"{BS}", {"abc def", "", "", "", ""}, 1, 5},
         }, {"abc def", "", "", "", ""}},
        {"lines typed one under another stay apart words", true, "", {
            {"first", {"first", "", "", "", ""}, 1, 6},
            {"{Down}{Home}second", {"first", "second", "", "", ""}, 2, 7},
            {"{Down}{Home}third", {"first", "second", "third", "", ""}, 3, 6},
         }, {"first second third", "", "", "", ""}},
        {"a re-wrap of lines typed one under another keeps their words apart", true,
         "first{Down}{Home}second{Down}{Home}third", {
            {"{CtrlPgUp}{Del}", {"irst second third", "", "", "", ""}, 1, 1},
         }, {"irst second third", "", "", "", ""}},
    };
    // clang-format on
    runKeyByKey(cases);
}

// Words cut at the review memo's width, and a memo filled to its last line, key by key.
TEST_F(MemoTextTest, CutWordsAndAFullMemoKeyByKey) {
    const auto x = [](int n) { return std::string(static_cast<std::size_t>(n), 'x'); };
    // The string has 62 characters without a space, so the memo must cut it: 50 on the first line
    // and 12 on the second. Since all its characters differ, a lost or swapped one at the cut
    // shows up, which a row of equal letters would hide.
    const std::string abc = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<KeyStep> abcSteps = {
        {"{Up}{Home}", {abc.substr(0, 50), "YZ0123456789", "", "", ""}, 1, 1, 0}};
    // Each Del takes one character off the front and the cut moves one further. The second line is
    // empty after 12 deletions, and the thirteenth leaves 49 characters on the first line, so the
    // loop also covers the step where the word is no longer cut.
    for (std::size_t k = 1; k <= 13; ++k) {
        // The word slides left, still cut at the width, until it fits on its first line.
        const std::string rest = abc.substr(std::min(k + 50, abc.size()));
        // At k = 13 the start k + 50 would be 63, past the 62 characters, and substr throws there;
        // the min above keeps it at the end and gives an empty rest. The first substr simply
        // returns the 49 characters that remain.
        abcSteps.push_back({"{Del}", {abc.substr(k, 50), rest, "", "", ""}, 1, 1, 0});
    }
    std::string paste;
    // Twenty groups of ten words, 56 characters each with 19 spaces between the groups, come to
    // 1139 keys.
    for (int i = 0; i < 20; ++i) {
        if (i > 0) paste += ' ';
        paste += "alpha beta gamma delta epsilon zeta eta theta iota kappa";
    }
    const Lines full = {"alpha beta gamma delta epsilon zeta eta theta ",
                        "iota kappa alpha beta gamma delta epsilon zeta ",
                        "eta theta iota kappa alpha beta gamma delta ",
                        "epsilon zeta eta theta iota kappa alpha beta ",
                        "gamma delta epsilon zeta eta theta iota kappa alph"};
    // clang-format off
    const std::vector<KeyByKeyCase> cases = {
        {"overtype: Del in the first part of a cut word keeps it one word", false, x(52), {
            {"{Up}", {x(50), "xx", "", "", ""}, 1, 3, 0},
            {"{Home}", {x(50), "xx", "", "", ""}, 1, 1, 0},
            {"{Del}", {x(50), "x", "", "", ""}, 1, 1, 0},
            {"{Del}", {x(50), "", "", "", ""}, 1, 1, 0},
            {"{Del}", {x(49), "", "", "", ""}, 1, 1, 0},
         }, {x(49), "", "", "", ""}},
        {"Backspace in the first part of a cut word keeps it one word", false, x(52), {
            {"{Up}{Right}{Right}", {x(50), "xx", "", "", ""}, 1, 5, 0},
            {"{BS}", {x(50), "x", "", "", ""}, 1, 4, 0},
            {"{BS}", {x(50), "", "", "", ""}, 1, 3, 0},
            {"{BS}", {x(49), "", "", "", ""}, 1, 2, 0},
         }, {x(49), "", "", "", ""}},
        {"a cut word of letters and digits stays one word", false, abc, abcSteps,
         {abc.substr(13), "", "", "", ""}},
        {"insert: a space in a cut word parts it there and nowhere else", true, x(52), {
            {"{Up}{Home}", {x(50), "xx", "", "", ""}, 1, 1, 0},
            {"{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}",
             {x(50), "xx", "", "", ""}, 1, 11, 0},
            {" ", {x(10) + " ", x(42), "", "", ""}, 1, 12, 0},
         }, {x(10) + " ", x(42), "", "", ""}},
        {"a line typed up to the width is a word of its own", true,
         x(49) + "{Down}{Home}data", {
            {"{Up}{End}", {x(49), "data", "", "", ""}, 1, 50, 0},
            {"x", {x(50), "data", "", "", ""}, 1, 51, 0},
         }, {x(50), "data", "", "", ""}},
        {"a paste of 200 words fills the five lines and no more", true, "", {
            // The fifth line takes what fits of its last word, character by character.
            {paste, full, 5, 51, static_cast<int>(paste.size()) - 232},
            {"{Home}x", full, 5, 1, 1},
            {"{Up}{Up}{Enter}", full, 3, 1, 1},
            {"{End}omegas", {full[0], full[1], full[2] + "omegas", full[3], full[4]}, 3, 51, 0},
            // The word and its space would push a word off the last line.
            {" ", {full[0], full[1], full[2] + "omegas", full[3], full[4]}, 3, 51, 1},
            {"{BS} ", {full[0], full[1], full[2] + "omega ", full[3], full[4]}, 3, 51, 0},
         }, {full[0], full[1], full[2] + "omega ", full[3], full[4]}},
    };
    // clang-format on
    runKeyByKey(cases);
}

TEST_F(MemoTextTest, OnTheWindowsFirstRowATypedSpacePullsNothing) {
    makeMemo(5, 10, 1, {"aaaa ", "bb"});
    memo->setInsertMode(true);
    keys("{Down}{Right}{Right} ");
    EXPECT_EQ(memo->topLine(), 2);
    memo->store();
    EXPECT_EQ(lines->texts(), (Lines{"aaaa ", "bb ", "", "", ""}));
}

// The narrow table has the same case at width 10; here it is repeated at 254, where the column
// numbers are largest.
TEST_F(MemoTextTest, ASpaceAfterTheWidestFullLineTakesTheCursorAlong) {
    // With lines of 254 the cursor stands one column past a full line, and a typed space
    // moves it one further for a moment before it follows the space to the next line.
    makeMemo(5, 254, 5, Lines{"aa ", std::string(254, 'x')});
    memo->setInsertMode(true);
    memo->handleKey(keyDown);
    memo->handleKey(keyEnd);
    // Makes sure that the cursor is past the last character, since a space typed within the line
    // would take another path.
    ASSERT_EQ(memo->cursorColumn(), 255);
    memo->handleKey(keySpace);
    EXPECT_EQ(memoTextFault(*memo, *lines), "");
    EXPECT_EQ(memo->cursorLine(), 3);
    EXPECT_EQ(memo->cursorColumn(), 2);
    memo->store();
    EXPECT_EQ(lines->texts(), (Lines{"aa ", std::string(254, 'x'), " ", "", ""}));
}

// Found by the fuzz target: Enter at the start of a line whose text, joined to the next,
// is pushed down two more lines. Each line opened for it takes up one of the empty lines
// below, so the paragraph at the end keeps its text; the two words stay apart.
TEST_F(MemoTextTest, APushDownSeveralLinesUsesTheEmptyLinesBelow) {
    makeMemo(7, 10, 7, {" aaaaaaaaa", "bbbbbbbbbb", "", "", "", "", "dd"});
    memo->handleKey(keyEnter);
    EXPECT_EQ(memoTextFault(*memo, *lines), "");
    memo->store();
    EXPECT_EQ(lines->texts(), (Lines{"", "", " ", "aaaaaaaaa ", "bbbbbbbbbb", "", "dd"}));
    EXPECT_EQ(memo->cursorLine(), 3);
}

TEST_F(MemoTextTest, EnterOnTheWindowsLowerRowsScrolls) {
    struct Case {
        const char* name;
        int row;  // of three
        int expectedTop;
    };
    const Case cases[] = {{"from row 1", 1, 1}, {"from row 2", 2, 2}, {"from row 3", 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeMemo(6, 10, 3, {"a", "b", "c", "d"});
        // The lines hold one letter each, so column 2 is the place just after the text.
        placeCursor(c.row, 2);
        memo->handleKey(keyEnter);
        EXPECT_EQ(memo->topLine(), c.expectedTop);
        EXPECT_EQ(memo->cursorLine(), c.row + 2);
        EXPECT_EQ(memoTextFault(*memo, *lines), "");
    }
}

// No key is pressed, so these cases show the re-wrap alone. A word moves up only if it fits with
// the space that parts it: "ab" and "cd ef" become "ab cd ef", while "cc" stays under "aaaa bbb "
// because 9 + 2 exceeds 10.
TEST_F(MemoTextTest, ReflowExamples) {
    struct Case {
        const char* name;
        Lines initial;
        Lines expected;
    };
    const Case cases[] = {
        {"a line without a trailing space keeps its words apart from the next",
         {"ab", "cd ef"},
         {"ab cd ef", "", "", "", ""}},
        {"lines typed one under another become one paragraph of words",
         {"ab", "cd", "ef"},
         {"ab cd ef", "", "", "", ""}},
        {"a word cut at the width joins its rest",
         {"xxxxxxxxxx", "x yy"},
         {"xxxxxxxxxx", "x yy", "", "", ""}},
        {"a word that does not fit stays", {"aaaa bbb ", "cc"}, {"aaaa bbb ", "cc", "", "", ""}},
        {"words fill the lines above them",
         {"a ", "b ", "c ", "d ", "e"},
         {"a b c d e", "", "", "", ""}},
        {"paragraphs stay apart", {"a ", "", "b ", "c"}, {"a ", "", "b c", "", ""}},
        {"leading spaces move up with their word", {"abc", "  de"}, {"abc  de", "", "", "", ""}},
        {"a full line takes nothing", {"abcdefghij", "k"}, {"abcdefghij", "k", "", "", ""}},
        {"a line of spaces moves up whole and is removed",
         {"ab", "  ", "cd"},
         {"ab  cd", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeMemo(5, 10, 5, c.initial);
        // Stored first although nothing was edited, to keep the order that reflow is used in
        // everywhere else here.
        memo->store();
        memo->reflow();
        EXPECT_EQ(lines->texts(), c.expected);
        EXPECT_TRUE(lines->guardsIntact());
    }
}

// Whether every word that fits was pulled up: the first word of each line (a leading space
// counts as one) is too long for the room left on the line above it in the paragraph, with
// the space that keeps it apart from that line where one is needed; and a line that ends in
// a cut word is full.
std::string unpulledWord(const Lines& all, const CutEnds& cut, int width) {
    // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        const std::string& p = all[i];
        const std::string& q = all[i + 1];
        // An empty line ends a paragraph, and words are never pulled across it.
        if (p.empty() || q.empty()) continue;
        // A word is cut only because the line ran out of width, so a shorter line marked as cut
        // should have taken more of the word. A next line that begins with a space is exempt.
        if (cut[i] && static_cast<int>(p.size()) < width && q.front() != ' ') {
            return "line " + std::to_string(i + 1) + " '" + p +
                   "' ends in a cut word short of the width";
        }
        const auto space = q.find(' ');
        // The word is measured with the space after it, since both move up together; a leading
        // space gives find 0 and so a length of 1. Only the last word of the line is measured
        // bare.
        const std::size_t word = space == std::string::npos ? q.size() : space + 1;
        const std::size_t separator = wordsApartAt(p, q, cut[i]) ? 1 : 0;
        // With width 10, "ab" above "cd ef" gives 2 + 1 + 3 = 6 and is reported, as "cd " should
        // have moved up.
        if (static_cast<int>(p.size() + separator + word) <= width) {
            return "line " + std::to_string(i + 2) + " '" + q + "' fits under '" + p + "'";
        }
    }
    return {};
}

// Length 0 is possible, so this can also give an empty line. Three picks in ten are spaces and the
// others are the letters a to g, which makes short words, runs of spaces, and spaces at both ends
// common.
std::string randomText(std::mt19937& random, int maxLength) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, maxLength)(random);
    for (int i = 0; i < length; ++i) {
        const int pick = std::uniform_int_distribution<int>(0, 9)(random);
        text += pick < 3 ? ' ' : static_cast<char>('a' + pick - 3);
    }
    return text;
}

TEST_F(MemoTextTest, ReflowKeepsEveryWordAndPullsUpEveryWordThatFits) {
    // A fixed seed repeats the same sequence with the same standard library, so the run number in
    // a failure is enough to find it again.
    std::mt19937 random(20261222);
    for (int run = 0; run < 3000; ++run) {
        // Width 1 is included on purpose as the extreme case, where each character fills a line.
        const int width = std::uniform_int_distribution<int>(1, 16)(random);
        const int count = std::uniform_int_distribution<int>(2, 9)(random);
        Lines initial;
        for (int i = 0; i < count; ++i) {
            initial.push_back(random() % 4 == 0 ? std::string() : randomText(random, width));
        }
        makeMemo(count, width, 3, initial);
        memo->store();
        // Taken after store and before reflow. The cut marks go in with the lines because the text
        // alone cannot tell whether a full line ends a word or breaks one.
        const std::string before = paragraphText(lines->texts(), cutEnds(*memo));
        memo->reflow();
        const Lines after = lines->texts();
        SCOPED_TRACE("run " + std::to_string(run) + " width " + std::to_string(width));
        // The marks are fetched again, as the re-wrap may have moved the places where words are
        // cut.
        ASSERT_EQ(paragraphText(after, cutEnds(*memo)), before);
        ASSERT_EQ(unpulledWord(after, cutEnds(*memo), width), "");
        // Only a fault whose message speaks of bytes fails the run here; other messages are let
        // through after a reflow.
        ASSERT_EQ(memoTextFault(*memo, *lines).find("bytes"), std::string::npos);
        for (int i = 1; i <= count; ++i) ASSERT_LE(lines->storedLength(i), width);
    }
}

// Random keys of every kind the memo knows, and clicks in and just around its window.
KeyCode randomKey(std::mt19937& random, const MemoText& memo, int& column, int& row) {
    // Both stay 0 unless the key turns out to be a click, so the caller must look at them only for
    // keyLeftClick.
    column = 0;
    row = 0;
    if (const auto key = randomMemoKey(random)) return *key;
    // Clicks in and just around the window.
    column = static_cast<int>(random() % static_cast<unsigned>(memo.lineWidth() + 2));
    // The remainder runs from 0 to rows + 1 while the window's rows are 1 to rows, so clicks also
    // land one row above and one below; the column does the same on the left and right.
    row = static_cast<int>(random() % static_cast<unsigned>(memo.rows() + 2));
    return keyLeftClick;
}

TEST_F(MemoTextTest, RandomKeysKeepEveryInvariant) {
    std::mt19937 random(1997);
    // The three counters prove at the end that the random keys reached the checks, which could
    // otherwise pass without testing anything.
    int keysSent = 0;
    int textChecks = 0;
    int refusals = 0;
    for (int run = 0; run < 2000; ++run) {
        // Half the runs on the review memo, half on narrow ones that wrap all the time.
        const auto [width, count, rows] = randomMemoShape(random, run);
        Lines initial;
        for (int i = 0; i < count; ++i) {
            initial.push_back(random() % 3 == 0 ? std::string() : randomText(random, width));
        }
        makeMemo(count, width, rows, initial);
        memo->setInsertMode(random() % 2 == 0);
        // Collects every key of the run, clicks with their column and row, so that a failure
        // message holds what is needed to replay it.
        std::string history;
        for (int step = 0; step < 60; ++step) {
            int column = 0;
            int row = 0;
            const KeyCode key = randomKey(random, *memo, column, row);
            history += ' ' + std::to_string(key);
            if (key == keyLeftClick)
                history += '@' + std::to_string(column) + "," + std::to_string(row);
            // The text, the cut marks and the expectation are all taken before the key, because
            // handling it changes the memo they are read from. A click is passed on as keyUp,
            // another key that leaves the text alone.
            const Lines before = editedLines(*memo, *lines);
            const CutEnds cutBefore = cutEnds(*memo);
            // A click only moves the cursor.
            const std::optional<Expected> expected =
                expectedText(*memo, before, key == keyLeftClick ? keyUp : key);
            if (key == keyLeftClick) {
                memo->clickAt(column, row);
            } else {
                memo->handleKey(key);
            }
            ++keysSent;
            // Read once per key, so that the flag given to textFault tells about this key and not
            // an earlier one.
            const bool refused = memo->takeChanges().refused;
            refusals += refused ? 1 : 0;
            const std::string fault = memoTextFault(*memo, *lines);
            if (!fault.empty()) {
                // FAIL returns from the test, so the first fault ends all runs and the history
                // printed stops at the key that caused it.
                FAIL() << "run " << run << " width " << width << " lines " << count << " rows "
                       << rows << ": " << fault << "\nkeys:" << history;
            }
            // For some keys expectedText gives no prediction; those are checked by memoTextFault
            // alone.
            if (expected) {
                const Lines after = editedLines(*memo, *lines);
                const std::string textChange =
                    textFault(*expected, *memo, before, cutBefore, after, refused);
                if (!textChange.empty()) {
                    FAIL() << "run " << run << " width " << width << ": " << textChange
                           << "\nkeys:" << history
                           << "\nbefore: " << ::testing::PrintToString(before)
                           << "\nafter:  " << ::testing::PrintToString(after);
                }
                ++textChecks;
            }
        }
        // After the form: stored, then re-wrapped once; nothing the user sees is lost.
        memo->store();
        // The reference text is read after store, so the comparison below covers the re-wrap only;
        // the keys were already checked one by one.
        const std::string edited = paragraphText(lines->texts(), cutEnds(*memo));
        memo->reflow();
        ASSERT_EQ(paragraphText(lines->texts(), cutEnds(*memo)), edited)
            << "run " << run << " keys:" << history;
        ASSERT_EQ(unpulledWord(lines->texts(), cutEnds(*memo), width), "") << "run " << run;
        ASSERT_TRUE(lines->guardsIntact());
    }
    EXPECT_EQ(keysSent, 2000 * 60);
    // At least 40000 of the 120000 keys must have had their text compared, or the expectations
    // have become too rare to mean much.
    EXPECT_GT(textChecks, keysSent / 3);
    EXPECT_GT(refusals, 0);  // full memos were reached
}

}  // namespace
