// What the command line asks for: one of the two informational texts, a review of the
// archive named (if any), or a report or draft taken up again ("qcreview --edit FILE").
// The one place that reads the arguments.
#pragma once

#include <optional>
#include <string>

struct CommandLine {
    // Printed on standard output (status 0) in place of a review: the first argument asks
    // for help ("--help", "-h") or for the version ("--version").
    std::optional<std::string> text;
    // The archive path to review: the first argument, or the one after a first "--" (so
    // "qcreview -- --help" reviews an archive named --help). Arguments after it are ignored.
    std::optional<std::string> archive;
    // "--edit FILE": the report or draft to reopen. The word after --edit is the file
    // whatever it looks like, so a file named "--help" can be reopened too.
    std::optional<std::string> editFile;
    // The arguments refused ("--edit" without FILE or with more after it): the one line
    // that says why, for standard error before the usage text (no line end); status 2.
    std::optional<std::string> refusal;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

std::string usageText();
std::string versionText();
