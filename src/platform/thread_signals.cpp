/*
 * One list of fault signals serves both the mask and the query, so the two cannot disagree about
 * which signals stay unblocked.
 */
#include "platform/thread_signals.h"

namespace thread_signals {

namespace {

constexpr int raisedByFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

}  // namespace

void fillWorkerMask(sigset_t& set) {
    sigfillset(&set);
    for (const int s : raisedByFaults) sigdelset(&set, s);
}

bool raisedByFault(int signalNumber) {
    for (const int s : raisedByFaults) {
        if (s == signalNumber) return true;
    }
    return false;
}

}  // namespace thread_signals
