// One measured run of a full-screen program in the pseudo-terminal: its first frame, typing
// in a text field, moving to the next field, waiting, its memory and how fast Esc acts; then,
// in fresh sessions, how fast the finishing key ends it, and what resizes cost (one growth,
// a storm, and keys after a storm over a slow link). Also the pieces every benchmark that
// drives a program in the pseudo-terminal shares.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/pty_session.h"

namespace bench {

// The program and how to drive it.
struct Subject {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    std::string standardOutputPath;  // empty: a file of the session
    std::string readyText;           // shows once the first frame is drawn
    std::string nextFieldKey;        // the key that moves to the next field
    std::string finishKey;           // the key that finishes the form and ends the program
    std::vector<std::pair<std::string, std::string>> environment;
    std::string term = "xterm-256color";
};

struct Figures {
    bool ok = false;
    std::string failure;  // what went wrong when not ok
    double firstFrameBytes = 0;
    double firstFrameFewest = 0;
    double firstFrameMs = 0;
    double typedBytes = 0;  // mean per typed character
    double typedFewest = 0;
    double nextFieldBytes = 0;
    double nextFieldFewest = 0;
    double idleTicks = 0;
    double idleBytes = 0;
    double peakKb = 0;
    double escapeMs = 0;
    double escapeExitMs = 0;  // Esc sent -> the program has ended
    double finishExitMs = 0;  // the finishing key sent -> the program has ended
    double growthBytes = 0;   // 80 x 25 -> 81 x 26
    double growthMs = 0;      // that resize, after a quiet spell -> its last byte of output
    double stormBytes = 0;    // resizeStormSteps resizes resizeStormGapMs apart
    double stormQuietMs = 0;  // the last resize of the storm -> its last byte of output
    double slowKeysMs = 0;    // on the slow link: keys typed after a storm -> shown
    int exitStatus = -1;
};

inline constexpr int typedCharacters = 20;
inline constexpr int idleSeconds = 5;
inline constexpr int resizeStormSteps = 20;
inline constexpr int resizeStormGapMs = 10;
inline constexpr int slowLinkBytesPerSecond = 960;  // 9600 baud

Figures measure(const Subject& subject);

// The form as it opens, for the rows that compare one build or set-up with another: from the
// start to the first byte and to the complete first frame, the peak memory once it is drawn
// and quiet, and in a second session the finishing key on the opened form until the program
// has ended. Both sessions run in `directory`.
struct StartFigures {
    bool ok = false;
    std::string failure;
    double firstByteMs = 0;
    double firstFrameMs = 0;
    double peakKb = 0;
    double finishExitMs = 0;
};
StartFigures measureStart(const Subject& subject, const std::string& directory);

// The key's bytes as the terminal sends them: in application cursor mode (DECCKM, which
// curses programs switch on with the keypad) ESC O instead of ESC [ for the arrows, Home and
// End, as xterm does.
std::string asTheTerminalSends(harness::PtySession& session, std::string keyBytes);

// Runs one measurement in a fresh temporary folder (named after `prefix`); an exception
// from it leaves the figures not ok, with its text as the failure.
template <class MeasuredFigures>
MeasuredFigures measuredInFolder(
    const char* prefix,
    const std::function<void(MeasuredFigures&, const std::string&)>& measurement) {
    const harness::TemporaryFolder folder(prefix);
    if (folder.path.empty()) throw std::runtime_error("cannot make a temporary folder");
    MeasuredFigures figures;
    try {
        measurement(figures, folder.path.string());
    } catch (const std::exception& e) {
        figures.ok = false;
        figures.failure = e.what();
    }
    return figures;
}

}  // namespace bench
