// The terminal backend's signal handlers, each run in a child process of its own: the
// handlers and what they record are the process's.
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>

#include "platform/draft_on_crash.h"
#include "platform/thread_signals.h"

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

// A worker blocks what comes from outside, so the main thread takes it, and never what a
// fault raises on the worker itself, so the fatal path runs for it.
TEST(TerminalSignalsTest, AWorkerBlocksTheSignalsFromOutsideAndNoneAFaultRaises) {
    sigset_t mask;
    thread_signals::fillWorkerMask(mask);
    struct Case {
        int signalNumber;
        bool blocked;
    };
    const Case cases[] = {
        {SIGINT, true},   {SIGTERM, true},  {SIGHUP, true},  {SIGWINCH, true}, {SIGTSTP, true},
        {SIGCONT, true},  {SIGQUIT, true},  {SIGUSR1, true}, {SIGALRM, true},  {SIGPIPE, true},
        {SIGSEGV, false}, {SIGBUS, false},  {SIGFPE, false}, {SIGILL, false},  {SIGTRAP, false},
        {SIGSYS, false},  {SIGABRT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signalNumber));
        EXPECT_EQ(sigismember(&mask, c.signalNumber) == 1, c.blocked);
    }
}

// How a fault comes about on the thread that makes it. (Not checked by the undefined
// behaviour sanitizer, which would stop the null write before it faults.)
__attribute__((no_sanitize("undefined"))) void faultWith(int signalNumber) {
    if (signalNumber == SIGSEGV) {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (signalNumber == SIGILL) {
        __builtin_trap();
    } else {
        ::pthread_kill(::pthread_self(), signalNumber);  // as the kernel sends a fault's
    }
}

std::string contents(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// In a child with the handlers installed and a draft kept ready in folder: the fault (or the
// signal), on the main thread or on a thread born as a worker is. Answers the child's wait
// status.
int statusAfterFault(int signalNumber, bool onWorker, const std::string& folder) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const rlimit noCore{0, 0};  // the child is meant to die: no core file for it
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (!terminal_signals::install()) ::_exit(255);
        const int messages = ::open((folder + "/messages").c_str(), O_WRONLY | O_CREAT, 0600);
        if (messages < 0 || ::dup2(messages, STDERR_FILENO) < 0) ::_exit(254);
        const std::string path = folder + "/GAME.QC.save";
        draft_on_crash::keepReady(path, "the first keys", "saved\n", "not saved\n");
        draft_on_crash::keepReady(path, "Zed's review", "saved\n", "not saved\n");
        if (onWorker) {
            sigset_t mask;
            sigset_t before;
            thread_signals::fillWorkerMask(mask);
            ::pthread_sigmask(SIG_SETMASK, &mask, &before);
            std::thread worker([signalNumber] { faultWith(signalNumber); });
            ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
            worker.join();
        } else {
            faultWith(signalNumber);
        }
        ::_exit(0);  // the fault did not end the program
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return status;
}

TEST(TerminalSignalsTest, AFaultOnAnyThreadWritesTheDraftAndDiesOfItsSignal) {
    char folderTemplate[] = "/tmp/qc-crash-XXXXXX";
    ASSERT_NE(::mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    for (const bool onWorker : {false, true}) {
        for (const int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
            SCOPED_TRACE(std::string(strsignal(signalNumber)) + (onWorker ? " on a worker" : ""));
            const std::string path = folder + "/GAME.QC.save";
            std::remove(path.c_str());
            const int status = statusAfterFault(signalNumber, onWorker, folder);
            ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
            EXPECT_EQ(WTERMSIG(status), signalNumber);
            EXPECT_EQ(contents(path), "Zed's review");
            EXPECT_EQ(contents(folder + "/messages"), "saved\n");
            std::remove((folder + "/messages").c_str());
        }
    }
    // Sent from outside, a deadly signal is no crash: the terminal goes back, nothing is
    // saved (as for Ctrl-C).
    for (const int signalNumber : {SIGQUIT, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(strsignal(signalNumber));
        std::remove((folder + "/GAME.QC.save").c_str());
        const int status = statusAfterFault(signalNumber, false, folder);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_EQ(contents(folder + "/GAME.QC.save"), "");
        EXPECT_EQ(contents(folder + "/messages"), "");
        std::remove((folder + "/messages").c_str());
    }
    std::remove((folder + "/GAME.QC.save").c_str());
    EXPECT_EQ(::rmdir(folder.c_str()), 0) << "nothing else left in the folder";
}

}  // namespace
