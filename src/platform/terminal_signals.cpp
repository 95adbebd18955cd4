#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace terminal_signals {

namespace {

int pipeRead = -1;
int pipeWrite = -1;
// Lock-free atomics, so that a handler may set them and the waiting code take them.
std::atomic<int> terminateSignal{0};
std::atomic<bool> stopFlag{false};
std::atomic<bool> resumeFlag{false};
std::atomic<bool> resizeFlag{false};
std::atomic<EmergencyRestore> emergency{nullptr};

constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};
// Ctrl-\ (SIGQUIT) ends the program with a core dump, as it should, but gives the
// terminal back first.
constexpr int fatal[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

void wake() {
    const int saved = errno;
    const char byte = 1;
    (void)!::write(pipeWrite, &byte, 1);
    errno = saved;
}

void onSignal(int signalNumber) {
    switch (signalNumber) {
        case SIGTSTP: stopFlag = true; break;
        case SIGCONT: resumeFlag = true; break;
        case SIGWINCH: resizeFlag = true; break;
        default: {
            int none = 0;
            terminateSignal.compare_exchange_strong(none, signalNumber);
            break;
        }
    }
    wake();
}

// A crash: give the terminal back, then die of the same signal.
void onFatal(int signalNumber) {
    if (EmergencyRestore restore = emergency.load()) restore();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void setHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

bool install() {
    if (pipeRead < 0) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        pipeRead = ends[0];
        pipeWrite = ends[1];
    }
    for (int s : watched) setHandler(s, onSignal);
    for (int s : fatal) setHandler(s, onFatal);
    return true;
}

void uninstall() {
    for (int s : watched) setHandler(s, SIG_DFL);
    for (int s : fatal) setHandler(s, SIG_DFL);
    emergency.store(nullptr);
}

int wakeFd() { return pipeRead; }

PendingSignals take() {
    char buffer[64];
    while (pipeRead >= 0 && ::read(pipeRead, buffer, sizeof buffer) > 0) {
    }
    PendingSignals pending;
    pending.terminate = terminateSignal.load();
    pending.stop = stopFlag.exchange(false);
    pending.resumed = resumeFlag.exchange(false);
    pending.resized = resizeFlag.exchange(false);
    return pending;
}

bool terminating() { return terminateSignal != 0; }

void setEmergencyRestore(EmergencyRestore restore) { emergency.store(restore); }

}  // namespace terminal_signals
