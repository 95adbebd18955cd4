#include "memo_reflow_bench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "harness/pty_session.h"
#include "measure.h"
#include "screen_cost.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

constexpr auto startLimit = 10s;
constexpr auto stepLimit = 3s;
// Both programs write a change in one go; this much silence after the first change of the
// screen means the step is complete.
constexpr auto stepQuiet = 40ms;

// Four rows of the memo at most (a fifth would scroll it), so every wrap is a plain one; each
// row's last word overruns the 50 columns by a character or more in both programs, so both
// move it while it is typed.
constexpr const char* paragraph =
    "The release installs cleanly from both archives and runs well on a plain 386 "
    "with four megabytes of memory; sound works with the SB driver, but setup forgets "
    "the chosen port after a restart.";

// Where the text shows, 1-based and inclusive: the memo's interior without its scroll bar,
// or nano's edit window.
struct TextArea {
    int left, right, top, bottom;
};
constexpr TextArea memoArea{10, 58, 19, 22};
constexpr TextArea nanoArea{1, memoLineWidth, 2, 22};

struct Step {
    Snapshot before;
    Snapshot after;
    std::string bytes;
};

// Sends the input, waits until the screen changes and then goes quiet.
bool step(harness::PtySession& session, const std::string& input, Step& out) {
    out.before = takeSnapshot(session);
    const std::size_t from = session.bytesFromProgram();
    session.write(input);
    if (!session.waitUntil([&] { return !(takeSnapshot(session) == out.before); }, stepLimit)) {
        return false;
    }
    if (!session.waitForQuiet(stepQuiet, stepLimit)) return false;
    out.after = takeSnapshot(session);
    out.bytes = session.terminalOutput().substr(from);
    return true;
}

// A key that may change nothing on the screen (a move at the edge): only waits for quiet.
void press(harness::PtySession& session, const std::string& name) {
    session.write(asTheTerminalSends(session, harness::xtermKey(name)));
    session.waitForQuiet(stepQuiet, stepLimit);
}

// A row of the text other than the cursor's changed: a word went to the next row (typing
// at the end), or words came up from or went down to the rows below (editing in a row).
bool otherRowsChanged(const Step& s, const TextArea& area) {
    for (int row = area.top; row <= area.bottom; ++row) {
        if (row == s.before.cursorRow) continue;
        for (int column = area.left; column <= area.right; ++column) {
            if (!looksSame(s.before.at(column, row), s.after.at(column, row))) return true;
        }
    }
    return false;
}

// The steps that moved words between rows, and what they cost.
struct Reflows {
    int count = 0;
    std::size_t bytes = 0;
    std::size_t fewest = 0;

    // Counts the step when a row other than the cursor's changed; answers whether it did.
    bool add(const Step& s, const TextArea& area) {
        if (!otherRowsChanged(s, area)) return false;
        ++count;
        bytes += s.bytes.size();
        fewest += fewestBytes(s.before, s.after, std::nullopt).bytes;
        return true;
    }
    double meanBytes() const { return static_cast<double>(bytes) / count; }
    double meanFewest() const { return static_cast<double>(fewest) / count; }
};

harness::SessionOptions optionsFor(const MemoSubject& subject, const std::string& directory) {
    harness::SessionOptions options;
    options.program = std::filesystem::absolute(subject.program).string();
    options.workingDirectory = directory;
    if (subject.isNano) {
        options.columns = memoLineWidth;
        options.standardOutputPath = "/dev/tty";  // nano draws on standard output
        options.arguments = {"-S", "-a", "-I"};
    } else {
        options.arguments = {"game.zip"};
    }
    return options;
}

MemoFigures run(const MemoSubject& subject, const std::string& directory) {
    MemoFigures f;
    harness::PtySession session(optionsFor(subject, directory));
    const std::string ready = subject.isNano ? "New Buffer" : "- ENTER YOUR VOXA USER HANDLE";
    if (!session.waitForText(ready, startLimit) || !session.waitForQuiet(300ms, startLimit)) {
        f.failure = "no first frame; the screen:\n" + session.screenText() + "\nstandard error:\n" +
                    session.standardError();
        return f;
    }
    const TextArea area = subject.isNano ? nanoArea : memoArea;
    if (!subject.isNano) {
        press(session, "Alt-c");  // the memo's hot key
        if (session.cursorRow() != area.top || session.cursorColumn() != area.left) {
            f.failure =
                "Alt-C did not put the cursor in the memo; the screen:\n" + session.screenText();
            return f;
        }
    }

    Reflows wraps, pullUps, pushDowns;
    Step s;
    for (const char* c = paragraph; *c != '\0'; ++c) {
        if (!step(session, std::string(1, *c), s)) {
            f.failure = std::string("typing '") + *c + "' showed nothing; the screen:\n" +
                        session.screenText();
            return f;
        }
        // nano moves the cursor to the next row when a row is full and the word only with
        // the next character; both programs move the word with a change beside the cursor's
        // row.
        if (!wraps.add(s, area)) continue;
        f.lastWrap = harness::visibleBytes(s.bytes);
        if (std::getenv("QC_BENCH_SHOW") != nullptr) {
            std::fprintf(stderr, "%s wrap '%c' %zu B: %s\n", subject.name.c_str(), *c,
                         s.bytes.size(), f.lastWrap.c_str());
        }
    }
    if (session.cursorRow() > area.bottom || session.cursorRow() - area.top != 3) {
        f.failure =
            "the paragraph did not end on the fourth row; the screen:\n" + session.screenText();
        return f;
    }

    // To the middle of the first row: the Backspaces there pull words up from below.
    for (int i = 0; i < 3; ++i) press(session, "Up");
    press(session, "Home");
    for (int i = 0; i < 30; ++i) press(session, "Right");
    for (int i = 0; i < memoBackspaces; ++i) {
        if (!step(session, harness::xtermKey("Backspace"), s)) {
            f.failure = "Backspace showed nothing; the screen:\n" + session.screenText();
            return f;
        }
        if (!pullUps.add(s, area)) continue;
        f.lastPullUp = harness::visibleBytes(s.bytes);
        if (std::getenv("QC_BENCH_SHOW") != nullptr) {
            std::fprintf(stderr, "%s pull-up %zu B: %s\n", subject.name.c_str(), s.bytes.size(),
                         f.lastPullUp.c_str());
        }
    }
    // The memo starts in overtype (nano always inserts): Ins makes the words push.
    if (!subject.isNano) press(session, "Ins");
    for (const char* c = memoInserted; *c != '\0'; ++c) {
        if (!step(session, std::string(1, *c), s)) {
            f.failure = std::string("typing '") + *c + "' in the first row showed nothing";
            return f;
        }
        if (!pushDowns.add(s, area)) continue;
        if (std::getenv("QC_BENCH_SHOW") != nullptr) {
            std::fprintf(stderr, "%s push-down %zu B: %s\n", subject.name.c_str(), s.bytes.size(),
                         harness::visibleBytes(s.bytes).c_str());
        }
    }
    f.wraps = wraps.count;
    f.pullUps = pullUps.count;
    f.pushDowns = pushDowns.count;
    if (f.wraps == 0 || f.pullUps == 0 || f.pushDowns == 0) {
        f.failure = "no wrap, pull-up or push-down was seen; the screen:\n" + session.screenText();
        return f;
    }
    f.wrapBytes = wraps.meanBytes();
    f.wrapFewest = wraps.meanFewest();
    f.pullUpBytes = pullUps.meanBytes();
    f.pullUpFewest = pullUps.meanFewest();
    f.pushDownBytes = pushDowns.meanBytes();
    f.pushDownFewest = pushDowns.meanFewest();
    if (std::getenv("QC_BENCH_SHOW") != nullptr) {
        std::fprintf(stderr, "--- %s at the end\n%s\n--- last wrap: %s\n--- last pull-up: %s\n",
                     subject.name.c_str(), session.screenText().c_str(), f.lastWrap.c_str(),
                     f.lastPullUp.c_str());
    }
    f.ok = true;
    return f;
}

}  // namespace

MemoFigures measureMemoReflow(const MemoSubject& subject) {
    return measuredInFolder<MemoFigures>("qc-memo",
                                         [&](MemoFigures& figures, const std::string& directory) {
                                             figures = run(subject, directory);
                                         });
}

}  // namespace bench
