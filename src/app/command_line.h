// What the command line asks for: one of the two informational texts, a review of each
// archive named in turn (if any), a report or draft taken up again ("qcreview --edit FILE"),
// or one of the desk's commands (--init-desk, --list, --add-to-desk). The one place that
// reads the arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    // Printed on standard output (status 0) in place of a review: the first argument asks
    // for help ("--help", "-h") or for the version ("--version").
    std::optional<std::string> text;
    // The archive path to review: the first argument, or the one after a first "--" (so
    // "qcreview -- --help" reviews an archive named --help).
    std::optional<std::string> archive;
    // The archives after it, reviewed one after another once the first is finished.
    std::vector<std::string> laterArchives;
    // "--edit FILE": the report or draft to reopen. The word after --edit is the file
    // whatever it looks like, so a file named "--help" can be reopened too.
    std::optional<std::string> editFile;
    // The arguments refused ("--edit" without FILE or with more after it): the one line
    // that says why, for standard error before the usage text (no line end); status 2.
    std::optional<std::string> refusal;

    // The desk's commands, run without the terminal.
    enum class DeskCommand { none, initDesk, list, addToDesk };
    DeskCommand deskCommand = DeskCommand::none;
    // --list [--all] [--csv] [PATTERN]
    std::optional<std::string> listPattern;
    bool listAll = false;
    bool listCsv = false;
    // --add-to-desk FILE...
    std::vector<std::string> addFiles;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The text of parseCommandLine alone.
std::optional<std::string> informationalText(int argc, const char* const* argv);

std::string usageText();
std::string versionText();
