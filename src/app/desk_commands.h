// The desk from the command line, without the terminal: --init-desk, --list and
// --add-to-desk. Each answers the program's exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/locale_text.h"
#include "desk/desk.h"

// Creates the desk QCREVIEW_DESK names, else QCDESK.DB here, and says where on standard
// output; refuses (status 2, one line) to overwrite anything.
int initDeskCommand();

// The kept reviews on outputFd, newest first: the latest of each name (every one with all),
// PATTERN a shell-style pattern on the name. One line a review in the locale's encoding on a
// terminal, code page 437 in a file or pipe; as CSV (RFC 4180, UTF-8, a header) with csv.
// 0 with rows, 1 with none, 2 on an error (one line on standard error).
int listCommand(const std::optional<std::string>& pattern, bool all, bool csv, int outputFd);

// One review as --list shows it, in code page 437 without its line end; and as a CSV record
// in UTF-8 with its CR LF, after csvHeader.
std::string listLine(const DeskReview& review);
extern const char* const csvHeader;
std::string csvRecord(const DeskReview& review);

// Adds each file to the desk: a report (.QC) as a finished review (once: the same report
// again is not added twice; a draft is refused), an archive listed and tested, its files
// recorded under its name. A line on standard output for each; 0 when all went in, 1 when
// a file could not be added, 2 when the desk cannot be used.
int addToDeskCommand(const std::vector<std::string>& files, LocaleEncoding encoding);
