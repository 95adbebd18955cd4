#include "app/command_line.h"

#include <string_view>

#ifndef QCREVIEW_VERSION
#define QCREVIEW_VERSION "unknown"
#endif

std::string usageText() {
    return "Usage: qcreview [ARCHIVE]\n"
           "       qcreview --help | -h | --version\n"
           "\n"
           "Review one archived release on a full-screen form in the terminal, then print\n"
           "the review report on standard output and write the same bytes to NAME.QC in\n"
           "the current directory. NAME is the archive name of the form (at most 8\n"
           "characters); ARCHIVE, the path of the release's first archive, fills it in:\n"
           "its name without directory and extension, upper-cased.\n"
           "\n"
           "Keys: Tab / Shift-Tab next / previous item, Alt + highlighted letter jumps to\n"
           "an item, F10 or OK finishes, Esc or Abort abandons the review. The mouse\n"
           "clicks items, entries and buttons.\n"
           "\n"
           "Exit status: 0 report written or review aborted; 1 report file cannot be\n"
           "created; 2 no terminal; the error number of a failed report write (28 for a\n"
           "full disk); 128 + the signal when a signal ends it.\n"
           "\n"
           "See qcreview(1) for every key and the report format; before it is installed,\n"
           "man -l src/app/qcreview.1 in the source folder shows it.\n";
}

std::string versionText() { return std::string("qcreview ") + QCREVIEW_VERSION + "\n"; }

std::optional<std::string> informationalText(int argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) return std::nullopt;
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") return usageText();
    if (first == "--version") return versionText();
    return std::nullopt;
}
