#include "memo_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "harness/pty_session.h"
#include "screen_cost.h"

namespace bench {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto startLimit = 10s;
constexpr auto stepLimit = 3s;
constexpr auto stepQuiet = 60ms;

// Reads output until none has come for `quiet`.
bool settle(harness::PtySession& session, std::chrono::milliseconds quiet) {
    const auto deadline = Clock::now() + stepLimit;
    std::size_t seen = session.bytesFromProgram();
    auto last = Clock::now();
    while (Clock::now() < deadline) {
        session.waitUntil(
            [&] {
                if (session.bytesFromProgram() != seen) {
                    seen = session.bytesFromProgram();
                    last = Clock::now();
                }
                return false;
            },
            quiet);
        if (Clock::now() - last >= quiet) return true;
        if (!session.running()) return false;
    }
    return false;
}

struct Step {
    std::size_t bytes;
    std::size_t fewest;
    Snapshot before;
    Snapshot after;
};

// Writes the input, waits for the screen to change and settle, and counts what it cost.
std::optional<Step> step(harness::PtySession& session, const std::string& input) {
    Step s{0, 0, takeSnapshot(session), {}};
    const std::size_t bytesBefore = session.bytesFromProgram();
    session.write(input);
    if (!session.waitUntil([&] { return !(takeSnapshot(session) == s.before); }, stepLimit)) {
        return std::nullopt;
    }
    if (!settle(session, stepQuiet)) return std::nullopt;
    s.after = takeSnapshot(session);
    s.bytes = session.bytesFromProgram() - bytesBefore;
    s.fewest = fewestBytes(s.before, s.after, std::nullopt).bytes;
    return s;
}

// How many characters of a row differ.
int changedOnRow(const Snapshot& before, const Snapshot& after, int row) {
    if (row < 1 || row > before.rows) return 0;
    int changed = 0;
    for (int column = 1; column <= before.columns; ++column) {
        if (before.at(column, row).character != after.at(column, row).character) ++changed;
    }
    return changed;
}

// QC_BENCH_SHOW=1 shows the bytes of each counted event on standard error.
void showBytes(const harness::PtySession& session, std::size_t count, const char* what) {
    static const bool wanted = std::getenv("QC_BENCH_SHOW") != nullptr;
    if (!wanted) return;
    const std::string& all = session.terminalOutput();
    std::string out;
    for (const unsigned char c : all.substr(all.size() - std::min(count, all.size()))) {
        if (c == 0x1b) {
            out += "\\e";
        } else if (c < 0x20) {
            out += "^" + std::string(1, static_cast<char>(c + 64));
        } else {
            out += static_cast<char>(c);
        }
    }
    std::fprintf(stderr, "--- %s (%zu B): %s\n", what, count, out.c_str());
}

MemoFigures run(const MemoSubject& subject, const std::string& directory) {
    MemoFigures f;
    harness::SessionOptions options;
    options.program = std::filesystem::absolute(subject.program).string();
    options.arguments = subject.arguments;
    options.columns = subject.columns;
    options.workingDirectory = directory;
    options.standardOutputPath = subject.standardOutputPath;
    // No one's settings: the peer reads none from an empty home.
    options.environment = {{"HOME", directory}};
    harness::PtySession session(options);
    if (!session.waitForText(subject.readyText, startLimit)) {
        f.failure = "no first frame showing \"" + subject.readyText + "\"; the screen:\n" +
                    session.screenText() + "\nstandard error:\n" + session.standardError();
        return f;
    }
    for (const std::string& key : subject.toTheText) session.key(key);
    if (!subject.textReadyText.empty() && !session.waitForText(subject.textReadyText, stepLimit)) {
        f.failure = "the text did not open; the screen:\n" + session.screenText();
        return f;
    }
    settle(session, 300ms);

    std::size_t wrapBytes = 0;
    std::size_t wrapFewest = 0;
    for (const char* c = memoBenchText; *c != '\0'; ++c) {
        const auto cost = step(session, std::string(1, *c));
        if (!cost) {
            f.failure = std::string("typed '") + *c + "' did not show";
            return f;
        }
        // A letter after which the cursor stands a row lower, with characters gone from its
        // row and come to the next, took its word along.
        // A letter after which characters have gone from the row above the cursor and come
        // to the cursor's row took its word along (at once, or as the peer does it, one
        // letter late).
        const int row = cost->after.cursorRow;
        if (*c != ' ' && changedOnRow(cost->before, cost->after, row - 1) >= 2 &&
            changedOnRow(cost->before, cost->after, row) >= 2) {
            showBytes(session, cost->bytes, "a letter that wrapped");
            wrapBytes += cost->bytes;
            wrapFewest += cost->fewest;
            ++f.wraps;
        }
    }

    // To the middle of the first row, then Backspaces there.
    for (int i = 0; i < 4; ++i) session.key("Up");
    session.key("Home");
    for (int i = 0; i < 25; ++i) session.key("Right");
    settle(session, 300ms);
    std::size_t pullBytes = 0;
    std::size_t pullFewest = 0;
    for (int i = 0; i < 12; ++i) {
        const auto cost = step(session, harness::xtermKey("Backspace"));
        if (!cost) {
            f.failure = "Backspace " + std::to_string(i + 1) + " did not show";
            return f;
        }
        // The row below changed too: words came up from it.
        if (changedOnRow(cost->before, cost->after, cost->before.cursorRow + 1) > 0) {
            showBytes(session, cost->bytes, "a Backspace that pulled words up");
            pullBytes += cost->bytes;
            pullFewest += cost->fewest;
            ++f.pulls;
        }
    }
    if (f.wraps == 0 || f.pulls == 0) {
        f.failure = "no wrap or no pull-up seen; the screen:\n" + session.screenText();
        return f;
    }
    f.wrapBytes = static_cast<double>(wrapBytes) / f.wraps;
    f.wrapFewest = static_cast<double>(wrapFewest) / f.wraps;
    f.pullBytes = static_cast<double>(pullBytes) / f.pulls;
    f.pullFewest = static_cast<double>(pullFewest) / f.pulls;
    f.ok = true;
    return f;
}

}  // namespace

const char* const memoBenchText =
    "Fast and loud, with a soundtrack that fits the game well. Runs fine on every "
    "machine we tried, and the levels load quickly from the disk. The manual is short.";

MemoSubject qcreviewMemoSubject(const std::string& path) {
    MemoSubject s;
    s.name = "qcreview";
    s.program = path;
    s.readyText = "- ENTER YOUR VOXA USER HANDLE";
    s.toTheText = {"Alt-c"};
    s.textReadyText = "- PLEASE ENTER A FEW LINES";
    return s;
}

// nano soft-wrapping at blanks in a terminal 50 columns wide: its rows are as wide as the
// memo's lines.
MemoSubject nanoSubject(const std::string& path) {
    MemoSubject s;
    s.name = "nano -S -a";
    s.program = path;
    s.arguments = {"-S", "-a"};
    s.columns = 50;
    s.standardOutputPath = "/dev/tty";  // nano draws on its standard output
    s.readyText = "Help";
    return s;
}

MemoFigures measureMemo(const MemoSubject& subject) {
    const harness::TemporaryFolder folder("qc-bench-memo");
    if (folder.path.empty()) throw std::runtime_error("cannot make a temporary folder");
    MemoFigures figures;
    try {
        figures = run(subject, folder.path.string());
    } catch (const std::exception& e) {
        figures.ok = false;
        figures.failure = e.what();
    }
    return figures;
}

}  // namespace bench
