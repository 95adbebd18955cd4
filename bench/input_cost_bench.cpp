/*
 * Measures what typed characters and a long paste cost in a text program run on a pseudo-terminal.
 * Typing is counted in instructions under callgrind: one run with few keys and one with many,
 * whose difference perKeyBetween divides by the extra keys, so that starting and ending cancel
 * out. A paste is timed by the clock without callgrind, from the write to the first and the last
 * byte of output. Both ways build the session with optionsFor and must get past readyForKeys
 * before sending anything. What goes wrong comes back as text in `failure`, with ok left false.
 */
#include "input_cost_bench.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "harness/pty_session.h"
#include "measure.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Under callgrind a program runs some fifty times slower.
constexpr auto startLimit = 60s;
// Bounds each of the two waits after one typed character, not the whole run.
constexpr auto keyLimit = 10s;
// Used twice in runPaste: for the first output, and again from there for the output to settle.
constexpr auto pasteLimit = 120s;
// Silence this long ends the wait after a paste. It is not part of settledMs, which takes the time
// of the last byte.
constexpr auto settleQuiet = 200ms;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// These three targets are one program with a different field in focus, so they share a first
// screen.
bool isQcreview(InputTarget target) {
    return target == InputTarget::qcreviewField || target == InputTarget::qcreviewDescription ||
           target == InputTarget::qcreviewMemo;
}

harness::SessionOptions optionsFor(const InputSubject& subject, const std::string& directory) {
    harness::SessionOptions options;
    // Made absolute because the session works in another directory, where a relative path would
    // not be found.
    options.program = std::filesystem::absolute(subject.program).string();
    options.workingDirectory = directory;
    switch (subject.target) {
        case InputTarget::qcreviewField:
        case InputTarget::qcreviewDescription:
        case InputTarget::qcreviewMemo: options.arguments = {"game.zip"}; break;
        case InputTarget::dialog:
            options.standardOutputPath = "/dev/tty";  // it draws on standard output
            options.arguments = {"--max-input", "40", "--inputbox", "Description:", "8", "60", ""};
            break;
        case InputTarget::whiptail:
            options.standardOutputPath = "/dev/tty";
            // The same box as for dialog, 8 rows by 60 columns and empty at first, but with no
            // limit given for the input.
            options.arguments = {"--inputbox", "Description:", "8", "60", ""};
            break;
        case InputTarget::nano:
            options.standardOutputPath = "/dev/tty";
            // -I keeps nano from reading nanorc files, so a user's own settings do not alter the
            // figures. No file is named, which gives the "New Buffer" title that readyForKeys
            // waits for.
            options.arguments = {"-S", "-a", "-I"};
            break;
    }
    return options;
}

// Waits for the first picture and puts the focus where the keys go; false (and why in
// failure) when that did not happen.
bool readyForKeys(harness::PtySession& session, const InputSubject& subject, std::string& failure) {
    // dialog and whiptail show this prompt, taken from their own arguments; the lines below
    // replace it for the others.
    const char* ready = "Description:";
    if (isQcreview(subject.target)) ready = "- ENTER YOUR VOXA USER HANDLE";
    if (subject.target == InputTarget::nano) ready = "New Buffer";
    // The text alone is not enough: the rest of the picture may still be on its way, and late
    // output would be taken for the answer to the first key.
    if (!session.waitForText(ready, startLimit) || !session.waitForQuiet(300ms, startLimit)) {
        failure = "no first frame; the screen:\n" + session.screenText();
        return false;
    }
    // Stays null for targets whose focus is already right after the first picture, and these
    // return without a key sent.
    const char* focus = nullptr;
    const char* help = nullptr;
    if (subject.target == InputTarget::qcreviewMemo) {
        focus = "Alt-c";
        help = "- PLEASE ENTER A FEW LINES";
    } else if (subject.target == InputTarget::qcreviewDescription) {
        focus = "Alt-d";
        help = "- ENTER A BRIEF DESCRIPTION OF FILE";
    }
    if (focus == nullptr) return true;
    session.key(focus);
    // The help text belongs to the field asked for, so seeing it shows that the focus has moved.
    if (!session.waitForText(help, startLimit) || !session.waitForQuiet(300ms, startLimit)) {
        failure =
            std::string(focus) + " did not reach the field; the screen:\n" + session.screenText();
        return false;
    }
    return true;
}

// The total of the instructions in a callgrind output file; nothing if it has none.
std::optional<double> callgrindTotal(const std::string& path) {
    // A file that cannot be opened yields no lines, so the result is empty rather than 0.
    std::ifstream in(path);
    std::string line;
    std::optional<double> total;
    while (std::getline(in, line)) {
        // Either label will do, and the last matching line wins. "summary: 123456" gives 123456;
        // strtod stops at the first character that is no number, so of several counts on a line
        // the first is taken.
        for (const char* label : {"summary: ", "totals: "}) {
            if (line.rfind(label, 0) == 0)
                total = std::strtod(line.c_str() + std::strlen(label), nullptr);
        }
    }
    return total;
}

// With QC_BENCH_CALLGRIND_DIR set, the callgrind output is kept there (PROGRAM-TARGET-KEYS.out)
// for callgrind_annotate to say where the instructions go.
void keepForReading(const std::string& outFile, const InputSubject& subject, int keys) {
    const char* folder = std::getenv("QC_BENCH_CALLGRIND_DIR");
    if (folder == nullptr) return;
    const std::string name = std::filesystem::path(subject.program).filename().string() + "-" +
                             std::to_string(static_cast<int>(subject.target)) + "-" +
                             std::to_string(keys) + ".out";
    // Errors are dropped on purpose of the call: a folder that is missing costs the copy, not the
    // measurement.
    std::error_code ignored;
    std::filesystem::copy_file(outFile, std::filesystem::path(folder) / name,
                               std::filesystem::copy_options::overwrite_existing, ignored);
}

// Ended by SIGTERM, the same way whatever was typed.
TypingRun typingUnderCallgrind(const InputSubject& subject, const std::string& valgrind, int keys) {
    TypingRun run;
    const harness::TemporaryFolder folder("qc-instructions");
    // Thrown rather than returned; runTyping turns it into a failed run.
    if (folder.path.empty()) throw std::runtime_error("cannot make a temporary folder");
    const std::string directory = folder.path.string();
    const std::string outFile = directory + "/callgrind.out";
    harness::SessionOptions options = optionsFor(subject, directory);
    // valgrind takes its own options first, then the program, then the program's arguments.
    // options.program is read here, so this has to come before it is replaced by valgrind's path.
    std::vector<std::string> arguments = {"-q", "--tool=callgrind",
                                          "--callgrind-out-file=" + outFile, options.program};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    options.program = valgrind;
    options.arguments = arguments;
    harness::PtySession session(options);
    if (!readyForKeys(session, subject, run.failure)) return run;
    // Marks the end of the first picture, so run.bytes counts only what the keys caused.
    const std::size_t ready = session.bytesFromProgram();
    for (int i = 0; i < keys; ++i) {
        const std::size_t before = session.bytesFromProgram();
        // Runs through the alphabet and starts again: i = 25 types z, i = 26 types a.
        session.keys(std::string(1, static_cast<char>('a' + i % 26)));
        // Each key waits for new output and then for 30 ms of quiet before the next is sent. Keys
        // sent together could be answered by one redraw, which would make the cost of a key look
        // smaller.
        if (!session.waitUntil([&] { return session.bytesFromProgram() > before; }, keyLimit) ||
            !session.waitForQuiet(30ms, keyLimit)) {
            run.failure = "typed character " + std::to_string(i + 1) + " showed nothing";
            return run;
        }
    }
    run.bytes = static_cast<double>(session.bytesFromProgram() - ready);
    session.signal(SIGTERM);
    // callgrind writes its totals as the program ends, so the file is read only after this wait.
    session.waitForExit(startLimit);
    const std::optional<double> total = callgrindTotal(outFile);
    if (!total) {
        run.failure = "no callgrind totals in " + outFile;
        return run;
    }
    run.instructions = *total;
    run.ok = true;
    // Has to happen before the return, since outFile lies in the temporary folder that `folder`
    // owns.
    keepForReading(outFile, subject, keys);
    return run;
}

// Gives exactly `bytes` characters. The targets that take longer text get words with spaces; the
// others get letters without a break.
std::string pasteText(InputTarget target, int bytes) {
    std::string text;
    if (target == InputTarget::qcreviewMemo || target == InputTarget::nano) {
        // Words, so that the text wraps as it goes.
        const std::string words = "the release installs cleanly from both disks and runs ";
        while (static_cast<int>(text.size()) < bytes) text += words;
        // The loop adds whole copies of 54 characters and overshoots: for 100 bytes it stops at
        // 108, and this cuts the text back.
        text.resize(static_cast<std::size_t>(bytes));
    } else {
        for (int i = 0; i < bytes; ++i) text += static_cast<char>('a' + i % 26);
    }
    return text;
}

LongPasteFigures runPaste(const InputSubject& subject, const std::string& directory,
                          int pastedBytes) {
    LongPasteFigures f;
    harness::PtySession session(optionsFor(subject, directory));
    if (!readyForKeys(session, subject, f.failure)) return f;
    const std::string text = pasteText(subject.target, pastedBytes);
    // Count and clock are taken just before the write, so output from the first picture is not
    // counted as an answer to the paste.
    const std::size_t before = session.bytesFromProgram();
    const auto started = Clock::now();
    // In one write, as a terminal passes a paste on; the output that comes meanwhile is
    // read (and timed) while the program takes the rest.
    session.write(text);
    if (!session.waitUntil([&] { return session.bytesFromProgram() > before; }, pasteLimit)) {
        f.failure = "the paste showed nothing";
        return f;
    }
    std::size_t seen = session.bytesFromProgram();
    auto quietSince = Clock::now();
    const auto deadline = quietSince + pasteLimit;
    // Ends after 200 ms without output, or at the deadline if the program keeps writing. With the
    // last byte at 340 ms the loop runs to about 540 ms, and settledMs is still 340.
    while (Clock::now() - quietSince < settleQuiet && Clock::now() < deadline) {
        // The condition returns false each time on purpose: the wait is used to take in output for
        // 50 ms and note when the count changed, after which the loop checks its limits again.
        session.waitUntil(
            [&] {
                if (session.bytesFromProgram() != seen) {
                    seen = session.bytesFromProgram();
                    quietSince = Clock::now();
                }
                return false;
            },
            50ms);
    }
    // The optional holds a value here, because the wait above has already seen the count go past
    // `before`.
    f.firstByteMs = millisecondsBetween(started, *session.outputPast(before));
    // Asks when the count passed the total less one, which is the arrival of the last byte: with
    // 5000 bytes, the moment it went past 4999.
    f.settledMs = millisecondsBetween(started, *session.outputPast(session.bytesFromProgram() - 1));
    f.bytes = static_cast<double>(session.bytesFromProgram() - before);
    // Shown before the signal, while the screen still holds the pasted text.
    if (std::getenv("QC_BENCH_SHOW") != nullptr) {
        std::fprintf(stderr, "--- %s after %d B pasted (%zu B out)\n%s\n", subject.name.c_str(),
                     pastedBytes, session.bytesFromProgram() - before,
                     session.screenText().c_str());
    }
    // The figures are taken already, so the time the program needs to end is not in them.
    session.signal(SIGTERM);
    session.waitForExit(10s);
    f.ok = true;
    return f;
}

}  // namespace

// Callers get a failed run instead of an exception, so one program that cannot be started does not
// stop the rest of a table.
TypingRun runTyping(const InputSubject& subject, const std::string& valgrind, int keys) {
    try {
        return typingUnderCallgrind(subject, valgrind, keys);
    } catch (const std::exception& e) {
        TypingRun run;
        run.failure = e.what();
        return run;
    }
}

// With 1000000 instructions for 5 keys and 1400000 for 25, a key costs 400000 / 20 = 20000. The
// two key counts must differ when both runs are ok, or the division is by zero.
InstructionFigures perKeyBetween(const TypingRun& few, int fewKeys, const TypingRun& many,
                                 int manyKeys) {
    InstructionFigures f;
    if (!few.ok || !many.ok) {
        // When both runs failed, the failure of the shorter one is reported.
        f.failure = few.ok ? many.failure : few.failure;
        return f;
    }
    const double keys = manyKeys - fewKeys;
    f.perKey = (many.instructions - few.instructions) / keys;
    f.bytesPerKey = (many.bytes - few.bytes) / keys;
    f.ok = true;
    return f;
}

InstructionFigures measureInstructions(const InputSubject& subject, const std::string& valgrind,
                                       int few, int many) {
    const TypingRun fewRun = runTyping(subject, valgrind, few);
    // Skips the long run once the short one has failed. Passing the same run twice is harmless, as
    // perKeyBetween returns its failure before it divides.
    if (!fewRun.ok) return perKeyBetween(fewRun, few, fewRun, few);
    return perKeyBetween(fewRun, few, runTyping(subject, valgrind, many), many);
}

LongPasteFigures measureLongPaste(const InputSubject& subject, int pastedBytes) {
    return measuredInFolder<LongPasteFigures>(
        "qc-long-paste", [&](LongPasteFigures& figures, const std::string& directory) {
            // Replaces the figures whole, so ok and failure are those set by runPaste.
            figures = runPaste(subject, directory, pastedBytes);
        });
}

}  // namespace bench
