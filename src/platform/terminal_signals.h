// The signals the terminal backend cares about. Handlers only record the signal and write a
// byte to a self-pipe; the waiting code wakes up on the pipe and acts.
#pragma once

#include <csignal>

struct PendingSignals {
    int terminate = 0;     // SIGINT, SIGTERM or SIGHUP: restore the terminal, exit 128 + it
    bool stop = false;     // SIGTSTP: give the terminal back and stop
    bool resumed = false;  // SIGCONT: set the terminal up again and redraw
    bool resized = false;  // SIGWINCH
};

namespace terminal_signals {

// Installs the handlers and makes the pipe (once); false if the pipe cannot be made.
// Every signal whose default ends the program is handled: the ending ones (SIGINT, SIGTERM,
// SIGHUP) are recorded, the first one kept; the others (a crash, SIGQUIT, SIGUSR1, ...),
// on any thread, remove the file of platform/file_on_signal.h and give the terminal back
// before the program dies of them; a crash's (platform/thread_signals.h) writes the draft of
// platform/draft_on_crash.h first.
bool install();
// Puts back what each signal did before install() (when the platform goes away).
void uninstall();
// The terminal given back while the report is written: SIGTSTP, SIGCONT and SIGWINCH act
// as before install() again, SIGHUP and SIGTERM are still recorded (the program acts on
// them once the report file is in place), and SIGINT ends the program at once, as before
// install(), taking the file of platform/file_on_signal.h with it; a SIGINT after a
// recorded signal is ignored, as the first one is acted on.
void keepForReport();
// Records a hang-up noticed on the terminal as a SIGHUP would be (unless another came
// first).
void recordHangUp();
// The ending signal recorded first, 0 for none.
int ending();
// The read end of the self-pipe, for poll().
int wakeFd();
// Writes to the self-pipe, so that the poll waiting on it returns: for another thread, or a
// handler (async-signal-safe).
void wakeWaiter();
// Takes what has arrived since the last call and empties the pipe.
PendingSignals take();

// Called from the fatal-signal handler (SIGSEGV, SIGABRT ...): must be async-signal-safe.
using EmergencyRestore = void (*)();
void setEmergencyRestore(EmergencyRestore restore);

}  // namespace terminal_signals
