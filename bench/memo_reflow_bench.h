// Word wrap while typing: a paragraph typed into qcreview's Comments memo beside `nano -S -a`
// (soft wrap at blanks) in a terminal as wide as the memo's lines, then Backspaces in the
// middle of the first row. Counts the bytes of the characters that wrapped a word to the next
// row, of the Backspaces that pulled words up from the row below, and of the characters typed
// there afterwards that pushed words down.
#pragma once

#include <string>

namespace bench {

// The memo's lines hold 50 characters; nano soft-wraps at the terminal's width.
inline constexpr int memoLineWidth = 50;
inline constexpr int memoBackspaces = 24;
inline constexpr const char* memoInserted = "quite quickly, ";

struct MemoSubject {
    std::string name;
    std::string program;
    bool isNano = false;  // nano -S -a in a terminal memoLineWidth wide; otherwise qcreview
};

struct MemoFigures {
    bool ok = false;
    std::string failure;
    int wraps = 0;         // typed characters after which a word showed on the next row
    double wrapBytes = 0;  // mean of those
    double wrapFewest = 0;
    int pullUps = 0;  // Backspaces after which another row changed too
    double pullUpBytes = 0;
    double pullUpFewest = 0;
    int pushDowns = 0;  // characters typed there after which another row changed too
    double pushDownBytes = 0;
    double pushDownFewest = 0;
    // The bytes of the last wrap and pull-up, escapes made visible (QC_BENCH_SHOW=1 prints).
    std::string lastWrap;
    std::string lastPullUp;
};

MemoFigures measureMemoReflow(const MemoSubject& subject);

}  // namespace bench
