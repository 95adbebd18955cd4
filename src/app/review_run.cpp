#include "app/review_run.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "app/desk_use.h"
#include "app/release_window.h"
#include "app/report_output.h"
#include "app/review_draft_run.h"
#include "app/review_form.h"
#include "app/review_report.h"
#include "app/safe_file.h"
#include "form/form_look.h"
#include "input/keyboard.h"
#include "platform/draft_on_crash.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "screen/screen_start.h"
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
// status for it. Every failure is said on standard error with its reason, so a full disk is
// never taken for a saved review.
int writeReportFile(const ReviewRun& run, LocaleEncoding encoding) {
    const std::string name = fileSystemName(run.reportFileName, encoding);
    const auto reportFailure = [&name](int error) {
        platform().consoleWrite("qcreview: " + name + ": " + std::strerror(error) + "\n");
    };
    // Spelled as the file system saw it, the way the user finds it with ls.
    const std::string cannotCreate = "Error Opening File " + name + ".\n";
    FileReplacement file(name);
    if (file.error() != 0) {
        platform().consoleWrite(cannotCreate);
        reportFailure(file.error());
        return 1;
    }
    FdReportStream stream(file.fd(), fileSystemCalls().write);
    writeReport(run, stream);
    if (stream.error() != 0) {
        file.abandon();
        reportFailure(stream.error());
        return stream.error();
    }
    const int error = file.commit();
    if (error != 0 && file.renameFailed()) {
        platform().consoleWrite(cannotCreate);
        reportFailure(error);
        return 1;
    }
    if (error != 0) reportFailure(error);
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

// The finished review on standard output and in the report file; answers the run's status.
// A hang-up or a kill from here on does not cut the write short: it waits until the report
// file is in place (or has failed, and then the draft keeps the review), then ends the run
// with its status.
// The committed review into the desk, with its release's files; a failure is said in one
// line and changes nothing else. The archive, when it is at hand, is listed now (the
// terminal already given back), for a bounded time.
void keepInDesk(ReviewDesk& desk, const ReviewRun& run, const std::optional<std::string>& argument,
                const std::optional<std::string>& releasePath, LocaleEncoding encoding) {
    constexpr std::chrono::milliseconds listingLimit{3000};
    StringReportStream report;
    writeReport(run, report);
    std::optional<std::vector<DeskFile>> files;
    if (releasePath) files = listReleaseFiles(*releasePath, listingLimit);
    // The desk holds text in the code page, as the program does.
    std::optional<std::string> given;
    if (argument) given = codePageOfLocaleText(*argument, encoding);
    const DeskResult result = desk.keep(run, report.text, given, files);
    if (!result) {
        platform().consoleWrite(
            desk.failureLine(result, fileSystemName(run.reportFileName, encoding)));
    }
}

int finishReview(const ReviewForm& form, int standardOutput, LocaleEncoding encoding,
                 const ReopenedReview* reopened, ReviewDesk* desk,
                 const std::optional<std::string>& argument,
                 const std::optional<std::string>& releasePath) {
    platform().holdEndingSignals();
    bool fileWritten = false;
    int status = writeReportToOutputAndFile(form.answers(), standardOutput, encoding, fileWritten);
    // The review is safe in the report file: the draft has done its work.
    if (fileWritten) draft_on_crash::drop();
    if (fileWritten && reopened != nullptr) removeFinishedDraft(*reopened);
    if (fileWritten && desk != nullptr)
        keepInDesk(*desk, form.answers(), argument, releasePath, encoding);
    if (const int signalNumber = platform().heldSignal(); signalNumber != 0) {
        if (!fileWritten) saveDraftOfForm(form, encoding);
        status = 128 + signalNumber;
    }
    return status;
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

int runReview(const std::optional<std::string>& argument, int standardOutput,
              LocaleEncoding encoding, const ReopenedReview* reopened, ReviewDesk* desk,
              ReviewOutcome* outcome, const std::string& userName) {
    startUp();
    // In code page 437 before the name is cut, so the cut counts whole characters.
    std::optional<std::string> archive;
    if (argument) archive = withoutControlBytes(codePageOfLocaleText(*argument, encoding));
    int status = 0;
    {
        ReviewForm form(archive);
        form.answers().record.date = julianToString(todayJulian(), dateMonthDayYear2);
        if (reopened != nullptr) fillInReopened(form, reopened->loaded);
        if (!userName.empty()) form.offerUserName(userName);
        const std::optional<std::string> releasePath = releaseArchivePath(
            argument, reopened ? std::optional(reopened->loaded.draft.zipName) : std::nullopt,
            encoding);
        form.setReleaseArchive(releasePath);
        if (desk != nullptr) {
            desk->formOpens(form.state().zipName);
            form.setStartHook([desk, &form] { desk->beforeFirstKey(form); });
            form.setKeyObserver([desk, &form] { desk->beforeKey(form); });
        }
        platform().setHangUpHook([&form, encoding] { saveDraftOfForm(form, encoding); });
        platform().setIdleHook([&form, encoding] { keepDraftReady(form, encoding); });
        const bool finished = form.run() == FormOutcome::finished;
        platform().setIdleHook(nullptr);
        if (finished) {
            // A crash before the report file is in place still saves the review as it ended.
            keepDraftReady(form, encoding);
            status =
                finishReview(form, standardOutput, encoding, reopened, desk, argument, releasePath);
        } else {
            draft_on_crash::drop();  // an abandoned review leaves no draft
            status = announceAborted();
        }
        draft_on_crash::drop();
        if (desk != nullptr) desk->formEnds();
        platform().setHangUpHook(nullptr);  // the form goes now
        if (outcome != nullptr) {
            outcome->finished = finished;
            outcome->userName = form.state().userName;
        }
    }
    return status;
}

int runReview(const std::optional<std::string>& argument, int standardOutput) {
    return runReview(argument, standardOutput, currentLocaleEncoding());
}
