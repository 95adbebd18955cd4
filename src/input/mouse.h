// The pointer device for a text screen: whether there is one, its buttons, the shown/hidden
// flag that lets several layers hide and re-show the pointer in pairs, and the button state
// in text cells.
#pragma once

#include <cstdint>

#include "platform/global_object.h"
#include "platform/platform.h"

class Mouse {
public:
    // Detects the mouse on the installed platform; the pointer starts hidden.
    Mouse();

    bool present() const { return present_; }
    uint8_t buttonCount() const { return buttonCount_; }
    bool visible() const { return visible_; }
    uint8_t driverInterrupt() const { return driverInterrupt_; }

    void show();
    void hide();

    // The pointer cell as the latest status poll left it; unchanged outputs without a mouse.
    // It does not poll the platform: each poll applies one queued report, and only the
    // readers of input (getKey, a drag, waitForRelease) may take reports off the queue.
    void position(uint8_t& column, uint8_t& row) const;
    // Buttons held and the pointer cell; applies at most one waiting report. Without a
    // mouse: nothing held, cell (1, 1).
    MouseStatus status();
    // Whether the pointer is shown and its cell lies in the rectangle (inclusive).
    bool inArea(int x1, int y1, int x2, int y2) const;
    // Presses or releases of button 0 (left), 1 (right) or 2 (middle) since the last such
    // call, with the cell of the last one; reading clears the count.
    ButtonCount pressInfo(int button);
    ButtonCount releaseInfo(int button);
    // Returns once no button is held, then forgets the releases, so that the click that
    // just acted is not counted towards a double-click.
    void waitForRelease();

    // How many times a status poll has seen a button go down that was up at the poll
    // before, so that a reader can tell a new press from a button still held.
    uint32_t pressSerial() const { return pressSerial_; }
    // Waits for the next input, at most timeoutMs (negative: no limit), between two polls
    // that saw nothing new. While a keystroke waits the platform's wait would return at once,
    // so then it sleeps a short step instead of spinning. A keystroke always gets through:
    // once one has waited lostReleaseMs while a button stays held and no mouse report has
    // come, the hold ends as its release would (the terminal lost it), and the next poll
    // sees the button up.
    void waitForReport(int timeoutMs = -1);

    static constexpr int lostReleaseMs = 500;

private:
    bool present_ = false;
    uint8_t buttonCount_ = 0;
    uint8_t driverInterrupt_ = 0;
    bool visible_ = false;
    uint8_t column_ = 1;
    uint8_t row_ = 1;
    uint8_t heldButtons_ = 0;
    uint32_t pressSerial_ = 0;
    // When a status poll last applied a mouse report, and since when a keystroke has been
    // seen waiting while a button is held (-1: none).
    int64_t lastReportMs_ = 0;
    int64_t keyWaitingSinceMs_ = -1;
};

extern GlobalObject<Mouse> mouse;
