// Runs a program in a pseudo-terminal of a chosen size and reads back what a real terminal
// would show: its output goes through libvterm, and keys and mouse reports are written the
// way xterm sends them. Waits poll the pseudo-terminal; nothing sleeps a fixed time.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace harness {

struct SessionOptions {
    std::string program;                 // path of the executable
    std::vector<std::string> arguments;  // argv[1...]
    int columns = 80;
    int rows = 25;
    std::string term = "xterm-256color";  // TERM of the child; empty: TERM removed
    std::string workingDirectory;         // empty: the test's own
    // Set (or replace) in the child's environment, after TERM. LANG/LC_ALL default to
    // C.UTF-8 unless given here; NO_COLOR is not passed on unless given here.
    std::vector<std::pair<std::string, std::string>> environment;
    std::vector<std::string> unsetEnvironment;  // removed from the child's environment
    // Where the child's standard output / error go. Empty: a file of the session, read
    // back with standardOutput() / standardError(). Otherwise a path opened for writing
    // (e.g. "/dev/full").
    std::string standardOutputPath;
    std::string standardErrorPath;
    // true: standard error stays on the terminal (a shell's prompt and job messages show).
    bool standardErrorToTerminal = false;
    // Standard input: empty means the pseudo-terminal; otherwise a path opened for reading.
    std::string standardInputPath;
    // A descriptor of the caller's (e.g. an OutputTerminal's slave) that becomes the child's
    // standard output, in place of standardOutputPath; -1: none.
    int standardOutputFd = -1;
    // Signals the child starts with ignored, as under nohup or in a script's background.
    std::vector<int> ignoredSignals;
    // false: the emulator reads the output as 8-bit characters, as a terminal set up for a
    // non-UTF-8 locale does (and then honours the line-drawing character set for every byte).
    bool utf8Terminal = true;
    // false: no pseudo-terminal at all, the child in a new session without a controlling
    // terminal (so /dev/tty cannot be opened); the screen reads stay empty.
    bool withTerminal = true;
    // false: the terminal never answers a status or cursor position request, as some
    // terminals do not.
    bool answerReports = true;
};

// The whole file as it stands, bytes unchanged; empty when it cannot be read.
std::string readFile(const std::string& path);

// A folder of its own under the temporary directory (for a program's report file, or a
// session's captured output), removed with everything in it when this goes. path stays
// empty when no folder could be made.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view prefix = "qc");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::filesystem::path path;
};

// A terminal colour as libvterm holds it: an index into the 256-colour palette, or the
// terminal's default (index -1).
struct Colour {
    int index = -1;
    bool isDefault() const { return index < 0; }
    bool operator==(const Colour&) const = default;
};

struct Cell {
    char32_t character = U' ';  // Unicode; an empty cell reads as a space
    Colour foreground;
    Colour background;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
};

// The bytes xterm sends for a named key: "F1".."F12", "Enter", "Tab", "Esc", "Backspace"
// (DEL), "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", with
// any of the prefixes "Shift-", "Ctrl-", "Alt-" (e.g. "Ctrl-F5" = ESC[15;5~, "Shift-Tab" =
// ESC[Z, "Alt-u" = ESC u, "Alt-U" = ESC U, "Ctrl-a" = 0x01). A single character stands for
// itself (UTF-8). Throws std::invalid_argument for a name it does not know.
std::string xtermKey(std::string_view name);

// The bytes with escapes made visible for a reader: ESC as \e and other control bytes as
// \xNN; bytes past ASCII pass as they are (UTF-8 reads as its characters), or show as \xNN
// too with hexPastAscii.
std::string visibleBytes(std::string_view bytes, bool hexPastAscii = false);

// SGR mouse reports (mode 1006) as xterm sends them; column and row 1-based on the terminal;
// button as xterm numbers it in the report: 0 left, 1 middle, 2 right.
std::string sgrMousePress(int column, int row, int button = 0);
std::string sgrMouseRelease(int column, int row, int button = 0);
std::string sgrMouseDrag(int column, int row, int button = 0);

// A second pseudo-terminal, for a program's standard output: what the program writes can
// be read back from the master, and the terminal's output can be suspended (as Ctrl-S does)
// so that a write to it blocks.
class OutputTerminal {
public:
    OutputTerminal();  // throws std::runtime_error when no pseudo-terminal can be made
    ~OutputTerminal();
    OutputTerminal(const OutputTerminal&) = delete;
    OutputTerminal& operator=(const OutputTerminal&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }
    bool suspendOutput();         // tcflow(TCOOFF): writes to the slave block from now on
    bool resumeOutput();          // tcflow(TCOON)
    std::string readAvailable();  // what has come through so far, without blocking

private:
    int master_ = -1;
    int slave_ = -1;
};

class PtySession {
public:
    // Starts the program. Throws std::runtime_error when no process can be made; a program
    // that cannot be executed exits with status 127 and the reason on its standard error.
    explicit PtySession(const SessionOptions& options);
    ~PtySession();  // kills the program if it still runs, removes the session's files
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Input to the program, through the terminal.
    void write(std::string_view bytes);
    void key(std::string_view name) { write(xtermKey(name)); }
    void keys(std::string_view text) { write(text); }  // typed as it stands (UTF-8)
    // A click: press and release as two writes, or in one write when together is true
    // (as a click often arrives over a network link). A program that is slow to read may
    // still find both waiting at once; press() and release() with a wait between them
    // keep them apart.
    void click(int column, int row, int button = 0, bool together = false);
    void press(int column, int row, int button = 0) { write(sgrMousePress(column, row, button)); }
    void release(int column, int row, int button = 0) {
        write(sgrMouseRelease(column, row, button));
    }
    // Text pasted as a terminal in bracketed-paste mode sends it: between its two marks,
    // in one write.
    void paste(std::string_view text) { write("\x1b[200~" + std::string(text) + "\x1b[201~"); }

    // The terminal as it shows now (after reading whatever output is waiting, without
    // blocking). Coordinates 1-based, column first; outside the terminal a blank Cell.
    Cell cell(int column, int row);
    std::string rowText(int row);  // UTF-8, the whole row, trailing blanks kept
    std::string rowText(int row, int fromColumn, int toColumn);
    std::string screenText();  // every row, joined with '\n'
    int cursorColumn();
    int cursorRow();
    bool cursorVisible();
    bool altScreen();       // the alternate screen is shown
    int bells();            // BEL characters the program sent so far
    bool mouseReporting();  // the program has asked for mouse reports (and not switched off)
    bool bracketedPaste();  // the same for bracketed paste (mode 2004)
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Waiting (poll on the pseudo-terminal; every wait gives up after timeout).
    // True once the text shows anywhere on the screen (one row at a time).
    bool waitForText(std::string_view text, std::chrono::milliseconds timeout = defaultTimeout);
    bool waitForTextAt(int column, int row, std::string_view text,
                       std::chrono::milliseconds timeout = defaultTimeout);
    bool waitForGone(std::string_view text, std::chrono::milliseconds timeout = defaultTimeout);
    // True once condition() holds; it is tried after each batch of output, and at least
    // every recheck (for a condition on the process rather than on its output).
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = defaultTimeout,
                   std::chrono::milliseconds recheck = std::chrono::milliseconds(1000));
    // Reads output until none has come for quietFor; false if it never went quiet.
    bool waitForQuiet(std::chrono::milliseconds quietFor = std::chrono::milliseconds(200),
                      std::chrono::milliseconds timeout = defaultTimeout);
    // True once the program waits for input with all its output read: blocked in poll (as
    // /proc/PID/syscall shows) and nothing left on the terminal. Call it after the effect of
    // what was written has shown, for a program that does not sleep between its frames; it
    // is over as soon as the frame is, where a quiet spell costs its whole length. Without
    // /proc/PID/syscall to look at, a quiet spell of quietFor has to do.
    bool waitForIdle(std::chrono::milliseconds quietFor = std::chrono::milliseconds(30),
                     std::chrono::milliseconds timeout = defaultTimeout);
    // Reads whatever output is waiting, without blocking.
    void pump();
    // From now on the terminal reads the program's output at most this many bytes a second,
    // as over a slow serial link (0: as fast as it comes again). The program's writes fill
    // the kernel's buffer and then wait, as they would on the link.
    void limitReading(int bytesPerSecond);

    // The terminal and the process.
    void resize(int columns, int rows);  // TIOCSWINSZ, which sends SIGWINCH to the program
    void signal(int signalNumber);
    pid_t pid() const { return pid_; }
    // Exit status (0-255), 128 + the signal when a signal ended it, -1 on time-out. Output
    // still in the terminal is read into the screen meanwhile.
    int waitForExit(std::chrono::milliseconds timeout = defaultTimeout);
    // The signal that killed the program once it has been reaped; 0 if it exited by itself.
    int endingSignal() const { return endingSignal_; }
    bool running();
    // True once the program has ended; it is not reaped, so /proc still shows its last
    // state (cpuTicks) until waitForExit or running() takes its status.
    bool waitForEnd(std::chrono::milliseconds timeout = defaultTimeout);
    // User + system CPU time of the program in clock ticks (/proc/PID/stat); -1 once reaped
    // or unreadable.
    long cpuTicks() const;
    // A file of /proc/PID (e.g. "syscall", "wchan"); empty once reaped or unreadable.
    std::string processFile(std::string_view name) const;
    // The terminal's modes as the program sees them (the master answers for the slave).
    bool terminalModes(termios& modes) const;
    // Closes the master side, as when the terminal window is closed: the terminal hangs up.
    // The screen reads show what came before.
    void closeTerminal();

    // What the program wrote to its standard output and error (session files only).
    std::string standardOutput() const;
    std::string standardError() const;
    // Raw bytes the program wrote to the terminal so far.
    std::size_t bytesFromProgram() const { return received_.size(); }
    const std::string& terminalOutput() const { return received_; }
    // When the output grew past `bytes` (read from the pseudo-terminal, so as early as a
    // write of the caller's allowed); nothing if it has not.
    std::optional<std::chrono::steady_clock::time_point> outputPast(std::size_t bytes) const;

    static constexpr std::chrono::milliseconds defaultTimeout{10000};

private:
    struct Emulator;
    bool readOutput(int timeoutMs);  // true if any bytes came
    // Waits up to sliceMs for the process to end or the terminal to have output, reading it;
    // hungUp is set (and the terminal no longer watched) once it has hung up.
    void waitForExitOrOutput(int sliceMs, bool& hungUp);
    bool holds(const std::function<bool()>& condition);
    void feed(const char* bytes, std::size_t length);

    std::unique_ptr<Emulator> emulator_;
    int columns_ = 80;
    int rows_ = 25;
    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
    int endingSignal_ = 0;
    int exitWatch_ = -1;                // a pidfd that becomes readable when the program ends
    bool holdScreen_ = false;           // a wait's condition is looking: pump() reads nothing
    TemporaryFolder folder_{"qc-pty"};  // the session's own, for its captured output
    std::string outputPath_;
    std::string errorPath_;
    std::string received_;
    // Each read's end in received_ and when it came.
    std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> readTimes_;
    bool answerReports_ = true;
    int readRate_ = 0;  // bytes per second read from the program; 0: as fast as it comes
    double readTokens_ = 0;
    std::chrono::steady_clock::time_point tokensAt_{};
    bool readLimited(int timeoutMs);
};

}  // namespace harness
