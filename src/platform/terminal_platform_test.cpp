// The terminal backend on a real pseudo-terminal, each case in a child process that makes it
// its controlling terminal: what the backend does as the program ends, and what it sends
// when the terminal is slow to take its output while the size changes.
#include "platform/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// In a child with a terminal of its own: the platform set up, the hang-up hook set, the
// signal arrived (recorded, not yet acted on, as one that comes while the program works),
// then an error exit through endProgram. Answers the child's exit status, and whether the
// hook ran.
int statusOfErrorExitAfter(int signalNumber, bool& hookRan) {
    hookRan = false;
    const int user = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (user < 0 || ::grantpt(user) != 0 || ::unlockpt(user) != 0) return -1;
    const std::string terminalPath = ::ptsname(user);
    int told[2];
    if (::pipe(told) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(told[0]);
        ::setsid();
        const int terminal = ::open(terminalPath.c_str(), O_RDWR);  // the controlling one
        if (terminal < 0) ::_exit(250);
        ::setenv("TERM", "xterm", 1);
        std::string error;
        std::unique_ptr<TerminalPlatform> platform = TerminalPlatform::open(error);
        if (!platform) ::_exit(251);
        platform->setHangUpHook([&] { (void)!::write(told[1], "hook", 4); });
        ::raise(signalNumber);
        platform->endProgram(3);
    }
    ::close(told[1]);
    int status = 0;
    // The terminal's output is read as it comes, so no write of the child's ever waits.
    // At the child's end its side closes, and the read fails instead of waiting.
    char buffer[4096];
    while (::read(user, buffer, sizeof buffer) > 0) {
    }
    ::waitpid(child, &status, 0);
    char said[8] = {};
    hookRan = ::read(told[0], said, sizeof said) == 4 && std::strncmp(said, "hook", 4) == 0;
    ::close(told[0]);
    ::close(user);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TerminalPlatformTest, AnEndingSignalJustBeforeAnErrorExitStillSavesTheDraft) {
    struct Case {
        const char* name;
        int signalNumber;
        bool hook;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, true},
        {"SIGHUP", SIGHUP, true},
        {"Ctrl-C saves nothing", SIGINT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool hookRan = false;
        EXPECT_EQ(statusOfErrorExitAfter(c.signalNumber, hookRan), 128 + c.signalNumber);
        EXPECT_EQ(hookRan, c.hook);
    }
}

// The child's picture: a letter in every cell, so that any cell the terminal lost shows.
// The last cell holds a mark the test changes with a key, to know when a frame has come.
char pictureCharacter(int column, int row) {
    return static_cast<char>('a' + (row * 7 + column) % 26);
}

std::string expectedPictureRow(int row, char mark) {
    std::string text;
    for (int column = 1; column <= screenColumns; ++column) text += pictureCharacter(column, row);
    if (row == screenRows) text.back() = mark;
    return text;
}

// A TerminalPlatform in a child process on a pseudo-terminal whose reading side the test
// holds, read into a terminal model (libvterm) of the size the test gives the terminal: the
// test decides when the terminal takes output, as a slow link does.
class SlowTerminal {
public:
    SlowTerminal(int columns, int rows) : columns_(columns), rows_(rows) {
        terminal_ = vterm_new(rows, columns);
        vterm_set_utf8(terminal_, 1);
        // Its answers (a status report) are not needed: the child waits for none.
        vterm_output_set_callback(
            terminal_, [](const char*, size_t, void*) {}, nullptr);
        screen_ = vterm_obtain_screen(terminal_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);

        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        slavePath_ = ::ptsname(master_);
        setSize(columns, rows);
        int idle[2];
        if (::pipe(idle) != 0) return;
        idle_ = idle[0];
        ::fcntl(idle_, F_SETFL, ::fcntl(idle_, F_GETFL) | O_NONBLOCK);
        child_ = ::fork();
        if (child_ == 0) runChild(idle[1]);
        ::close(idle[1]);
    }
    ~SlowTerminal() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (filler_ >= 0) ::close(filler_);
        if (idle_ >= 0) ::close(idle_);
        if (master_ >= 0) ::close(master_);
        vterm_free(terminal_);
    }
    SlowTerminal(const SlowTerminal&) = delete;
    SlowTerminal& operator=(const SlowTerminal&) = delete;

    bool started() const { return child_ > 0; }

    // The terminal takes no more output from now on: its buffer is filled with NULs (which a
    // terminal ignores) until a write finds no room, so the program's writes wait as they
    // would behind a slow link.
    bool stopReading() {
        filler_ = ::open(slavePath_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        if (filler_ < 0) return false;
        const std::vector<char> nuls(4096, '\0');
        // The kernel moves bytes along the terminal's buffers in its own time, and makes
        // room that way without saying so; and a short write may still find a small buffer
        // where a long one found no room. Full once a write after a pause finds none.
        for (bool first = true;; first = false) {
            ssize_t taken = 0;
            for (const std::size_t length : {nuls.size(), std::size_t{1}}) {
                ssize_t n;
                while ((n = ::write(filler_, nuls.data(), length)) > 0) taken += n;
                if (errno != EAGAIN) return false;
            }
            if (taken == 0 && !first) return true;
            pollfd room{filler_, POLLOUT, 0};
            ::poll(&room, 1, 50);
        }
    }

    // The terminal's new size, which sends the program SIGWINCH; what the terminal showed is
    // cut to it.
    void resize(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
        vterm_set_size(terminal_, rows, columns);
        setSize(columns, rows);
    }

    void key(char c) { (void)!::write(master_, &c, 1); }

    // Forgets that the program waited before; then answers whether it comes to wait for
    // input again (having handled what came) within the time.
    void forgetIdle() {
        char bytes[64];
        while (::read(idle_, bytes, sizeof bytes) > 0) {
        }
    }
    bool waitForIdle() {
        pollfd ready{idle_, POLLIN, 0};
        if (::poll(&ready, 1, 10000) <= 0) return false;
        char byte = 0;
        return ::read(idle_, &byte, 1) == 1;
    }

    // Reads the program's output (the terminal taking it again) until the picture's last
    // cell shows the mark: everything sent before it has been taken.
    bool readUntilMark(char mark) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::read(master_, buffer, sizeof buffer)) > 0) {
                vterm_input_write(terminal_, buffer, static_cast<size_t>(n));
            }
            if (pictureRow(screenRows).back() == mark) return true;
            pollfd ready{master_, POLLIN, 0};
            ::poll(&ready, 1, 100);
        }
        return false;
    }

    // A row of the picture (1-based) as the terminal shows it at the picture's centred place.
    std::string pictureRow(int row) {
        const int left = (columns_ - screenColumns) / 2;
        const int top = (rows_ - screenRows) / 2;
        std::string text;
        for (int column = 0; column < screenColumns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{top + row - 1, left + column}, &cell);
            text +=
                cell.chars[0] > 0 && cell.chars[0] < 0x80 ? static_cast<char>(cell.chars[0]) : ' ';
        }
        return text;
    }

private:
    void setSize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ::ioctl(master_, TIOCSWINSZ, &size);
    }

    // The program: draws the picture, tells the test each time it is about to wait for
    // input, and puts each key typed in the last cell.
    [[noreturn]] void runChild(int idle) {
        ::setsid();
        const int terminal = ::open(slavePath_.c_str(), O_RDWR);  // the controlling one
        if (terminal < 0) ::_exit(250);
        ::setenv("TERM", "xterm", 1);
        std::string error;
        std::unique_ptr<TerminalPlatform> platform = TerminalPlatform::open(error);
        if (!platform) ::_exit(251);
        uint8_t* cells = platform->videoCells();
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                uint8_t* cell = cells + ((row - 1) * screenColumns + column - 1) * 2;
                cell[0] = static_cast<uint8_t>(pictureCharacter(column, row));
                cell[1] = 0x1E;
            }
        }
        cells[screenCellBytes - 2] = '*';
        platform->setCursorShape(0, 0);
        platform->setIdleHook([idle] { (void)!::write(idle, "i", 1); });
        for (;;) {
            const KeyStroke key = platform->readKey();
            cells[screenCellBytes - 2] = key.character;
        }
    }

    VTerm* terminal_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int columns_;
    int rows_;
    int master_ = -1;
    std::string slavePath_;
    int filler_ = -1;
    int idle_ = -1;
    pid_t child_ = -1;
};

// A terminal that shrinks cuts the picture; when it then grows past the size the picture
// was drawn for, the picture is drawn whole again. Here the terminal takes no output from
// before the shrink until after the growth, so the shrink's frame (which would clear) never
// goes out and the growth's frame replaces it: only what the shrink itself recorded tells
// the growth that the picture was cut.
TEST(TerminalPlatformTest, AGrowthAfterAShrinkOnASlowLinkDrawsThePictureWhole) {
    struct Size {
        int columns, rows;
    };
    struct Case {
        const char* name;
        // The growth leaves the picture where it was drawn, so that the terminal could
        // have kept it had it not shrunk on the way.
        Size drawn, shrunk, grown;
        // A key's frame waits wholly unsent when the shrink comes, and the shrink's frame
        // replaces it.
        bool keyBeforeShrink;
    };
    const Case cases[] = {
        {"fewer rows, then more than before", {100, 27}, {100, 20}, {100, 28}, false},
        {"fewer columns, then more than before", {100, 25}, {70, 25}, {101, 25}, false},
        {"fewer rows behind a frame not sent", {100, 27}, {100, 20}, {100, 28}, true},
        {"fewer columns behind a frame not sent", {100, 25}, {70, 25}, {101, 25}, true},
    };
    using namespace std::chrono_literals;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlowTerminal terminal(c.drawn.columns, c.drawn.rows);
        ASSERT_TRUE(terminal.started());
        ASSERT_TRUE(terminal.readUntilMark('*'));
        ASSERT_TRUE(terminal.stopReading());
        if (c.keyBeforeShrink) {
            terminal.forgetIdle();
            terminal.key('k');
            ASSERT_TRUE(terminal.waitForIdle());
        }
        terminal.forgetIdle();
        terminal.resize(c.shrunk.columns, c.shrunk.rows);
        ASSERT_TRUE(terminal.waitForIdle());
        // Past the time that tells a resize of its own from one of a window being dragged:
        // the growth is drawn at once too.
        std::this_thread::sleep_for(80ms);
        terminal.forgetIdle();
        terminal.resize(c.grown.columns, c.grown.rows);
        ASSERT_TRUE(terminal.waitForIdle());
        terminal.key('1');
        ASSERT_TRUE(terminal.readUntilMark('1'));
        for (int row = 1; row <= screenRows; ++row) {
            EXPECT_EQ(terminal.pictureRow(row), expectedPictureRow(row, '1')) << "row " << row;
        }
    }
}

}  // namespace
