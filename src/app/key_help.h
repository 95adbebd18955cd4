// F1's box: the keys that act where the focus is, those of the focused item first, then the
// form's own. A message box, so it can be moved (Ctrl-F5, or dragged by its top border),
// and the screen beneath comes back as it was when it closes (Esc, F1, Enter or OK).
#pragma once

#include <string>
#include <vector>

// The kinds of item the review form has, as far as their keys go.
enum class KeyHelpPlace {
    textField,    // User Name, Description
    zipField,     // the picture field
    numberField,  // Num Disks, Rating
    radioGroup,   // Pass/Fail, PROGRAM TYPE
    checkBoxes,   // SYSTEM, HARDWARE
    comments,     // the memo
    button,       // OK, Abort
};

// The box's lines: the item's keys, an empty line, the form's keys; each a key column and
// what the key does.
std::vector<std::string> keyHelpLines(KeyHelpPlace place);

// Shows the box and waits until it is closed.
void showKeyHelp(KeyHelpPlace place);
