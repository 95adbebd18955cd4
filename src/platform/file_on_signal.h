// The one file a signal that ends the program takes with it: the temporary file a report or
// a draft is being written to, which must not outlive its unfinished write. The signal
// handlers remove it; the program says which file it is.
#pragma once

#include <string>

namespace file_on_signal {

// From now on this is the file to remove (in place of any other). A path longer than the
// system's limit is not kept.
void remember(const std::string& path);
// There is no such file any more (committed or removed).
void forget();
// Removes the file remembered, if any, and forgets it. Async-signal-safe: for the handlers.
void removeNow();

}  // namespace file_on_signal
