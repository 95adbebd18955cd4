#include "platform/file_on_signal.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace file_on_signal {

namespace {

// A handler may not allocate: the path waits in a buffer of its own, and the flag says
// whether the buffer holds one. The flag is cleared while the buffer changes.
char path[PATH_MAX];
std::atomic<bool> held{false};

}  // namespace

void remember(const std::string& file) {
    held.store(false);
    if (file.empty() || file.size() >= sizeof path) return;
    std::memcpy(path, file.c_str(), file.size() + 1);
    held.store(true);
}

void forget() { held.store(false); }

void removeNow() {
    if (!held.exchange(false)) return;
    const int saved = errno;
    ::unlink(path);
    errno = saved;
}

}  // namespace file_on_signal
