#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<TerminalConsole> TerminalConsole::open(std::string& error) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot open the terminal /dev/tty (") + std::strerror(errno) +
                "): run it in a terminal";
        return std::nullopt;
    }
    std::optional<TerminalConsole> console = adopt(fd, error);
    if (!console) error = "/dev/tty " + error;
    return console;
}

std::optional<TerminalConsole> TerminalConsole::adopt(int fd, std::string& error) {
    TerminalConsole console(fd);
    if (tcgetattr(fd, &console.original_) != 0) {
        error = std::string("is not a terminal (") + std::strerror(errno) + ")";
        return std::nullopt;
    }
    console.haveOriginal_ = true;
    // Writes never block: output the terminal cannot take yet waits in our own buffer, so
    // a slow link never holds up reading the keys. Our own open file, so the shell's
    // descriptors keep their mode.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return console;
}

TerminalConsole::TerminalConsole(int fd) : fd_(fd) {}

TerminalConsole::TerminalConsole(TerminalConsole&& other) noexcept
    : fd_(other.fd_),
      original_(other.original_),
      haveOriginal_(other.haveOriginal_),
      gone_(other.gone_),
      pending_(std::move(other.pending_)),
      pendingWritten_(other.pendingWritten_) {
    other.fd_ = -1;
    other.haveOriginal_ = false;
}

TerminalConsole::~TerminalConsole() {
    if (fd_ >= 0) ::close(fd_);
}

void TerminalConsole::enterRawMode() {
    termios raw = original_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps what was typed ahead: it becomes the first keys read.
    tcsetattr(fd_, TCSANOW, &raw);
}

void TerminalConsole::restoreModes() const {
    if (haveOriginal_) tcsetattr(fd_, TCSADRAIN, &original_);
}

void TerminalConsole::size(int& columns, int& rows) const {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns = size.ws_col;
        rows = size.ws_row;
    } else {
        columns = 80;
        rows = 25;
    }
}

bool TerminalConsole::writeAll(std::string_view bytes) {
    if (!send(bytes)) return false;
    while (outputPending()) {
        pollfd ready{fd_, POLLOUT, 0};
        // A terminal stopped with Ctrl-S takes nothing for as long as it likes.
        if (poll(&ready, 1, 1000) < 0 && errno != EINTR) return false;
        if ((ready.revents & (POLLERR | POLLNVAL)) != 0) return false;
        if (!flushPending()) return false;
    }
    return true;
}

bool TerminalConsole::send(std::string_view bytes) {
    if (pending_.empty()) {
        // The usual case: the terminal takes it all at once, nothing is copied.
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                return false;
            }
        }
        if (done < bytes.size()) {
            // Kept whole, with how much went out: a frame that is partly out cannot be
            // thrown away.
            pending_.assign(bytes);
            pendingWritten_ = done;
        }
        return true;
    }
    pending_.append(bytes);
    return flushPending();
}

bool TerminalConsole::flushPending() {
    while (pendingWritten_ < pending_.size()) {
        const ssize_t n =
            ::write(fd_, pending_.data() + pendingWritten_, pending_.size() - pendingWritten_);
        if (n > 0) {
            pendingWritten_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            return false;
        }
    }
    pending_.clear();
    pendingWritten_ = 0;
    return true;
}

bool TerminalConsole::discardUnstartedPending() {
    if (pending_.empty() || pendingWritten_ > 0) return false;
    pending_.clear();
    return true;
}

std::string TerminalConsole::readAvailable() const {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) break;
        if ((ready.revents & POLLNVAL) != 0) {
            gone_ = true;
            break;
        }
        if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0) break;
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        if (n <= 0) {
            // End of file or EIO: nobody is at the other end any more.
            gone_ = true;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
    return bytes;
}

void TerminalConsole::drainInput(int settleMs) const {
    // Read until the terminal has been quiet for settleMs, then flush what the kernel holds.
    char buffer[4096];
    for (int rounds = 0; rounds < 20; ++rounds) {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, settleMs) <= 0 || (ready.revents & POLLIN) == 0) break;
        if (::read(fd_, buffer, sizeof buffer) <= 0) break;
    }
    tcflush(fd_, TCIFLUSH);
}

bool TerminalConsole::drainUntil(std::string_view answer, int limitMs) const {
    const int64_t end = nowMs() + limitMs;
    // The answer may come split over two reads: the last bytes of one are kept for the next.
    std::string seen;
    char buffer[4096];
    bool answered = false;
    while (!answered) {
        const int64_t left = end - nowMs();
        if (left <= 0) break;
        pollfd ready{fd_, POLLIN, 0};
        const int n = poll(&ready, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || (ready.revents & POLLIN) == 0) break;
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(got));
        answered = seen.find(answer) != std::string::npos;
        if (!answered && seen.size() > answer.size()) seen.erase(0, seen.size() - answer.size());
    }
    // What came after the answer was typed after the program let go: that is not ours
    // either, and the shell must not see half of it.
    tcflush(fd_, TCIFLUSH);
    return answered;
}
