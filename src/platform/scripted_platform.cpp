/*
 * Plays scripted input to the program against a simulated clock. Script calls stamp keys and mouse
 * reports with scriptTime_ and queue them; the program's calls compare those stamps with now and
 * take what is due. Mouse reports pass through driver_ first, while keys come straight off their
 * queue. waitForInput moves now to the next event, wake or timeout, and readKey moves it too when
 * the key lies ahead. When there is nothing left to wait for, scriptExhausted ends the run with an
 * exception.
 */
#include "platform/scripted_platform.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <utility>

// Codes 1 to 255 go into the stroke's first field, codes 256 to 511 into the second with 256 taken
// off. Code 0 and codes above 511 throw.
KeyStroke strokeForKey(uint16_t keyCode) {
    switch (keyCode) {
        case 8: return {8, 0x0E, 0};
        case 9: return {9, 0x0F, 0};
        case 13: return {13, 0x1C, 0};
        case 27: return {27, 0x01, 0};
        default: break;
    }
    if (keyCode >= 1 && keyCode <= 255) return {static_cast<uint8_t>(keyCode), 0, 0};
    // The keypad adjustment adds 80, 100 or 120 to Home … Del for Alt, Shift and Ctrl.
    struct Adjusted {
        uint16_t first;
        int offset;
        uint8_t shift;
    };
    // Tested before the general 256 to 511 range, which would otherwise take these codes and lose
    // the shift state. 427 - 100 - 256 and 447 - 120 - 256 both give 71.
    constexpr Adjusted adjusted[] = {{427, 100, shiftLeft}, {447, 120, shiftCtrl}};
    for (const auto& a : adjusted) {
        if (keyCode >= a.first && keyCode <= a.first + 12) {
            return {0, static_cast<uint8_t>(keyCode - a.offset - 256), a.shift};
        }
    }
    if (keyCode >= 407 && keyCode <= 419) {
        return {0, static_cast<uint8_t>(keyCode - 80 - 256), shiftAlt};
    }
    if (keyCode >= 256 && keyCode <= 511) return {0, static_cast<uint8_t>(keyCode - 256), 0};
    throw std::invalid_argument("no keystroke gives key code " + std::to_string(keyCode));
}

ScriptedPlatform::ScriptedPlatform() {
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
        cells_[i] = ' ';
        cells_[i + 1] = 0x07;
    }
}

void ScriptedPlatform::key(uint16_t keyCode) { stroke(strokeForKey(keyCode)); }

void ScriptedPlatform::keys(std::string_view text) {
    // The cast keeps a char above 0x7F from sign-extending into a huge key code. A NUL in the text
    // makes strokeForKey throw.
    for (const char c : text) key(static_cast<uint8_t>(c));
}

void ScriptedPlatform::stroke(KeyStroke keyStroke) {
    keyQueue_.push_back({scriptTime_, keyStroke});
}

void ScriptedPlatform::paste(std::string_view text) {
    // The counter wraps from 65535 to 0, and 0 is skipped so that it does not number a paste.
    if (++pasteNumber_ == 0) pasteNumber_ = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<uint8_t>(text[i]);
        // Must look at the byte before LF is turned into CR below; otherwise "\n\n" would pass for
        // one CR LF pair and lose an Enter.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (c == '\n') c = '\r';
        if (c < 0x20 && c != '\r' && c != '\t') continue;
        if (c == 0x7F) continue;
        KeyStroke s = strokeForKey(c);
        s.paste = pasteNumber_;
        stroke(s);
    }
}

void ScriptedPlatform::addMouse(MouseTransition::Kind kind, int column, int row, int button) {
    MouseTransition t{kind, button, static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
    mouseQueue_.push_back({scriptTime_, t});
}

void ScriptedPlatform::press(int column, int row, int button) {
    addMouse(MouseTransition::Kind::press, column, row, button);
}

void ScriptedPlatform::release(int column, int row, int button) {
    addMouse(MouseTransition::Kind::release, column, row, button);
}

void ScriptedPlatform::moveTo(int column, int row) {
    addMouse(MouseTransition::Kind::move, column, row, buttonLeft);
}

void ScriptedPlatform::click(int column, int row, int button) {
    press(column, row, button);
    release(column, row, button);
}

void ScriptedPlatform::wheel(int column, int row, int notches) {
    const auto kind =
        notches < 0 ? MouseTransition::Kind::wheelUp : MouseTransition::Kind::wheelDown;
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        addMouse(kind, column, row, buttonLeft);
    }
}

bool ScriptedPlatform::scriptDone() const {
    // Wakes still queued do not count as script left over.
    return keyQueue_.empty() && mouseQueue_.empty() && !driver_.pending();
}

void ScriptedPlatform::setMouse(bool present, int buttons) {
    mousePresent_ = present;
    mouseButtons_ = buttons;
}

uint8_t ScriptedPlatform::charAt(int column, int row) const {
    if (column < 1 || column > screenColumns || row < 1 || row > screenRows) return 0;
    // Two bytes per cell, character first: column 3 of row 1 is cell 2, so its character is byte 4
    // and its attribute byte 5.
    return cells_[static_cast<std::size_t>(((row - 1) * screenColumns + column - 1) * 2)];
}

uint8_t ScriptedPlatform::attrAt(int column, int row) const {
    if (column < 1 || column > screenColumns || row < 1 || row > screenRows) return 0;
    return cells_[static_cast<std::size_t>(((row - 1) * screenColumns + column - 1) * 2 + 1)];
}

std::string ScriptedPlatform::rowText(int row, int fromColumn, int toColumn) const {
    std::string text;
    for (int column = fromColumn; column <= toColumn; ++column) {
        // A position off the screen adds a NUL, so the text keeps one char per column asked for.
        text += static_cast<char>(charAt(column, row));
    }
    return text;
}

std::vector<std::string> ScriptedPlatform::rows(int fromColumn, int fromRow, int toColumn,
                                                int toRow) const {
    std::vector<std::string> result;
    for (int row = fromRow; row <= toRow; ++row)
        result.push_back(rowText(row, fromColumn, toColumn));
    return result;
}

void ScriptedPlatform::setCursorPosition(int column, int row) {
    cursorColumn_ = column;
    cursorRow_ = row;
}

void ScriptedPlatform::setCursorShape(int top, int bottom) {
    cursorTop_ = top;
    cursorBottom_ = bottom;
}

bool ScriptedPlatform::keyWaiting() { return !keyQueue_.empty() && keyQueue_.front().at <= now; }

KeyStroke ScriptedPlatform::readKey() {
    if (keyQueue_.empty()) scriptExhausted("the program read a key the script does not hold");
    // A key still ahead pulls the clock forward to its time; one already due leaves the clock
    // alone.
    now = std::max(now, keyQueue_.front().at);
    const KeyStroke result = keyQueue_.front().keyStroke;
    keyQueue_.pop_front();
    shift_ = result.shift;
    return result;
}

void ScriptedPlatform::deliverDueMouse() {
    while (!mouseQueue_.empty() && mouseQueue_.front().at <= now) {
        driver_.push(mouseQueue_.front().transition);
        mouseQueue_.pop_front();
    }
}

MouseStatus ScriptedPlatform::mouseStatus() {
    // Without a mouse the queued reports stay where they are, so scriptDone remains false while
    // there are some.
    if (!mousePresent_) return MouseStatus{};
    deliverDueMouse();
    return driver_.poll();
}

void ScriptedPlatform::releaseButtons() {
    ++buttonsLetGo;
    driver_.releaseHeld();
}

int64_t ScriptedPlatform::nextEventTime() const {
    int64_t next = -1;
    if (!keyQueue_.empty()) next = keyQueue_.front().at;
    if (mousePresent_ && !mouseQueue_.empty()) {
        const int64_t at = mouseQueue_.front().at;
        if (next < 0 || at < next) next = at;
    }
    return next;
}

void ScriptedPlatform::wakeUpAt(int64_t at) {
    // Keeps the queue sorted whatever order the wakes are added in, since waitForInput looks only
    // at the front. Equal times stay separate wakes.
    wakeQueue_.insert(std::upper_bound(wakeQueue_.begin(), wakeQueue_.end(), at), at);
}

void ScriptedPlatform::wake() {
    RealWake& w = *realWake_;
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // waiter's test of the flag and its going to sleep.
        const std::lock_guard lock(w.mutex);
        w.pending.store(true);
    }
    w.signal.notify_all();
}

bool ScriptedPlatform::takeWake() {
    // Cleared in its own statement: inside the || below it would be skipped when woken_ is set,
    // and the same wake would be reported twice.
    const bool pending = realWake_->pending.exchange(false);
    return std::exchange(woken_, false) || pending;
}

void ScriptedPlatform::waitForInput(int timeoutMs) {
    present();
    if (keyWaiting() || (mousePresent_ && driver_.pending())) return;
    // Consumes one wake, a real one before a queued one, and leaves woken_ set for takeWake to
    // report.
    const auto woken = [&] {
        if (realWake_->pending.exchange(false)) return woken_ = true;
        if (!wakeQueue_.empty() && wakeQueue_.front() <= now) {
            wakeQueue_.pop_front();
            return woken_ = true;
        }
        return false;
    };
    if (woken()) return;
    // Waits in real time only; now stays put, and the wait ends early once a worker sets the flag.
    if (realWakeWaitMs_ > 0) {
        RealWake& w = *realWake_;
        std::unique_lock lock(w.mutex);
        w.signal.wait_for(lock, std::chrono::milliseconds(realWakeWaitMs_),
                          [&] { return w.pending.load(); });
        lock.unlock();
        if (woken()) return;
    }
    int64_t next = nextEventTime();
    // Catches mouse reports that are due but not yet handed to driver_, which mouseStatus does.
    if (next >= 0 && next <= now) return;
    if (!wakeQueue_.empty() && (next < 0 || wakeQueue_.front() < next)) next = wakeQueue_.front();
    runIdleHook();
    if (next < 0 && timeoutMs < 0) {
        scriptExhausted("the program waits for input the script does not hold");
    }
    // With now at 3600000 and a timeout of 500, an event at 3600200 stops the clock there, while
    // one at 3600700 leaves it at 3600500. A negative timeout gets here only with an event or wake
    // ahead.
    if (timeoutMs < 0 || (next >= 0 && next < now + timeoutMs)) {
        now = next;
    } else {
        now += timeoutMs;
    }
    // The clock may just have reached a queued wake; this takes it off the queue and records it.
    woken();
}

void ScriptedPlatform::sleepMs(int ms) {
    present();
    if (ms > 0) now += ms;
}

void ScriptedPlatform::tone(int hertz) {
    ++bells;
    tones.emplace_back(now, hertz);
}

void ScriptedPlatform::silence() { tones.emplace_back(now, 0); }

void ScriptedPlatform::scriptExhausted(const std::string& what) {
    if (signalAtEnd_ == 0) throw ScriptExhausted(what);
    // Cleared before the hook runs, so if the hook itself waits past the script's end, that throws
    // ScriptExhausted instead of running the hook again.
    const int signalNumber = std::exchange(signalAtEnd_, 0);
    if (signalNumber != SIGINT) runHangUpHook();
    leaveScreen();
    throw ProgramEnded{128 + signalNumber};
}
