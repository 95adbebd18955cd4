/*
 * Turns the program's arguments into one CommandLine value and builds the texts that go with it:
 * usage, version, and the message for a misused option. parseCommandLine picks a mode from the
 * first argument and fills in that mode's fields, or puts a reason into refusal; it prints nothing
 * and does not end the program. The usage text closes with a command for the manual page, found by
 * looking for the page relative to the folder of the running executable. The functions share no
 * state, so they can be called in any order.
 */
#include "app/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "app/desk_copy_command.h"

#ifndef QCREVIEW_VERSION
// Used when the build does not define a version; versionText then gives "qcreview unknown".
#define QCREVIEW_VERSION "unknown"
#endif
// The manual page relative to the program's folder: where the install layout puts it, and
// the source file seen from the build folder. Relative, so no build's own path is recorded
// in the program.
#ifndef QC_INSTALLED_MANUAL
#define QC_INSTALLED_MANUAL "../share/man/man1/qcreview.1"
#endif
#ifndef QC_SOURCE_MANUAL
// Joined to the program's folder with a "/", so it must stay relative. The ".." in it is what
// normalPath later takes out for display.
#define QC_SOURCE_MANUAL "../src/app/qcreview.1"
#endif

namespace {

// Not std::filesystem: in a program linked with the C++ runtime statically, it alone pulls in
// the whole of the runtime's locale and stream machinery, a megabyte and more of it.
bool isRegularFile(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts as one. A missing path, a
    // directory or a failed call all give false.
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The path with its "." steps and each "NAME/.." pair taken out, as written (no link followed).
std::string normalPath(const std::string& path) {
    // Remembered up front because splitting at "/" drops the empty first step, and with it the
    // leading slash.
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> steps;
    std::size_t at = 0;
    // "<=" rather than "<": when at equals the size, one more round sees an empty step, skips it
    // and sets at to size + 1, which ends the loop. An empty path goes through that same single
    // round.
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string step = path.substr(at, end - at);
        at = end + 1;
        if (step.empty() || step == ".") continue;
        // A ".." takes back the name before it, but never another "..", so "../../a" keeps both of
        // its steps. For example "/home/u/build/../src/app/qcreview.1" becomes
        // "/home/u/src/app/qcreview.1".
        if (step == ".." && !steps.empty() && steps.back() != "..") {
            steps.pop_back();
        } else if (step != ".." || !absolute) {
            // Reached by ordinary names and by a ".." that has nothing to take back in a relative
            // path. In an absolute path such a ".." is dropped, since the root is its own parent:
            // "/../a" becomes "/a".
            steps.push_back(step);
        }
    }
    std::string normal = absolute ? "/" : "";
    for (std::size_t i = 0; i < steps.size(); ++i) normal += (i > 0 ? "/" : "") + steps[i];
    // A relative path whose steps all cancel out, such as "a/..", means the current folder; so
    // does an empty one.
    return normal.empty() ? "." : normal;
}

}  // namespace

std::string usageText() {
    std::string program(4096, '\0');
    // readlink adds no terminating null and cuts a long path short without an error. A result that
    // fills the whole buffer may therefore be incomplete and is treated like a failure, with the
    // plain "man qcreview" as the answer.
    const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= program.size())
        return usageText(std::string("man qcreview"));
    // Cuts off the unused null characters, which would otherwise stay part of the string.
    program.resize(static_cast<std::size_t>(length));
    // The folder is everything before the last "/": "/opt/qc/bin/qcreview" gives "/opt/qc/bin".
    return usageText(manualCommand(program.substr(0, program.rfind('/'))));
}

std::string manualCommand(const std::string& programDirectory) {
    if (isRegularFile(programDirectory + "/" + QC_INSTALLED_MANUAL)) return "man qcreview";
    const std::string source = programDirectory + "/" + QC_SOURCE_MANUAL;
    // The file is looked up by the path as joined; the tidied form is just for the reader of the
    // usage text.
    if (isRegularFile(source)) return "man -l " + normalPath(source);
    return "man qcreview";
}

// Adds the program's name and the line ends itself, so a refusal is written without either.
std::string misuseText(const std::string& refusal) {
    return "qcreview: " + refusal + "\nTry 'qcreview --help'.\n";
}

// Inside this function manualCommand is the parameter, which hides the function of that name. It
// is placed on an indented line of its own, so it comes without a line end.
std::string usageText(const std::string& manualCommand) {
    return "Usage: qcreview [ARCHIVE...]\n"
           "       qcreview -- ARCHIVE...       (an ARCHIVE that starts with \"-\")\n"
           "       qcreview --edit FILE\n"
           "       qcreview --init-desk | --list [--all] [--csv] [PATTERN]\n"
           "       qcreview --add-to-desk FILE...\n"
           "       qcreview --copy-desk FROM TO\n"
           "       qcreview --help | -h | --version\n"
           "\n"
           "Review one archived release on a full-screen form in the terminal, then print\n"
           "the review report on standard output and write it to NAME.QC in the current\n"
           "directory (code page 437; a terminal on standard output gets it in the\n"
           "locale's encoding). An earlier NAME.QC is replaced only by a complete new one.\n"
           "NAME is the archive name of the form (at most 8 characters); ARCHIVE, the path\n"
           "of the release's first archive, fills it in: its name without directory and\n"
           "extension, upper-cased, control characters as \"_\". Several ARCHIVEs are\n"
           "reviewed one after another (User Name kept); Esc ends the run and names the\n"
           "archives not reviewed on standard error.\n"
           "\n"
           "--edit FILE opens the form filled in from FILE, a finished report or a draft\n"
           "(NAME.QC.save), in code page 437 or, after an editor, in UTF-8. A review cut\n"
           "off by a lost terminal, SIGHUP or SIGTERM is saved as such a draft; a finished\n"
           "review is written to the end first, and saved as a draft only if NAME.QC\n"
           "cannot be. A report written from a draft removes it.\n"
           "\n"
           "Keys: Tab / Shift-Tab next / previous item, Alt + highlighted letter jumps to\n"
           "an item, F10 or OK (Alt-O) finishes, Esc or Abort (Alt-A) abandons the review,\n"
           "F1 lists the keys of the focused item. The mouse clicks items, entries and\n"
           "buttons; its wheel scrolls the comments. A paste goes into the focused field\n"
           "as text (line breaks and Tabs as spaces; in the comments a line break ends a\n"
           "paragraph) and never moves the focus. NO_COLOR set and not empty: no colours.\n"
           "\n"
           "F3 opens the RELEASE window over the form: the volumes of the release that\n"
           "ARCHIVE starts (the files beside it: GAME.Z01 ..., .R00, .A01, .001 ...;\n"
           "GAME1.ZIP GAME2.ZIP ..., GAMEA.ZIP GAMEB.ZIP ...), their files, the summary\n"
           "and the FILE_ID.DIZ. T tests every volume, D copies the DIZ's first line into\n"
           "Description, N the number of volumes into Num Disks, Esc or F3 closes it.\n"
           "After --edit the archive is the report's NAME.ZIP in the current directory.\n"
           "\n"
           "The desk (QCREVIEW_DESK, a file or a postgresql:// URI; else QCDESK.DB in the\n"
           "current directory if it is there) keeps every finished review and the files\n"
           "of each release. With one, the form says when its name was reviewed before\n"
           "or is being reviewed now, and User Name starts with your last handle; F3's\n"
           "window marks each file seen in an earlier release (by name and size, after T\n"
           "by size and CRC-32; one in more than five others is common), sums it up in a\n"
           "line, and S lists where each was seen with that release's latest review.\n"
           "--init-desk creates the desk; --list shows the latest review of each name,\n"
           "newest first (--all: every one; --csv: CSV in UTF-8; PATTERN as GAME*),\n"
           "status 0 with rows, 1 with none, 2 on an error; --add-to-desk records reports\n"
           "(.QC) and archives. The report never waits on the desk: when the desk fails,\n"
           "one line says so and how to add the review later. --copy-desk copies every\n"
           "review and file of desk FROM that desk TO lacks (SQLite to PostgreSQL and\n"
           "back), in one transaction, and says how many rows; a password belongs in\n"
           "~/.pgpass or PGPASSWORD, never in a URI on the command line.\n"
           "\n"
           "Exit status: 0 report written or review aborted; 1 report file cannot be\n"
           "created; 2 no terminal, a misused option, or FILE not a report or draft;\n"
           "the error number of a failed report write (28 for a full disk; the reason\n"
           "on standard error), NAME.QC still written when only standard output failed;\n"
           "128 + the signal when a signal ends it (129 also for a lost terminal).\n"
           "\n"
           "The manual page qcreview(1) has every key and the report format:\n"
           "    " +
           manualCommand + "\n";
}

std::string versionText() { return std::string("qcreview ") + QCREVIEW_VERSION + "\n"; }

namespace {

// Every argument from `from` on is an archive, reviewed in turn.
void takeArchives(CommandLine& line, int from, int argc, const char* const* argv) {
    // from may lie past the last argument, as with a bare "qcreview --"; the loop then does
    // nothing and no archive is set.
    for (int i = from; i < argc && argv[i] != nullptr; ++i) {
        if (!line.archive) {
            // The first word fills archive and the rest keep their order in laterArchives: "A.ZIP
            // B.ZIP C.ZIP" gives A.ZIP, then B.ZIP and C.ZIP.
            line.archive = argv[i];
        } else {
            line.laterArchives.emplace_back(argv[i]);
        }
    }
}

// --list [--all] [--csv] [PATTERN], the options in any order; "--" ends them, so a
// pattern that starts with "-" can be given.
void parseList(CommandLine& line, int argc, const char* const* argv) {
    // Set before the options are read, so it stays at list even when a refusal follows; a caller
    // has to look at refusal first.
    line.deskCommand = CommandLine::DeskCommand::list;
    bool optionsEnded = false;
    for (int i = 2; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view word = argv[i];
        if (!optionsEnded && word == "--all") {
            line.listAll = true;
        } else if (!optionsEnded && word == "--csv") {
            line.listCsv = true;
        } else if (!optionsEnded && word == "--") {
            // From here on even "--all" is taken as the PATTERN.
            optionsEnded = true;
        } else if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            // A lone "-" is too short to get here and counts as a PATTERN.
            line.refusal = "--list takes --all, --csv and one PATTERN, not " + std::string(word);
            return;
        } else if (line.listPattern) {
            // An unquoted GAME* that the shell expands to several file names ends up here, hence
            // the advice to quote.
            line.refusal = "--list takes one PATTERN (quote it: '" + std::string(word) + "')";
            return;
        } else {
            line.listPattern = std::string(word);
        }
    }
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // Without arguments every field keeps its default: no archive, no text, no desk command.
    if (argc < 2 || argv[1] == nullptr) return line;
    // The mode depends on this word alone; "A.ZIP --help" takes --help as a second archive. A
    // string_view makes the comparisons below compare characters, not pointers.
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
        line.text = usageText();
    } else if (first == "--version") {
        line.text = versionText();
    } else if (first == "--edit") {
        // The form takes its archive name from the file: an archive argument has no place.
        if (argc < 3 || argv[2] == nullptr) {
            line.refusal = "--edit needs the FILE to open, a report or a draft";
        } else if (argc > 3) {
            line.refusal =
                "--edit takes one FILE and nothing after it (the form takes its "
                "archive name from the file)";
        } else {
            line.editFile = argv[2];
        }
    } else if (first == "--init-desk") {
        if (argc > 2) {
            line.refusal = "--init-desk takes nothing after it (QCREVIEW_DESK names the desk)";
        } else {
            line.deskCommand = CommandLine::DeskCommand::initDesk;
        }
    } else if (first == "--list") {
        parseList(line, argc, argv);
    } else if (first == "--add-to-desk") {
        if (argc < 3) {
            line.refusal = "--add-to-desk needs the FILEs to add, reports (.QC) or archives";
        } else {
            line.deskCommand = CommandLine::DeskCommand::addToDesk;
            // Each word is taken as a file name, including one that starts with "-".
            for (int i = 2; i < argc && argv[i] != nullptr; ++i)
                line.addFiles.emplace_back(argv[i]);
        }
    } else if (first == "--copy-desk") {
        // Exactly four: the program, the option, FROM and TO.
        if (argc != 4) {
            line.refusal = "--copy-desk needs FROM and TO, two desks (files or postgresql:// URIs)";
        } else if (deskNameHoldsPassword(argv[2]) || deskNameHoldsPassword(argv[3])) {
            // The message repeats neither argument, so a password is not printed a second time.
            line.refusal =
                "--copy-desk: a password in a URI on the command line shows to every "
                "user of this machine; give it in ~/.pgpass or PGPASSWORD";
        } else {
            line.deskCommand = CommandLine::DeskCommand::copyDesk;
            line.copyFrom = argv[2];
            line.copyTo = argv[3];
        }
    } else {
        // A leading "--" is skipped; otherwise the first word is itself the first archive.
        const int from = first == "--" ? 2 : 1;
        takeArchives(line, from, argc, argv);
    }
    return line;
}
