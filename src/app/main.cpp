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
#include <vector>

#include "app/command_line.h"
#include "app/desk_commands.h"
#include "app/desk_copy_command.h"
#include "app/desk_use.h"
#include "app/review_draft_run.h"
#include "app/review_run.h"
#include "platform/terminal_platform.h"

namespace {

constexpr int noTerminalStatus = 2;
constexpr int badArgumentsStatus = 2;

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

// The archives of a queue that were not reviewed, on one line of standard error.
// Only a queue says so: a run of one review ends as it always has.
void nameNotReviewed(const std::vector<std::optional<std::string>>& queue, std::size_t from) {
    if (queue.size() < 2 || from >= queue.size()) return;
    std::string line = "qcreview: not reviewed:";
    for (std::size_t i = from; i < queue.size(); ++i) {
        line += ' ';
        line += queue[i].value_or(std::string());
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

int runDeskCommand(const CommandLine& commandLine) {
    switch (commandLine.deskCommand) {
        case CommandLine::DeskCommand::initDesk: return initDeskCommand();
        case CommandLine::DeskCommand::list:
            return listCommand(commandLine.listPattern, commandLine.listAll, commandLine.listCsv,
                               STDOUT_FILENO);
        case CommandLine::DeskCommand::addToDesk:
            return addToDeskCommand(commandLine.addFiles, currentLocaleEncoding());
        case CommandLine::DeskCommand::copyDesk:
            return copyDeskCommand(commandLine.copyFrom, commandLine.copyTo);
        case CommandLine::DeskCommand::none: break;
    }
    return 0;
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
    if (commandLine.deskCommand != CommandLine::DeskCommand::none)
        return runDeskCommand(commandLine);
    if (const std::optional<std::string>& editFile = commandLine.editFile) {
        reopened.emplace();
        reopened->path = *editFile;
        std::string message;
        if (!loadReview(*editFile, reopened->loaded, message, currentLocaleEncoding())) {
            std::fprintf(stderr, "qcreview: %s\n", message.c_str());
            return badArgumentsStatus;
        }
    }
    // With a desk, its thread runs beside the whole queue and ends (joined) after it.
    std::unique_ptr<ReviewDesk> desk;
    if (const std::optional<std::string> location = deskLocation())
        desk = std::make_unique<ReviewDesk>(*location);
    // Reopened, the form takes its archive name from the file.
    std::vector<std::optional<std::string>> queue;
    queue.push_back(reopened ? std::optional<std::string>() : commandLine.archive);
    for (const std::string& later : commandLine.laterArchives) queue.emplace_back(later);
    int status = 0;
    std::string userName;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        std::string error;
        // Destroyed after each review: that gives the terminal back before its report (a
        // signal or a fatal interface error ends the program through the platform instead).
        const std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::open(error);
        if (terminal == nullptr) {
            std::fprintf(stderr, "qcreview: %s\n", error.c_str());
            return noTerminalStatus;
        }
        installPlatform(terminal.get());
        ReviewOutcome outcome;
        status =
            runReview(queue[i], STDOUT_FILENO, currentLocaleEncoding(),
                      i == 0 && reopened ? &*reopened : nullptr, desk.get(), &outcome, userName);
        installPlatform(nullptr);
        userName = outcome.userName;
        if (!outcome.finished) {
            nameNotReviewed(queue, i);
            break;
        }
        // A hang-up while the report was written ends the queue with it.
        if (status > 128) {
            nameNotReviewed(queue, i + 1);
            break;
        }
    }
    return status;
}
