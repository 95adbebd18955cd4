#include "platform/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/local_date.h"
#include "platform/locale_encoding.h"
#include "platform/terminal_signals.h"

namespace {

constexpr std::string_view mouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view mouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Pasted text comes bracketed, so that its line breaks and Tabs are not taken as keys; on
// and off with the mouse.
constexpr std::string_view bracketedPasteOn = "\x1b[?2004h";
constexpr std::string_view bracketedPasteOff = "\x1b[?2004l";
// xterm sends Alt-letter as one 8-bit character unless asked for ESC + letter; its own
// setting is saved first and put back on the way out. Terminals without the mode ignore it.
constexpr std::string_view altAsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view altAsEscapeOff = "\x1b[?1036r";
// The status request and the terminal's answer to it: once the answer has come, every
// report the terminal sent before it (a click just before the mouse went off) has arrived.
constexpr std::string_view statusRequest = "\x1b[5n";
constexpr std::string_view statusAnswer = "\x1b[0n";
// How long to wait for the answer before giving up on it (a link with a long round trip
// still answers within this; a terminal that does not answer costs it once).
constexpr int statusAnswerLimitMs = 500;
// A terminal not known to answer: input in flight counts as drained once the terminal has
// been quiet this long.
constexpr int drainSettleMs = 30;
// How long input must pause before the idle hook runs (the crash draft is made then): short
// beside a reviewer's pause, long beside the gaps inside a burst of keys or a paste.
constexpr int idleHookDelayMs = 100;

// What a crash handler writes to give the terminal back: kept ready in plain memory, since
// a signal handler may not allocate.
char emergencyBytes[512];
std::size_t emergencyLength = 0;
int emergencyFd = -1;
termios emergencyModes{};
bool emergencyHaveModes = false;
volatile sig_atomic_t emergencyDone = 0;

void emergencyRestore() {
    if (emergencyDone != 0 || emergencyFd < 0) return;
    emergencyDone = 1;
    // The restore must go out whole even where a slow link has our output pending.
    const int flags = fcntl(emergencyFd, F_GETFL);
    if (flags >= 0) fcntl(emergencyFd, F_SETFL, flags & ~O_NONBLOCK);
    (void)!::write(emergencyFd, emergencyBytes, emergencyLength);
    if (emergencyHaveModes) tcsetattr(emergencyFd, TCSANOW, &emergencyModes);
    // Whatever the terminal sent meanwhile (a mouse report) must not reach the shell.
    tcflush(emergencyFd, TCIFLUSH);
}

TerminalPlatform* activePlatform = nullptr;

// A program that calls exit() on its own still leaves a usable terminal.
void restoreAtExit() {
    if (activePlatform != nullptr) activePlatform->leaveScreen();
}

WriterStrings writerStrings(const TerminalDescription& d, ColourSupport colours) {
    WriterStrings s;
    s.colours = colours;
    s.enterLineDrawing = d.enterLineDrawing;
    s.leaveLineDrawing = d.leaveLineDrawing;
    s.hideCursor = d.hideCursor;
    s.showCursor = d.showCursor;
    s.underlineCursor = d.underlineCursor;
    s.blockCursor = d.blockCursor;
    s.eraseCharacters = d.backColourErase && d.eraseCharacters;
    s.shiftCharacters = d.shiftCharacters;
    s.backColourErase = d.backColourErase;
    return s;
}

}  // namespace

std::unique_ptr<TerminalPlatform> TerminalPlatform::open(std::string& error) {
    const LocaleEncoding encoding = currentLocaleEncoding();
    std::optional<TerminalConsole> console = TerminalConsole::open(error);
    if (!console) return nullptr;
    std::optional<TerminalDescription> description = readTerminalDescription(console->fd(), error);
    if (!description) return nullptr;
    if (!terminal_signals::install()) {
        error = "cannot set up the signal handling";
        return nullptr;
    }
    std::unique_ptr<TerminalPlatform> platform(
        new TerminalPlatform(std::move(*console), std::move(*description), encoding));
    platform->takeTerminal();
    static bool exitHookInstalled = false;
    if (!exitHookInstalled) {
        std::atexit(restoreAtExit);
        std::set_terminate([] {
            emergencyRestore();
            std::abort();
        });
        exitHookInstalled = true;
    }
    activePlatform = platform.get();
    return platform;
}

TerminalPlatform::TerminalPlatform(TerminalConsole console, TerminalDescription description,
                                   LocaleEncoding encoding)
    : console_(std::move(console)),
      description_(std::move(description)),
      colours_(colourSupportOf(this->description_, noColourAsked(std::getenv("NO_COLOR")))),
      glyphs_(encoding == LocaleEncoding::utf8, this->description_.lineDrawingPairs),
      writer_(glyphs_, writerStrings(this->description_, colours_)),
      decoder_(this->description_.keys) {
    decoder_.setTextEncoding(encoding);
    // The PC starts with a blank screen in light grey on black.
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
        cells_[i] = ' ';
        cells_[i + 1] = 0x07;
    }
}

TerminalPlatform::~TerminalPlatform() {
    leaveScreen();
    if (activePlatform == this) activePlatform = nullptr;
    terminal_signals::uninstall();
}

// ---- the terminal set up and given back

void TerminalPlatform::takeTerminal() {
    console_.enterRawMode();
    std::string setup = description_.enterAltScreen;
    // smacs on a vt100-like terminal shifts to the second character set, which holds the
    // line-drawing glyphs only once enacs has put them there.
    if (!glyphs_.utf8()) setup += description_.enableLineDrawing;
    setup += description_.keypadOn;
    setup += mouseOn;
    setup += bracketedPasteOn;
    setup += altAsEscapeOn;
    // A terminal its description does not vouch for is asked once: if it answers, the exit
    // can wait for its answer instead of a fixed quiet time.
    if (!description_.answersStatusRequest && !statusAnswered_) setup += statusRequest;
    console_.writeAll(setup);
    console_.size(terminalColumns_, terminalRows_);
    resizedColumns_ = smallestColumns_ = terminalColumns_;
    resizedRows_ = smallestRows_ = terminalRows_;
    resizeDueMs_ = -1;
    resizeHeld_ = false;
    writer_.invalidate();
    writerCanTakeBack_ = false;
    frameWanted_ = false;
    active_ = true;

    const std::string restore = emergencyRestoreBytes();
    emergencyLength = std::min(restore.size(), sizeof emergencyBytes);
    std::memcpy(emergencyBytes, restore.data(), emergencyLength);
    emergencyFd = console_.fd();
    if (const termios* modes = console_.startModes()) {
        emergencyModes = *modes;
        emergencyHaveModes = true;
    }
    emergencyDone = 0;
    terminal_signals::setEmergencyRestore(emergencyRestore);
    // No present here: the program draws its first picture before it waits, and a blank
    // frame sent now would only be overwritten. Every caller of handleSignals presents next.
}

std::string TerminalPlatform::emergencyRestoreBytes() const {
    std::string bytes = "\x1b[m";
    bytes += description_.leaveLineDrawing;
    bytes += mouseOff;
    bytes += bracketedPasteOff;
    bytes += altAsEscapeOff;
    bytes += description_.cursorReset;
    bytes += description_.showCursor;
    bytes += description_.keypadOff;
    bytes += description_.leaveAltScreen;
    return bytes;
}

void TerminalPlatform::giveTerminalBack() {
    if (!active_) return;
    active_ = false;
    terminal_signals::setEmergencyRestore(nullptr);
    emergencyDone = 1;  // a crash from here on finds the terminal given back already
    // A frame none of which has gone out yet would only be left behind at once.
    if (writerCanTakeBack_ && console_.discardUnstartedPending()) writer_.takeBackUpdate();
    writerCanTakeBack_ = false;
    std::string restore = writer_.finish();
    restore += emergencyRestoreBytes();
    if (description_.leaveAltScreen.empty()) {
        // The picture stays on a terminal without an alternate screen: the shell goes on
        // below it.
        restore += "\x1b[" + std::to_string(terminalRows_) + "H\r\n";
    }
    // A click made just now may still be on its way; it must not land in the shell. The
    // terminal answers the request after everything it sent before, mouse reports too.
    const bool askStatus = description_.answersStatusRequest || statusAnswered_;
    if (askStatus) restore += statusRequest;
    console_.writeAll(restore);
    if (askStatus) {
        console_.drainUntil(statusAnswer, statusAnswerLimitMs);
    } else {
        console_.drainInput(drainSettleMs);
    }
    console_.restoreModes();
    decoder_.reset();
    driver_.releaseAll();
    keys_.clear();
}

void TerminalPlatform::flushConsoleText() {
    if (consoleText_.empty()) return;
    std::fwrite(consoleText_.data(), 1, consoleText_.size(), stderr);
    std::fflush(stderr);
    consoleText_.clear();
}

void TerminalPlatform::leaveScreen() {
    const bool wasActive = active_;
    giveTerminalBack();
    if (wasActive) {
        // From here on the program is an ordinary command writing its report: Ctrl-C and
        // Ctrl-Z act at once, even on a write that blocks (a terminal stopped with Ctrl-S).
        // Held, SIGHUP and SIGTERM wait for the report file.
        if (holdingSignals_) {
            terminal_signals::keepForReport();
        } else {
            terminal_signals::uninstall();
        }
        // One that came in before still ends the run, with no report: Ctrl-C always, the
        // others unless held.
        const int signalNumber = terminal_signals::take().terminate;
        if (signalNumber == SIGINT || (signalNumber != 0 && !holdingSignals_)) {
            if (signalNumber != SIGINT) runHangUpHook();
            flushConsoleText();
            std::_Exit(128 + signalNumber);
        }
    }
    flushConsoleText();
}

int TerminalPlatform::heldSignal() {
    if (!holdingSignals_) return 0;
    const int signalNumber = terminal_signals::ending();
    return signalNumber == SIGHUP || signalNumber == SIGTERM ? signalNumber : 0;
}

void TerminalPlatform::endProgram(int status) {
    leaveScreen();
    activePlatform = nullptr;
    std::exit(status);
}

// ---- video

void TerminalPlatform::setCursorPosition(int column, int row) {
    cursorColumn_ = std::clamp(column, 1, screenColumns);
    cursorRow_ = std::clamp(row, 1, screenRows);
}

void TerminalPlatform::setCursorShape(int top, int bottom) {
    cursorTop_ = top;
    cursorBottom_ = bottom;
}

void TerminalPlatform::present() {
    handleSignals();
    if (active_) draw();
    workSinceUs_ = microseconds();
}

void TerminalPlatform::draw() {
    bool thrownAway = false;
    if (resizeDueMs_ >= 0) {
        if (milliseconds() < resizeDueMs_) return;  // the size may still change
        thrownAway = !applyResize();
    }
    if (console_.outputPending()) {
        if (console_.pendingStarted() || !writerCanTakeBack_) {
            // Part of it is out: the rest must follow before anything else, and the newest
            // picture after it.
            frameWanted_ = true;
            return;
        }
        // Nothing of that frame has gone out: the newest picture takes its place.
        console_.discardUnstartedPending();
        writer_.takeBackUpdate();
        // The writer is put back as it stood before that frame, with the picture it took as
        // shown then: a picture the resize has just thrown away stays thrown away, or a
        // picture the terminal cut would be taken as kept.
        if (thrownAway) writer_.invalidate();
    }
    frameWanted_ = false;
    writerCanTakeBack_ = false;
    const std::string bytes =
        writer_.update(cells_.data(), cursorColumn_, cursorRow_,
                       cursorLookFor(cursorTop_, cursorBottom_), terminalColumns_, terminalRows_);
    if (bytes.empty()) return;
    console_.send(bytes);
    writerCanTakeBack_ = console_.outputPending();
}

bool TerminalPlatform::applyResize() {
    resizeDueMs_ = -1;
    // Growing keeps the picture in place only where the terminal is known to keep it: on
    // an alternate screen (a main screen may pull lines back from its scrollback), when
    // the terminal did not shrink on the way (a shrink may have cut the picture), and for a
    // resize drawn at once: signals that come close together arrive as one, so a resize
    // held back among others may hide a shrink never seen.
    const bool kept = !description_.enterAltScreen.empty() && !resizeHeld_ &&
                      smallestColumns_ >= terminalColumns_ && smallestRows_ >= terminalRows_;
    if (!kept) writer_.invalidate();
    resizeHeld_ = false;
    terminalColumns_ = smallestColumns_ = resizedColumns_;
    terminalRows_ = smallestRows_ = resizedRows_;
    return kept;
}

void TerminalPlatform::writePending() {
    if (!console_.flushPending()) hangUp();
    if (!console_.outputPending()) writerCanTakeBack_ = false;
}

int TerminalPlatform::waitLimit(int timeoutMs) {
    int limit = timeoutMs;
    if (resizeDueMs_ >= 0) {
        const int untilDue = static_cast<int>(std::max<int64_t>(0, resizeDueMs_ - milliseconds()));
        limit = limit < 0 ? untilDue : std::min(limit, untilDue);
    }
    return limit;
}

// ---- input

void TerminalPlatform::readInput() {
    const std::string bytes = console_.readAvailable();
    if (console_.gone()) hangUp();
    if (!statusAnswered_ && bytes.find(statusAnswer) != std::string::npos) statusAnswered_ = true;
    if (!bytes.empty()) decoder_.feed(bytes, milliseconds());
    if (const auto due = decoder_.deadline(); due && milliseconds() >= *due) {
        decoder_.expire(milliseconds());
    }
    takeEvents();
}

void TerminalPlatform::takeEvents() {
    const Placement place = placePicture(terminalColumns_, terminalRows_);
    bool ring = false;
    while (std::optional<InputEvent> event = decoder_.takeEvent()) {
        switch (event->kind) {
            case InputEvent::Kind::key:
                // While the notice hides the form, nothing typed may act on it unseen
                // (Ctrl-C and Ctrl-Z are signals and still act).
                if (!place.fits) {
                    ring = true;
                    break;
                }
                keys_.push_back(event->key);
                break;
            case InputEvent::Kind::refused: ring = true; break;
            case InputEvent::Kind::mouse: {
                MouseTransition transition = event->mouse;
                const int column = event->column - place.left;
                const int row = event->row - place.top;
                const bool inside = place.fits && column >= 1 && column <= screenColumns &&
                                    row >= 1 && row <= screenRows;
                // A press or a wheel turn beside the picture (or while only the notice
                // shows) touches nothing; a release always lets go.
                const bool wheel = transition.kind == MouseTransition::Kind::wheelUp ||
                                   transition.kind == MouseTransition::Kind::wheelDown;
                if (!inside && (wheel || transition.kind == MouseTransition::Kind::press)) {
                    if (!place.fits && !wheel) ring = true;
                    break;
                }
                transition.column = static_cast<uint8_t>(std::clamp(column, 1, screenColumns));
                transition.row = static_cast<uint8_t>(std::clamp(row, 1, screenRows));
                driver_.push(transition);
                break;
            }
        }
    }
    // One bell for what the batch refused or dropped, however many bytes that was.
    if (ring) ringBell();
}

bool TerminalPlatform::inputReady() const { return !keys_.empty() || driver_.pending(); }

void TerminalPlatform::waitOnce(int timeoutMs) {
    int limit = waitLimit(timeoutMs);
    if (const auto due = decoder_.deadline()) {
        const int untilDue = static_cast<int>(std::max<int64_t>(0, *due - milliseconds()));
        limit = limit < 0 ? untilDue : std::min(limit, untilDue);
    }
    const short consoleEvents =
        static_cast<short>(POLLIN | (console_.outputPending() ? POLLOUT : 0));
    pollfd fds[2] = {{console_.fd(), consoleEvents, 0}, {terminal_signals::wakeFd(), POLLIN, 0}};
    const int ready = poll(fds, 2, limit);
    workSinceUs_ = microseconds();  // time spent waiting is no work on the input
    if (ready < 0) {
        handleSignals();  // EINTR: a signal came in
        return;
    }
    if ((fds[1].revents & POLLIN) != 0) handleSignals();
    if ((fds[0].revents & POLLOUT) != 0) writePending();
    if ((fds[0].revents & POLLIN) != 0) {
        readInput();  // at the end of the input of a terminal that has gone, hangs up
    } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        hangUp();
    } else {
        readInput();  // the ESC deadline passed: the lone ESC becomes the Esc key
    }
}

void TerminalPlatform::waitAfterIdle(int timeoutMs) {
    if (!idleHookDue_) {
        waitOnce(timeoutMs);
        idleHookDue_ = true;
        return;
    }
    const int settle = timeoutMs < 0 ? idleHookDelayMs : std::min(timeoutMs, idleHookDelayMs);
    const int64_t start = milliseconds();
    waitOnce(settle);
    // Input, a wake or a signal cut the pause short: the hook waits for the next one.
    if (inputReady() || wakePending_ || milliseconds() - start < settle) return;
    runIdleHook();
    idleHookDue_ = false;
}

void TerminalPlatform::hangUp() {
    // Closing the terminal window signals only the session leader; a program started
    // under nohup, or by a shell that ignores SIGHUP, learns it here, from the terminal.
    if (holdingSignals_) {
        terminal_signals::recordHangUp();
        return;
    }
    runHangUpHook();
    giveTerminalBack();
    flushConsoleText();
    std::_Exit(128 + SIGHUP);
}

bool TerminalPlatform::keyWaiting() {
    if (keys_.empty() && active_) readInput();
    return !keys_.empty();
}

KeyStroke TerminalPlatform::readKey() {
    while (keys_.empty()) {
        present();
        waitAfterIdle(-1);
    }
    // Input that keeps coming (a long paste) is shown as it is handled: a frame each time
    // inputFrameUs of work have gone into it since the last frame or the last wait.
    if (microseconds() - workSinceUs_ >= inputFrameUs) present();
    const KeyStroke key = keys_.front();
    keys_.pop_front();
    shift_ = key.shift;
    return key;
}

MouseStatus TerminalPlatform::mouseStatus() {
    if (!driver_.pending() && active_) readInput();
    return driver_.poll();
}

// ---- signals

void TerminalPlatform::handleSignals() {
    const PendingSignals pending = terminal_signals::take();
    if (pending.terminate == SIGINT || (pending.terminate != 0 && !holdingSignals_)) {
        // Ctrl-C is the user's own choice to abandon the review; the others are not.
        if (pending.terminate != SIGINT) runHangUpHook();
        giveTerminalBack();
        flushConsoleText();
        std::_Exit(128 + pending.terminate);
    }
    if (pending.stop && active_) {
        giveTerminalBack();
        // Stop for real, with the default action; the shell has its terminal meanwhile.
        std::signal(SIGTSTP, SIG_DFL);
        std::raise(SIGTSTP);
        terminal_signals::install();
        // The SIGCONT that woke us is this very resume: taken now, it does not set the
        // terminal up a second time.
        (void)terminal_signals::take();
        takeTerminal();  // set up again and redraw every cell
        return;
    }
    if (pending.resumed && active_) {
        // Continued after a stop we did not see coming: the shell may have reset the modes.
        takeTerminal();
        return;
    }
    if (pending.resized && active_) {
        // A resize after a quiet spell is drawn at once. Those that follow it within the
        // settling time are a window being dragged: drawn once the size has settled, each
        // of them starting the wait again, for the last size read.
        const int64_t now = milliseconds();
        const bool afterQuiet = resizeDueMs_ < 0 && now - lastResizeMs_ >= resizeSettleMs;
        lastResizeMs_ = now;
        console_.size(resizedColumns_, resizedRows_);
        // A second signal for the resize just drawn (a terminal that sets the pixel size
        // apart from the cells sends two): the size it finds is the one drawn, and there is
        // nothing to do.
        if (!afterQuiet && resizeDueMs_ < 0 && resizedColumns_ == terminalColumns_ &&
            resizedRows_ == terminalRows_) {
            return;
        }
        smallestColumns_ = std::min(smallestColumns_, resizedColumns_);
        smallestRows_ = std::min(smallestRows_, resizedRows_);
        // Back at the size drawn for: the terminal went through another size (its signals
        // came together), perhaps a smaller one that cut the picture.
        if (resizedColumns_ == terminalColumns_ && resizedRows_ == terminalRows_) {
            smallestColumns_ = smallestRows_ = 0;
        }
        resizeDueMs_ = afterQuiet ? now : now + resizeSettleMs;
        if (!afterQuiet) resizeHeld_ = true;
    }
}

// ---- time

int64_t TerminalPlatform::microseconds() {
    using namespace std::chrono;
    return duration_cast<std::chrono::microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t TerminalPlatform::milliseconds() {
    using namespace std::chrono;
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TerminalPlatform::wake() {
    wakePending_.store(true);
    terminal_signals::wakeWaiter();
}

bool TerminalPlatform::takeWake() {
    const bool pending = wakePending_.exchange(false);
    return std::exchange(woken_, false) || pending;
}

void TerminalPlatform::waitForInput(int timeoutMs) {
    present();
    const int64_t end = milliseconds() + timeoutMs;
    if (active_ && keys_.empty() && !driver_.pending()) readInput();
    while (!inputReady()) {
        if (wakePending_.exchange(false)) {
            woken_ = true;
            return;
        }
        int left = -1;
        if (timeoutMs >= 0) {
            left = static_cast<int>(end - milliseconds());
            if (left <= 0) return;
        }
        waitAfterIdle(left);
        // A key that came is handled before the next frame, which then shows its effect:
        // drawn now, the frame would show the picture from before the key.
        if (!inputReady()) present();
    }
}

void TerminalPlatform::sleepMs(int ms) {
    present();
    const int64_t end = milliseconds() + std::max(ms, 0);
    for (;;) {
        const int left = static_cast<int>(end - milliseconds());
        if (left <= 0) return;
        // Only signals, a settled resize and a terminal taking pending output wake the
        // sleep; keys wait in the terminal until it is over.
        pollfd fds[2] = {{terminal_signals::wakeFd(), POLLIN, 0}, {console_.fd(), POLLOUT, 0}};
        const nfds_t count = active_ && console_.outputPending() ? 2 : 1;
        const int limit = std::min(left, std::max(0, waitLimit(left)));
        const int ready = poll(fds, count, limit);
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) handleSignals();
        if (ready > 0 && count == 2 && fds[1].revents != 0) writePending();
        if (ready != 0 || resizeDueMs_ >= 0 || frameWanted_) present();
    }
}

// ---- speaker

void TerminalPlatform::tone(int hertz) {
    if (hertz <= 0) {
        silence();
        return;
    }
    // A sound of several tones (the two-tone bleep) rings the bell once.
    if (!soundOn_ && active_) ringBell();
    soundOn_ = true;
}

void TerminalPlatform::silence() { soundOn_ = false; }

void TerminalPlatform::ringBell() {
    // Queued behind a frame still on its way, never waited for: a slow link must not hold
    // up the keys. The frame it follows can no longer be replaced, or the bell would go too.
    console_.send(description_.ringBell);
    writerCanTakeBack_ = false;
}

// ---- operating system

CalendarDate TerminalPlatform::today() { return localToday(); }
