/*
 * Starts a program on a pseudo-terminal, or without one, and lets the caller type into it, look at
 * its screen and wait for it. Bytes read from the terminal's master side pass through feed, which
 * keeps the raw stream with arrival times and drives a libvterm screen. Nothing reads in the
 * background: the screen moves on when a method reads, so the methods that look at it call pump
 * first. The wait methods alternate between a check and a bounded read until a deadline. The exit
 * status is collected once, in running, after which the process id must not be used.
 */
#include "harness/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// One row of the key table. A number of 0 marks a key without a CSI form, whose modified forms
// xtermKey picks by hand.
struct KeyName {
    std::string_view name;
    // Sent without modifiers.
    std::string_view plain;
    // With modifiers: CSI <number> ; <modifier> <final>; number 1 for the letter forms.
    int number;
    // '~' selects the form with the key's own number, as in ESC [ 3 ; 5 ~ for Ctrl-Del. A letter
    // selects the form with 1, as in ESC [ 1 ; 5 A for Ctrl-Up.
    char final;
};

// As xterm sends them in its default (normal cursor key) mode.
constexpr KeyName namedKeys[] = {
    {"F1", "\x1bOP", 1, 'P'},     {"F2", "\x1bOQ", 1, 'Q'},     {"F3", "\x1bOR", 1, 'R'},
    {"F4", "\x1bOS", 1, 'S'},     {"F5", "\x1b[15~", 15, '~'},  {"F6", "\x1b[17~", 17, '~'},
    {"F7", "\x1b[18~", 18, '~'},  {"F8", "\x1b[19~", 19, '~'},  {"F9", "\x1b[20~", 20, '~'},
    {"F10", "\x1b[21~", 21, '~'}, {"F11", "\x1b[23~", 23, '~'}, {"F12", "\x1b[24~", 24, '~'},
    {"Up", "\x1b[A", 1, 'A'},     {"Down", "\x1b[B", 1, 'B'},   {"Right", "\x1b[C", 1, 'C'},
    {"Left", "\x1b[D", 1, 'D'},   {"Home", "\x1b[H", 1, 'H'},   {"End", "\x1b[F", 1, 'F'},
    {"Ins", "\x1b[2~", 2, '~'},   {"Del", "\x1b[3~", 3, '~'},   {"PgUp", "\x1b[5~", 5, '~'},
    {"PgDn", "\x1b[6~", 6, '~'},  {"Enter", "\r", 0, 0},        {"Tab", "\t", 0, 0},
    {"Esc", "\x1b", 0, 0},        {"Backspace", "\x7f", 0, 0},  {"Space", " ", 0, 0},
};

// The bit values are part of the protocol: their sum plus one is xterm's modifier parameter, so
// Shift is 2, Alt 3, Ctrl 5 and Ctrl-Shift 6.
constexpr int modShift = 1;
constexpr int modAlt = 2;
constexpr int modCtrl = 4;

// substr cuts the count to what is there, so a text shorter than the prefix compares unequal and
// does not throw.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Puts six bits into each continuation byte and the rest into the lead byte: U+20AC becomes E2 82
// AC.
std::string encodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Columns and rows go out as given, counted from 1: button 0 pressed at column 5, row 3 is ESC [ <
// 0 ; 5 ; 3 M. The final letter alone tells a press from a release.
std::string sgrMouse(int code, int column, int row, char final) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + final;
}

// Folds a wait status into one number as shells do: exit code 3 stays 3, an end by SIGKILL becomes
// 128 + 9 = 137. A program may also exit with 137 by itself; endingSignal_ tells the two apart.
int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void failInChild(const char* what) {
    const char* reason = std::strerror(errno);
    (void)!::write(2, what, std::strlen(what));
    (void)!::write(2, ": ", 2);
    (void)!::write(2, reason, std::strlen(reason));
    (void)!::write(2, "\n", 1);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would run
    // and flush a second time. 127 is what shells give for a command they cannot run.
    _exit(127);
}

// A null path leaves the descriptor as it is, which is how a stream stays on the terminal. On
// failure this does not return: the child ends, with its message on whatever descriptor 2 is at
// that moment.
void redirect(const char* path, int fd, int flags) {
    if (path == nullptr) return;
    const int opened = ::open(path, flags, 0644);
    if (opened < 0) failInChild(path);
    if (dup2(opened, fd) < 0) failInChild("dup2");
    // If the target descriptor was closed, open may return that very number, and closing it would
    // undo the redirection.
    if (opened != fd) ::close(opened);
}

}  // namespace

// Makes control bytes readable: ESC [ A and a line feed become \e[A\x0A. A backslash in the input
// is not escaped, so the result cannot be turned back into bytes with certainty. Without
// hexPastAscii, UTF-8 text stays legible.
std::string visibleBytes(std::string_view bytes, bool hexPastAscii) {
    std::string out;
    // Unsigned, so that bytes past 0x7F compare as 128 to 255. A negative char would count as
    // below 0x20 and print as more than two hex digits.
    for (const unsigned char c : bytes) {
        if (c == 0x1b) {
            out += "\\e";
        } else if (c < 0x20 || c == 0x7f || (hexPastAscii && c > 0x7f)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Strips modifier prefixes in whatever order they come, then takes the rest as a table name, as
// one ASCII character or as one UTF-8 character, in that order. Names are case-sensitive, and one
// that fits nothing throws std::invalid_argument.
std::string xtermKey(std::string_view name) {
    int modifiers = 0;
    std::string_view rest = name;
    for (;;) {
        // The size must exceed the prefix, so that something is left to name the key: "Alt--" is
        // Alt with a minus, while a bare "Shift-" ends as an unknown name.
        if (rest.size() > 6 && startsWith(rest, "Shift-")) {
            modifiers |= modShift;
            rest.remove_prefix(6);
        } else if (rest.size() > 5 && startsWith(rest, "Ctrl-")) {
            modifiers |= modCtrl;
            rest.remove_prefix(5);
        } else if (rest.size() > 4 && startsWith(rest, "Alt-")) {
            modifiers |= modAlt;
            rest.remove_prefix(4);
        } else {
            break;
        }
    }
    for (const auto& key : namedKeys) {
        if (key.name != rest) continue;
        if (modifiers == 0) return std::string(key.plain);
        if (key.number == 0) {
            // Enter, Tab, Esc, Backspace: only the forms xterm really sends.
            if (rest == "Tab" && modifiers == modShift) return "\x1b[Z";
            // Alt puts ESC before the key's plain bytes: Alt-Enter is ESC CR.
            if (modifiers == modAlt) return '\x1b' + std::string(key.plain);
            if (rest == "Backspace" && modifiers == modCtrl) return "\x08";
            throw std::invalid_argument("no xterm form for key " + std::string(name));
        }
        // For Ctrl-Shift-Left this is 1 + (4 + 1) = 6, giving ESC [ 1 ; 6 D. Shift-F5 takes the
        // numbered form, ESC [ 15 ; 2 ~.
        const std::string modifier = std::to_string(1 + modifiers);
        if (key.final == '~') return "\x1b[" + std::to_string(key.number) + ";" + modifier + "~";
        return "\x1b[1;" + modifier + key.final;
    }
    if (rest.size() == 1) {
        const char c = rest[0];
        std::string out(1, c);
        if ((modifiers & modCtrl) != 0) {
            // A control character is the low five bits of the upper-case letter: Ctrl-c is 0x43 &
            // 0x1F = 0x03. The range '@' to '_' has such forms, so Ctrl-1 throws.
            const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            if (upper < '@' || upper > '_') {
                throw std::invalid_argument("no control form for key " + std::string(name));
            }
            out = std::string(1, static_cast<char>(upper & 0x1F));
        }
        // With Ctrl, Shift is dropped, as the control byte is the same for both cases. Shift-1
        // stays "1", since the shifted sign depends on the keyboard: name that sign itself
        // instead.
        if ((modifiers & modShift) != 0 && (modifiers & modCtrl) == 0 && c >= 'a' && c <= 'z') {
            out = std::string(1, static_cast<char>(c - 'a' + 'A'));
        }
        // Done last, so that ESC goes before the finished byte: Ctrl-Alt-a is ESC 0x01.
        if ((modifiers & modAlt) != 0) out = "\x1b" + out;
        return out;
    }
    // One character in UTF-8 stands for itself.
    const auto lead = rest.empty() ? 0u : static_cast<unsigned char>(rest[0]);
    // The lead byte tells the length: 0xC3 starts two bytes, 0xE2 three. A name starting with an
    // ASCII letter gives 0 and so falls to the throw. The continuation bytes themselves are not
    // checked.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (modifiers == 0 && length != 0 && rest.size() == length) return std::string(rest);
    throw std::invalid_argument("unknown key name " + std::string(name));
}

std::string sgrMousePress(int column, int row, int button) {
    return sgrMouse(button, column, row, 'M');
}
std::string sgrMouseRelease(int column, int row, int button) {
    return sgrMouse(button, column, row, 'm');
}
// Adding 32 marks movement with the button held, so a drag with button 0 is sent as code 32.
std::string sgrMouseDrag(int column, int row, int button) {
    return sgrMouse(button + 32, column, row, 'M');
}

// libvterm and the few terminal properties it reports through callbacks.
struct PtySession::Emulator {
    VTerm* terminal = nullptr;
    VTermScreen* screen = nullptr;
    // libvterm keeps a pointer to this table, not a copy, so it has to live as long as the screen.
    // That and the user pointer are why the object may not be copied.
    VTermScreenCallbacks callbacks{};
    bool cursorVisible = true;
    bool altScreen = false;
    int mouseMode = 0;
    int bells = 0;
    std::string answers;  // what the terminal sends back (status reports), not yet written
    bool utf8 = true;
    std::string unfinished;  // the start of a UTF-8 character whose rest has not come yet

    Emulator(int rows, int columns, bool utf8) : utf8(utf8) {
        terminal = vterm_new(rows, columns);
        vterm_set_utf8(terminal, utf8 ? 1 : 0);
        // Answers arrive in the middle of vterm_input_write, so they are only collected here; feed
        // sends them once that call is back.
        vterm_output_set_callback(
            terminal,
            [](const char* bytes, size_t length, void* user) {
                static_cast<Emulator*>(user)->answers.append(bytes, length);
            },
            this);
        screen = vterm_obtain_screen(terminal);
        // libvterm keeps an alternate screen only when asked to. Without this, a full-screen
        // program would draw over the normal one and altScreen would stay false.
        vterm_screen_enable_altscreen(screen, 1);
        callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
            auto* self = static_cast<Emulator*>(user);
            if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible = value->boolean != 0;
            if (prop == VTERM_PROP_ALTSCREEN) self->altScreen = value->boolean != 0;
            if (prop == VTERM_PROP_MOUSE) self->mouseMode = value->number;
            // 1 accepts the property; 0 would make libvterm refuse the change.
            return 1;
        };
        callbacks.bell = [](void* user) {
            ++static_cast<Emulator*>(user)->bells;
            return 1;
        };
        // The callbacks go in before the reset, because the reset sets the starting properties and
        // reports them.
        vterm_screen_set_callbacks(screen, &callbacks, this);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(terminal); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;
};

// A file that cannot be opened reads as empty, which processFile's callers take as "not
// available". Reading to the end needs no size, which files under /proc give as 0.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// mkdtemp replaces the six X in place, so it needs a writable string. If it fails, path stays
// empty, and whoever uses the folder must check that, as PtySession does.
TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The form with an error code is used because an exception leaving a destructor would end the
    // tests.
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

// Returns as soon as the child is forked. A failed redirect, chdir or exec is therefore not thrown
// here but shows as exit status 127, with the reason on the child's standard error.
PtySession::PtySession(const SessionOptions& options)
    : columns_(options.columns), rows_(options.rows), answerReports_(options.answerReports) {
    emulator_ = std::make_unique<Emulator>(rows_, columns_, options.utf8Terminal);

    if (folder_.path.empty()) throw std::runtime_error("cannot make a temporary folder");
    outputPath_ = options.standardOutputPath.empty() ? (folder_.path / "stdout").string()
                                                     : options.standardOutputPath;
    errorPath_ = options.standardErrorPath.empty() ? (folder_.path / "stderr").string()
                                                   : options.standardErrorPath;

    // Everything the child needs is built before fork.
    std::vector<std::string> argumentText{options.program};
    argumentText.insert(argumentText.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    // The pointers lead into argumentText, which must be complete by now: a vector that grows
    // moves its strings and would leave them dangling. The same holds for environmentText and envp
    // below.
    for (auto& a : argumentText) argv.push_back(a.data());
    argv.push_back(nullptr);

    // One locale variable from the caller is enough to leave the locale to the caller: the other
    // inherited ones then stay, and C.UTF-8 is not set.
    bool localeGiven = false;
    for (const auto& [name, value] : options.environment) {
        if (name == "LANG" || name == "LC_ALL" || name == "LC_CTYPE") localeGiven = true;
    }
    // Inherited entries are filtered before new ones are added, as two entries of one name would
    // leave it open which the program sees. Without a given locale all three variables go, since
    // an inherited LC_ALL would override the LANG set below. An empty term leaves TERM unset
    // unless the caller's environment has it.
    std::vector<std::string> environmentText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // The tests' own NO_COLOR must not turn the colours off under the programs they run.
        bool drop = name == "TERM" || name == "COLUMNS" || name == "LINES" || name == "NO_COLOR" ||
                    (!localeGiven && (name == "LANG" || name == "LC_ALL" || name == "LC_CTYPE"));
        for (const auto& unset : options.unsetEnvironment) drop = drop || name == unset;
        for (const auto& given : options.environment) drop = drop || name == given.first;
        if (!drop) environmentText.push_back(entry);
    }
    if (!options.term.empty()) environmentText.push_back("TERM=" + options.term);
    if (!localeGiven) environmentText.push_back("LANG=C.UTF-8");
    for (const auto& [name, value] : options.environment) {
        environmentText.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (auto& e : environmentText) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string directory = options.workingDirectory;
    const char* inputPath =
        options.standardInputPath.empty() ? nullptr : options.standardInputPath.c_str();
    // Even with a terminal, standard output goes to a file unless a descriptor is given. The
    // screen then shows what the program writes to the terminal by another way, such as /dev/tty.
    const char* outputPath = options.standardOutputFd >= 0 ? nullptr : outputPath_.c_str();
    const int outputFd = options.standardOutputFd;
    const std::vector<int> ignoredSignals = options.ignoredSignals;
    const char* errorPath =
        options.standardErrorToTerminal && options.withTerminal ? nullptr : errorPath_.c_str();

    // forkpty puts the child into a new session with the terminal as its controlling terminal and
    // as descriptors 0 to 2. The redirects in the child then replace those that go elsewhere.
    if (options.withTerminal) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns_);
        size.ws_row = static_cast<unsigned short>(rows_);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
    } else {
        pid_ = fork();
    }
    if (pid_ < 0) throw std::runtime_error(std::string("cannot start: ") + std::strerror(errno));
    if (pid_ == 0) {
        if (!options.withTerminal) {
            // A new session has no controlling terminal, so the program cannot reach the tests'
            // own one through /dev/tty. For the same reason its input is never inherited but falls
            // back to /dev/null.
            setsid();
            redirect(inputPath != nullptr ? inputPath : "/dev/null", 0, O_RDONLY);
        } else {
            redirect(inputPath, 0, O_RDONLY);
        }
        redirect(outputPath, 1, O_WRONLY | O_CREAT | O_TRUNC);
        // The copy dup2 makes lacks the close-on-exec flag, so a descriptor that carries it, as
        // OutputTerminal's do, still reaches the program as 1.
        if (outputFd >= 0 && outputFd != 1 && dup2(outputFd, 1) < 0) failInChild("dup2");
        // From here on a failure message lands in the error file, where standardError finds it.
        redirect(errorPath, 2, O_WRONLY | O_CREAT | O_TRUNC);
        // Changed after the redirects, so relative stream paths count from the parent's directory,
        // while a relative program path counts from the new one.
        if (!directory.empty() && chdir(directory.c_str()) != 0) failInChild(directory.c_str());
        // Ignored signals and the signal mask survive exec, so what the tests' process set would
        // otherwise reach the program. The caller's ignored signals must come second, or this loop
        // would undo them.
        for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) {
            ::signal(s, SIG_DFL);
        }
        for (int s : ignoredSignals) ::signal(s, SIG_IGN);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // execve does not search PATH, so the program must be given as a path. It returns only on
        // failure.
        execve(argv[0], argv.data(), envp.data());
        failInChild(argv[0]);
    }
    if (master_ >= 0) {
        // readOutput reads until EAGAIN and write needs EAGAIN to notice a full terminal, so a
        // blocking master would hang both. Close-on-exec keeps it out of programs started later,
        // whose copy would hold the terminal open after closeTerminal.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        fcntl(master_, F_SETFD, FD_CLOEXEC);
    }
    // This descriptor becomes readable when the process ends, so one poll can watch it together
    // with the terminal. It is -1 where the kernel lacks the call.
    exitWatch_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

PtySession::~PtySession() {
    // Once reaped, the process id may belong to someone else, so it is used only while exited_ is
    // false. SIGKILL cannot be caught, so the wait ends, and it leaves no zombie behind.
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        int waitStatus = 0;
        waitpid(pid_, &waitStatus, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (exitWatch_ >= 0) ::close(exitWatch_);
}

// Returns once the terminal has taken all the bytes or the write fails; there is no deadline.
// Without a terminal it does nothing.
void PtySession::write(std::string_view bytes) {
    if (master_ < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // The program is behind: its output is read meanwhile, and the rest written as
            // soon as it takes more, as a terminal passing a paste on does.
            if (readRate_ > 0) {
                // Under a rate limit readOutput does the waiting itself. A poll for input would
                // return at once while the rate allows no read, and the loop would spin.
                readOutput(100);
                continue;
            }
            // Both directions are watched, or the two sides could block each other: the program on
            // its full output, this loop on the full input.
            pollfd fd{master_, POLLIN | POLLOUT, 0};
            if (poll(&fd, 1, 100) > 0 && (fd.revents & POLLIN) != 0) readOutput(0);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // the program has gone
        }
    }
}

// With together, both events go out in one write, so the program can get them in one read.
// Otherwise they are two writes with no pause between, which may still be read as one.
void PtySession::click(int column, int row, int button, bool together) {
    if (together) {
        write(sgrMousePress(column, row, button) + sgrMouseRelease(column, row, button));
    } else {
        press(column, row, button);
        release(column, row, button);
    }
}

// Finds the first read that took the total past the given count: with reads ending at 100 and 250,
// outputPast(100) gives the time of the second. Nothing is read here, so output still waiting in
// the terminal does not count.
std::optional<std::chrono::steady_clock::time_point> PtySession::outputPast(
    std::size_t bytes) const {
    for (const auto& [end, when] : readTimes_) {
        if (end > bytes) return when;
    }
    return std::nullopt;
}

void PtySession::feed(const char* bytes, std::size_t length) {
    received_.append(bytes, length);
    // Each entry holds the total after its read, so the ends only grow, and outputPast can stop at
    // the first match.
    readTimes_.emplace_back(received_.size(), std::chrono::steady_clock::now());
    if (!emulator_->utf8) {
        vterm_input_write(emulator_->terminal, bytes, length);
    } else {
        // libvterm takes a character split over two writes for two broken ones: a read
        // that ends inside a character keeps its start for the next.
        std::string text = std::move(emulator_->unfinished);
        emulator_->unfinished.clear();
        text.append(bytes, length);
        std::size_t cut = text.size();
        // Looks for the last character's lead byte. For a text ending in E2 82, the second step
        // back finds E2, which needs 3 bytes and has 2, so both are held back until AC comes.
        // After three continuation bytes the search ends and the whole text is passed on.
        for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
            const auto c = static_cast<unsigned char>(text[text.size() - back]);
            if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
            const std::size_t needs = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (needs > back) cut = text.size() - back;
            break;
        }
        emulator_->unfinished = text.substr(cut);
        vterm_input_write(emulator_->terminal, text.data(), cut);
    }
    // A terminal answers what it is asked (ESC [ 5 n, ESC [ 6 n) as soon as it reads it.
    std::string answers;
    // Taken out in any case, so that with answerReports_ off the answers are dropped and do not
    // pile up.
    answers.swap(emulator_->answers);
    if (!answerReports_ || answers.empty() || master_ < 0) return;
    std::size_t done = 0;
    while (done < answers.size()) {
        const ssize_t n = ::write(master_, answers.data() + done, answers.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // a few bytes into a full terminal: the program is not reading anyway
        }
    }
}

// Zero or less lifts the limit. The bucket starts empty at the present time, so the time before
// this call earns no bytes.
void PtySession::limitReading(int bytesPerSecond) {
    pump();  // what came before is read as fast as before
    readRate_ = std::max(0, bytesPerSecond);
    readTokens_ = 0;
    tokensAt_ = Clock::now();
}

bool PtySession::readLimited(int timeoutMs) {
    // A token bucket: bytes may be read as the link's time allows, in bursts of at most a
    // twentieth of a second's worth.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    // At 9600 bytes per second a burst is 480 bytes. The floor of 1 matters below 20 bytes per
    // second: a bucket that cannot hold one whole token would never allow a read.
    const double burst = std::max(1.0, readRate_ / 20.0);
    for (;;) {
        const auto now = Clock::now();
        // Tokens are fractions of bytes: at 100 bytes per second, 5 ms earn half a byte, which is
        // kept for the next round.
        readTokens_ =
            std::min(burst, readTokens_ +
                                readRate_ * std::chrono::duration<double>(now - tokensAt_).count());
        tokensAt_ = now;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (readTokens_ >= 1) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(std::max<int64_t>(0, left))) <= 0) return false;
            char buffer[4096];
            const std::size_t most = std::min(sizeof buffer, static_cast<std::size_t>(readTokens_));
            const ssize_t n = ::read(master_, buffer, most);
            if (n <= 0) return false;
            readTokens_ -= static_cast<double>(n);
            feed(buffer, static_cast<std::size_t>(n));
            // One read per call, unlike the unlimited path; pump calls again until the tokens or
            // the output run out.
            return true;
        }
        if (left <= 0) return false;
        // The link is busy until the next byte's time: wait for it.
        const double wait = std::ceil((1 - readTokens_) * 1000.0 / readRate_);
        poll(nullptr, 0, static_cast<int>(std::min<double>(static_cast<double>(left), wait)));
    }
}

// Waits up to timeoutMs for the first output, then takes what else is there without waiting. False
// means that nothing was fed to the screen: the time ran out, the terminal hung up, or there is
// none.
bool PtySession::readOutput(int timeoutMs) {
    if (master_ < 0) return false;
    if (readRate_ > 0) return readLimited(timeoutMs);
    pollfd fd{master_, POLLIN, 0};
    const int ready = poll(&fd, 1, timeoutMs);
    if (ready <= 0) return false;
    bool any = false;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            feed(buffer, static_cast<std::size_t>(n));
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // EAGAIN: all read; EIO: the program closed the terminal
    }
    if (!any && (fd.revents & (POLLHUP | POLLERR)) != 0) {
        // Nothing more will come; wait for the process instead of spinning on the hang-up.
        if (exitWatch_ >= 0) {
            pollfd watch{exitWatch_, POLLIN, 0};
            poll(&watch, 1, timeoutMs);
        }
    }
    return any;
}

void PtySession::pump() {
    // While a wait's condition looks at the screen, the screen stays as it is: output read
    // half-way through the look would go unseen until the next output.
    if (holdScreen_) return;
    while (readOutput(0)) {
    }
}

// While the flag is set, pump does nothing, so cell, rowText and the like all see the same screen.
// The condition must not itself wait: an inner call would clear the flag for the rest of the outer
// look.
bool PtySession::holds(const std::function<bool()>& condition) {
    holdScreen_ = true;
    const bool result = condition();
    holdScreen_ = false;
    return result;
}

// Columns and rows count from 1, libvterm's from 0. A position off the screen gives a default
// Cell, not an error.
Cell PtySession::cell(int column, int row) {
    pump();
    Cell result;
    if (column < 1 || column > columns_ || row < 1 || row > rows_) return result;
    VTermScreenCell raw{};
    vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 1}, &raw);
    // A cell never written to holds 0 and keeps Cell's default character. Combining marks after
    // the first code point are left out.
    if (raw.chars[0] != 0) result.character = raw.chars[0];
    auto colour = [](const VTermColor& c, bool isForeground) {
        // Asked first, because libvterm marks a default colour with a flag beside its type; the
        // tests below would take it for an ordinary colour.
        if (isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) {
            return Colour{};
        }
        if (VTERM_COLOR_IS_INDEXED(&c)) return Colour{c.indexed.idx};
        return Colour{1000};  // a direct RGB colour: never sent by our programs
    };
    result.foreground = colour(raw.fg, true);
    result.background = colour(raw.bg, false);
    result.bold = raw.attrs.bold != 0;
    result.underline = raw.attrs.underline != 0;
    result.blink = raw.attrs.blink != 0;
    result.reverse = raw.attrs.reverse != 0;
    return result;
}

std::string PtySession::rowText(int row) { return rowText(row, 1, columns_); }

// Both columns are included and cut to the screen, so a range outside it gives less text or none.
// Empty cells become blanks: "ab" on a screen five columns wide reads as "ab" and three blanks.
std::string PtySession::rowText(int row, int fromColumn, int toColumn) {
    pump();
    std::string text;
    if (row < 1 || row > rows_) return text;
    for (int column = std::max(1, fromColumn); column <= std::min(columns_, toColumn); ++column) {
        VTermScreenCell raw{};
        vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 1}, &raw);
        if (raw.width == 0 && raw.chars[0] == 0 && column > 1) {
            // The second half of a wide character.
            VTermScreenCell before{};
            vterm_screen_get_cell(emulator_->screen, VTermPos{row - 1, column - 2}, &before);
            if (before.width == 2) continue;
        }
        text += encodeUtf8(raw.chars[0] != 0 ? raw.chars[0] : U' ');
    }
    return text;
}

// Each rowText call pumps first, so the rows surely belong to one moment only inside a wait's
// condition, where pump is held.
std::string PtySession::screenText() {
    std::string text;
    for (int row = 1; row <= rows_; ++row) {
        if (row > 1) text += '\n';
        text += rowText(row);
    }
    return text;
}

int PtySession::cursorColumn() {
    pump();
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(emulator_->terminal), &position);
    return position.col + 1;
}

int PtySession::cursorRow() {
    pump();
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(emulator_->terminal), &position);
    return position.row + 1;
}

bool PtySession::cursorVisible() {
    pump();
    return emulator_->cursorVisible;
}

bool PtySession::altScreen() {
    pump();
    return emulator_->altScreen;
}

bool PtySession::mouseReporting() {
    pump();
    return emulator_->mouseMode != VTERM_PROP_MOUSE_NONE;
}

bool PtySession::bracketedPaste() {
    pump();
    // libvterm keeps the mode but does not tell it: the last switch the program sent counts.
    const auto on = received_.rfind("\x1b[?2004h");
    const auto off = received_.rfind("\x1b[?2004l");
    return on != std::string::npos && (off == std::string::npos || off < on);
}

// Counted from the start of the session; compare two readings to see whether a step rang the bell.
int PtySession::bells() {
    pump();
    return emulator_->bells;
}

// The condition is checked before the time, so one that already holds succeeds even with a timeout
// of 0. It is checked again after each output, and at the latest after recheck, for conditions
// that change without output.
bool PtySession::waitUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout, std::chrono::milliseconds recheck) {
    const auto deadline = Clock::now() + timeout;
    pump();
    for (;;) {
        if (holds(condition)) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        if (master_ < 0 || !running()) {
            // No more output can come once the program has gone and its output is read.
            pump();
            return holds(condition);
        }
        readOutput(static_cast<int>(std::min<int64_t>(left.count(), recheck.count())));
    }
}

// Searches row by row, so text that wraps at the end of a row is not found.
bool PtySession::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
    return waitUntil(
        [&] {
            for (int row = 1; row <= rows_; ++row) {
                if (rowText(row).find(text) != std::string::npos) return true;
            }
            return false;
        },
        timeout);
}

// The text must begin exactly at the given column. One longer than the rest of the row cannot
// match.
bool PtySession::waitForTextAt(int column, int row, std::string_view text,
                               std::chrono::milliseconds timeout) {
    return waitUntil([&] { return rowText(row, column, columns_).starts_with(text); }, timeout);
}

// True at once if the text has not appeared yet, so wait for it to appear first.
bool PtySession::waitForGone(std::string_view text, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return screenText().find(text) == std::string::npos; }, timeout);
}

// Each output starts the quiet stretch anew. The deadline is checked between stretches, so the
// call can last up to quietFor longer than timeout.
bool PtySession::waitForQuiet(std::chrono::milliseconds quietFor,
                              std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (!readOutput(static_cast<int>(quietFor.count()))) return true;
    }
    return false;
}

// Idle means that the program is blocked in poll or ppoll and none of its output is left unread;
// one blocked in read or select does not count. quietFor matters only where the process's syscall
// file cannot be read.
bool PtySession::waitForIdle(std::chrono::milliseconds quietFor,
                             std::chrono::milliseconds timeout) {
    if (processFile("syscall").empty()) return waitForQuiet(quietFor, timeout);
    const auto waitingForInput = [&] {
        // "7 0x... ..." while blocked in a system call; "running" or "-1 ..." otherwise. Looked
        // at before the terminal: output written before the poll began is then waiting there.
        const std::string call = processFile("syscall");
        if (call.empty() || call[0] < '0' || call[0] > '9') return false;
        const long number = std::strtol(call.c_str(), nullptr, 10);
#ifdef SYS_poll
        // Some architectures, arm64 among them, have no poll system call; the C library's poll
        // uses ppoll there.
        const bool inPoll = number == SYS_poll || number == SYS_ppoll;
#else
        const bool inPoll = number == SYS_ppoll;
#endif
        int unread = 0;
        return inPoll && master_ >= 0 && ioctl(master_, FIONREAD, &unread) == 0 && unread == 0;
    };
    // Rechecked every millisecond: the program's state is no output to wait for.
    return waitUntil(waitingForInput, timeout, std::chrono::milliseconds(1));
}

void PtySession::resize(int columns, int rows) {
    pump();  // what came before the resize was drawn at the old size
    columns_ = columns;
    rows_ = rows;
    // The emulator changes before anything the program sends in answer is read. Setting the size
    // on the master then makes the kernel send SIGWINCH to the terminal's foreground processes.
    vterm_set_size(emulator_->terminal, rows, columns);
    if (master_ >= 0) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);
    }
}

// Reaches the program alone, not its whole process group as a Ctrl-C typed into the terminal
// would.
void PtySession::signal(int signalNumber) {
    if (!exited_ && pid_ > 0) kill(pid_, signalNumber);
}

// More than a question: the call that first finds the program ended also reaps it, keeps its
// status and reads its last output. After that the process id is free for reuse, which is why
// other methods look at exited_ first.
bool PtySession::running() {
    if (exited_) return false;
    int waitStatus = 0;
    const pid_t done = waitpid(pid_, &waitStatus, WNOHANG);
    if (done == pid_) {
        exited_ = true;
        status_ = statusOf(waitStatus);
        endingSignal_ = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
        pump();
        return false;
    }
    return true;
}

// One step of waitForExit and waitForEnd: returns on the program's end, on output or after
// sliceMs, without saying which, so the callers check again. They keep hungUp from one step to the
// next.
void PtySession::waitForExitOrOutput(int sliceMs, bool& hungUp) {
    if (exitWatch_ < 0) {
        // No pidfd on this kernel: look again a little later.
        if (!readOutput(std::min(sliceMs, 20))) poll(nullptr, 0, std::min(sliceMs, 20));
        return;
    }
    // The terminal's output too: a program on its way out may still ask the terminal
    // something (its status, to drain input) and wait for the answer.
    pollfd fds[2];
    nfds_t count = 0;
    fds[count++] = pollfd{exitWatch_, POLLIN, 0};
    if (!hungUp) fds[count++] = pollfd{master_, POLLIN, 0};
    poll(fds, count, sliceMs);
    if (count == 2 && fds[1].revents != 0) {
        const bool any = readOutput(0);
        // A hang-up with nothing to read stays ready: stop watching the terminal.
        if (!any && (fds[1].revents & (POLLHUP | POLLERR)) != 0) hungUp = true;
    }
}

// Gives the status as statusOf forms it, or -1 when the time runs out, with the program left
// running. A program that has already ended is reported even with a timeout of 0.
int PtySession::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    bool hungUp = master_ < 0;
    while (running()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return -1;
        waitForExitOrOutput(static_cast<int>(std::min<int64_t>(left.count(), 1000)), hungUp);
    }
    return status_;
}

// Unlike waitForExit, leaves the ended program as a zombie, whose /proc entry remains, so cpuTicks
// can still be asked for its total.
bool PtySession::waitForEnd(std::chrono::milliseconds timeout) {
    if (exited_) return true;
    const auto deadline = Clock::now() + timeout;
    bool hungUp = master_ < 0;
    for (;;) {
        // Zeroed, because with WNOHANG waitid also returns 0 when nothing has ended; only si_pid
        // tells the two cases apart.
        siginfo_t info{};
        // WNOWAIT: looked at, left for waitForExit to reap.
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid_) {
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        waitForExitOrOutput(static_cast<int>(std::min<int64_t>(left.count(), 1000)), hungUp);
    }
}

// Empty once the program is reaped, as its number under /proc may by then be another process.
std::string PtySession::processFile(std::string_view name) const {
    if (exited_ || pid_ <= 0) return {};
    return readFile("/proc/" + std::to_string(pid_) + "/" + std::string(name));
}

// User and system time together, in clock ticks, of which sysconf(_SC_CLK_TCK) gives the number
// per second. -1 if the file cannot be read.
long PtySession::cpuTicks() const {
    const std::string stat = processFile("stat");
    // The command name in parentheses may hold blanks: count the fields after it.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // From "42 (a b) S 1" this leaves " S 1", so the first field read is the state.
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    long user = -1;
    long system = -1;
    // Field 3 is the state; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stol(field);
        if (number == 15) system = std::stol(field);
    }
    return user < 0 || system < 0 ? -1 : user + system;
}

// On Linux the master answers with the settings of the program's side, so echo or raw mode set by
// the program shows here.
bool PtySession::terminalModes(termios& modes) const {
    return master_ >= 0 && tcgetattr(master_, &modes) == 0;
}

// Closing the master hangs up the terminal, and the kernel sends SIGHUP as when a terminal window
// is closed. Waiting output is read first, as it cannot be read afterwards. With master_ at -1,
// write and readOutput do nothing.
void PtySession::closeTerminal() {
    if (master_ < 0) return;
    pump();
    ::close(master_);
    master_ = -1;
}

// A terminal with no program of its own. Holding slave_ open keeps the master from reporting a
// hang-up when a program that wrote to it ends.
OutputTerminal::OutputTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error(std::string("cannot make a pseudo-terminal: ") +
                                 std::strerror(errno));
    }
    for (int fd : {master_, slave_}) fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

OutputTerminal::~OutputTerminal() {
    ::close(slave_);
    ::close(master_);
}

// Stops output as Ctrl-S does: a program writing to the terminal blocks until resumeOutput is
// called.
bool OutputTerminal::suspendOutput() { return tcflow(slave_, TCOOFF) == 0; }
bool OutputTerminal::resumeOutput() { return tcflow(slave_, TCOON) == 0; }

// Takes what is there without waiting, which relies on the master being non-blocking. With the
// terminal's default settings a line feed written to it arrives as CR LF.
std::string OutputTerminal::readAvailable() {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return bytes;
        }
    }
}

// Reads the file as it is now: what the program still holds in its own buffers is missing until it
// flushes or exits. With standardOutputFd given, the output went to that descriptor and not to
// this file.
std::string PtySession::standardOutput() const { return readFile(outputPath_); }
std::string PtySession::standardError() const { return readFile(errorPath_); }

}  // namespace harness
