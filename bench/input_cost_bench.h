// The cost of input beside the peers: the instructions a program runs per key typed into a
// line field and into a multi-line text (counted with callgrind), and what a long paste
// shows while it is being handled (its first byte out, when the output settles, its bytes).
#pragma once

#include <string>

namespace bench {

// Where the keys go: qcreview's User Name (40 characters) or its Comments memo, dialog's
// and whiptail's --inputbox, nano's buffer.
enum class InputTarget { qcreviewField, qcreviewDescription, qcreviewMemo, dialog, whiptail, nano };

struct InputSubject {
    std::string name;
    std::string program;
    InputTarget target = InputTarget::qcreviewField;
};

// Instructions per typed character: two runs under callgrind, one typing
// instructionKeysFew characters and one instructionKeysMany, each ended the same way; the
// difference over the keys between them leaves out the start and the end.
inline constexpr int instructionKeysFew = 5;
inline constexpr int instructionKeysMany = 25;

struct InstructionFigures {
    bool ok = false;
    std::string failure;
    double perKey = 0;
};

InstructionFigures measureInstructions(const InputSubject& subject, const std::string& valgrind);

// A long paste in one write.
struct LongPasteFigures {
    bool ok = false;
    std::string failure;
    double firstByteMs = 0;  // the paste's first byte written -> the program's first output
    double settledMs = 0;    // the paste's first byte written -> its last output
    double bytes = 0;        // written by the program meanwhile
};

LongPasteFigures measureLongPaste(const InputSubject& subject, int pastedBytes);

}  // namespace bench
