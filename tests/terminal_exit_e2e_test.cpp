// Giving the terminal back: after the mouse is switched off the program asks the terminal
// for its status and throws away input until the answer, so that a mouse report still on
// its way never reaches the shell; a terminal that does not answer costs a bounded wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "harness/pty_session.h"

namespace {

using namespace std::chrono_literals;
using harness::PtySession;
using harness::SessionOptions;

constexpr const char* statusRequest = "\x1b[5n";
constexpr const char* mouseOff = "\x1b[?1000l";

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

SessionOptions keyview(const std::string& term, bool answers) {
    SessionOptions options;
    options.program = KEYVIEW_PATH;
    options.term = term;
    options.answerReports = answers;
    return options;
}

// keyview run by a shell that reads the next line from the terminal once keyview is done,
// and prints it with its control characters made visible.
SessionOptions keyviewThenRead() {
    SessionOptions options = keyview("xterm-256color", false);  // the test answers itself
    options.program = "/bin/bash";
    options.arguments = {"-c", std::string(KEYVIEW_PATH) +
                                   "; IFS= read -r line; printf 'READ[%s]\\n' \"$line\" | cat -v"};
    return options;
}

TEST(TerminalExit, AClickStillOnItsWayWhenTheMouseGoesOffStaysOutOfTheShell) {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
    PtySession session(keyviewThenRead());
    ASSERT_TRUE(session.waitForText("Esc Esc or F10 ends")) << session.screenText();
    const std::size_t before = session.bytesFromProgram();
    session.key("F10");
    ASSERT_TRUE(session.waitUntil(
        [&] { return session.terminalOutput().find(statusRequest, before) != std::string::npos; }));
    // Longer than any fixed quiet time would wait: the click was sent before the terminal
    // read the mouse switch-off, over a slow link.
    session.waitUntil([] { return false; }, 100ms);
    session.write(harness::sgrMousePress(5, 5) + harness::sgrMouseRelease(5, 5));
    session.write("\x1b[0n");
    // keyview lists its events once the terminal is given back.
    ASSERT_TRUE(session.waitUntil([&] { return !session.standardOutput().empty(); }));
    session.keys("done\r");
    ASSERT_TRUE(session.waitUntil(
        [&] { return session.standardOutput().find("READ[") != std::string::npos; }));
    EXPECT_EQ(session.waitForExit(), 0);
    const std::string output = session.standardOutput();
    EXPECT_NE(output.find("READ[done]\n"), std::string::npos) << output;
}

TEST(TerminalExit, ATerminalThatNeverAnswersStillGetsItsModesBack) {
    PtySession session(keyview("xterm-256color", false));
    ASSERT_TRUE(session.waitForText("Esc Esc or F10 ends")) << session.screenText();
    session.key("F10");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_FALSE(session.altScreen());
    EXPECT_FALSE(session.mouseReporting());
    EXPECT_TRUE(session.cursorVisible());
    termios modes{};
    ASSERT_TRUE(session.terminalModes(modes));
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
}

// Where the status is asked: at the exit, after the mouse is off, when the description
// says the terminal answers or it answered once at the start; at the start only where the
// description does not say.
TEST(TerminalExit, TheStatusIsAskedWhereAnAnswerCanBeCountedOn) {
    struct Case {
        const char* term;
        bool answers;
        bool askedAtStart;
        bool askedAtExit;
    };
    const Case cases[] = {
        {"xterm-256color", true, false, true},
        {"xterm-256color", false, false, true},  // the description vouches: the bound helps
        {"rxvt", true, true, true},
        {"rxvt", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + (c.answers ? " answering" : " silent"));
        PtySession session(keyview(c.term, c.answers));
        ASSERT_TRUE(session.waitForText("Esc Esc or F10 ends")) << session.screenText();
        ASSERT_TRUE(session.waitForQuiet());
        const std::string start = session.terminalOutput();
        EXPECT_EQ(count(start, statusRequest), c.askedAtStart ? 1u : 0u);
        session.key("F10");
        EXPECT_EQ(session.waitForExit(), 0);
        const std::string exit = session.terminalOutput().substr(start.size());
        const auto off = exit.find(mouseOff);
        ASSERT_NE(off, std::string::npos);
        EXPECT_EQ(exit.find(statusRequest, off) != std::string::npos, c.askedAtExit);
        EXPECT_EQ(exit.find(statusRequest) == std::string::npos || exit.find(statusRequest) > off,
                  true)
            << "asked before the mouse was off";
        EXPECT_FALSE(session.altScreen());
    }
}

}  // namespace
