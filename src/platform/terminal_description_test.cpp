/*
 * Checks what the reader makes of the machine's own terminfo entries, and the pure functions that
 * judge a description or clean a capability string. Tests that need the database share one
 * fixture: it sets or removes TERM, reads, and keeps the failure sentence for the assertions to
 * check or print. The other tests build their input by hand and touch no environment. A terminal
 * entry that is not installed makes the database tests fail, with that sentence in the output.
 */
#include "platform/terminal_description.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/terminal_colours.h"

namespace {

// Reads a description from this machine's terminfo database with TERM set to the name.
class TerminalDescriptionTest : public ::testing::Test {
protected:
    // TERM is saved before a read changes it, since the environment outlives the test. /dev/null
    // gives the reader an open descriptor without needing a real terminal.
    TerminalDescriptionTest() {
        if (const char* term = std::getenv("TERM")) savedTerm = term;
        fd = ::open("/dev/null", O_RDWR);
    }
    ~TerminalDescriptionTest() override {
        if (fd >= 0) ::close(fd);
        // Empty stands for a TERM that was not set, so it is removed again.
        if (savedTerm.empty()) {
            unsetenv("TERM");
        } else {
            setenv("TERM", savedTerm.c_str(), 1);
        }
    }
    std::optional<TerminalDescription> read(const char* term) {
        if (term == nullptr) {
            unsetenv("TERM");
        } else {
            setenv("TERM", term, 1);
        }
        // A test may read twice; a sentence left from the first failure must not satisfy the check
        // on the second.
        error.clear();
        return readTerminalDescription(fd, error);
    }

    std::string savedTerm;
    std::string error;
    int fd = -1;
};

bool hasKey(const TerminalDescription& d, const std::string& bytes, uint8_t scan) {
    // Bytes and scan code must match in the same entry: the right sequence bound to another key
    // does not count.
    return std::any_of(d.keys.begin(), d.keys.end(), [&](const TerminalKeyString& k) {
        return k.bytes == bytes && k.key.scan == scan;
    });
}

TEST_F(TerminalDescriptionTest, ColourSupportOfCommonTerminals) {
    struct Case {
        const char* term;
        ColourSupport colours;
        bool altScreen;
        bool shiftCharacters;  // both dch and ich
    };
    const Case cases[] = {
        {"xterm-256color", ColourSupport::sixteen, true, true},
        {"xterm", ColourSupport::eight, true, true},
        {"linux", ColourSupport::eight, false, true},
        {"screen", ColourSupport::eight, true, true},
        {"vt100", ColourSupport::monochrome, false, false},
        {"xterm-mono", ColourSupport::monochrome, true, false},  // dch without ich
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        const auto d = read(c.term);
        // Stops the whole test, not just this case, because the lines below dereference d.
        ASSERT_TRUE(d.has_value()) << error;
        EXPECT_EQ(d->name, c.term);
        EXPECT_EQ(colourSupportOf(*d), c.colours);
        EXPECT_EQ(!d->enterAltScreen.empty(), c.altScreen);
        EXPECT_EQ(d->shiftCharacters, c.shiftCharacters);
    }
}

TEST_F(TerminalDescriptionTest, TheTerminalsOwnKeyStringsAndCursorShapes) {
    const auto console = read("linux");
    ASSERT_TRUE(console.has_value()) << error;
    EXPECT_TRUE(hasKey(*console, "\x1b[[A", 0x3B));  // F1 on the Linux console
    const auto xterm = read("xterm-256color");
    ASSERT_TRUE(xterm.has_value()) << error;
    // F1 again, scan code 0x3B, though this terminal sends ESC O P where the console sends ESC [ [
    // A.
    EXPECT_TRUE(hasKey(*xterm, "\x1bOP", 0x3B));
    // The cursor style capability filled in with 3 gives the underline, with 1 the block.
    EXPECT_EQ(xterm->underlineCursor, "\x1b[3 q");
    EXPECT_EQ(xterm->blockCursor, "\x1b[1 q");
    EXPECT_FALSE(xterm->hideCursor.empty());
    const auto vt100 = read("vt100");
    ASSERT_TRUE(vt100.has_value()) << error;
    // An entry without a cursor style yields an empty string, not a half-formatted sequence.
    EXPECT_EQ(vt100->underlineCursor, "");
    EXPECT_EQ(vt100->ringBell, "\x07");
    EXPECT_EQ(vt100->enterLineDrawing, "\x0e");
    EXPECT_EQ(vt100->enableLineDrawing, "\x1b(B\x1b)0");  // without it, \x0e shows letters
}

// The exit waits for the terminal's answer to a status request only where the description
// says the terminal answers such requests.
TEST_F(TerminalDescriptionTest, WhetherTheTerminalAnswersAStatusRequest) {
    // False means only that the description does not vouch for an answer, not that the terminal is
    // known to stay silent.
    const struct {
        const char* term;
        bool answers;
    } cases[] = {{"xterm-256color", true},
                 {"linux", true},
                 {"vt100", true},
                 {"rxvt", false},
                 {"sun", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        const auto d = read(c.term);
        ASSERT_TRUE(d.has_value()) << error;
        EXPECT_EQ(d->answersStatusRequest, c.answers);
    }
}

TEST(StatusRequest, AnsweredWhereTheCursorPositionRequestIsTheAnsiOne) {
    EXPECT_TRUE(answersStatusRequest("\x1b[6n"));
    EXPECT_FALSE(answersStatusRequest(""));
    EXPECT_FALSE(answersStatusRequest("\x1b[?6n"));  // a private form
    // The whole string must match: the right request followed by a second one is not enough.
    EXPECT_FALSE(answersStatusRequest("\x1b[6n\x1b[c"));
}

// The sentence must name what the user has to correct: the variable when it is unset, the unknown
// name when it is set.
TEST_F(TerminalDescriptionTest, NoUsableTermIsAClearError) {
    EXPECT_FALSE(read(nullptr).has_value());
    EXPECT_NE(error.find("TERM"), std::string::npos);
    EXPECT_FALSE(read("no-such-terminal-here").has_value());
    EXPECT_NE(error.find("no-such-terminal-here"), std::string::npos);
}

TEST_F(TerminalDescriptionTest, TerminalsThatCannotPlaceTheCursorAreRefused) {
    struct Case {
        const char* term;
        const char* reason;
    };
    const Case cases[] = {
        {"dumb", "TERM=dumb cannot move the cursor"},
        {"vt52", "TERM=vt52 does not take ANSI cursor moves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        EXPECT_FALSE(read(c.term).has_value());
        // Searching backwards from position 0 can match only at the start, so this tests a prefix;
        // the sentence may go on after it.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    }
}

TEST(UnusableTerminal, DecidedByItsCursorAddressing) {
    struct Case {
        const char* cursorAddress;
        bool usable;
    };
    // For row 4, column 9, counted from 0, the first form sends ESC [ 5;10 H, as %i adds one to
    // both. The vt52 form adds a space's code, 32, to each and sends raw characters, so row 4
    // becomes "$".
    const Case cases[] = {
        {"\x1b[%i%p1%d;%p2%dH", true},  // xterm, linux, screen, vt100 ...
        {"", false},
        {"\x1bY%p1%' '%+%c%p2%' '%+%c", false},  // vt52
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursorAddress);
        TerminalDescription d;
        d.name = "test";
        d.cursorAddress = c.cursorAddress;
        EXPECT_EQ(unusableReason(d).empty(), c.usable);
    }
}

TEST(TerminfoPadding, IsDropped) {
    struct Case {
        std::string capability;
        std::string expected;
    };
    // A delay goes wherever it stands, with a fraction or with the * and / flags. A dollar sign
    // that opens no proper delay stays: "$5" has no bracket, "$<not padding>" no number, and "$<"
    // no end.
    const Case cases[] = {
        {"\x1b[K$<3>", "\x1b[K"},
        {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
        {"$<5*/>\x1b[H", "\x1b[H"},
        {"$<1.5>", ""},
        {"cost $5", "cost $5"},
        {"$<not padding>", "$<not padding>"},
        {"$<", "$<"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capability);
        EXPECT_EQ(withoutPadding(c.capability), c.expected);
    }
}

}  // namespace
