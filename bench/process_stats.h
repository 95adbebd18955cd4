// What the kernel knows about a running process: its peak memory (its CPU time is the
// session's cpuTicks()).
#pragma once

#include <sys/types.h>

namespace bench {

// The peak resident set, VmHWM of /proc/PID/status, in kB; -1 when unknown.
long peakResidentKb(pid_t pid);

}  // namespace bench
