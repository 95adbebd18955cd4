// The draft a crash writes on its way out. While the form is idle the program keeps a copy
// of the draft's bytes ready here; the fatal-signal handler writes it, on whichever thread
// the fault came, with async-signal-safe calls only (open, write, fsync, close, rename), so
// a crash loses at most the keys of the batch being handled.
#pragma once

#include <string>
#include <string_view>

namespace draft_on_crash {

// From now on a crash writes these bytes to path (in place of any kept before), through a
// new file beside it renamed over it, and then says saved (or notSaved, when it could not)
// on standard error. Not for a signal handler: it allocates.
void keepReady(const std::string& path, std::string_view bytes, std::string_view saved,
               std::string_view notSaved);
// Nothing to write any more (the form has gone, or its review is saved).
void drop();
// Writes the draft kept ready, if any, and forgets it; answers whether there was one.
// Async-signal-safe: for the fatal-signal handler.
bool writeNow();
// The message of the last writeNow on standard error (nothing when it wrote nothing).
// Async-signal-safe; for after the terminal is given back, so the message stays visible.
void tellNow();

}  // namespace draft_on_crash
