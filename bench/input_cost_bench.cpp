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
constexpr auto keyLimit = 10s;
constexpr auto pasteLimit = 120s;
constexpr auto settleQuiet = 200ms;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool isQcreview(InputTarget target) {
    return target == InputTarget::qcreviewField || target == InputTarget::qcreviewDescription ||
           target == InputTarget::qcreviewMemo;
}

harness::SessionOptions optionsFor(const InputSubject& subject, const std::string& directory) {
    harness::SessionOptions options;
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
            options.arguments = {"--inputbox", "Description:", "8", "60", ""};
            break;
        case InputTarget::nano:
            options.standardOutputPath = "/dev/tty";
            options.arguments = {"-S", "-a", "-I"};
            break;
    }
    return options;
}

// Waits for the first picture and puts the focus where the keys go; false (and why in
// failure) when that did not happen.
bool readyForKeys(harness::PtySession& session, const InputSubject& subject, std::string& failure) {
    const char* ready = "Description:";
    if (isQcreview(subject.target)) ready = "- ENTER YOUR VOXA USER HANDLE";
    if (subject.target == InputTarget::nano) ready = "New Buffer";
    if (!session.waitForText(ready, startLimit) || !session.waitForQuiet(300ms, startLimit)) {
        failure = "no first frame; the screen:\n" + session.screenText();
        return false;
    }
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
    if (!session.waitForText(help, startLimit) || !session.waitForQuiet(300ms, startLimit)) {
        failure =
            std::string(focus) + " did not reach the field; the screen:\n" + session.screenText();
        return false;
    }
    return true;
}

// The total of the instructions in a callgrind output file; nothing if it has none.
std::optional<double> callgrindTotal(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::optional<double> total;
    while (std::getline(in, line)) {
        for (const char* label : {"summary: ", "totals: "}) {
            if (line.rfind(label, 0) == 0)
                total = std::strtod(line.c_str() + std::strlen(label), nullptr);
        }
    }
    return total;
}

// One run under callgrind typing `keys` characters, one at a time, each shown before the
// next; ended by SIGTERM, the same way whatever was typed. Answers the instructions run.
std::optional<double> instructionsTyping(const InputSubject& subject, const std::string& valgrind,
                                         int keys, std::string& failure) {
    const harness::TemporaryFolder folder("qc-instructions");
    if (folder.path.empty()) throw std::runtime_error("cannot make a temporary folder");
    const std::string directory = folder.path.string();
    const std::string outFile = directory + "/callgrind.out";
    harness::SessionOptions options = optionsFor(subject, directory);
    std::vector<std::string> arguments = {"-q", "--tool=callgrind",
                                          "--callgrind-out-file=" + outFile, options.program};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    options.program = valgrind;
    options.arguments = arguments;
    harness::PtySession session(options);
    if (!readyForKeys(session, subject, failure)) return std::nullopt;
    for (int i = 0; i < keys; ++i) {
        const std::size_t before = session.bytesFromProgram();
        session.keys(std::string(1, static_cast<char>('a' + i % 26)));
        if (!session.waitUntil([&] { return session.bytesFromProgram() > before; }, keyLimit) ||
            !session.waitForQuiet(30ms, keyLimit)) {
            failure = "typed character " + std::to_string(i + 1) + " showed nothing";
            return std::nullopt;
        }
    }
    session.signal(SIGTERM);
    session.waitForExit(startLimit);
    const std::optional<double> total = callgrindTotal(outFile);
    if (!total) failure = "no callgrind totals in " + outFile;
    return total;
}

std::string pasteText(InputTarget target, int bytes) {
    std::string text;
    if (target == InputTarget::qcreviewMemo || target == InputTarget::nano) {
        // Words, so that the text wraps as it goes.
        const std::string words = "the release installs cleanly from both disks and runs ";
        while (static_cast<int>(text.size()) < bytes) text += words;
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
    while (Clock::now() - quietSince < settleQuiet && Clock::now() < deadline) {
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
    f.firstByteMs = millisecondsBetween(started, *session.outputPast(before));
    f.settledMs = millisecondsBetween(started, *session.outputPast(session.bytesFromProgram() - 1));
    f.bytes = static_cast<double>(session.bytesFromProgram() - before);
    if (std::getenv("QC_BENCH_SHOW") != nullptr) {
        std::fprintf(stderr, "--- %s after %d B pasted (%zu B out)\n%s\n", subject.name.c_str(),
                     pastedBytes, session.bytesFromProgram() - before,
                     session.screenText().c_str());
    }
    session.signal(SIGTERM);
    session.waitForExit(10s);
    f.ok = true;
    return f;
}

}  // namespace

InstructionFigures measureInstructions(const InputSubject& subject, const std::string& valgrind) {
    InstructionFigures f;
    try {
        const auto few = instructionsTyping(subject, valgrind, instructionKeysFew, f.failure);
        if (!few) return f;
        const auto many = instructionsTyping(subject, valgrind, instructionKeysMany, f.failure);
        if (!many) return f;
        f.perKey = (*many - *few) / (instructionKeysMany - instructionKeysFew);
        f.ok = true;
    } catch (const std::exception& e) {
        f.failure = e.what();
    }
    return f;
}

LongPasteFigures measureLongPaste(const InputSubject& subject, int pastedBytes) {
    return measuredInFolder<LongPasteFigures>(
        "qc-long-paste", [&](LongPasteFigures& figures, const std::string& directory) {
            figures = runPaste(subject, directory, pastedBytes);
        });
}

}  // namespace bench
