// The platform of the tests: no terminal, a script of keystrokes and mouse reports, and a
// clock that moves only when the program waits or sleeps, so timing rules are exact.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/mouse_driver.h"
#include "platform/platform.h"

// Thrown by endProgram, so a test can catch the end of the program and its status.
struct ProgramEnded {
    int status;
};

// Thrown when the program waits for input the script does not hold.
class ScriptExhausted : public std::runtime_error {
public:
    explicit ScriptExhausted(const std::string& what) : std::runtime_error(what) {}
};

// The keystroke that gives a KeyCode, with the shift state that the keypad adjustment
// expects for the adjusted codes (Alt-Home 407 is Home with Alt held, and so on).
KeyStroke strokeForKey(uint16_t keyCode);

class ScriptedPlatform : public Platform {
public:
    ScriptedPlatform();

    // The script. Events become available at the script time current when they are added;
    // pause moves that time on.
    void pause(int ms) { scriptTime_ += ms; }
    void key(uint16_t keyCode);
    void keys(std::string_view text);  // one keystroke per character
    void stroke(KeyStroke keyStroke);
    // Text pasted as the terminal's decoder gives it: one keystroke per character marked
    // with a new paste number, each line break (CR, LF, CR LF) as Enter and each Tab as Tab;
    // other control characters are left out.
    void paste(std::string_view text);
    void press(int column, int row, int button = buttonLeft);
    void release(int column, int row, int button = buttonLeft);
    void moveTo(int column, int row);
    void click(int column, int row, int button = buttonLeft);  // press and release together
    // The wheel turned over the cell: notches below 0 up, above 0 down.
    void wheel(int column, int row, int notches);
    // A worker's wake at this point of the script: the wait then in progress returns (the
    // clock moved to it) as Platform::wake would make it.
    void wakeUp() { wakeUpAt(scriptTime_); }
    // The same at a time of the clock (a worker's progress, as a stand-in schedules it).
    void wakeUpAt(int64_t at);
    // For a test with a real worker: before a wait moves the clock on, it waits up to `ms`
    // of real time for the worker's wake (so the worker's work takes no scripted time).
    void setRealWakeWait(int ms) { realWakeWaitMs_ = ms; }
    bool scriptDone() const;
    // When the program waits for input past the end of the script, this signal ends it as
    // the terminal does: the hang-up hook (not for SIGINT), the screen left, then
    // ProgramEnded with 128 + the signal. SIGHUP stands for a lost terminal too. Of several,
    // the first is acted on, as the terminal backend does.
    void signalAtEnd(int signalNumber) {
        if (signalAtEnd_ == 0) signalAtEnd_ = signalNumber;
    }

    // A SIGHUP or SIGTERM that comes once the program holds the ending signals (while the
    // report is written): heldSignal() answers it from then on.
    void signalWhileHeld(int signalNumber) { signalWhileHeld_ = signalNumber; }

    // Settings.
    void setColour(bool colour) { colour_ = colour; }
    void setRows(int rows) { rows_ = rows; }
    void setMouse(bool present, int buttons = 3);
    void setLargestFreeBlock(std::size_t bytes) { freeBlock_ = bytes; }
    void setToday(CalendarDate date) { date_ = date; }

    // Reading the screen back.
    uint8_t charAt(int column, int row) const;
    uint8_t attrAt(int column, int row) const;
    std::string rowText(int row, int fromColumn = 1, int toColumn = screenColumns) const;
    std::vector<std::string> rows(int fromColumn, int fromRow, int toColumn, int toRow) const;

    // What the program did.
    std::string consoleText;
    int bells = 0;
    int buttonsLetGo = 0;                        // calls of releaseButtons
    std::vector<std::pair<int64_t, int>> tones;  // (time in ms, hertz; 0 for silence)
    int presents = 0;
    bool screenLeft = false;
    bool holdingSignals = false;
    bool pointerVisible = false;

    // Platform.
    uint8_t* videoCells() override { return cells_.data(); }
    bool colourDisplay() override { return colour_; }
    int textRows() override { return rows_; }
    int characterHeight() override { return 16; }
    void resetTo25Rows() override { rows_ = 25; }
    void setCursorPosition(int column, int row) override;
    int cursorColumn() override { return cursorColumn_; }
    int cursorRow() override { return cursorRow_; }
    void setCursorShape(int top, int bottom) override;
    int cursorTop() override { return cursorTop_; }
    int cursorBottom() override { return cursorBottom_; }
    void present() override { ++presents; }
    bool enhancedKeyboard() override { return true; }
    bool keyWaiting() override;
    KeyStroke readKey() override;
    uint8_t shiftState() override { return shift_; }
    bool mousePresent() override { return mousePresent_; }
    int mouseButtons() override { return mousePresent_ ? mouseButtons_ : 0; }
    void setPointerVisible(bool visible) override { pointerVisible = visible; }
    MouseStatus mouseStatus() override;
    ButtonCount pressInfo(int button) override { return driver_.pressInfo(button); }
    ButtonCount releaseInfo(int button) override { return driver_.releaseInfo(button); }
    void releaseButtons() override;
    int64_t milliseconds() override { return now; }
    void waitForInput(int timeoutMs) override;
    void sleepMs(int ms) override;
    void wake() override;
    bool takeWake() override;
    void tone(int hertz) override;
    void silence() override;
    CalendarDate today() override { return date_; }
    void consoleWrite(std::string_view text) override { consoleText += text; }
    std::size_t largestFreeBlock() override { return freeBlock_; }
    void leaveScreen() override { screenLeft = true; }
    void holdEndingSignals() override { holdingSignals = true; }
    int heldSignal() override { return holdingSignals ? signalWhileHeld_ : 0; }
    [[noreturn]] void endProgram(int status) override { throw ProgramEnded{status}; }

    // The clock starts an hour into the day, clear of the first double-click interval.
    int64_t now = 3600 * 1000;

private:
    struct TimedKey {
        int64_t at;
        KeyStroke keyStroke;
    };
    struct TimedMouse {
        int64_t at;
        MouseTransition transition;
    };

    void addMouse(MouseTransition::Kind kind, int column, int row, int button);
    void deliverDueMouse();
    int64_t nextEventTime() const;  // -1 when the script holds nothing more
    // The script has run out: a signal set with signalAtEnd ends the program, else throws.
    [[noreturn]] void scriptExhausted(const std::string& what);

    std::array<uint8_t, screenCellBytes> cells_{};
    std::deque<TimedKey> keyQueue_;
    std::deque<TimedMouse> mouseQueue_;
    std::deque<int64_t> wakeQueue_;  // script times of wakeUp()
    // Real wakes, from another thread (shared, so a platform can still be assigned afresh).
    struct RealWake {
        std::mutex mutex;
        std::condition_variable signal;
        std::atomic<bool> pending{false};
    };
    std::shared_ptr<RealWake> realWake_ = std::make_shared<RealWake>();
    bool woken_ = false;
    int realWakeWaitMs_ = 0;
    MouseDriver driver_;
    int64_t scriptTime_ = now;
    bool colour_ = true;
    int rows_ = screenRows;
    bool mousePresent_ = true;
    int mouseButtons_ = 3;
    std::size_t freeBlock_ = std::size_t{1} << 30;
    CalendarDate date_{1997, 12, 25};
    uint8_t shift_ = 0;
    uint16_t pasteNumber_ = 0;
    int signalAtEnd_ = 0;
    int signalWhileHeld_ = 0;
    int cursorColumn_ = 1;
    int cursorRow_ = 1;
    int cursorTop_ = 13;
    int cursorBottom_ = 14;
};
