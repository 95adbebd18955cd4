#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/draft_on_crash.h"
#include "platform/file_on_signal.h"
#include "platform/thread_signals.h"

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
// terminal back first; so do the other signals whose default ends the program (and the
// real-time ones, added at install()).
constexpr int fatal[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT,  SIGQUIT,
                         SIGTRAP, SIGSYS,  SIGXCPU, SIGUSR1,   SIGUSR2,  SIGALRM,
                         SIGIO,   SIGPROF, SIGPWR,  SIGVTALRM, SIGSTKFLT};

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

// The thread that runs the fatal path; 0 while none does.
std::atomic<pid_t> fatalThread{0};

// A deadly signal, on whichever thread it came: the unfinished file goes, the terminal is
// given back, and the program dies of the same signal. A crash (a fault's signal) first
// writes the draft kept ready and says so once the terminal is back; a signal sent from
// outside (SIGQUIT, SIGUSR1) saves nothing, as Ctrl-C does not. Another thread's signal
// meanwhile waits for that end; a second one on the way (a different signal, on this
// thread) ends it at once.
void onFatal(int signalNumber) {
    const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
    pid_t none = 0;
    if (!fatalThread.compare_exchange_strong(none, self) && none != self) {
        for (;;) ::pause();
    }
    if (none == 0) {
        file_on_signal::removeNow();
        const bool crashed = thread_signals::raisedByFault(signalNumber);
        if (crashed) draft_on_crash::writeNow();
        if (EmergencyRestore restore = emergency.load()) restore();
        if (crashed) draft_on_crash::tellNow();
    }
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Every handler runs with the watched signals blocked: a SIGINT sent right after a SIGHUP
// waits until SIGHUP's handler has taken the slot, so the first signal is the one acted on.
void setHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int other : watched) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

// What each signal did before the handlers came, put back when they go: a program started
// with SIGINT ignored (in the background of a script) or SIGHUP ignored (under nohup) keeps
// it ignored. Indexed by the signal's number.
struct sigaction before[NSIG];
bool haveBefore = false;

// Calls f for every signal handled as fatal, the real-time ones included.
template <typename F>
void forEachFatal(F f) {
    for (const int s : fatal) f(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s);
}

void saveBefore() {
    if (haveBefore) return;
    for (const int s : watched) sigaction(s, nullptr, &before[s]);
    forEachFatal([](int s) { sigaction(s, nullptr, &before[s]); });
    haveBefore = true;
}

// A signal the program was started with ignored stays ignored, as for any command: a job a
// shell without job control starts must not stop on Ctrl-Z (nothing could continue it), and
// one started in the background of a script is not for Ctrl-C. (A terminal that hangs up
// still ends the program: its input says so.)
bool keptIgnored(int signalNumber) {
    const struct sigaction& was = before[signalNumber];
    const bool ignored = (was.sa_flags & SA_SIGINFO) == 0 && was.sa_handler == SIG_IGN;
    return ignored && signalNumber != SIGCONT && signalNumber != SIGWINCH;
}

// Ctrl-C while the report is written: the unfinished file goes, then the program dies of
// the signal as it would without a handler. One that comes after a recorded signal waits
// for that one's end.
void onInterruptWhileWriting(int) {
    int none = 0;
    if (!terminateSignal.compare_exchange_strong(none, SIGINT)) return;
    file_on_signal::removeNow();
    sigaction(SIGINT, &before[SIGINT], nullptr);
    raise(SIGINT);  // blocked until this handler returns, then it acts
}

}  // namespace

bool install() {
    if (pipeRead < 0) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        pipeRead = ends[0];
        pipeWrite = ends[1];
    }
    saveBefore();
    for (const int s : watched) {
        if (!keptIgnored(s)) setHandler(s, onSignal);
    }
    forEachFatal([](int s) {
        if (!keptIgnored(s)) setHandler(s, onFatal);
    });
    return true;
}

void uninstall() {
    if (haveBefore) {
        for (const int s : watched) sigaction(s, &before[s], nullptr);
        forEachFatal([](int s) { sigaction(s, &before[s], nullptr); });
        haveBefore = false;
    }
    emergency.store(nullptr);
}

void keepForReport() {
    if (!haveBefore) return;
    for (const int s : {SIGTSTP, SIGCONT, SIGWINCH}) sigaction(s, &before[s], nullptr);
    if (!keptIgnored(SIGINT)) setHandler(SIGINT, onInterruptWhileWriting);
}

void recordHangUp() {
    int none = 0;
    terminateSignal.compare_exchange_strong(none, SIGHUP);
}

int ending() { return terminateSignal.load(); }

int wakeFd() { return pipeRead; }

void wakeWaiter() {
    if (pipeWrite >= 0) wake();
}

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

void setEmergencyRestore(EmergencyRestore restore) { emergency.store(restore); }

}  // namespace terminal_signals
