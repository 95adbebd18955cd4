// What the kernel knows about a running process: its CPU time and its peak memory.
#pragma once

#include <sys/types.h>

namespace bench {

// User plus system time in clock ticks (/proc/PID/stat); -1 when the process is gone.
long cpuTicks(pid_t pid);
// The peak resident set, VmHWM of /proc/PID/status, in kB; -1 when unknown.
long peakResidentKb(pid_t pid);

}  // namespace bench
