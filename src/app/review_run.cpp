#include "app/review_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app/review_draft_run.h"
#include "app/review_form.h"
#include "app/review_report.h"
#include "form/form_look.h"
#include "input/keyboard.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "util/dates.h"
#include "util/strings.h"
#include "windows/window_look.h"

namespace {

constexpr std::string_view abortedMessage = "Operation Aborted!!\n";

// The report on standard output and in the report file; answers the run's exit status.
int writeReportToOutputAndFile(const ReviewRun& run, int standardOutput, LocaleEncoding encoding) {
    platform().setCursorPosition(1, 1);
    // A terminal without an alternate screen keeps the last picture: let that be the
    // cleared screen, not the filled-in form above the report.
    platform().present();
    // The report shows in the shell, below the restored terminal, like any command's output.
    platform().leaveScreen();
    FdReportStream console(standardOutput);
    writeReport(run, console);

    const std::string name = fileSystemName(run.reportFileName, encoding);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Spelled as the file system saw it, the way the user finds it with ls.
        platform().consoleWrite("Error Opening File " + name + ".\n");
        return 1;
    }
    FdReportStream file(fd);
    writeReport(run, file);
    if (::close(fd) != 0) return errno;
    return 0;
}

// Says so below the form, which stays on the screen.
int announceAborted() {
    platform().setCursorPosition(1, screenRows);
    platform().consoleWrite(abortedMessage);
    return 0;
}

}  // namespace

void startUp() {
    startDisplay();
    startWindowLook();
    startKeyboard();
    startScreen();
    startFormEngine();
    startDates();
    startNumberFormat();
}

void runReview(const std::optional<std::string>& argument, int standardOutput,
               LocaleEncoding encoding, const ReopenedReview* reopened) {
    startUp();
    // In code page 437 before the name is cut, so the cut counts whole characters.
    std::optional<std::string> archive;
    if (argument) archive = codePageOfLocaleText(*argument, encoding);
    int status = 0;
    {
        // Destroyed, items and record together, before the program ends: ending runs no
        // destructor of this frame.
        ReviewForm form(archive);
        form.answers().record.date = julianToString(todayJulian(), dateMonthDayYear2);
        if (reopened != nullptr) fillInReopened(form, reopened->loaded);
        platform().setHangUpHook([&form, encoding] { saveDraftOfForm(form, encoding); });
        const bool finished = form.run() == FormOutcome::finished;
        status = finished ? writeReportToOutputAndFile(form.answers(), standardOutput, encoding)
                          : announceAborted();
        platform().setHangUpHook(nullptr);  // the form goes now
        if (finished && status == 0 && reopened != nullptr && reopened->loaded.isDraft) {
            removeFinishedDraft(reopened->path,
                                fileSystemName(form.answers().reportFileName, encoding));
        }
    }
    endWith(status);
}

void runReview(const std::optional<std::string>& argument, int standardOutput) {
    runReview(argument, standardOutput, currentLocaleEncoding());
}

std::string fileSystemName(const std::string& name, LocaleEncoding encoding) {
    std::string converted = localeTextOfCodePage(name, encoding);
    // A C file name ends at the first zero byte.
    std::replace(converted.begin(), converted.end(), '\0', '_');
    return converted;
}
