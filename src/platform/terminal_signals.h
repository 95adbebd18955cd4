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
bool install();
// Puts back what each signal did before install() (when the platform goes away).
void uninstall();
// The read end of the self-pipe, for poll().
int wakeFd();
// Takes what has arrived since the last call and empties the pipe.
PendingSignals take();

// Called from the fatal-signal handler (SIGSEGV, SIGABRT ...): must be async-signal-safe.
using EmergencyRestore = void (*)();
void setEmergencyRestore(EmergencyRestore restore);

}  // namespace terminal_signals
