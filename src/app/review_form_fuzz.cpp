// Feeds the whole review form random keystrokes, pastes, clicks, drags and wheel turns on the
// scripted platform and stops at the first broken invariant, checked whenever the form is
// about to read the next event: the focus on an item that cannot take it, a field holding
// more than its maximum, a help line that belongs to no item, a comment line longer than its
// record, the cursor or the screen's window off the grid, the display no longer 25 rows;
// and, when the form finishes, an answer longer than its field allows or a number outside
// its field's range. And at every event, a draft of the form's state reads back as that state.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/review_draft.h"
#include "app/review_form.h"
#include "app/review_run.h"
#include "fields/line_field.h"
#include "form/form.h"
#include "input/key_codes.h"
#include "platform/fuzz_input.h"
#include "platform/platform.h"
#include "platform/scripted_platform.h"
#include "screen/screen.h"

namespace {

[[noreturn]] void fault(const std::string& what) {
    std::fprintf(stderr, "review form fault: %s\n", what.c_str());
    std::abort();
}

// What the help row may show: one item's help, or nothing (a button has none).
constexpr std::string_view helpTexts[] = {
    "- ENTER YOUR VOXA USER HANDLE",
    "- ENTER NAME OF FIRST ZIP FILE",
    "- ENTER A BRIEF DESCRIPTION OF FILE",
    "- ENTER THE TOTAL NUMBER OF FILES",
    "- RATE THIS RELEASE ON A SCALE OF 0-10",
    "- SPECIFY WHETHER THIS RELEASE PASSES OR FAILS",
    "- CHOOSE ONE ONLY",
    "- MARK ALL OPERATING SYSTEMS SUPPORTED BY THIS RELEASE",
    "- MARK ALL SPECIAL HARDWARE REQUIREMENTS",
    "- PLEASE ENTER A FEW LINES THAT DESCRIBE WHAT THIS PROGRAM DOES.",
    "SELECT REASON FOR FAILURE",
};
constexpr int helpColumn = 8;
constexpr int helpRow = 25;

// The keys the form and its items act on, often; any other keystroke now and then.
constexpr KeyCode formKeys[] = {
    keyTab,         keyShiftTab,    keyEnter,       keyBackspace,   keySpace,       keyHome,
    keyEnd,         keyLeft,        keyRight,       keyUp,          keyDown,        keyPgUp,
    keyPgDn,        keyIns,         keyDel,         keyCtrlLeft,    keyCtrlRight,   keyCtrlHome,
    keyCtrlEnd,     keyCtrlPgUp,    keyCtrlPgDn,    keyF1,          altLetter('U'), altLetter('Z'),
    altLetter('D'), altLetter('N'), altLetter('R'), altLetter('P'), altLetter('F'), altLetter('C'),
    keyF11,         keyCtrlF5,      keyShiftF1,     keyAltF1,       'y' - 'a' + 1,
};

class FuzzPlatform : public ScriptedPlatform {
public:
    FuzzPlatform() = default;

    // The form reads the next event after it has dealt with the last one: check there.
    void waitForInput(int timeoutMs) override {
        checkInvariants();
        ScriptedPlatform::waitForInput(timeoutMs);
    }
    KeyStroke readKey() override {
        checkInvariants();
        return ScriptedPlatform::readKey();
    }

    void checkInvariants() {
        for (int line = 0; reviewForm != nullptr && line < commentLineCount; ++line) {
            const int length =
                reviewForm->answers()
                    .record.comments[static_cast<std::size_t>(line) * (commentLineWidth + 1)];
            if (length > commentLineWidth) {
                fault("comment line " + std::to_string(line + 1) + " holds " +
                      std::to_string(length) + " characters");
            }
        }
        if (cursorColumn() < 1 || cursorColumn() > screenColumns || cursorRow() < 1 ||
            cursorRow() > screenRows) {
            fault("cursor at " + std::to_string(cursorColumn()) + "," +
                  std::to_string(cursorRow()));
        }
        if (textRows() != screenRows) fault("the display has " + std::to_string(textRows()));
        if (screen->width() != screenColumns || screen->depth() != screenRows) {
            fault("the screen is " + std::to_string(screen->width()) + " x " +
                  std::to_string(screen->depth()));
        }
        if (screen->hasWindow()) {
            const Corners w = screen->getWindow();
            if (w.x1 < 1 || w.y1 < 1 || w.x2 > screenColumns || w.y2 > screenRows || w.x1 > w.x2 ||
                w.y1 > w.y2) {
                fault("the screen's window is " + std::to_string(w.x1) + "," +
                      std::to_string(w.y1) + " - " + std::to_string(w.x2) + "," +
                      std::to_string(w.y2));
            }
        }
        checkHelpRow();
        checkForm();
        checkDraft();
    }

private:
    // The focus is always on an item that can take it, and no field holds more than its
    // maximum, however it was typed into.
    void checkForm() {
        const Form* form = reviewForm == nullptr ? nullptr : reviewForm->form();
        if (form == nullptr || form->firstNode() == nullptr) return;
        if (const FormItem* focused = form->currentItem(); focused && !focused->active()) {
            fault("the focus is on an item that cannot take it");
        }
        const FormNode* node = form->firstNode();
        do {
            if (const auto* field = dynamic_cast<const LineField*>(node->item)) {
                if (field->value().size() > field->maxLength()) {
                    fault("a field holds " + std::to_string(field->value().size()) + " of " +
                          std::to_string(field->maxLength()) + " characters");
                }
            }
            node = node->next;
        } while (node != nullptr && node != form->firstNode());
    }

    // Whatever the form holds now, a draft of it reads back as the same state: a hang-up at
    // this point loses nothing. (The run turns control bytes of the archive name into "_"
    // before the form sees them; this target hands some over raw, and their draft is refused.)
    void checkDraft() {
        if (reviewForm == nullptr) return;
        const ReviewFormState state = reviewForm->state();
        const std::string draft = draftText(state);
        if (std::any_of(draft.begin(), draft.end(), [](char c) {
                return static_cast<uint8_t>(c) < 0x20 && c != '\r' && c != '\n';
            })) {
            return;
        }
        // One that happens to be well-formed UTF-8 is read as UTF-8, another state.
        if (readsAsUtf8(draft)) return;
        LoadedReview loaded;
        ReviewFileError error;
        if (!parseReview(draft, loaded, error)) {
            fault("the draft does not read back, line " + std::to_string(error.line) + ": " +
                  error.what);
        }
        if (!(loaded.draft == state)) fault("the draft reads back as another state");
    }

    void checkHelpRow() {
        std::string shown = rowText(helpRow, helpColumn);
        shown.erase(shown.find_last_not_of(' ') + 1);
        if (shown.empty()) return;
        for (std::string_view help : helpTexts) {
            if (shown == help) return;
        }
        // A window dragged down to the bottom row has its border there: then the row is
        // not the help line.
        for (const char c : rowText(helpRow)) {
            const auto byte = static_cast<uint8_t>(c);
            if (byte >= 0xB3 && byte <= 0xDA) return;
        }
        fault("the help row shows \"" + shown + "\"");
    }

public:
    // The form under test, once built; the memo edits its record in place.
    const ReviewForm* reviewForm = nullptr;
};

void checkAnswers(const ReviewRun& run) {
    const ReviewRecord& r = run.record;
    if (r.handle.size() > 40) fault("user name of " + std::to_string(r.handle.size()));
    // The zip name is at most the mask's eight letters, then ".ZIP".
    if (r.title.size() > 12) fault("title \"" + r.title + "\"");
    if (r.description.size() > maxDescriptionLength) fault("description too long");
    if (r.numberOfDisks < 1 || r.numberOfDisks > 99) {
        fault("number of disks " + std::to_string(r.numberOfDisks));
    }
    if (r.rating < 0 || r.rating > 10) fault("rating " + std::to_string(r.rating));
    if (run.statusText != "PASSED" && run.statusText != "FAILED") fault("status text");
    if (r.passed != r.reason.empty()) fault("reason \"" + r.reason + "\"");
    if (r.programType.empty()) fault("no program type");
}

// The script: each event after a pause, so the form reads every one on its own (a short
// pause makes two clicks a double click).
void writeScript(FuzzInput& in, FuzzPlatform& p) {
    int events = 0;
    while (!in.empty() && events < 400) {
        ++events;
        const uint8_t kind = in.next();
        const uint8_t pause = in.next();
        p.pause(1 + (pause < 200 ? pause % 40 : pause * 4));
        const int column = 1 + in.next() % screenColumns;
        const int row = 1 + in.next() % screenRows;
        if (kind < 90) {
            p.key(static_cast<KeyCode>(' ' + (kind + column) % 95));  // printable
        } else if (kind < 150) {
            p.key(formKeys[(kind + column) % std::size(formKeys)]);
        } else if (kind < 160 && kind % 4 == 0) {
            // A paste of a few bytes, line breaks, Tabs and control bytes among them.
            std::string text;
            for (int n = in.next() % 24; n > 0 && !in.empty(); --n) {
                text.push_back(static_cast<char>(in.next()));
            }
            p.paste(text);
        } else if (kind < 160 && kind % 4 == 1) {
            p.wheel(column, row, kind % 8 == 1 ? -1 - row % 3 : 1 + row % 3);
        } else if (kind < 160) {
            // Any keystroke at all: a character of the upper half, a control character,
            // an extended key with any scan code and shift state.
            p.stroke(KeyStroke{static_cast<uint8_t>(kind % 2 == 0 ? 0 : column * 3),
                               static_cast<uint8_t>(row * 10 + column), in.next()});
        } else if (kind < 210) {
            p.click(column, row, kind % 5 == 0 ? buttonRight : buttonLeft);
        } else if (kind < 240) {
            p.press(column, row);
            for (int moves = kind % 4; moves >= 0; --moves) {
                p.pause(1 + in.next() % 120);
                p.moveTo(1 + in.next() % screenColumns, 1 + in.next() % screenRows);
            }
            p.release(1 + in.next() % screenColumns, 1 + in.next() % screenRows);
        } else if (kind < 250) {
            p.pause(kind * 10);  // long enough for a held button to repeat
        } else if (kind < 253) {
            p.key(keyF10);
        } else {
            p.key(keyEsc);
        }
    }
    // Then finish, so that most inputs have their answers collected and checked: Enter
    // closes a refusal's message box (and ends the failure dialog), F10 tries again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        p.pause(1);
        p.key(keyF10);
        p.pause(1);
        p.key(keyEnter);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    FuzzPlatform p;
    p.setMouse(in.next() % 8 != 0);
    const uint8_t argument = in.next();
    installPlatform(&p);
    startUp();
    std::optional<std::string> archive;
    if (argument % 3 == 1) archive = "downloads/release-archive.tar.gz";
    if (argument % 3 == 2) archive = std::string(1 + argument % 20, static_cast<char>(argument));
    ReviewForm form(archive);
    p.reviewForm = &form;
    form.answers().record.date = "12/25/97";
    writeScript(in, p);
    try {
        if (form.run() == FormOutcome::finished) checkAnswers(form.answers());
    } catch (const ScriptExhausted&) {
        // The form wanted more input than the script held: the normal end of most inputs.
    } catch (const ProgramEnded&) {
        // A fatal error of the interface layer ends the program through the platform.
    }
    p.checkInvariants();
    p.reviewForm = nullptr;
    return 0;
}
