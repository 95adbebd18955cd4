/*
 * Picks the peak memory figure out of the kernel's status text for a process; a failed open yields
 * no lines and ends in -1.
 */
#include "process_stats.h"

#include <fstream>
#include <sstream>
#include <string>

namespace bench {

long peakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0) continue;
        std::istringstream value(line.substr(6));
        long kb = -1;
        value >> kb;
        return kb;
    }
    return -1;
}

}  // namespace bench
