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
    const termios* startModes() const { return haveOriginal_ ? &original_ : nullptr; }

    // Columns and rows; 80 x 25 when the terminal does not say.
    void size(int& columns, int& rows) const;

    // Writes everything, after whatever output is still pending, waiting for the terminal
    // as long as it takes; false when the terminal has gone.
    bool writeAll(std::string_view bytes);
    // Writes what the terminal takes now and keeps the rest pending, in order: a slow link
    // never holds up the reading of input. False when the terminal has gone.
    bool send(std::string_view bytes);
    // Writes as much of the pending output as the terminal takes now (call it when poll
    // says the terminal is writable); false when the terminal has gone.
    bool flushPending();
    bool outputPending() const { return !pending_.empty(); }
    // How much of the pending output has been written already: none means the pending bytes
    // can still be thrown away whole.
    bool pendingStarted() const { return pendingWritten_ > 0; }
    // Throws away pending output none of which has been written; false (and nothing thrown
    // away) when there is none or part of it has gone out already.
    bool discardUnstartedPending();
    // What is there to read now, without waiting (empty when nothing).
    std::string readAvailable() const;
    // The terminal has gone (hung up, its window closed): reads find an end of file. Seen by
    // readAvailable; a terminal that is gone reports input ready for ever.
    bool gone() const { return gone_; }
    // Throws away input that is still arriving, such as a mouse report sent just before the
    // mouse was switched off, so that none of it lands in the shell.
    void drainInput(int settleMs) const;
    // Throws away input up to and including `answer`, the terminal's reply to a question
    // sent after the mouse was switched off: everything the terminal sent before then has
    // arrived. Waits at most limitMs for it; false when it did not come.
    bool drainUntil(std::string_view answer, int limitMs) const;

private:
    explicit TerminalConsole(int fd);
    int fd_ = -1;
    termios original_{};
    bool haveOriginal_ = false;
    mutable bool gone_ = false;
    std::string pending_;             // output the terminal has not taken yet
    std::size_t pendingWritten_ = 0;  // of it, written already
};
