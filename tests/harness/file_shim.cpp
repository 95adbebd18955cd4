// Preloaded into qcreview by the end-to-end tests (LD_PRELOAD) to give it the file system's
// bad days, which a test cannot make for real without root:
//   QC_SHIM_SLOW_FSYNC_MS=N   every fsync takes N ms longer, and first creates the file
//                             QC_SHIM_FSYNC_MARK (when set) so the test knows it is in one;
//   QC_SHIM_FULL_DISK=PREFIX  a write to a file whose name starts with PREFIX fails with
//                             ENOSPC, as on a full disk;
//   QC_SHIM_FAULT_ON_READ=TEXT a read that brings TEXT (a key's bytes from the terminal)
//                             faults with SIGSEGV on the thread that reads: the main one,
//                             which waits on the terminal. The program has no fault of its
//                             own to be had on demand.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Whether fd is open on a file whose name (after the last '/') starts with prefix.
bool namedWith(int fd, const char* prefix) {
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// A write through a pointer the compiler cannot see is null: a real SIGSEGV (and not one
// the undefined behaviour sanitizer stops first).
__attribute__((no_sanitize("undefined"))) void fault() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

extern "C" {

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    if (const char* ms = std::getenv("QC_SHIM_SLOW_FSYNC_MS")) {
        if (const char* mark = std::getenv("QC_SHIM_FSYNC_MARK")) {
            const int made = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (made >= 0) ::close(made);
        }
        // A disk that takes its time is not hurried by a signal.
        timespec left{std::atoi(ms) / 1000, (std::atoi(ms) % 1000) * 1000000L};
        while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
    return real(fd);
}

ssize_t read(int fd, void* bytes, size_t count) {
    static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    const ssize_t got = real(fd, bytes, count);
    const char* text = std::getenv("QC_SHIM_FAULT_ON_READ");
    if (got > 0 && text != nullptr && *text != '\0' &&
        ::memmem(bytes, static_cast<size_t>(got), text, std::strlen(text)) != nullptr) {
        fault();
    }
    return got;
}

ssize_t write(int fd, const void* bytes, size_t count) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    if (const char* prefix = std::getenv("QC_SHIM_FULL_DISK")) {
        if (namedWith(fd, prefix)) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(fd, bytes, count);
}

}  // extern "C"
