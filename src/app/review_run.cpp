#include "app/review_run.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/review_form.h"
#include "app/review_report.h"
#include "form/form_look.h"
#include "input/keyboard.h"
#include "platform/code_page.h"
#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "util/dates.h"
#include "util/strings.h"
#include "windows/window_look.h"

namespace {

constexpr std::string_view abortedMessage = "Operation Aborted!!\n";

bool localeIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// endProgram never returns; the compiler cannot see that through the virtual call.
[[noreturn]] void endWith(int status) {
    platform().endProgram(status);
    std::abort();
}

[[noreturn]] void reportPath(ReviewRun& run, int standardOutput) {
    platform().setCursorPosition(1, 1);
    // The report shows in the shell, below the restored terminal, like any command's output.
    platform().leaveScreen();
    FdReportStream console(standardOutput);
    writeReport(run, console);

    const std::string name = fileSystemName(run.reportFileName, localeIsUtf8());
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        platform().consoleWrite("Error Opening File " + run.reportFileName + ".\n");
        platform().endProgram(1);
    }
    FdReportStream file(fd);
    writeReport(run, file);
    if (::close(fd) != 0) platform().endProgram(errno);
    destroyReviewForm();
    endWith(0);
}

[[noreturn]] void abortPath() {
    platform().setCursorPosition(1, screenRows);
    platform().consoleWrite(abortedMessage);
    destroyReviewForm();
    endWith(0);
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

void runReview(const std::optional<std::string>& argument, int standardOutput) {
    startUp();
    // The memo edits the record's comments in place, so the record outlives every item.
    static ReviewRun run;
    run = ReviewRun{};
    buildReviewForm(run.record, argument);
    run.record.date = julianToString(todayJulian(), dateMonthDayYear2);
    if (runReviewForm(run) == FormOutcome::finished) reportPath(run, standardOutput);
    abortPath();
}

std::string fileSystemName(const std::string& name, bool utf8Locale) {
    std::string converted;
    for (const char c : name) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == 0) {
            converted += '_';  // a C file name ends at the first zero byte
        } else if (byte < 0x80 || !utf8Locale) {
            converted += c;
        } else {
            converted += utf8Of(byte);
        }
    }
    return converted;
}
