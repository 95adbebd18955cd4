#include "platform/draft_on_crash.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace draft_on_crash {

namespace {

struct Kept {
    std::string path;
    std::string temporary;  // beside it, named after it and the process
    std::string bytes;
    std::string saved;
    std::string notSaved;
};

// The copies the program fills in turn. A handler takes the published one for itself by
// exchanging it for nullptr, and gives it back once it has said its message (only in a
// test: the program dies first). The program writes only into a copy that is neither
// published nor taken, so no handler ever reads a copy while it changes.
Kept copies[3];
std::atomic<Kept*> published{nullptr};
std::atomic<const Kept*> givenBack{nullptr};
// The program's own view, on its one thread: what it published last, and a copy a handler
// took and may still be reading.
Kept* lastPublished = nullptr;
const Kept* taken = nullptr;
// The copy whose message tellNow says: the handler's.
std::atomic<const Kept*> told{nullptr};
std::atomic<bool> toldSaved{false};

// Learns from what published held (before) whether a handler took the copy published
// last, and whether one taken before has been given back.
void catchUp(const Kept* before) {
    if (before == nullptr && lastPublished != nullptr) {
        taken = lastPublished;
        lastPublished = nullptr;
    }
    if (taken != nullptr && givenBack.load() == taken) {
        givenBack.store(nullptr);
        taken = nullptr;
    }
}

Kept* freeCopy() {
    for (Kept& copy : copies) {
        if (&copy != lastPublished && &copy != taken) return &copy;
    }
    return nullptr;
}

std::string temporaryBeside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameAt) + "." + path.substr(nameAt) + ".crash-" +
           std::to_string(::getpid());
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeBeside(const Kept& kept) {
    const char* temporary = kept.temporary.c_str();
    ::unlink(temporary);  // one left by an earlier process of the same number
    const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = writeAll(fd, kept.bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary, kept.path.c_str()) == 0) return true;
    ::unlink(temporary);
    return false;
}

}  // namespace

void keepReady(const std::string& path, std::string_view bytes, std::string_view saved,
               std::string_view notSaved) {
    catchUp(published.load());
    // Unchanged since the last batch: the copy a crash would write is this one already.
    if (lastPublished != nullptr && lastPublished->path == path && lastPublished->bytes == bytes) {
        return;
    }
    Kept* next = freeCopy();
    if (next == nullptr) return;
    next->path = path;
    next->temporary = temporaryBeside(path);
    next->bytes.assign(bytes);
    next->saved.assign(saved);
    next->notSaved.assign(notSaved);
    catchUp(published.exchange(next));
    lastPublished = next;
}

void drop() {
    catchUp(published.exchange(nullptr));
    lastPublished = nullptr;
}

bool writeNow() {
    const Kept* kept = published.exchange(nullptr);
    if (kept == nullptr) return false;
    const int saved = errno;
    toldSaved.store(writeBeside(*kept));
    told.store(kept);
    errno = saved;
    return true;
}

void tellNow() {
    const Kept* kept = told.exchange(nullptr);
    if (kept == nullptr) return;
    const int saved = errno;
    const std::string& message = toldSaved.load() ? kept->saved : kept->notSaved;
    (void)!::write(STDERR_FILENO, message.data(), message.size());
    givenBack.store(kept);
    errno = saved;
}

}  // namespace draft_on_crash
