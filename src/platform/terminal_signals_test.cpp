#include "platform/terminal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Each case runs in a child process of its own (the handlers and the recorded signals are
// the whole process's) and exits with 0 when everything held.
bool handlerIs(int signalNumber, void (*handler)(int)) {
    struct sigaction now {};
    sigaction(signalNumber, nullptr, &now);
    return now.sa_handler == handler;
}

[[noreturn]] void recordAndWake() {
    bool passed = terminal_signals::install();
    raise(SIGWINCH);
    raise(SIGTERM);
    pollfd wake{terminal_signals::wakeFd(), POLLIN, 0};
    passed = passed && poll(&wake, 1, 0) == 1;
    const PendingSignals pending = terminal_signals::take();
    passed = passed && pending.resized && pending.terminate == SIGTERM && !pending.stop;
    passed = passed && poll(&wake, 1, 0) == 0;  // the pipe was emptied
    passed = passed && !terminal_signals::take().resized;
    std::_Exit(passed ? 0 : 1);
}

[[noreturn]] void installAndPutBack() {
    signal(SIGINT, SIG_IGN);   // started in the background of a script
    signal(SIGTSTP, SIG_IGN);  // started by a shell without job control
    signal(SIGTERM, SIG_DFL);
    bool passed = terminal_signals::install();
    passed = passed && handlerIs(SIGINT, SIG_IGN) && handlerIs(SIGTSTP, SIG_IGN);
    passed = passed && !handlerIs(SIGTERM, SIG_DFL) && !handlerIs(SIGWINCH, SIG_DFL);
    terminal_signals::install();  // again, as after a stop: what was before stays known
    terminal_signals::uninstall();
    passed = passed && handlerIs(SIGINT, SIG_IGN) && handlerIs(SIGTSTP, SIG_IGN);
    passed = passed && handlerIs(SIGTERM, SIG_DFL) && handlerIs(SIGWINCH, SIG_DFL);
    std::_Exit(passed ? 0 : 1);
}

TEST(TerminalSignals, AreRecordedAndWakeTheWait) {
    EXPECT_EXIT(recordAndWake(), ::testing::ExitedWithCode(0), "");
}

TEST(TerminalSignals, IgnoredOnesStayIgnoredAndAllGoBackToWhatTheyWere) {
    EXPECT_EXIT(installAndPutBack(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
