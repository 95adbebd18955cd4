// What the command line asks for: one of the two informational texts, a review of each
// archive named in turn (if any), a report or draft taken up again ("qcreview --edit FILE"),
// or one of the desk's commands (--init-desk, --list, --add-to-desk). The one place that
// reads the arguments.
#pragma once

#include <filesystem>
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
    // Any option used wrongly ("--edit" without FILE or with more after it, and so on): what
    // is wrong, in a few words and without a line end. main says it through misuseText and
    // ends with misuseStatus, before the terminal is touched.
    std::optional<std::string> refusal;

    // The desk's commands, run without the terminal.
    enum class DeskCommand { none, initDesk, list, addToDesk, copyDesk };
    DeskCommand deskCommand = DeskCommand::none;
    // --list [--all] [--csv] [PATTERN]
    std::optional<std::string> listPattern;
    bool listAll = false;
    bool listCsv = false;
    // --add-to-desk FILE...
    std::vector<std::string> addFiles;
    // --copy-desk FROM TO
    std::string copyFrom;
    std::string copyTo;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// A misused command line ends the run with this status, before the terminal is touched.
inline constexpr int misuseStatus = 2;

// What standard error gets for a refusal: one line naming the fault, then where help is
// ("Try 'qcreview --help'."), not the whole usage text.
std::string misuseText(const std::string& refusal);

// The usage text, ending in the command that shows the manual page.
std::string usageText(const std::string& manualCommand);
// The same with the command for this program (manualCommand of the folder it runs from).
std::string usageText();
std::string versionText();

// How the manual page of a program in programDirectory is shown: "man qcreview" where it is
// installed (the page where the install layout puts it beside the program) and anywhere
// unknown; "man -l" on the source file for a program run from its build folder.
std::string manualCommand(const std::filesystem::path& programDirectory);
