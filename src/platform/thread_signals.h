// Which signals a fault raises on the thread that makes it, and which ones a thread of the
// program's own (a worker reading an archive) therefore keeps blocked.
#pragma once

#include <csignal>

namespace thread_signals {

// Fills set with every signal that comes from outside the thread (a hang-up, Ctrl-C, a
// resize, a kill, a timer), so that the main thread, which waits on the terminal, takes them
// and acts on them. The signals a fault raises on the thread itself (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT) stay out of it: blocked, such a fault would kill
// the program at once, the terminal left raw and the draft unsaved.
void fillWorkerMask(sigset_t& set);
// Whether the signal is one a fault raises (the program has crashed), as opposed to one sent
// from outside (SIGQUIT, SIGUSR1, ...).
bool raisedByFault(int signalNumber);

}  // namespace thread_signals
