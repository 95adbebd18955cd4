// qcreview: one run is one review of an archived release.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/review_run.h"
#include "platform/terminal_platform.h"

namespace {

// Ended with by exit(), never destroyed: the platform's exit hook gives the terminal back.
TerminalPlatform* terminal = nullptr;

constexpr int noTerminalStatus = 2;

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<std::string> text = informationalText(argc, argv)) {
        std::fwrite(text->data(), 1, text->size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // A reader that goes away (qcreview | head -3) ends the run like any failed report
    // write, with the error number (EPIPE) as status rather than by the signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    terminal = TerminalPlatform::open(error).release();
    if (terminal == nullptr) {
        std::fprintf(stderr, "qcreview: %s\n", error.c_str());
        return noTerminalStatus;
    }
    installPlatform(terminal);
    std::optional<std::string> argument;
    if (argc > 1) argument = argv[1];
    runReview(argument, STDOUT_FILENO);
}
