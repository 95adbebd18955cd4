#include "platform/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

// A pseudo-terminal: the console gets the terminal's end, the test plays the user's side.
class TerminalConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        user = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(user, 0);
        ASSERT_EQ(grantpt(user), 0);
        ASSERT_EQ(unlockpt(user), 0);
        const int terminal = ::open(ptsname(user), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        std::string error;
        std::optional<TerminalConsole> adopted = TerminalConsole::adopt(terminal, error);
        ASSERT_TRUE(adopted.has_value()) << error;
        console.emplace(std::move(*adopted));
    }
    void TearDown() override {
        if (user >= 0) ::close(user);
    }
    void type(const std::string& bytes) const {
        ASSERT_EQ(::write(user, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    termios modes() const {
        termios now{};
        tcgetattr(console->fd(), &now);
        return now;
    }

    int user = -1;
    std::optional<TerminalConsole> console;
};

TEST_F(TerminalConsoleTest, RawModeKeepsSignalsAndGivesEveryOtherKeyToTheProgram) {
    const termios before = modes();
    console->enterRawMode();
    const termios raw = modes();
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);                     // Ctrl-C, Ctrl-Z still signal
    EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IGNCR), 0u);  // Enter stays CR
    EXPECT_EQ(raw.c_iflag & (IXON | IXOFF), 0u);           // Ctrl-S, Ctrl-Q are keys
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);

    type("\r\x13\x11");
    EXPECT_EQ(console->readAvailable(), "\r\x13\x11");

    console->restoreModes();
    const termios after = modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(TerminalConsoleTest, NothingToReadIsNotAnEnd) {
    console->enterRawMode();
    EXPECT_EQ(console->readAvailable(), "");
    EXPECT_FALSE(console->gone());
}

TEST_F(TerminalConsoleTest, ATerminalThatWasClosedIsGone) {
    console->enterRawMode();
    type("x");
    ASSERT_EQ(console->readAvailable(), "x");
    ::close(user);
    user = -1;
    // Its input now reads as ready for ever; the console must say it has ended instead.
    EXPECT_EQ(console->readAvailable(), "");
    EXPECT_TRUE(console->gone());
}

TEST_F(TerminalConsoleTest, DrainingThrowsAwayInputStillArriving) {
    console->enterRawMode();
    type("\x1b[<0;5;5M\x1b[<0;5;5m");
    console->drainInput(100);
    EXPECT_EQ(console->readAvailable(), "");
    EXPECT_FALSE(console->gone());
}

TEST(TerminalConsole, SomethingThatIsNotATerminalIsRefused) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ::close(ends[1]);
    std::string error;
    EXPECT_FALSE(TerminalConsole::adopt(ends[0], error).has_value());  // closes the pipe
    EXPECT_NE(error.find("not a terminal"), std::string::npos) << error;
}

}  // namespace
