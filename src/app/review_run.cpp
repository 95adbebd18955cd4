#include "app/review_run.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/release_window.h"
#include "app/review_draft_run.h"
#include "app/review_form.h"
#include "app/review_report.h"
#include "app/safe_file.h"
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

// Standard output first, as the reviewer sees it; answers the errno of a failed write.
int writeToStandardOutput(const ReviewRun& run, int standardOutput, LocaleEncoding encoding) {
    FdReportStream output(standardOutput);
    if (reportShowsOnTerminal(standardOutput)) {
        LocaleReportStream shown(output, encoding);
        writeReport(run, shown);
    } else {
        writeReport(run, output);
    }
    return output.error();
}

// The report file replaces an earlier one only once it is complete; answers the run's
// status for it.
int writeReportFile(const ReviewRun& run, LocaleEncoding encoding) {
    const std::string name = fileSystemName(run.reportFileName, encoding);
    // Spelled as the file system saw it, the way the user finds it with ls.
    const std::string cannotCreate = "Error Opening File " + name + ".\n";
    FileReplacement file(name);
    if (file.error() != 0) {
        platform().consoleWrite(cannotCreate);
        return 1;
    }
    FdReportStream stream(file.fd());
    writeReport(run, stream);
    if (stream.error() != 0) {
        file.abandon();
        return stream.error();
    }
    const int error = file.commit();
    if (error != 0 && file.renameFailed()) {
        platform().consoleWrite(cannotCreate);
        return 1;
    }
    return error;
}

// The report on standard output and in the report file; answers the run's exit status.
// A failed standard output still leaves the review in the file, and its error is the
// status, said on standard error as the output itself may be gone. fileWritten tells
// whether the report file now holds the review.
int writeReportToOutputAndFile(const ReviewRun& run, int standardOutput, LocaleEncoding encoding,
                               bool& fileWritten) {
    platform().setCursorPosition(1, 1);
    // A terminal without an alternate screen keeps the last picture: let that be the
    // cleared screen, not the filled-in form above the report.
    platform().present();
    // The report shows in the shell, below the restored terminal, like any command's output.
    platform().leaveScreen();
    const int outputError = writeToStandardOutput(run, standardOutput, encoding);
    if (outputError != 0) {
        platform().consoleWrite(std::string("qcreview: standard output: ") +
                                std::strerror(outputError) + "\n");
    }
    const int fileStatus = writeReportFile(run, encoding);
    fileWritten = fileStatus == 0;
    return outputError != 0 ? outputError : fileStatus;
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
    if (argument) archive = withoutControlBytes(codePageOfLocaleText(*argument, encoding));
    int status = 0;
    {
        // Destroyed, items and record together, before the program ends: ending runs no
        // destructor of this frame.
        ReviewForm form(archive);
        form.answers().record.date = julianToString(todayJulian(), dateMonthDayYear2);
        if (reopened != nullptr) fillInReopened(form, reopened->loaded);
        form.setReleaseArchive(releaseArchivePath(
            argument, reopened ? std::optional(reopened->loaded.draft.zipName) : std::nullopt,
            encoding));
        platform().setHangUpHook([&form, encoding] { saveDraftOfForm(form, encoding); });
        bool fileWritten = false;
        status =
            form.run() == FormOutcome::finished
                ? writeReportToOutputAndFile(form.answers(), standardOutput, encoding, fileWritten)
                : announceAborted();
        platform().setHangUpHook(nullptr);  // the form goes now
        // The review is safe in the report file: the draft has done its work.
        if (fileWritten && reopened != nullptr && reopened->loaded.isDraft) {
            removeFinishedDraft(reopened->path,
                                fileSystemName(form.answers().reportFileName, encoding));
        }
    }
    endWith(status);
}

void runReview(const std::optional<std::string>& argument, int standardOutput) {
    runReview(argument, standardOutput, currentLocaleEncoding());
}

bool reportShowsOnTerminal(int fd) { return ::isatty(fd) == 1; }

std::string fileSystemName(const std::string& name, LocaleEncoding encoding) {
    std::string converted = localeTextOfCodePage(name, encoding);
    // A C file name ends at the first zero byte.
    std::replace(converted.begin(), converted.end(), '\0', '_');
    return converted;
}
