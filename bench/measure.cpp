/*
 * Drives a full-screen program in a pseudo-terminal and turns what it writes, and when, into cost
 * figures. measure uses three sessions in one folder: run types, changes field, idles and sends
 * Esc, then finishRun and resizeRun open a fresh session each, and a failure stops the chain.
 * measureStart is the shorter path, with one session for start times and memory and a second for
 * the finishing key. Frame and resize timings rest on settle, which reads output until the program
 * falls silent. Byte counts after the first frame are differences of a running total, so the total
 * is read before the input is sent.
 */
#include "measure.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "harness/pty_session.h"
#include "process_stats.h"
#include "screen_cost.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto firstFrameQuiet = 300ms;  // no output for this long: the frame is complete
// Every step waits out at least this silence while the program runs, so the 20 typed characters
// alone take 2 s or more.
constexpr auto stepQuiet = 100ms;
constexpr auto startLimit = 10s;
// A step can spend this twice, once waiting for the screen to change and once for it to settle.
constexpr auto stepLimit = 3s;

// QC_BENCH_SHOW=1 shows the screen after each phase on standard error.
void show(harness::PtySession& session, const char* phase) {
    // Looked up once per process; only the variable's presence counts, so an empty value or "0"
    // switches the output on too.
    static const bool wanted = std::getenv("QC_BENCH_SHOW") != nullptr;
    if (!wanted) return;
    std::fprintf(stderr, "--- %s (%zu B so far, %s)\n%s\n", phase, session.bytesFromProgram(),
                 session.running() ? "running" : "ended", session.screenText().c_str());
}

// `from` is an earlier bytesFromProgram() count used as an offset into the recorded output; substr
// throws if it lies past the end.
void showBytes(harness::PtySession& session, std::size_t from, const char* what) {
    static const bool wanted = std::getenv("QC_BENCH_SHOW") != nullptr;
    if (!wanted) return;
    std::fprintf(
        stderr, "--- the bytes of %s:\n%s\n", what,
        harness::visibleBytes(std::string_view(session.terminalOutput()).substr(from)).c_str());
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    // Keeps fractions: 1500 microseconds give 1.5, where a cast to whole milliseconds would give
    // 1.
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Reads output until none has come for `quiet` and ready() holds; answers when the last
// byte came, or nothing when that did not happen within the limit.
std::optional<Clock::time_point> settle(harness::PtySession& session,
                                        std::chrono::milliseconds quiet,
                                        std::chrono::milliseconds limit,
                                        const std::function<bool()>& ready) {
    const auto deadline = Clock::now() + limit;
    std::size_t seen = session.bytesFromProgram();
    std::optional<Clock::time_point> last;
    // Output from before the call counts as arriving now, so silence is measured from here. A
    // program that writes nothing more still settles after one quiet spell, while one that has
    // never written anything cannot settle.
    if (seen > 0) last = Clock::now();
    auto note = [&] {
        const std::size_t bytes = session.bytesFromProgram();
        if (bytes != seen) {
            seen = bytes;
            last = Clock::now();
        }
        // Never satisfied on purpose: waitUntil then keeps reading for the whole quiet spell
        // instead of stopping at the first batch.
        return false;
    };
    while (Clock::now() < deadline) {
        session.waitUntil(note, quiet);  // reads output for `quiet`, noting each batch
        const bool isReady = ready();    // may read output too
        // Bytes that ready() itself read must be stamped before the silence is judged, or the test
        // below would use an outdated time and end too early.
        note();
        // Returns the time of the last output, not the present, so the quiet spell spent waiting
        // is not part of any figure built on it.
        if (last && isReady && Clock::now() - *last >= quiet) return last;
        // An ended program has no silence left to wait for: what it drew counts if it was ready,
        // otherwise the wait fails at once instead of running to the limit.
        if (!session.running()) return last && isReady ? last : std::nullopt;
    }
    return std::nullopt;
}

// What the program wrote for one input, next to the size fewestBytes finds for the same change of
// screen; the gap between them is the program's overhead.
struct StepCost {
    std::size_t bytes = 0;
    std::size_t fewest = 0;
};

// Writes the input, waits until the screen changes and settles, and counts what it cost.
std::optional<StepCost> step(harness::PtySession& session, const std::string& input) {
    const Snapshot before = takeSnapshot(session);
    const std::size_t bytesBefore = session.bytesFromProgram();
    session.write(input);
    // Waiting for a visible change comes first because settle alone would accept 100 ms of silence
    // from a program that has not reacted yet, and count its answer as 0 bytes. Input that leaves
    // the snapshot equal therefore yields nothing after stepLimit.
    if (!session.waitUntil([&] { return !(takeSnapshot(session) == before); }, stepLimit)) {
        return std::nullopt;
    }
    if (!settle(session, stepQuiet, stepLimit, [] { return true; })) return std::nullopt;
    const Snapshot after = takeSnapshot(session);
    return StepCost{session.bytesFromProgram() - bytesBefore,
                    fewestBytes(before, after, std::nullopt).bytes};
}

// Shared by all sessions here, so they differ only in what is done to them. The terminal size is
// left at its default, while resizeRun works with fixed sizes around 80 x 25.
harness::SessionOptions optionsFor(const Subject& subject, const std::string& directory) {
    harness::SessionOptions options;
    // The program runs in a folder of its own: a relative path is made absolute first.
    options.program = std::filesystem::absolute(subject.program).string();
    options.arguments = subject.arguments;
    options.term = subject.term;
    options.workingDirectory = directory;
    options.standardOutputPath = subject.standardOutputPath;
    options.environment = subject.environment;
    return options;
}

Figures run(const Subject& subject, const std::string& directory) {
    Figures f;
    // Taken before the session is constructed, so the program's start-up is part of firstFrameMs.
    const auto started = Clock::now();
    harness::PtySession session(optionsFor(subject, directory));
    const auto drawn = settle(session, firstFrameQuiet, startLimit, [&] {
        return subject.readyText.empty() ||
               session.screenText().find(subject.readyText) != std::string::npos;
    });
    if (!drawn) {
        f.failure = "no first frame showing \"" + subject.readyText + "\" (" +
                    std::to_string(session.bytesFromProgram()) + " B; " +
                    (session.running() ? "running" : "ended") + "); the screen:\n" +
                    session.screenText() + "\nstandard error:\n" + session.standardError();
        return f;
    }
    f.firstFrameMs = millisecondsBetween(started, *drawn);
    f.firstFrameBytes = static_cast<double>(session.bytesFromProgram());
    show(session, "first frame");
    showBytes(session, 0, "the first frame");
    const Snapshot first = takeSnapshot(session);
    // The first frame is compared with an empty screen of the same size, since there is no earlier
    // picture to build on.
    f.firstFrameFewest = static_cast<double>(
        fewestBytes(blankSnapshot(session.columns(), session.rows()), first, Pen{}).bytes);

    std::size_t typedBytes = 0;
    std::size_t typedFewest = 0;
    for (int i = 0; i < typedCharacters; ++i) {
        // Types a different letter each time, 'a' to 't' for 20 characters; a count above 26 would
        // run past 'z'.
        const auto cost = step(session, std::string(1, static_cast<char>('a' + i)));
        if (!cost) {
            f.failure = "typed character " + std::to_string(i + 1) + " did not show";
            return f;
        }
        typedBytes += cost->bytes;
        typedFewest += cost->fewest;
    }
    show(session, "typed");
    // A mean over the characters: 70 bytes for 20 characters give 3.5.
    f.typedBytes = static_cast<double>(typedBytes) / typedCharacters;
    f.typedFewest = static_cast<double>(typedFewest) / typedCharacters;

    const std::size_t beforeNext = session.bytesFromProgram();
    // The key has to match the cursor mode the program has chosen by now, so it is translated only
    // after the first frame has been read.
    const auto next =
        step(session, asTheTerminalSends(session, harness::xtermKey(subject.nextFieldKey)));
    if (!next) {
        f.failure = subject.nextFieldKey + " changed nothing";
        return f;
    }
    show(session, "next field");
    showBytes(session, beforeNext, "the next-field key");
    f.nextFieldBytes = static_cast<double>(next->bytes);
    f.nextFieldFewest = static_cast<double>(next->fewest);

    const long ticksBefore = session.cpuTicks();
    const std::size_t bytesBefore = session.bytesFromProgram();
    // The condition never holds, so this lasts the full idleSeconds and goes on reading; output
    // from a blinking clock or the like lands in idleBytes.
    session.waitUntil([] { return false; }, std::chrono::seconds(idleSeconds));
    const long ticksAfter = session.cpuTicks();
    f.idleTicks = static_cast<double>(ticksAfter - ticksBefore);
    f.idleBytes = static_cast<double>(session.bytesFromProgram() - bytesBefore);
    // Read before Esc is sent, because Esc may end the process whose memory is asked for.
    f.peakKb = static_cast<double>(peakResidentKb(session.pid()));
    show(session, "waited");

    const Snapshot beforeEscape = takeSnapshot(session);
    const auto escapeSent = Clock::now();
    session.key("Esc");
    // Either sign of a reaction will do, a changed screen or the end of the program, as some
    // programs leave without drawing again.
    const bool acted = session.waitUntil(
        [&] { return !session.running() || !(takeSnapshot(session) == beforeEscape); }, 5s);
    const auto actedAt = Clock::now();
    if (!acted) {
        f.failure = "Esc did nothing within 5 s";
        return f;
    }
    f.escapeMs = millisecondsBetween(escapeSent, actedAt);
    // Unlike in finishRun, a negative status is no failure here; it is stored as it comes.
    f.exitStatus = session.waitForExit(5s);
    f.escapeExitMs = millisecondsBetween(escapeSent, Clock::now());
    f.ok = true;
    return f;
}

// A fresh session of the program showing its first frame, or nothing (and why in failure).
std::unique_ptr<harness::PtySession> started(const Subject& subject, const std::string& directory,
                                             std::string& failure) {
    // Held by pointer so that the session can be handed to the caller; it lives until the caller
    // lets go of it.
    auto session = std::make_unique<harness::PtySession>(optionsFor(subject, directory));
    const auto drawn = settle(*session, firstFrameQuiet, startLimit, [&] {
        return session->screenText().find(subject.readyText) != std::string::npos;
    });
    if (!drawn) {
        failure = "no first frame in a second session; the screen:\n" + session->screenText();
        return nullptr;
    }
    return session;
}

// The finishing key on the form as it opens, until the program has ended.
bool finishRun(const Subject& subject, const std::string& directory, Figures& f) {
    auto session = started(subject, directory, f.failure);
    if (!session) return false;
    // Starts only once the form is drawn and quiet, which keeps start-up out of finishExitMs.
    const auto sent = Clock::now();
    session->key(subject.finishKey);
    // A negative result means that the program was still running when the time was up.
    if (session->waitForExit(5s) < 0) {
        f.failure = subject.finishKey + " did not end the program within 5 s";
        return false;
    }
    f.finishExitMs = millisecondsBetween(sent, Clock::now());
    return true;
}

}  // namespace

StartFigures measureStart(const Subject& subject, const std::string& directory) {
    StartFigures f;
    {
        // This session is built by hand, not with started(), which returns only after the frame
        // has settled, too late to time the first byte. The enclosing block closes it before
        // finishRun opens the second one.
        const auto started = Clock::now();
        harness::PtySession session(optionsFor(subject, directory));
        if (!session.waitUntil([&] { return session.bytesFromProgram() > 0; }, startLimit)) {
            f.failure = "no output";
            return f;
        }
        f.firstByteMs = millisecondsBetween(started, Clock::now());
        const auto drawn = settle(session, firstFrameQuiet, startLimit, [&] {
            return session.screenText().find(subject.readyText) != std::string::npos;
        });
        if (!drawn) {
            f.failure = "no first frame; the screen:\n" + session.screenText();
            return f;
        }
        f.firstFrameMs = millisecondsBetween(started, *drawn);
        f.peakKb = static_cast<double>(peakResidentKb(session.pid()));
        session.key("Esc");
        session.waitForExit(5s);
    }
    // finishRun reports through Figures, so a temporary one carries its time or its failure across
    // to StartFigures.
    Figures finished;
    if (!finishRun(subject, directory, finished)) {
        f.failure = finished.failure;
        return f;
    }
    f.finishExitMs = finished.finishExitMs;
    f.ok = true;
    return f;
}

namespace {

// Resizes the terminal resizeStormSteps times, resizeStormGapMs apart, each one a column
// and a row larger (a window corner being dragged); answers when the last one was made.
Clock::time_point resizeStorm(harness::PtySession& session) {
    const int columns = session.columns();
    const int rows = session.rows();
    for (int i = 1; i <= resizeStormSteps; ++i) {
        session.resize(columns + i, rows + i);
        // No gap follows the last resize, so the time returned is that of the resize itself.
        // Twenty steps have 19 gaps, at least 190 ms, and take 80 x 25 to 100 x 45.
        if (i < resizeStormSteps) {
            // Reads output meanwhile, as a terminal does.
            session.waitUntil([] { return false; }, std::chrono::milliseconds(resizeStormGapMs));
        }
    }
    return Clock::now();
}

// One resize that keeps the picture in place, a storm, and keys typed after a storm over
// a slow link.
bool resizeRun(const Subject& subject, const std::string& directory, Figures& f) {
    auto session = started(subject, directory, f.failure);
    if (!session) return false;
    // Accepts any picture: after a resize only silence matters. A resize that draws nothing
    // settles with a time close to the call, hence a figure near zero.
    auto quiet = [&] { return settle(*session, firstFrameQuiet, startLimit, [] { return true; }); };

    std::size_t before = session->bytesFromProgram();
    const auto grown = Clock::now();
    session->resize(81, 26);
    const auto grownDrawn = quiet();
    f.growthBytes = static_cast<double>(session->bytesFromProgram() - before);
    // NAN marks output that did not settle within startLimit. The run goes on and still succeeds,
    // so whoever uses the figure must expect it; the same holds for stormQuietMs and slowKeysMs.
    f.growthMs = grownDrawn ? std::max(0.0, millisecondsBetween(grown, *grownDrawn)) : NAN;
    show(*session, "grown to 81 x 26");
    // Back to the opening size, and quiet, before the next count is taken; otherwise the bytes of
    // shrinking would be charged to the storm.
    session->resize(80, 25);
    quiet();

    before = session->bytesFromProgram();
    const auto lastResize = resizeStorm(*session);
    const auto last = quiet();
    f.stormBytes = static_cast<double>(session->bytesFromProgram() - before);
    f.stormQuietMs = last ? std::max(0.0, millisecondsBetween(lastResize, *last)) : NAN;
    show(*session, "after the storm");
    session->resize(80, 25);
    quiet();

    // Set before the storm so that its redraws pile up ahead of the keys: a backlog of 4800 bytes
    // takes 5 s at 960 bytes a second.
    session->limitReading(slowLinkBytesPerSecond);
    resizeStorm(*session);
    const auto typed = Clock::now();
    session->keys("xyz");
    // Looks for "xyz" anywhere on the screen, so the form must not show it beforehand. At 960
    // bytes a second the 180 s leave room for 172,800 bytes.
    const bool shown = session->waitUntil(
        [&] { return session->screenText().find("xyz") != std::string::npos; }, 180s);
    f.slowKeysMs = shown ? millisecondsBetween(typed, Clock::now()) : NAN;
    show(*session, "keys after the storm on the slow link");
    session->limitReading(0);
    return true;
}

}  // namespace

std::string asTheTerminalSends(harness::PtySession& session, std::string keyBytes) {
    const std::string& output = session.terminalOutput();
    const auto on = output.rfind("\x1b[?1h");
    const auto off = output.rfind("\x1b[?1l");
    // The later switch wins. Without any "on" the mode is off; an "on" at offset 10 and an "off"
    // at 400 also mean off, as after a program has restored the terminal.
    const bool application = on != std::string::npos && (off == std::string::npos || off < on);
    // Just the plain three-byte sequences change: ESC [ A becomes ESC O A, while Tab, letters and
    // longer sequences pass through as they are.
    if (application && keyBytes.size() == 3 && keyBytes.starts_with("\x1b[") &&
        std::string_view("ABCDHF").find(keyBytes[2]) != std::string_view::npos) {
        keyBytes[1] = 'O';
    }
    return keyBytes;
}

Figures measure(const Subject& subject) {
    return measuredInFolder<Figures>("qc-bench",
                                     [&](Figures& figures, const std::string& directory) {
                                         figures = run(subject, directory);
                                         if (figures.ok) {
                                             // finishRun and resizeRun write into the same
                                             // figures, so those from run survive a later failure,
                                             // with ok false and the reason in failure. Files an
                                             // earlier session leaves in the folder are there for
                                             // the next.
                                             figures.ok = finishRun(subject, directory, figures) &&
                                                          resizeRun(subject, directory, figures);
                                         }
                                     });
}

}  // namespace bench
