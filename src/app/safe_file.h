// Replacing a file so that it is either the old one or the complete new one, never a half
// of either, and never a file somewhere else that a symbolic link points to.
//
// The new contents go to a new file created beside the target (same directory, so the
// rename cannot cross file systems), named ".TARGET.XXXXXX" and opened with
// O_CREAT | O_EXCL | O_NOFOLLOW and mode 0666 less the umask. commit() flushes it to the
// disk (fsync), closes it and renames it over the target. A rename replaces the directory
// entry itself: a target that is a symbolic link, dangling or not, is replaced by the new
// regular file and whatever it pointed to stays untouched.
//
// On any failure before the rename has happened (a write, fsync, close or the rename) the
// new file is removed, the target is exactly as it was, and the caller gets the errno of the
// call that failed. A target that exists and is neither a regular file nor a symbolic link
// (a directory, a fifo, a device) is refused at creation with EISDIR or EEXIST: nothing is
// ever written into it, and nothing takes its place.
//
// While the new file exists it is the file a signal ending the program removes on its way
// (platform/file_on_signal.h), so no signal the program catches leaves it behind.
//
// Creating a FileReplacement ignores SIGXFSZ for the whole process, once: a file-size limit
// (RLIMIT_FSIZE) then ends a write with EFBIG, which is reported like any other error,
// instead of killing the program with the review unsaved.
//
// Usage, bytes at once:
//     if (const int error = replaceFile("GAME.QC", bytes)) ... error is an errno
// or write by write, each write checked by the caller:
//     FileReplacement file("GAME.QC");
//     if (file.error() != 0) ... the new file could not be created (nothing was made)
//     file.write(piece) / ::write(file.fd(), ...) as often as needed
//     if (const int error = file.commit()) ... nothing replaced, the new file removed
// A FileReplacement destroyed without a successful commit() removes its new file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// The system calls a replacement makes for its new file. Tests put in calls that
// fail the way a full disk, a quota or a network file system may; the program never does.
struct FileSystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);  // the new file's
    ssize_t (*write)(int fd, const void* bytes, std::size_t count);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};
// The calls in use: the system's own unless a test has put others in.
const FileSystemCalls& fileSystemCalls();
// Puts in other calls (tests only); the system's own with no argument.
void useFileSystemCalls(const FileSystemCalls* calls = nullptr);

class FileReplacement {
public:
    // Creates the new file beside target (a path; its directory must exist).
    explicit FileReplacement(std::string target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // 0 while every step so far went well, else the errno of the first that failed.
    int error() const { return error_; }
    // The new file's descriptor for writes of one's own; -1 once closed or failed.
    int fd() const { return fd_; }
    // The new file's path while it exists (for tests and messages).
    const std::string& temporaryPath() const { return temporary_; }

    // Writes every byte, carrying on after short and interrupted writes. Answers 0 or the
    // errno of the failed write (EIO for a write that takes nothing, which would otherwise
    // spin); after a failure nothing more is written and error() keeps that errno.
    int write(std::string_view bytes);
    // Makes the new file the target: fsync, close, rename. Answers 0 or the errno of the
    // first failed step (also of an earlier failed write); on failure the new file is gone
    // and the target untouched.
    int commit();
    // Whether the failure was the rename itself: the contents were complete, but the target's
    // place could not be taken (another user's file in a sticky directory: EPERM). To the
    // user that is a file that cannot be created rather than a failed write.
    bool renameFailed() const { return renameFailed_; }
    // Removes the new file and leaves the target as it was. Safe to call more than once.
    void abandon();

private:
    void fail(int error);

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    int error_ = 0;
    bool renameFailed_ = false;
};

// The whole replacement in one call: 0, or the errno of the failed step with the target
// left as it was.
int replaceFile(const std::string& target, std::string_view bytes);
