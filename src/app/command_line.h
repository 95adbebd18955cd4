// What the command line asks for: one of the two informational texts, or a review of the
// archive named (if any).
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
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The text of parseCommandLine alone.
std::optional<std::string> informationalText(int argc, const char* const* argv);

std::string usageText();
std::string versionText();
