// One measured run of a full-screen program in the pseudo-terminal: its first frame, typing
// in a text field, moving to the next field, waiting, its memory and how fast Esc acts.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// The program and how to drive it.
struct Subject {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    std::string standardOutputPath;  // empty: a file of the session
    std::string readyText;           // shows once the first frame is drawn
    std::string nextFieldKey;        // the key that moves to the next field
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
    int exitStatus = -1;
};

inline constexpr int typedCharacters = 20;
inline constexpr int idleSeconds = 5;

Figures measure(const Subject& subject);

}  // namespace bench
