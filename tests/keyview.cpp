// keyview: a small program for looking at the terminal platform by eye and from the
// end-to-end tests. It draws a box in every border style, the colour table and a scroll bar
// through the toolkit, then shows the KeyCode, the cell and the shift state of every key
// and mouse event it reads. Esc Esc or F10 ends it; the events are then listed on standard
// output, one a line ("code column row shift").
//
//   keyview           the picture and the event line
//   keyview --echo    a blank screen that only echoes typed characters at the cursor
//                     (for measuring the bytes one keystroke costs)
//   keyview --abort-key   as the first, and "!" makes the program abort (a crash)
//   keyview --message-box the picture; the first key other than F10 opens the integer
//                     field's out-of-range box over it (range 1 - 99), and once the box is
//                     dismissed F10 ends the program (the picture stays as it was)
//
// Ctrl-B sounds the beep, Ctrl-N the two-tone bleep. At the end the number of events goes to
// the console, which shows on standard error once the terminal is given back.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fields/integer_field.h"
#include "form/form_look.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "keyview_layout.h"
#include "platform/platform.h"
#include "platform/terminal_platform.h"
#include "screen/attr.h"
#include "screen/boxes.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "screen/screen_start.h"
#include "util/strings.h"
#include "windows/sounds.h"
#include "windows/window_look.h"

namespace {

using namespace keyviewPicture;

constexpr Attr boxAttrs[] = {0x70, 0x1F, 0x2E, 0x4F, 0x1E, 0x5F, 0x3F};
constexpr Attr textAttr = 0x07;
constexpr Attr headAttr = 0x0F;
constexpr Attr eventAttr = 0x1F;

struct Event {
    KeyCode code;
    int column;
    int row;
    uint8_t shift;
};

std::string describe(int number, const Event& e) {
    char line[96];
    std::snprintf(line, sizeof line, "Event %d: key %u at %d,%d shift %02X%s%s%s", number,
                  static_cast<unsigned>(e.code), e.column, e.row, e.shift,
                  keyboard->altDown() ? " Alt" : "", keyboard->ctrlDown() ? " Ctrl" : "",
                  keyboard->shiftDown() ? " Shift" : "");
    return line;
}

void drawPicture() {
    screen->clear(textAttr, ' ');
    const std::string head = std::string("keyview  display: ") +
                             (display->isColour() ? "colour" : "monochrome") + "  " + headerEnd;
    screen->writeAt(1, 1, headAttr, head);

    for (int style = 0; style <= titleBarStyle; ++style) {
        const BoxPlace box = styleBox(style);
        const Attr attr = boxAttrs[style];
        drawBox(box.left, box.top, box.right, box.bottom, attr, static_cast<BorderStyle>(style));
        screen->writeAt(box.left + 2, box.top + 1, attr, "style " + std::to_string(style));
    }

    screen->writeAt(2, colourTop, headAttr, "Colours (foreground 0-F on each background):");
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            const std::string digit(1, digits[foreground]);
            screen->writeAt(2 + foreground * 2, colourTop + 1 + background,
                            makeAttr(foreground, background), digit + digit);
        }
    }
    screen->writeAt(36, colourTop + 1, 0x8F, "blinking");

    drawScrollBar(scrollBarColumn, 8, 16, 0x1B, 30, 100);
    screen->writeRight(scrollBarColumn - 2, 12, textAttr, "scroll bar, 30 of 100");

    screen->writeAt(1, historyTop - 1, headAttr, "Earlier events:");
    screen->writeAt(1, typedRow, textAttr, std::string(typedLabel) + " ");
    screen->gotoXY(8, typedRow);
}

void showEvent(int number, const Event& e, std::vector<std::string>& history) {
    const std::string line = describe(number, e);
    history.push_back(line);
    const int shown = static_cast<int>(history.size()) - 1;  // the newest is on the event row
    for (int i = 0; i < historyRows; ++i) {
        const int index = shown - historyRows + i;
        const std::string text = index >= 0 ? history[static_cast<std::size_t>(index)] : "";
        screen->fill(1, historyTop + i, 80, historyTop + i, textAttr, ' ');
        screen->writeAt(1, historyTop + i, textAttr, text);
    }
    screen->fill(1, eventRow, 80, eventRow, eventAttr, ' ');
    screen->writeAt(1, eventRow, eventAttr, line);
}

// Printable characters go on the typed row at the cursor, which moves on.
void echo(KeyCode code) {
    if (code < 32 || code > 255 || code == 127) return;
    const int column = screen->whereX();
    const int row = screen->whereY();
    if (column > 80) return;
    screen->writeAt(column, row, textAttr, std::string(1, static_cast<char>(code)));
    screen->gotoXY(column + 1, row);
}

// The box the number-of-disks field shows when it is left empty: the field's own.
void showOutOfRangeBox() {
    IntegerField disks(24, 6, 2);
    disks.setOptions(LineField::eraseOnFirstChar | LineField::autoAdvance);
    disks.setRange(1, 99);
    (void)disks.leave();
}

// Nothing on the screen changes for the keys read here, so that the picture before the box
// and after it can be compared cell for cell.
void runMessageBox() {
    keyboard->getKey();
    if (keyboard->lastKey() == keyF10) return;
    showOutOfRangeBox();
    do {
        keyboard->getKey();
    } while (keyboard->lastKey() != keyF10);
}

}  // namespace

int main(int argc, char** argv) {
    const bool echoOnly = argc > 1 && std::strcmp(argv[1], "--echo") == 0;
    const bool abortKey = argc > 1 && std::strcmp(argv[1], "--abort-key") == 0;
    const bool messageBox = argc > 1 && std::strcmp(argv[1], "--message-box") == 0;
    // The terminal's encoding is the locale's, as in the program.
    std::setlocale(LC_CTYPE, "");
    std::string error;
    std::unique_ptr<TerminalPlatform> terminal = TerminalPlatform::open(error);
    if (!terminal) {
        std::fprintf(stderr, "keyview: %s\n", error.c_str());
        return 1;
    }
    installPlatform(terminal.get());
    startDisplay();
    startWindowLook();
    startKeyboard();
    startScreen();
    startFormEngine();
    startNumberFormat();

    if (echoOnly) {
        screen->clear(textAttr, ' ');
        screen->gotoXY(1, 1);
    } else {
        drawPicture();
    }
    screen->cursorNormal();
    mouse->show();

    if (messageBox) {
        runMessageBox();
        mouse->hide();
        terminal->leaveScreen();
        installPlatform(nullptr);
        return 0;
    }

    std::vector<Event> events;
    std::vector<std::string> history;
    KeyCode previous = keyNone;
    for (;;) {
        keyboard->getKey();
        const Event e{keyboard->lastKey(), keyboard->lastColumn(), keyboard->lastRow(),
                      platform().shiftState()};
        events.push_back(e);
        if (e.code == keyF10 || (e.code == keyEsc && previous == keyEsc)) break;
        previous = e.code;
        if (!echoOnly) {
            // Keep the cursor where the typed text goes while the event line is rewritten.
            const int column = screen->whereX();
            const int row = screen->whereY();
            showEvent(static_cast<int>(events.size()), e, history);
            screen->gotoXY(column, row);
        }
        if (e.code == 2) beep();
        if (e.code == 14) bleep();
        if (abortKey && e.code == '!') std::abort();
        echo(e.code);
    }
    platform().consoleWrite("keyview: " + std::to_string(events.size()) + " events\n");

    mouse->hide();
    terminal->leaveScreen();
    for (const Event& e : events) {
        std::printf("%u %d %d %02X\n", static_cast<unsigned>(e.code), e.column, e.row, e.shift);
    }
    std::fflush(stdout);
    installPlatform(nullptr);
    return 0;
}
