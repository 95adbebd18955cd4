// qcreview: one run is one review of an archived release.
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/review_draft_run.h"
#include "app/review_run.h"
#include "platform/terminal_platform.h"

namespace {

constexpr int noTerminalStatus = 2;
constexpr int badFileStatus = 2;

// A descriptor 0, 1 or 2 left closed by the caller would be taken by the next open, the
// terminal's: the report would then go onto the screen instead of failing. /dev/null holds
// each free place; standard output is opened read-only there, so the report's writes fail
// (EBADF) and the run ends with that error, as a closed output should (the file is still
// written).
void holdStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        const int flags = fd == STDERR_FILENO ? O_WRONLY : O_RDONLY;
        const int opened = ::open("/dev/null", flags);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // With TZ unset, glibc looks at /etc/localtime again (a stat) on every mktime, which the
    // archive library calls for each zip entry's date: naming that same file keeps the local
    // time as it was and has it read once. Before any thread starts.
    if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (const std::optional<std::string>& text = commandLine.text) {
        std::fwrite(text->data(), 1, text->size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // A reader that goes away (qcreview | head -3) ends the run like any failed report
    // write, with the error number (EPIPE) as status rather than by the signal.
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit likewise ends a write with EFBIG, not the program unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    holdStandardDescriptors();
    // The archive argument, the report file's name and the terminal's text are in the
    // locale's encoding; set before the terminal is opened, which reads it.
    std::setlocale(LC_CTYPE, "");
    // A file to reopen is read before the terminal is touched: a bad one ends the run with
    // nothing on the screen to clean up.
    std::optional<ReopenedReview> reopened;
    if (const std::optional<std::string>& refusal = commandLine.refusal) {
        const std::string said = misuseText(*refusal);
        std::fwrite(said.data(), 1, said.size(), stderr);
        return misuseStatus;
    }
    if (const std::optional<std::string>& editFile = commandLine.editFile) {
        reopened.emplace();
        reopened->path = *editFile;
        std::string message;
        if (!loadReview(*editFile, reopened->loaded, message, currentLocaleEncoding())) {
            std::fprintf(stderr, "qcreview: %s\n", message.c_str());
            return badFileStatus;
        }
    }
    std::string error;
    // Destroyed on the way out, after the review: that gives the terminal back (a signal or
    // a fatal interface error ends the program through the platform instead).
    const std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::open(error);
    if (terminal == nullptr) {
        std::fprintf(stderr, "qcreview: %s\n", error.c_str());
        return noTerminalStatus;
    }
    installPlatform(terminal.get());
    // Reopened, the form takes its archive name from the file.
    const std::optional<std::string> argument =
        reopened ? std::optional<std::string>() : commandLine.archive;
    const int status = runReview(argument, STDOUT_FILENO, currentLocaleEncoding(),
                                 reopened ? &*reopened : nullptr);
    installPlatform(nullptr);
    return status;
}
