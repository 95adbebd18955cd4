#include "platform/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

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

// Reads what the console wrote, as the terminal would, until nothing more comes.
std::string readAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// Output the terminal cannot take yet (nobody reads the other end) waits in the console,
// in order, and the writing side never blocks.
TEST_F(TerminalConsoleTest, OutputTheTerminalCannotTakeWaitsAndGoesOutInOrder) {
    console->enterRawMode();
    std::string sent;
    int chunk = 0;
    while (!console->outputPending()) {
        const std::string bytes = "chunk " + std::to_string(chunk++) + std::string(1000, '.');
        ASSERT_TRUE(console->send(bytes));
        sent += bytes;
        ASSERT_LT(sent.size(), 64u << 20) << "the terminal never filled up";
    }
    EXPECT_TRUE(console->pendingStarted());  // the first part of that chunk went out
    EXPECT_FALSE(console->discardUnstartedPending());
    ASSERT_TRUE(console->send("the end"));  // queued behind, not written out of order
    sent += "the end";
    EXPECT_TRUE(console->outputPending());

    std::string received;
    while (console->outputPending()) {
        received += readAll(user);
        ASSERT_TRUE(console->flushPending());
    }
    received += readAll(user);
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

TEST_F(TerminalConsoleTest, PendingOutputNothingOfWhichWentOutCanBeThrownAway) {
    console->enterRawMode();
    // Fill the terminal exactly: the next send finds no room at all.
    std::string filler(4096, 'x');
    while (!console->outputPending()) ASSERT_TRUE(console->send(filler));
    std::string received = readAll(user);
    while (console->outputPending()) {
        ASSERT_TRUE(console->flushPending());
        received += readAll(user);
    }
    // Now the terminal is empty again; fill it without reading, then queue a frame that
    // finds no room at all.
    std::size_t accepted = 0;
    for (;;) {
        ASSERT_TRUE(console->send(std::string(1, 'y')));
        if (console->outputPending()) break;
        ++accepted;
    }
    EXPECT_FALSE(console->pendingStarted());
    EXPECT_TRUE(console->discardUnstartedPending());
    EXPECT_FALSE(console->outputPending());
    const std::string after = readAll(user);
    EXPECT_EQ(after, std::string(accepted, 'y'));  // the thrown-away byte never came
}

TEST_F(TerminalConsoleTest, WriteAllWaitsForPendingOutputAndWritesBehindIt) {
    console->enterRawMode();
    std::string sent;
    while (!console->outputPending()) {
        const std::string bytes(3000, static_cast<char>('a' + sent.size() % 26));
        ASSERT_TRUE(console->send(bytes));
        sent += bytes;
    }
    // The reader takes everything as it comes while writeAll waits for room.
    std::string received;
    std::thread reader([&] {
        for (int idle = 0; received.size() < sent.size() + 4 && idle < 100;) {
            const std::string more = readAll(user);
            idle = more.empty() ? idle + 1 : 0;
            received += more;
        }
    });
    EXPECT_TRUE(console->writeAll("last"));
    reader.join();
    EXPECT_FALSE(console->outputPending());
    EXPECT_TRUE(received == sent + "last");
}

struct DrainCase {
    const char* name;
    std::vector<std::string> writes;  // what the terminal sends, one write each
    bool answered;
};

// Draining until the terminal's answer throws away everything up to it (a click sent
// before the mouse was switched off) and what came with it.
TEST_F(TerminalConsoleTest, DrainingUntilTheAnswerThrowsAwayEverythingBeforeIt) {
    const DrainCase cases[] = {
        {"a click, then the answer", {"\x1b[<0;5;5M\x1b[<0;5;5m\x1b[0n"}, true},
        {"the answer alone", {"\x1b[0n"}, true},
        {"the answer split over two writes", {"\x1b[<0;5;5M\x1b[", "0n"}, true},
        {"bytes after the answer", {"\x1b[<0;5;5M\x1b[0nabc"}, true},
        // More than one read takes: what the read with the answer left behind goes too.
        {"5000 bytes after the answer, in the same write",
         {"\x1b[0n" + std::string(5000, 'x')},
         true},
        {"a different report only", {"\x1b[<0;5;5M\x1b[3n"}, false},
        {"nothing at all", {}, false},
    };
    console->enterRawMode();
    for (const DrainCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread terminal([&] {
            for (const std::string& bytes : c.writes) {
                type(bytes);
                poll(nullptr, 0, 5);  // apart, as from a link
            }
        });
        EXPECT_EQ(console->drainUntil("\x1b[0n", c.answered ? 5000 : 100), c.answered);
        terminal.join();
        if (!c.answered) console->drainInput(20);  // what came after the limit
        EXPECT_EQ(console->readAvailable(), "");
    }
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
