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

// Instructions per typed character: two runs under callgrind, one typing `few` characters
// and one `many`, each ended the same way; the difference over the keys between them leaves
// out the start and the end. By default the keys that change a cell or two of a field.
inline constexpr int instructionKeysFew = 5;
inline constexpr int instructionKeysMany = 25;

// Typed into Description (30 columns, 40 long): the first 30 characters each change a cell or
// two, the last 10 scroll the field by a column.
inline constexpr int descriptionColumns = 30;
inline constexpr int descriptionLength = 40;

struct InstructionFigures {
    bool ok = false;
    std::string failure;
    double perKey = 0;
    double bytesPerKey = 0;  // written by the program, the same keys
};

// One run under callgrind typing `keys` characters, one at a time, each shown before the
// next: the instructions it ran and the bytes it wrote once ready for keys.
struct TypingRun {
    bool ok = false;
    std::string failure;
    double instructions = 0;
    double bytes = 0;
};

TypingRun runTyping(const InputSubject& subject, const std::string& valgrind, int keys);

// The figures per key between two runs of the same subject (many > few).
InstructionFigures perKeyBetween(const TypingRun& few, int fewKeys, const TypingRun& many,
                                 int manyKeys);

InstructionFigures measureInstructions(const InputSubject& subject, const std::string& valgrind,
                                       int few = instructionKeysFew,
                                       int many = instructionKeysMany);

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
