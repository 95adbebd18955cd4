// qcreview --copy-desk FROM TO: every review, file and lease-free state of one desk copied
// into another (an SQLite file or a postgresql:// URI each), without the terminal.
#pragma once

#include <string>

// Whether a desk named on the command line holds a password, which every user of the
// machine could read there (ps): it belongs in ~/.pgpass or PGPASSWORD.
bool deskNameHoldsPassword(const std::string& location);

// Copies FROM into TO (both must be desks already: --init-desk makes TO) in one
// transaction on TO, and says on standard output how many rows it copied; run again, it
// copies nothing. 0 when copied, 2 when a desk cannot be used or the copy failed (one line
// on standard error; nothing of it kept).
int copyDeskCommand(const std::string& from, const std::string& to);
