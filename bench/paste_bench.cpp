#include "paste_bench.h"

#include <chrono>
#include <filesystem>
#include <functional>

#include "harness/pty_session.h"
#include "measure.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto startLimit = 10s;
// Generous: the program this row was written against took minutes for the same paste.
constexpr auto pasteLimit = 60s;
constexpr auto settleQuiet = 100ms;

constexpr const char* zipHelp = "- ENTER NAME OF FIRST ZIP FILE";

double millisecondsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

harness::SessionOptions optionsFor(const PasteSubject& subject, const std::string& directory) {
    harness::SessionOptions options;
    options.program = std::filesystem::absolute(subject.program).string();
    options.workingDirectory = directory;
    if (subject.isDialog) {
        // dialog draws on standard output; its answer goes to standard error.
        options.standardOutputPath = "/dev/tty";
        options.arguments = {"--max-input",
                             std::to_string(pasteFieldLength),
                             "--inputbox",
                             "Description:",
                             "8",
                             "60",
                             ""};
    } else {
        options.arguments = {"game.zip"};
    }
    return options;
}

bool ready(harness::PtySession& session, const PasteSubject& subject) {
    const std::string text = session.screenText();
    if (subject.isDialog) {
        return text.find("Description:") != std::string::npos &&
               text.find("OK") != std::string::npos;
    }
    return text.find("- ENTER YOUR VOXA USER HANDLE") != std::string::npos;
}

std::string pasteText() {
    std::string text;
    for (int i = 0; i < pastedBytes; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

PasteFigures run(const PasteSubject& subject, const std::string& directory) {
    PasteFigures f;
    harness::PtySession session(optionsFor(subject, directory));
    if (!session.waitUntil([&] { return ready(session, subject); }, startLimit) ||
        !session.waitForQuiet(300ms, startLimit)) {
        f.failure = "no first frame; the screen:\n" + session.screenText();
        return f;
    }
    // The field has the focus from the start in both; Tab leaves it: qcreview's help line
    // names the next field, dialog's cursor goes to the buttons.
    const int fieldRow = session.cursorRow();
    const auto tabActedOn = [&] {
        if (subject.isDialog) return session.cursorRow() != fieldRow;
        return session.rowText(25).find(zipHelp) != std::string::npos;
    };

    const int bellsBefore = session.bells();
    const std::size_t bytesBefore = session.bytesFromProgram();
    const auto pasted = Clock::now();
    session.write(pasteText());
    session.key("Tab");
    if (!session.waitUntil(tabActedOn, pasteLimit, 10ms)) {
        f.failure = "Tab not acted on within the limit; the screen:\n" + session.screenText();
        return f;
    }
    f.tabMs = millisecondsSince(pasted);
    session.waitForQuiet(settleQuiet, pasteLimit);
    f.bells = session.bells() - bellsBefore;
    f.bytes = static_cast<double>(session.bytesFromProgram() - bytesBefore);

    if (subject.isDialog) {
        session.key("Esc");
        session.waitForExit(5s);
    } else {
        // A press on an empty cell whose release never comes, then Esc: the key gets
        // through once it has waited out the hold.
        session.press(3, 3);
        const auto escaped = Clock::now();
        session.key("Esc");
        if (!session.waitForEnd(10s)) {
            f.failure = "Esc after a lone press did not end the review within 10 s";
            return f;
        }
        f.escAfterPressMs = millisecondsSince(escaped);
        session.waitForExit(5s);
    }
    f.ok = true;
    return f;
}

}  // namespace

PasteFigures measurePaste(const PasteSubject& subject) {
    return measuredInFolder<PasteFigures>("qc-paste",
                                          [&](PasteFigures& figures, const std::string& directory) {
                                              figures = run(subject, directory);
                                          });
}

}  // namespace bench
