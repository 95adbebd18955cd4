#include "soak.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness/pty_session.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Keys as xterm sends them. Plain Esc, F10 and the buttons' Alt keys are left out so that a
// run lasts; clicks and Enter still reach the buttons now and then, and the run then ends
// by itself, which is checked just the same.
constexpr const char* namedKeys[] = {
    "Tab",        "Shift-Tab",  "Enter",     "Backspace", "Up",        "Down",      "Left",
    "Right",      "Home",       "End",       "PgUp",      "PgDn",      "Ins",       "Del",
    "F1",         "F2",         "F3",        "F5",        "F9",        "F11",       "F12",
    "Ctrl-Left",  "Ctrl-Right", "Ctrl-Home", "Ctrl-End",  "Ctrl-PgUp", "Ctrl-PgDn", "Shift-Up",
    "Shift-Down", "Alt-Up",     "Alt-u",     "Alt-z",     "Alt-d",     "Alt-n",     "Alt-r",
    "Alt-p",      "Alt-f",      "Alt-c",     "Alt-U",     "Alt-F",     "Ctrl-F5",   "Shift-F3",
    "Space",      "Ctrl-y",     "Ctrl-t",    "Ctrl-a",    "Ctrl-e",    "Ctrl-k",
};
// Typed text, with a few characters outside ASCII (some with no code-page-437 form).
constexpr const char* typedTexts[] = {
    "a", "Z", "7", "0", "-", " ", ".", "/", "\xc3\xa9", "\xc3\x9c", "\xe2\x82\xac", "\xe2\x94\x80"};

struct Counts {
    long events = 0;
    long keys = 0;
    long clicks = 0;
    long drags = 0;
    long resizes = 0;
    long programRuns = 0;
    long endedByThemselves = 0;
};

class Soak {
public:
    explicit Soak(const SoakOptions& options) : options_(options), random_(options.seed) {}

    int run();

private:
    // One run of the program; false when it ended badly (and says why on stderr).
    bool oneProgramRun(long eventsLeft, const Clock::time_point& deadline);
    void randomEvent(harness::PtySession& session);
    bool check(harness::PtySession& session, int status, const char* how);
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random_); }

    const SoakOptions& options_;
    std::mt19937 random_;
    Counts counts_;
    std::string directory_;
};

void Soak::randomEvent(harness::PtySession& session) {
    const int kind = pick(1, 100);
    const int columns = session.columns();
    const int rows = session.rows();
    if (kind <= 45) {
        session.key(namedKeys[pick(0, std::size(namedKeys) - 1)]);
        ++counts_.keys;
    } else if (kind <= 70) {
        session.keys(typedTexts[pick(0, std::size(typedTexts) - 1)]);
        ++counts_.keys;
    } else if (kind <= 88) {
        const int button = pick(1, 10) <= 8 ? 0 : 2;  // mostly left, now and then right
        session.click(pick(1, columns), pick(1, rows), button, pick(0, 1) == 1);
        ++counts_.clicks;
    } else if (kind <= 98) {
        int column = pick(1, columns);
        int row = pick(1, rows);
        session.press(column, row);
        for (int moves = pick(1, 6); moves > 0; --moves) {
            column = std::clamp(column + pick(-3, 3), 1, columns);
            row = std::clamp(row + pick(-2, 2), 1, rows);
            session.write(harness::sgrMouseDrag(column, row));
        }
        session.release(column, row);
        ++counts_.drags;
    } else {
        // Now and then too small for the picture, mostly larger or exactly right.
        const int choice = pick(1, 4);
        if (choice == 1) {
            session.resize(pick(20, 79), pick(5, 24));
        } else if (choice == 2) {
            session.resize(80, 25);
        } else {
            session.resize(pick(80, 160), pick(25, 60));
        }
        ++counts_.resizes;
    }
    ++counts_.events;
}

bool Soak::check(harness::PtySession& session, int status, const char* how) {
    const std::string errors = session.standardError();
    bool good = true;
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "soak: program run %ld (%s): %s\n", counts_.programRuns, how,
                     what.c_str());
        good = false;
    };
    if (status != 0) fail("exit status " + std::to_string(status));
    if (session.altScreen()) fail("the alternate screen is still shown");
    if (!session.cursorVisible()) fail("the cursor is still hidden");
    if (session.mouseReporting()) fail("mouse reporting is still on");
    for (const char* mark : {"Sanitizer", "runtime error", "LeakSanitizer", "AddressSanitizer"}) {
        if (errors.find(mark) != std::string::npos) {
            fail(std::string("sanitizer report on standard error:\n") + errors);
            break;
        }
    }
    return good;
}

bool Soak::oneProgramRun(long eventsLeft, const Clock::time_point& deadline) {
    harness::SessionOptions opened;
    opened.program = std::filesystem::absolute(options_.program).string();
    opened.workingDirectory = directory_;
    opened.environment = {{"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:exitcode=99"},
                          {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:exitcode=98"}};
    harness::PtySession session(opened);
    ++counts_.programRuns;
    if (!session.waitForText("QUORVANDEL", 20s)) {
        return check(session, session.running() ? -2 : session.waitForExit(1s), "start-up");
    }
    for (long done = 0; done < eventsLeft && Clock::now() < deadline; ++done) {
        randomEvent(session);
        session.pump();
        // Every so often let the program catch up, so the input never piles up for long.
        if (done % 32 == 31) session.waitForQuiet(150ms, 5s);
        if (!session.running()) {
            ++counts_.endedByThemselves;
            return check(session, session.waitForExit(5s), "ended by its own input");
        }
    }
    // Back to a size the picture fits, then Esc. Refused keys beep, and each beep waits
    // 100 ms, so the program may still be working through what was typed: as long as it
    // writes something (a bell at least) it is busy, not hung. When it has been quiet for a
    // while, one more Esc (a message box or the failure dialog takes one of its own).
    if (session.rows() < 25 || session.columns() < 80) session.resize(80, 25);
    session.key("Esc");
    int status = -1;
    std::size_t seen = session.bytesFromProgram();
    auto lastProgress = Clock::now();
    const auto giveUp = lastProgress + 5min;  // busy for that long is a fault of its own
    while ((status = session.waitForExit(2s)) < 0 && Clock::now() < giveUp) {
        if (session.bytesFromProgram() != seen) {
            seen = session.bytesFromProgram();
            lastProgress = Clock::now();
            continue;
        }
        if (Clock::now() - lastProgress > 20s) break;
        session.key("Esc");
    }
    if (status < 0) {
        const long ticks = session.cpuTicks();
        session.waitForQuiet(1s, 2s);
        std::fprintf(stderr,
                     "soak: the program did not end after Esc (quiet for 20 s, or busy for 5 "
                     "min; %ld CPU ticks in the last second); the screen:\n%s\n",
                     session.cpuTicks() - ticks, session.screenText().c_str());
        return check(session, -1, "Esc at the end");
    }
    return check(session, status, "Esc at the end");
}

int Soak::run() {
    const harness::TemporaryFolder folder("qc-soak");
    if (folder.path.empty()) throw std::runtime_error("cannot make a temporary folder");
    directory_ = folder.path.string();
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::seconds(options_.seconds);
    bool good = true;
    while (counts_.events < options_.events && Clock::now() < deadline) {
        if (!oneProgramRun(options_.events - counts_.events, deadline)) good = false;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf(
        "soak: %ld events (%ld keys, %ld clicks, %ld drags, %ld resizes) in %ld program runs "
        "(%ld ended by their own input, the rest by Esc), %.0f s, seed %lu: %s\n",
        counts_.events, counts_.keys, counts_.clicks, counts_.drags, counts_.resizes,
        counts_.programRuns, counts_.endedByThemselves, seconds, options_.seed,
        good ? "every run ended with status 0, the terminal restored, no sanitizer report"
             : "FAILED (see above)");
    return good ? 0 : 1;
}

}  // namespace

int soak(const SoakOptions& options) {
    Soak soak(options);
    return soak.run();
}

}  // namespace bench
