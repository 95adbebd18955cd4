// A paste into a short field: 2 KB in one write into a field that holds 40 characters, then
// Tab. How long until Tab is acted on, how many bells rang and how many bytes the program
// wrote meanwhile; qcreview's User Name (40 characters) beside `dialog --inputbox
// --max-input 40`.
#pragma once

#include <string>

namespace bench {

inline constexpr int pastedBytes = 2048;
inline constexpr int pasteFieldLength = 40;

struct PasteSubject {
    std::string name;
    std::string program;
    bool isDialog = false;  // dialog --inputbox; otherwise qcreview
};

struct PasteFigures {
    bool ok = false;
    std::string failure;
    double tabMs = 0;  // from the paste's write until the screen shows Tab acted on
    double bells = 0;
    double bytes = 0;  // written to the terminal from the paste until the screen settled
    // qcreview only (dialog takes no mouse here): Esc after a press whose release never
    // comes, until the program has ended; negative when not measured.
    double escAfterPressMs = -1;
};

PasteFigures measurePaste(const PasteSubject& subject);

}  // namespace bench
