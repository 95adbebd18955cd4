#include "app/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/file_on_signal.h"

namespace {

int systemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

constexpr FileSystemCalls systemCalls{systemOpen, ::write, ::fsync, ::close, ::rename};
FileSystemCalls callsInUse = systemCalls;

// Names taken by another process (or a leftover of a killed run) are skipped; this many
// clashes in a row mean something else is wrong.
constexpr int nameAttempts = 100;

void ignoreFileSizeSignal() {
    static const bool ignored = [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGXFSZ, &action, nullptr) == 0;
    }();
    (void)ignored;
}

// Six characters that differ from run to run and from try to try; O_EXCL, not the
// randomness, is what makes the file ours.
std::string nameSuffix() {
    static uint64_t counter = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
                   (static_cast<uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    mix ^= mix >> 29;
    mix *= 0xBF58476D1CE4E5B9ull;
    mix ^= mix >> 32;
    constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += letters[mix % letters.size()];
        mix /= letters.size();
    }
    return suffix;
}

// 0 when the target may be replaced: missing, a regular file or a symbolic link.
int targetRefusal(const std::string& target) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) return 0;
    return S_ISDIR(status.st_mode) ? EISDIR : EEXIST;
}

// After the rename the directory entry is what must reach the disk; a failure here leaves
// a complete file either way, so it is not reported.
void flushDirectory(const std::string& directory) {
    const int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

const FileSystemCalls& fileSystemCalls() { return callsInUse; }

void useFileSystemCalls(const FileSystemCalls* calls) {
    callsInUse = calls != nullptr ? *calls : systemCalls;
}

FileReplacement::FileReplacement(std::string target) : target_(std::move(target)) {
    ignoreFileSizeSignal();
    if (target_.empty() || target_.back() == '/') {
        error_ = EISDIR;
        return;
    }
    if (const int refusal = targetRefusal(target_)) {
        error_ = refusal;
        return;
    }
    const std::size_t slash = target_.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        std::string candidate = directory + "." + base + "." + nameSuffix();
        const int fd = callsInUse.open(candidate.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temporary_ = std::move(candidate);
            // A signal that ends the program now takes the unfinished file with it.
            file_on_signal::remember(temporary_);
            return;
        }
        if (errno != EEXIST) {
            error_ = errno;
            return;
        }
    }
    error_ = EEXIST;
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::fail(int error) {
    if (error_ == 0) error_ = error;
}

int FileReplacement::write(std::string_view bytes) {
    if (error_ != 0) return error_;
    while (!bytes.empty()) {
        const ssize_t written = callsInUse.write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return error_;
        }
        if (written == 0) {
            fail(EIO);
            return error_;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int FileReplacement::commit() {
    if (error_ == 0 && fd_ < 0) error_ = EBADF;  // committed already, or abandoned
    if (error_ == 0 && callsInUse.fsync(fd_) != 0) fail(errno);
    if (fd_ >= 0) {
        // A close that fails may mean the data never reached the disk (NFS, quotas).
        if (callsInUse.close(fd_) != 0) fail(errno);
        fd_ = -1;
    }
    if (error_ == 0 && callsInUse.rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        renameFailed_ = true;
    }
    if (error_ != 0) {
        abandon();
        return error_;
    }
    temporary_.clear();
    file_on_signal::forget();
    const std::size_t slash = target_.rfind('/');
    flushDirectory(slash == std::string::npos ? "" : target_.substr(0, slash + 1));
    return 0;
}

void FileReplacement::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        file_on_signal::forget();
        ::unlink(temporary_.c_str());
        temporary_.clear();
        if (error_ == 0) error_ = ECANCELED;
    }
}

int replaceFile(const std::string& target, std::string_view bytes) {
    FileReplacement file(target);
    if (file.error() != 0) return file.error();
    file.write(bytes);
    return file.commit();
}
