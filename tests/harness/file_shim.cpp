// Preloaded into qcreview by the end-to-end tests (LD_PRELOAD) to give it the file system's
// bad days, which a test cannot make for real without root:
//   QC_SHIM_SLOW_FSYNC_MS=N   every fsync takes N ms longer, and first creates the file
//                             QC_SHIM_FSYNC_MARK (when set) so the test knows it is in one;
//   QC_SHIM_FULL_DISK=PREFIX  a write to a file whose name starts with PREFIX fails with
//                             ENOSPC, as on a full disk (write, pwrite and pwrite64);
//   QC_SHIM_READ_ONLY=PREFIX  opening such a file for writing fails with EROFS, as on a
//                             read-only file system (which binds root too, unlike a mode);
//   QC_SHIM_FAULT_ON_READ=TEXT a read that brings TEXT (a key's bytes from the terminal)
//                             faults with SIGSEGV on the thread that reads: the main one,
//                             which waits on the terminal. The program has no fault of its
//                             own to be had on demand.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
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

bool fullDisk(int fd) {
    const char* prefix = std::getenv("QC_SHIM_FULL_DISK");
    return prefix != nullptr && namedWith(fd, prefix);
}

bool readOnlyName(const char* path, int flags) {
    const char* prefix = std::getenv("QC_SHIM_READ_ONLY");
    if (prefix == nullptr || path == nullptr || (flags & (O_WRONLY | O_RDWR)) == 0) return false;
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

// open and open64 alike: refused (EROFS) where the test names the file read-only, else the
// real call with the mode the caller passed.
int openUnlessReadOnly(int (*real)(const char*, int, ...), const char* path, int flags,
                       va_list arguments) {
    if (readOnlyName(path, flags)) {
        errno = EROFS;
        return -1;
    }
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
    return real(path, flags, mode);
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (fullDisk(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, bytes, count, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t count, off64_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (fullDisk(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, bytes, count, offset);
}

int open(const char* path, int flags, ...) {
    static const auto real = next<int (*)(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openUnlessReadOnly(real, path, flags, arguments);
    va_end(arguments);
    return fd;
}

int open64(const char* path, int flags, ...) {
    static const auto real = next<int (*)(const char*, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openUnlessReadOnly(real, path, flags, arguments);
    va_end(arguments);
    return fd;
}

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
