/*
 * Keeps the button and cell state of the pointer as the last poll found it. status() takes a
 * report from the platform and updates the cell, the held buttons and the press serial, while
 * position() and inArea() only read what it stored. waitForReport() passes the time between polls,
 * and waitForRelease() alternates the two until the buttons are up.
 */
#include "input/mouse.h"

#include <algorithm>

GlobalObject<Mouse> mouse;

namespace {

// While a keystroke is waiting, the wait for a mouse report is cut into steps this long.
constexpr int keyWaitingStepMs = 20;

uint8_t heldBits(const MouseStatus& s) {
    return static_cast<uint8_t>((s.left ? 1 : 0) | (s.right ? 2 : 0) | (s.middle ? 4 : 0));
}

}  // namespace

Mouse::Mouse() {
    present_ = platform().mousePresent();
    if (present_) {
        driverInterrupt_ = 0x33;
        buttonCount_ = static_cast<uint8_t>(std::clamp(platform().mouseButtons(), 0, 255));
        // Starting up leaves the pointer hidden, whatever an earlier run left behind.
        platform().setPointerVisible(false);
    }
}

void Mouse::show() {
    if (!present_ || visible_) return;
    platform().setPointerVisible(true);
    visible_ = true;
}

void Mouse::hide() {
    if (!present_ || !visible_) return;
    platform().setPointerVisible(false);
    visible_ = false;
}

void Mouse::position(uint8_t& column, uint8_t& row) const {
    if (!present_) return;
    column = column_;
    row = row_;
}

MouseStatus Mouse::status() {
    if (!present_) return MouseStatus{};
    const MouseStatus s = platform().mouseStatus();
    column_ = s.column;
    row_ = s.row;
    const uint8_t held = heldBits(s);
    // Only buttons that were up at the last poll count: going from mask 1 to 3 adds one, going
    // from 3 back to 1 adds none.
    if ((held & ~heldButtons_) != 0) ++pressSerial_;
    heldButtons_ = held;
    if (s.fresh) lastReportMs_ = platform().milliseconds();
    if (held == 0) keyWaitingSinceMs_ = -1;
    return s;
}

bool Mouse::inArea(int x1, int y1, int x2, int y2) const {
    return present_ && visible_ && x1 <= column_ && column_ <= x2 && y1 <= row_ && row_ <= y2;
}

ButtonCount Mouse::pressInfo(int button) {
    if (!present_) return ButtonCount{};
    return platform().pressInfo(button);
}

ButtonCount Mouse::releaseInfo(int button) {
    if (!present_) return ButtonCount{};
    return platform().releaseInfo(button);
}

void Mouse::waitForReport(int timeoutMs) {
    if (!platform().keyWaiting()) {
        keyWaitingSinceMs_ = -1;
        platform().waitForInput(timeoutMs);
        return;
    }
    int step = timeoutMs < 0 ? keyWaitingStepMs : std::min(timeoutMs, keyWaitingStepMs);
    if (present_ && heldButtons_ != 0) {
        const int64_t now = platform().milliseconds();
        if (keyWaitingSinceMs_ < 0) keyWaitingSinceMs_ = now;
        // The later time counts, so a mouse report restarts the wait: a key seen at 1000 and a
        // report at 1200 end the hold at 1700.
        const int64_t holdEnds = std::max(keyWaitingSinceMs_, lastReportMs_) + lostReleaseMs;
        if (now >= holdEnds) {
            keyWaitingSinceMs_ = -1;
            platform().releaseButtons();
            return;
        }
        // Never sleeps past the end of the hold: with 5 ms left the step is 5, not 20.
        step = static_cast<int>(std::min<int64_t>(step, holdEnds - now));
    }
    platform().sleepMs(step);
}

void Mouse::waitForRelease() {
    if (!present_) return;
    for (;;) {
        const MouseStatus s = status();
        if (heldBits(s) == 0) break;
        // After a fresh report another may already be queued, so it polls again without waiting.
        if (!s.fresh) waitForReport();
    }
    releaseInfo(buttonLeft);
    releaseInfo(buttonRight);
    if (buttonCount_ > 2) releaseInfo(buttonMiddle);
}
