// The memo's reflow costs, measured beside a peer editor that soft-wraps at blanks in the
// same 50 columns with the same text: a typed character that takes its word to the next
// row, and a Backspace in mid-row that pulls words of the next row up.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct MemoSubject {
    std::string name;
    std::string program;
    std::vector<std::string> arguments;
    int columns = 80;
    std::string standardOutputPath;  // empty: a file of the session
    std::string readyText;              // shows once the text can be typed into
    std::vector<std::string> toTheText;  // keys (xterm names) that lead to the text first
    std::string textReadyText;          // shows once they have
};

struct MemoFigures {
    bool ok = false;
    std::string failure;
    double wrapBytes = 0;  // mean over the typed characters that wrapped their word
    double wrapFewest = 0;
    int wraps = 0;
    double pullBytes = 0;  // mean over the Backspaces that pulled words up
    double pullFewest = 0;
    int pulls = 0;
};

// The paragraph both subjects are given: four rows in either, so that nothing scrolls.
extern const char* const memoBenchText;

MemoSubject qcreviewMemoSubject(const std::string& path);
MemoSubject nanoSubject(const std::string& path);
MemoFigures measureMemo(const MemoSubject& subject);

}  // namespace bench
