// The controlling terminal itself: opening /dev/tty, its modes (termios), its size, and
// the raw reads and writes. Standard input and output stay free for the program's report.
#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

class TerminalConsole {
public:
    // Opens /dev/tty; on failure answers nothing and sets error to a sentence for the user.
    static std::optional<TerminalConsole> open(std::string& error);
    // Takes a terminal that is open already (and closes it in the end); fails, with the
    // reason in error, when fd is not a terminal.
    static std::optional<TerminalConsole> adopt(int fd, std::string& error);
    TerminalConsole(TerminalConsole&& other) noexcept;
    TerminalConsole& operator=(TerminalConsole&&) = delete;
    TerminalConsole(const TerminalConsole&) = delete;
    ~TerminalConsole();

    int fd() const { return fd_; }
    // No echo, no line editing, no CR -> LF, no flow control (Ctrl-S and Ctrl-Q are keys),
    // no output processing; Ctrl-C and Ctrl-Z still raise their signals.
    void enterRawMode();
    // The modes the terminal had when the program started. Safe in a signal handler.
    void restoreModes() const;
    // Those modes, for a crash handler that must put them back without this object;
    // nullptr when they could not be read.
    const termios* startModes() const { return haveOriginal ? &original : nullptr; }

    // Columns and rows; 80 x 25 when the terminal does not say.
    void size(int& columns, int& rows) const;

    // Writes everything; false when the terminal has gone.
    bool writeAll(std::string_view bytes) const;
    // What is there to read now, without waiting (empty when nothing).
    std::string readAvailable() const;
    // The terminal has gone (hung up, its window closed): reads find an end of file. Seen by
    // readAvailable; a terminal that is gone reports input ready for ever.
    bool gone() const { return gone_; }
    // Throws away input that is still arriving, such as a mouse report sent just before the
    // mouse was switched off, so that none of it lands in the shell.
    void drainInput(int settleMs) const;

private:
    explicit TerminalConsole(int fd);
    int fd_ = -1;
    termios original{};
    bool haveOriginal = false;
    mutable bool gone_ = false;
};
