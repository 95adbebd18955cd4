// F1's box: the keys that act where the focus is, those of the focused item first, then the
// form's own. A message box, so it can be moved (Ctrl-F5, or dragged by its top border),
// and the screen beneath comes back as it was when it closes (Esc, F1, Enter or OK).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "form/form_item.h"
#include "input/key_codes.h"

// The box's lines: the focused item's keys, as its own key table tells them, leaving out
// those the form takes first (formHotKeys: Alt-D goes to Description, not to a field's
// "clear"); an empty line; the form's keys. Each a key column and what the key does.
std::vector<std::string> keyHelpLines(const FormItem* focused,
                                      std::span<const KeyCode> formHotKeys);

// Shows the box and waits until it is closed.
void showKeyHelp(const FormItem* focused, std::span<const KeyCode> formHotKeys);
