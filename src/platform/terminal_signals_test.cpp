// The terminal backend's signal handlers, each run in a child process of its own: the
// handlers and what they record are the process's.
#include "platform/terminal_signals.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <initializer_list>

namespace {

// Installs the handlers in a child, holds the signals back, sends them in this order and
// lets them all in at once; answers the signal the child then finds recorded (or -1).
int recordedAfter(std::initializer_list<int> signals) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (!terminal_signals::install()) ::_exit(255);
        sigset_t held;
        sigemptyset(&held);
        for (const int s : signals) sigaddset(&held, s);
        sigset_t before;
        ::sigprocmask(SIG_BLOCK, &held, &before);
        for (const int s : signals) ::raise(s);
        // Both pending: the kernel runs the lower one's handler first, and without a mask
        // the other one's would run inside it, before it could record anything.
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::_exit(terminal_signals::take().terminate);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(TerminalSignalsTest, TheFirstEndingSignalIsTheOneKept) {
    struct Case {
        const char* name;
        std::initializer_list<int> signals;
        int kept;
    };
    const Case cases[] = {
        {"SIGHUP then SIGINT", {SIGHUP, SIGINT}, SIGHUP},
        {"SIGHUP then SIGTERM", {SIGHUP, SIGTERM}, SIGHUP},
        {"SIGINT then SIGTERM", {SIGINT, SIGTERM}, SIGINT},
        {"SIGTERM alone", {SIGTERM}, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recordedAfter(c.signals), c.kept);
    }
}

TEST(TerminalSignalsTest, EachHandlerHoldsTheOtherWatchedSignalsBack) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!terminal_signals::install()) ::_exit(255);
        int faults = 0;
        for (const int handled : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) {
            struct sigaction action {};
            ::sigaction(handled, nullptr, &action);
            for (const int other : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) {
                if (sigismember(&action.sa_mask, other) != 1) ++faults;
            }
        }
        ::_exit(faults);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "masks without one of the watched signals";
}

}  // namespace
