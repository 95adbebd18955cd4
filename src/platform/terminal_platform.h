// The platform on a real terminal: the controlling terminal /dev/tty described by terminfo,
// our own cell writer and our own input decoder.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input_decoder.h"
#include "platform/mouse_driver.h"
#include "platform/platform.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_console.h"
#include "platform/terminal_description.h"
#include "platform/terminal_glyphs.h"
#include "platform/terminal_writer.h"

class TerminalPlatform : public Platform {
public:
    // Takes the terminal: its modes, the alternate screen and the mouse. Answers nullptr and
    // the reason in error when there is no terminal to take (the caller prints it on
    // standard error and exits with a non-zero status).
    static std::unique_ptr<TerminalPlatform> open(std::string& error);
    ~TerminalPlatform() override;  // gives the terminal back, then writes the console text
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    // Video.
    uint8_t* videoCells() override { return cells_.data(); }
    bool colourDisplay() override { return colours_ != ColourSupport::monochrome; }
    int textRows() override { return screenRows; }
    int characterHeight() override { return 16; }
    void resetTo25Rows() override {}
    void setCursorPosition(int column, int row) override;
    int cursorColumn() override { return cursorColumn_; }
    int cursorRow() override { return cursorRow_; }
    void setCursorShape(int top, int bottom) override;
    int cursorTop() override { return cursorTop_; }
    int cursorBottom() override { return cursorBottom_; }
    void present() override;

    // Keyboard.
    bool enhancedKeyboard() override { return true; }
    bool keyWaiting() override;
    KeyStroke readKey() override;
    uint8_t shiftState() override { return shift_; }

    // Mouse driver.
    bool mousePresent() override { return true; }
    int mouseButtons() override { return 3; }
    // The terminal shows its own pointer.
    void setPointerVisible(bool) override {}
    MouseStatus mouseStatus() override;
    ButtonCount pressInfo(int button) override { return driver_.pressInfo(button); }
    ButtonCount releaseInfo(int button) override { return driver_.releaseInfo(button); }
    void releaseButtons() override { driver_.releaseHeld(); }

    // Time.
    int64_t milliseconds() override;
    void waitForInput(int timeoutMs) override;
    void wake() override;
    bool takeWake() override;
    void sleepMs(int ms) override;

    // Speaker.
    void tone(int hertz) override;
    void silence() override;

    // Operating system.
    CalendarDate today() override;
    void consoleWrite(std::string_view text) override { consoleText_ += text; }
    std::size_t largestFreeBlock() override { return std::size_t{1} << 30; }
    void leaveScreen() override;
    void holdEndingSignals() override { holdingSignals_ = true; }
    int heldSignal() override;
    [[noreturn]] void endProgram(int status) override;

private:
    TerminalPlatform(TerminalConsole console, TerminalDescription description,
                     LocaleEncoding encoding);

    void takeTerminal();
    void giveTerminalBack();
    void flushConsoleText();
    // Sends the cells and the cursor to the terminal: what changed since the last frame.
    // Holds back while the terminal's size is still changing, and while an earlier frame is
    // still going out (then the newest picture follows once the terminal takes more).
    void draw();
    // The size the terminal settled on becomes the one the picture is drawn for. Answers
    // whether the terminal kept the picture (false: it is thrown away and drawn whole).
    bool applyResize();
    // How long a wait may last before a held-back resize or a frame needs attention: the
    // smaller of timeoutMs (negative: no limit) and the resize's settling time.
    int waitLimit(int timeoutMs);
    // Writes more of the pending output when the terminal takes it.
    void writePending();
    // The terminal's bell, for a sound or for input refused.
    void ringBell();
    // Reads what the terminal has and turns it into keys and mouse reports.
    void readInput();
    void takeEvents();
    // Acts on the signals that came in (stop, resume, resize, terminate).
    void handleSignals();
    // Blocks until the terminal or a signal has something, or timeoutMs passes (negative:
    // no limit); the decoder's ESC deadline cuts the wait short.
    void waitOnce(int timeoutMs);
    // waitOnce, but once the program has handled something, the first idleHookDelayMs of the
    // wait come first: when they pass with nothing new, the idle hook runs and this returns
    // (the caller waits again). A burst of keys or a paste does not pay for the hook batch
    // by batch; a pause does, once.
    void waitAfterIdle(int timeoutMs);
    bool inputReady() const;
    static int64_t microseconds();  // the steady clock, finer than milliseconds()
    // The terminal has gone: give back what can be given and end as a hang-up would (only
    // recorded while the ending signals are held).
    void hangUp();
    std::string emergencyRestoreBytes() const;

    // What the program handled since the idle hook last ran (at the start: nothing yet).
    bool idleHookDue_ = true;

    TerminalConsole console_;
    TerminalDescription description_;
    ColourSupport colours_;
    GlyphTable glyphs_;
    FrameWriter writer_;
    InputDecoder decoder_;
    MouseDriver driver_;
    std::deque<KeyStroke> keys_;
    std::array<uint8_t, screenCellBytes> cells_{};
    int terminalColumns_ = 80;
    int terminalRows_ = 25;
    int cursorColumn_ = 1;
    int cursorRow_ = 1;
    int cursorTop_ = 13;
    int cursorBottom_ = 14;
    uint8_t shift_ = 0;
    // A resize within this long of the one before is applied once the size has stayed the
    // same this long: a window being dragged sends a storm of them, and only the last size
    // needs a picture. The first one of a storm is drawn at once.
    static constexpr int resizeSettleMs = 40;
    int64_t resizeDueMs_ = -1;  // when the latest size counts as settled; -1: no resize waits
    int64_t lastResizeMs_ = INT64_MIN / 2;  // when the latest resize came in
    bool resizeHeld_ = false;               // the waiting resize followed another closely
    // While keys keep coming, a frame is drawn once this much work has gone into them, then
    // the rest of the queue is handled: the check comes before each key, which takes far
    // less than the millisecond left, so no more than 16 ms of input (a frame of a 60 Hz
    // display) is handled between two frames.
    static constexpr int64_t inputFrameUs = 15000;
    int64_t workSinceUs_ = 0;  // the last frame or the end of the last wait
    int resizedColumns_ = 80;  // the latest size read
    int resizedRows_ = 25;
    int smallestColumns_ = 80;  // the smallest size seen since the picture was drawn
    int smallestRows_ = 25;
    // The frame still wholly pending can be taken back from the writer, so a newer picture
    // can take its place.
    bool writerCanTakeBack_ = false;
    bool frameWanted_ = false;     // a picture waits for the pending output to go out
    bool statusAnswered_ = false;  // the terminal answered the status request at start
    bool active_ = false;          // the terminal is set up as ours
    // A wake asked for from another thread, not yet seen by a wait; and one a wait has seen
    // and returned for, not yet taken.
    std::atomic<bool> wakePending_{false};
    bool woken_ = false;
    bool soundOn_ = false;         // one bell per sound: a tone sequence rings once
    bool holdingSignals_ = false;  // SIGHUP, SIGTERM and a lost terminal wait for the report
    std::string consoleText_;
};
