#include "input/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input_test_support.h"
#include "input/mouse.h"
#include "platform/scripted_platform.h"

namespace {

class KeyboardTest : public KeyboardFixture {
protected:
    // When the script runs out, ScriptExhausted passes through getKey before it records anything,
    // so lastKey keeps its earlier value.
    KeyCode next() {
        keyboard->getKey();
        return keyboard->lastKey();
    }
    // Restarts the layer after the platform has been changed.
    void restart() { startKeyboard(); }
};

// A keystroke as the platform gives it, and the key code the keyboard makes of it.
struct StrokeCase {
    const char* name;
    KeyStroke stroke;
    KeyCode expected;
};

TEST_F(KeyboardTest, NamedKeysArriveWithTheirCodes) {
    // A non-zero character is the code and its scan code is ignored; a zero character, or E0h with
    // a scan code, gives 256 + scan. Shift-Tab is 256 + 15 = 271, and the grey Up key is 256 + 72
    // = 328, the same as its keypad form.
    const StrokeCase cases[] = {
        {"letter a", {'a', 0x1E, 0}, 'a'},
        {"Ctrl-A", {1, 0x1E, shiftCtrl}, 1},
        {"Backspace", {8, 0x0E, 0}, 8},
        {"Tab", {9, 0x0F, 0}, 9},
        {"Enter", {13, 0x1C, 0}, 13},
        {"Esc", {27, 0x01, 0}, 27},
        {"Space", {' ', 0x39, 0}, 32},
        {"code page 437 e acute", {130, 0x12, 0}, 130},
        {"Shift-Tab", {0, 0x0F, shiftLeft}, 271},
        {"F1", {0, 0x3B, 0}, 315},
        {"F10", {0, 0x44, 0}, 324},
        {"Shift-F1", {0, 0x54, shiftLeft}, 340},
        {"Ctrl-F5", {0, 0x62, shiftCtrl}, 354},
        {"Alt-F5", {0, 0x6C, shiftAlt}, 364},
        {"Alt-U", {0, 0x16, shiftAlt}, 278},
        {"Alt-Q", {0, 0x10, shiftAlt}, 272},
        {"Alt-M", {0, 0x32, shiftAlt}, 306},
        {"F11", {0, 0x85, 0}, 389},
        {"F12", {0, 0x86, 0}, 390},
        {"Ctrl-Left", {0, 0x73, shiftCtrl}, 371},
        {"Ctrl-PgUp", {0, 0x84, shiftCtrl}, 388},
        {"Ctrl-PgDn", {0, 0x76, shiftCtrl}, 374},
        {"Up, keypad form", {0, 0x48, 0}, 328},
        {"Up, grey key (E0h)", {0xE0, 0x48, 0}, 328},
        {"Del, grey key (E0h)", {0xE0, 0x53, 0}, 339},
        {"alpha typed: E0h with no scan code is the character", {0xE0, 0, 0}, 224},
        {"Ctrl-J is 10, apart from Enter", {10, 0x24, shiftCtrl}, 10},
    };
    // Everything is queued before the first read, so a stroke that swallowed its neighbour or left
    // half of itself behind would shift the codes after it.
    for (const auto& c : cases) p.stroke(c.stroke);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(next(), c.expected);
    }
    EXPECT_TRUE(p.scriptDone());
}

TEST_F(KeyboardTest, KeypadAdjustment) {
    // Only codes 327 to 339 are adjusted: Alt adds 80, Shift 100, Ctrl 120, tested in that order.
    // Alt-Home is 327 + 80 = 407 and Ctrl-Del 339 + 120 = 459. Shift-F1 at 340 lies one past the
    // range and keeps its code.
    const StrokeCase cases[] = {
        {"Alt-Home", {0, 0x47, shiftAlt}, 407},
        {"Alt-Del", {0, 0x53, shiftAlt}, 419},
        {"Shift-Up", {0xE0, 0x48, shiftLeft}, 428},
        {"right Shift-End", {0, 0x4F, shiftRight}, 435},
        {"Ctrl-Home with the keypad scan code", {0, 0x47, shiftCtrl}, 447},
        {"Ctrl-Del", {0, 0x53, shiftCtrl}, 459},
        {"Alt wins over Shift and Ctrl", {0, 0x48, shiftAlt | shiftLeft | shiftCtrl}, 408},
        {"Shift wins over Ctrl", {0, 0x48, shiftLeft | shiftCtrl}, 428},
        {"Home without modifiers", {0, 0x47, 0}, 327},
        {"below the keypad: Alt-F10 stays", {0, 0x71, shiftAlt}, 369},
        {"below the keypad: Ctrl-F5 stays", {0, 0x62, shiftCtrl}, 354},
        {"above the keypad: Shift-F1 stays", {0, 0x54, shiftLeft}, 340},
        {"above the keypad: Ctrl-Left stays", {0, 0x73, shiftCtrl | shiftLeft}, 371},
        {"a typed character is never adjusted", {'7', 0x47, shiftAlt}, '7'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.stroke(c.stroke);
        EXPECT_EQ(next(), c.expected);
    }
}

// A keyboard without the enhanced keys: Shift gives no adjustment there.
class OldKeyboardPlatform : public ScriptedPlatform {
public:
    bool enhancedKeyboard() override { return false; }
};

TEST(OldKeyboard, NoShiftAdjustment) {
    OldKeyboardPlatform old;
    // There is no fixture here, so the test installs its own platform and must take it out again
    // at the end, before the local object is destroyed.
    installPlatform(&old);
    startKeyboard();
    EXPECT_FALSE(keyboard->enhanced());
    old.stroke({0, 0x48, shiftLeft});
    old.stroke({0, 0x47, shiftAlt});
    // Without the enhanced flag the Shift branch is skipped and the Ctrl branch is reached: 327 +
    // 120 = 447, where an enhanced keyboard would give 427.
    old.stroke({0, 0x47, shiftLeft | shiftCtrl});
    keyboard->getKey();
    EXPECT_EQ(keyboard->lastKey(), keyUp);
    keyboard->getKey();
    EXPECT_EQ(keyboard->lastKey(), 407) << "Alt still adjusts";
    keyboard->getKey();
    EXPECT_EQ(keyboard->lastKey(), 447) << "Shift passed over, Ctrl adjusts";
    installPlatform(nullptr);
}

TEST_F(KeyboardTest, ExtendedKeyWithoutScanCodeIsDropped) {
    // getKey gets keyNone for this stroke and goes round its loop again. Had it read on for a
    // second half, 'x' (120) would have been taken as a scan code and come out as 376.
    p.stroke({0, 0, shiftCtrl});
    p.key('x');
    EXPECT_EQ(next(), 'x') << "the keystroke after it keeps its own code";
}

TEST_F(KeyboardTest, ShiftQueriesFollowTheKeyRead) {
    // These are adjusted keypad codes: Home with Alt (327 + 80), Up with Shift (328 + 100) and
    // Home with Ctrl (327 + 120). The queries ask the platform at the time of the call, so they
    // must be made before the next key is read.
    p.key(407);
    p.key(428);
    p.key(447);
    const struct {
        bool alt, shift, ctrl;
    } expected[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const auto& e : expected) {
        next();
        EXPECT_EQ(keyboard->altDown(), e.alt);
        EXPECT_EQ(keyboard->shiftDown(), e.shift);
        EXPECT_EQ(keyboard->ctrlDown(), e.ctrl);
    }
}

TEST_F(KeyboardTest, InitialFields) {
    EXPECT_TRUE(keyboard->mouseInUse());
    EXPECT_EQ(keyboard->buttonCount(), 3);
    EXPECT_TRUE(keyboard->enhanced());
    EXPECT_EQ(keyboard->lastKey(), keyNone);
    EXPECT_EQ(keyboard->lastColumn(), 0);
    EXPECT_EQ(keyboard->lastRow(), 0);
    EXPECT_EQ(keyboard->lastEventTicks(), 0);
    // The running keyboard keeps the mouse state it was made with; the change shows only after the
    // restart.
    p.setMouse(false);
    restart();
    EXPECT_FALSE(keyboard->mouseInUse());
    EXPECT_EQ(keyboard->buttonCount(), 0);
}

TEST_F(KeyboardTest, GetKeyBlocksUntilTheKeyArrives) {
    const int64_t start = p.now;
    p.pause(1234);
    p.key('k');
    EXPECT_EQ(next(), 'k');
    EXPECT_EQ(p.now, start + 1234) << "the clock moved by waiting, not by polling";
    EXPECT_THROW(next(), ScriptExhausted) << "nothing more: the wait would block for good";
}

TEST_F(KeyboardTest, ClickRecordsItsCell) {
    p.click(12, 7);
    EXPECT_EQ(next(), keyLeftClick);
    EXPECT_EQ(keyboard->lastColumn(), 12);
    EXPECT_EQ(keyboard->lastRow(), 7);
    // A second is far past the 5-tick interval, so old release counts are cleared and the code
    // names the button held now. With a shorter pause the right press would be named after the
    // left button's release and give keyLeftClick.
    p.pause(1000);
    p.click(3, 4, buttonRight);
    p.pause(1000);
    p.click(3, 4, buttonMiddle);
    EXPECT_EQ(next(), keyRightClick);
    EXPECT_EQ(next(), keyMiddleClick);
}

TEST_F(KeyboardTest, WheelNotchesComeWithTheirCellAndAreNoClicks) {
    p.click(10, 5);
    p.wheel(10, 5, 2);
    p.wheel(11, 6, -1);
    p.click(10, 5);  // soon after the first click, but a notch came between
    EXPECT_EQ(next(), keyLeftClick);
    EXPECT_EQ(next(), keyWheelDown);
    EXPECT_EQ(keyboard->lastColumn(), 10);
    EXPECT_EQ(next(), keyWheelDown);
    EXPECT_EQ(next(), keyWheelUp);
    EXPECT_EQ(keyboard->lastColumn(), 11);
    EXPECT_EQ(keyboard->lastRow(), 6);
    EXPECT_EQ(next(), keyLeftClick);
}

TEST_F(KeyboardTest, ReleasesWithinTheIntervalGiveTheCombinedCode) {
    // Left and right pressed together and let go, then a press elsewhere within the
    // interval: the code names both released buttons.
    p.press(3, 4, buttonLeft);
    // No release is counted yet, so the code falls back on the held buttons, where left is tested
    // before right.
    p.press(3, 4, buttonRight);
    p.release(3, 4, buttonLeft);
    p.release(3, 4, buttonRight);
    p.pause(50);
    // The released buttons give index 1 + 2 = 3 in the combination table. The cell has to differ
    // from the last event's: on the same cell the left release after a left click would make this
    // keyLeftDoubleClick.
    p.click(9, 9);
    EXPECT_EQ(next(), keyLeftClick);
    EXPECT_EQ(next(), keyLeftClick) << "the right press, with the left still held";
    EXPECT_EQ(next(), keyLeftRightButtons);
    EXPECT_EQ(keyboard->lastColumn(), 9);
}

TEST_F(KeyboardTest, DoubleClickTiming) {
    struct Case {
        const char* name;
        int pauseMs;
        int secondColumn, secondRow;
        int secondButton;
        KeyCode expectedSecond;
    };
    // Five ticks are about 275 ms, so 100 ms is inside the interval and 400 ms, about 7 ticks, is
    // outside. The last row follows from the code being chosen by the button that was released
    // since the last event, not by the one now pressed.
    const Case cases[] = {
        {"same cell within the interval", 100, 10, 5, buttonLeft, keyLeftDoubleClick},
        {"same cell at once", 0, 10, 5, buttonLeft, keyLeftDoubleClick},
        {"neighbouring cell", 100, 11, 5, buttonLeft, keyLeftClick},
        {"cell below", 100, 10, 6, buttonLeft, keyLeftClick},
        {"after the interval", 400, 10, 5, buttonLeft, keyLeftClick},
        {"right press after a left click counts as a left double-click", 100, 10, 5, buttonRight,
         keyLeftDoubleClick},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning into p keeps the installed pointer valid, and the restart drops the last key,
        // time stamp and release counts of the row before.
        p = ScriptedPlatform();
        restart();
        p.click(10, 5);
        p.pause(c.pauseMs);
        p.click(c.secondColumn, c.secondRow, c.secondButton);
        EXPECT_EQ(next(), keyLeftClick);
        EXPECT_EQ(next(), c.expectedSecond);
        EXPECT_EQ(keyboard->lastColumn(), c.secondColumn);
        EXPECT_EQ(keyboard->lastRow(), c.secondRow);
    }
}

TEST_F(KeyboardTest, DoubleClickIntervalRunsFromTheReleaseOfALongerPress) {
    // Press, hold, release, and a click on the same cell 80 ms after the release. On the PC
    // every poll that saw the button held renewed the time stamp, so the interval ran from
    // the release whatever the hold; the repeat (500 ms on) does not come into these holds.
    for (const int holdMs : {50, 150, 250, 300, 450}) {
        SCOPED_TRACE("held " + std::to_string(holdMs) + " ms");
        p = ScriptedPlatform();
        restart();
        p.press(10, 5);
        // With 300 ms the second press comes 380 ms after the first, about 7 ticks, so that row
        // and the 450 ms one would fail if the interval ran from the press.
        p.pause(holdMs);
        p.release(10, 5);
        p.pause(80);
        p.click(10, 5);
        EXPECT_EQ(next(), keyLeftClick);
        EXPECT_EQ(next(), keyLeftDoubleClick);
    }
}

TEST_F(KeyboardTest, TheIntervalStillRunsOutAfterTheRelease) {
    p.press(10, 5);
    p.pause(300);
    p.release(10, 5);
    p.pause(400);
    p.click(10, 5);
    EXPECT_EQ(next(), keyLeftClick);
    EXPECT_EQ(next(), keyLeftClick) << "400 ms after the release is past 5 ticks";
}

TEST_F(KeyboardTest, AKeyEndsAHoldWhoseReleaseNeverCame) {
    // A press with no release (the terminal lost it): the waiting key ends the hold once it
    // has waited 500 ms with no mouse report, and the mouse events come first meanwhile.
    struct Case {
        const char* name;
        int keyAfterMs;              // when the key arrives, after the press
        std::vector<int> movesAtMs;  // pointer motion while held, after the press
        int releaseAtMs;             // -1: never
        int64_t keyReadAtMs;         // when getKey gives the key, after the press
        int mouseEvents;             // 513s before it: the presses, then their repeats
        int letGo;                   // holds ended for the key
        int pressAgainAtMs = -1;     // a new press beside it, right after the release
    };
    const Case cases[] = {
        {"key with the press", 0, {}, -1, 520, 2, 1},
        {"key 300 ms into the hold", 300, {}, -1, 800, 5, 1},
        {"motion keeps the hold while it lasts", 0, {200, 400}, -1, 900, 6, 1},
        {"a release that comes ends it as usual", 0, {}, 300, 300, 1, 0},
        {"a key long after the press waits 500 ms", 2000, {}, -1, 2500, 22, 1},
        // The new press is a mouse report: the key's 500 ms start again from it.
        {"a release and a new press restart the wait", 0, {}, 300, 800, 3, 1, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p = ScriptedPlatform();
        restart();
        const int64_t start = p.now;
        p.press(30, 10);
        int at = 0;
        const auto until = [&](int ms) {
            p.pause(ms - at);
            at = ms;
        };
        bool keyScripted = false;
        for (const int move : c.movesAtMs) {
            if (!keyScripted && c.keyAfterMs <= move) {
                until(c.keyAfterMs);
                p.key('x');
                keyScripted = true;
            }
            until(move);
            p.moveTo(31, 10);
        }
        if (c.releaseAtMs >= 0 && c.releaseAtMs < c.keyAfterMs) {
            until(c.releaseAtMs);
            p.release(31, 10);
        }
        if (!keyScripted) {
            until(c.keyAfterMs);
            p.key('x');
        }
        if (c.releaseAtMs >= c.keyAfterMs) {
            until(c.releaseAtMs);
            p.release(30, 10);
        }
        if (c.pressAgainAtMs >= 0) {
            until(c.pressAgainAtMs);
            p.press(32, 10);
        }

        // Bounded, so a hold that never ends fails the row instead of running for ever.
        int mouseEvents = 0;
        for (int i = 0; i < 100; ++i) {
            keyboard->getKey();
            if (keyboard->lastKey() != keyLeftClick) break;
            ++mouseEvents;
        }
        EXPECT_EQ(keyboard->lastKey(), 'x');
        EXPECT_EQ(p.now - start, c.keyReadAtMs);
        EXPECT_EQ(mouseEvents, c.mouseEvents);
        EXPECT_EQ(p.buttonsLetGo, c.letGo);
        EXPECT_TRUE(p.scriptDone());
        // The button counts as up again: the next press is a new click at once.
        p.pause(1000);
        p.click(40, 12);
        EXPECT_EQ(next(), keyLeftClick);
        EXPECT_EQ(keyboard->lastColumn(), 40);
    }
}

TEST_F(KeyboardTest, ALostReleaseDoesNotHoldUpWaitForRelease) {
    const int64_t start = p.now;
    p.press(30, 10);
    p.key('x');
    EXPECT_EQ(next(), keyLeftClick);
    // The script holds no release, so only the key waiting since the press can end this wait. The
    // key itself stays queued for the next getKey.
    mouse->waitForRelease();
    EXPECT_LE(p.now - start, 520 + 20);
    EXPECT_EQ(next(), 'x');
}

TEST_F(KeyboardTest, RightDoubleClick) {
    p.click(20, 3, buttonRight);
    p.pause(50);
    // The right button's release count and a last key of keyRightClick on the same cell make the
    // double-click; the left button has no release counted, so its test fails first.
    p.click(20, 3, buttonRight);
    EXPECT_EQ(next(), keyRightClick);
    EXPECT_EQ(next(), keyRightDoubleClick);
}

TEST_F(KeyboardTest, HeldButtonRepeatsOnTheClock) {
    const int64_t start = p.now;
    p.press(30, 10);
    p.pause(2000);
    p.release(30, 10);
    p.key('x');

    std::vector<int64_t> eventTimes;
    for (;;) {
        keyboard->getKey();
        if (keyboard->lastKey() != keyLeftClick) break;
        eventTimes.push_back(p.now - start);
    }
    EXPECT_EQ(keyboard->lastKey(), 'x');
    EXPECT_EQ(p.now - start, 2000);
    // The press, then 500 ms later, then every 100 ms. An event that comes after more than
    // the double-click interval first waits 20 ms for the mouse to settle.
    std::vector<int64_t> expected = {20, 520};
    // Each repeat is timed from the poll that made the last one, before any settling pause: the
    // one due at 500 is delivered at 520, yet the next comes at 600, not 620. None comes at 2000,
    // because the release due then is applied first.
    for (int64_t t = 600; t < 2000; t += 100) expected.push_back(t);
    EXPECT_EQ(eventTimes, expected);
}

TEST_F(KeyboardTest, MovingWhileHeldIsNoNewEvent) {
    const int64_t start = p.now;
    p.press(30, 10);
    p.pause(100);
    // A move brings a new report but the same press serial, so it neither makes an event nor puts
    // off the repeat due at 500 ms.
    p.moveTo(31, 10);
    p.pause(100);
    p.moveTo(32, 10);
    p.pause(400);
    // This falls at 600 ms, just when another repeat is due; the poll applies the release first,
    // so the key is what comes next.
    p.release(32, 10);
    p.key('x');
    EXPECT_EQ(next(), keyLeftClick);
    EXPECT_EQ(next(), keyLeftClick);
    EXPECT_EQ(p.now - start, 520) << "the repeat, not the motion, made the second event";
    EXPECT_EQ(keyboard->lastColumn(), 32);
    EXPECT_EQ(next(), 'x');
}

TEST_F(KeyboardTest, MouseEventWinsOverAWaitingKey) {
    const int64_t start = p.now;
    p.key('a');
    // Due at the same moment as the key, but getKey polls the mouse before it looks for a
    // keystroke. The release 150 ms later comes well before the 500 ms after which a waiting key
    // ends the hold by itself.
    p.press(5, 5);
    p.pause(150);
    p.release(5, 5);
    EXPECT_EQ(next(), keyLeftClick);
    EXPECT_TRUE(keyboard->keyPressed()) << "the key stays queued";
    EXPECT_EQ(next(), 'a') << "the key comes after the release";
    // While the key waits, the wait for the release goes in short sleeps.
    EXPECT_GE(p.now - start, 150);
    EXPECT_LT(p.now - start, 150 + 20);
    EXPECT_TRUE(p.scriptDone());
}

TEST_F(KeyboardTest, QueuedClicksComeBeforeAQueuedKey) {
    // After the first click, the poll that applies its release makes no event but counts as fresh,
    // so getKey polls again instead of reading the key. That second poll finds the next press, on
    // the same cell and within the interval.
    p.click(10, 5);
    p.click(10, 5);
    p.key('k');
    EXPECT_EQ(next(), keyLeftClick);
    EXPECT_EQ(next(), keyLeftDoubleClick) << "the second press is taken before the key";
    EXPECT_EQ(next(), 'k');
}

TEST_F(KeyboardTest, NoMouseGivesKeysOnly) {
    p.setMouse(false);
    restart();
    // With no mouse in use getKey never polls for reports, so this click yields no code and does
    // not hold back the key behind it.
    p.click(10, 10);
    p.key('z');
    EXPECT_EQ(next(), 'z');
}

}  // namespace
