// The services the toolkit needs from the PC: the text display, the keyboard, the mouse
// driver, the speaker and a few operating-system calls. One Platform is installed at a
// time; the terminal backend in the program, the scripted one in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// The visible screen is always 80 columns by 25 rows of two-byte cells.
inline constexpr int screenColumns = 80;
inline constexpr int screenRows = 25;
inline constexpr int screenCellBytes = screenColumns * screenRows * 2;

// One keystroke as the PC keyboard service reports it, with the modifier keys that were
// held while it was typed (the BIOS shift-state bits below). A terminal also brackets
// pasted text: `paste` numbers the paste a keystroke came in (from 1, wrapping past 0), and
// is 0 for a key typed.
struct KeyStroke {
    uint8_t character = 0;
    uint8_t scan = 0;
    uint8_t shift = 0;
    uint16_t paste = 0;
};

// Bits of the shift-state byte.
inline constexpr uint8_t shiftRight = 0x01;
inline constexpr uint8_t shiftLeft = 0x02;
inline constexpr uint8_t shiftCtrl = 0x04;
inline constexpr uint8_t shiftAlt = 0x08;

// Driver button numbers.
inline constexpr int buttonLeft = 0;
inline constexpr int buttonRight = 1;
inline constexpr int buttonMiddle = 2;

// What the mouse driver's status call reports. `fresh` is true when this very poll applied
// a new press, release or motion, so a caller can tell a held button from a new event;
// `wheel` is the notch of the wheel this poll applied: -1 up (away from the user), 1 down.
struct MouseStatus {
    bool left = false;
    bool right = false;
    bool middle = false;
    uint8_t column = 1;
    uint8_t row = 1;
    bool fresh = false;
    int8_t wheel = 0;
};

// Press or release count of one button since the last such call, and where the last one was.
struct ButtonCount {
    uint8_t count = 0;
    uint8_t column = 1;
    uint8_t row = 1;
};

struct CalendarDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Video. The grid is screenColumns x screenRows cells, character byte then attribute,
    // row by row; the toolkit reads and writes it directly and present() shows it.
    virtual uint8_t* videoCells() = 0;
    virtual bool colourDisplay() = 0;
    virtual int textRows() = 0;
    virtual int characterHeight() = 0;  // scan lines of one character cell
    virtual void resetTo25Rows() = 0;
    virtual void setCursorPosition(int column, int row) = 0;  // 1-based, whole screen
    virtual int cursorColumn() = 0;
    virtual int cursorRow() = 0;
    virtual void setCursorShape(int top, int bottom) = 0;  // scan lines; (0, 0) hides it
    virtual int cursorTop() = 0;
    virtual int cursorBottom() = 0;
    virtual void present() = 0;

    // Keyboard. readKey blocks until a keystroke is there; shiftState is that of the
    // keystroke read last.
    virtual bool enhancedKeyboard() = 0;
    virtual bool keyWaiting() = 0;
    virtual KeyStroke readKey() = 0;
    virtual uint8_t shiftState() = 0;

    // Mouse driver.
    virtual bool mousePresent() = 0;
    virtual int mouseButtons() = 0;
    virtual void setPointerVisible(bool visible) = 0;
    virtual MouseStatus mouseStatus() = 0;
    virtual ButtonCount pressInfo(int button) = 0;
    virtual ButtonCount releaseInfo(int button) = 0;
    // Lets go of the buttons held, as their release reports would: for a release the
    // terminal lost (outside the window, a focus change), so a waiting key is not held up.
    virtual void releaseButtons() = 0;

    // Time. milliseconds is monotonic; ticks counts 18.2 Hz clock ticks from it.
    virtual int64_t milliseconds() = 0;
    int32_t ticks() { return static_cast<int32_t>(milliseconds() * 182 / 10000); }
    // Both present the screen first. waitForInput returns when a key or a mouse report is
    // there or after timeoutMs (negative: no limit).
    virtual void waitForInput(int timeoutMs) = 0;
    virtual void sleepMs(int ms) = 0;
    // From any thread (a worker that has something new to show), and async-signal-safe:
    // the wait for input in progress, or the next one, returns at once, so the program
    // draws what is new and goes back to sleep in the kernel; no one polls for it.
    virtual void wake() = 0;
    // On the waiting thread: whether a wake came since the last call, which clears it (the
    // keyboard reports it as keyWake).
    virtual bool takeWake() = 0;

    // Speaker: a tone of the given frequency, or silence.
    virtual void tone(int hertz) = 0;
    virtual void silence() = 0;

    // Operating system.
    virtual CalendarDate today() = 0;
    virtual void consoleWrite(std::string_view text) = 0;  // the program's few messages
    virtual std::size_t largestFreeBlock() = 0;
    // Hands the display back (the terminal restored) before the program writes its report.
    virtual void leaveScreen() = 0;
    // From the end of the form until the report file is in place, SIGHUP, SIGTERM and a lost
    // terminal no longer end the program: the report's write goes on to its end (a lost
    // terminal only makes the writes to it fail). Ctrl-C still ends it, at once.
    virtual void holdEndingSignals() = 0;
    // The first of those that came since (one pending then included), 0 for none: the
    // program ends with 128 + it once the report is written, or else the draft saved.
    virtual int heldSignal() = 0;
    // Ends the program at once, the display given back: for a fatal interface error and the
    // signals that end the run. A run that comes to its end returns its status instead.
    [[noreturn]] virtual void endProgram(int status) = 0;

    // The program's last act when its terminal is lost or SIGHUP or SIGTERM ends it (not
    // Ctrl-C): the backend calls it once, from the code that waits for input (never from a
    // signal handler), before it gives the display back and ends with 128 + the signal
    // (129 for a lost terminal). What the hook writes with consoleWrite appears after the
    // terminal is restored.
    void setHangUpHook(std::function<void()> hook) { hangUpHook_ = std::move(hook); }
    // Called each time the backend is about to wait for input and none waits (the program
    // has handled what came): the moment to keep ready what a crash would need. Called from
    // the code that waits, never from a signal handler.
    void setIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }

protected:
    // Calls the hook, if there is one, and forgets it: a hang-up noticed again while the
    // hook runs does not run it twice.
    void runHangUpHook();
    void runIdleHook() {
        if (idleHook_) idleHook_();
    }

private:
    std::function<void()> hangUpHook_;
    std::function<void()> idleHook_;
};

// The installed platform. installPlatform does not take ownership.
Platform& platform();
void installPlatform(Platform* installed);
