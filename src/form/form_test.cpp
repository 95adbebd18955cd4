/*
 * Runs whole forms on scripted input and compares the calls that reach the items, the final focus,
 * the result of run() and sometimes the scripted clock with what is expected. A typical test
 * builds items and a form, queues keys, clicks, wheel turns or pastes on the machine, then calls
 * run(), so the script must hold enough input to end the form. Probe items write to one log per
 * test, which fixes the order of calls across items, hooks and nested forms. Tables that run a
 * form restart the machine and build a new form for each row. The later tests put the form in a
 * window, where screen cells are first mapped to interior cells.
 */
#include "form/form.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/button.h"
#include "form/choice_group.h"
#include "form/form_look.h"
#include "form/form_test_support.h"
#include "form/key_items.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/scripted_platform.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "windows/window.h"
#include "windows/window_look.h"

namespace {

using Log = std::vector<std::string>;

// An item that writes down every call the form makes to it.
class ProbeItem : public OneRowItem {
public:
    ProbeItem(Log& log, std::string name, uint8_t column, uint8_t row, uint8_t width)
        : OneRowItem(column, row, width), log(log), name(std::move(name)) {}

    void setId(ItemId id) { id_ = id; }

    bool canFocus() override { return focusable; }
    bool hitTest(uint8_t column, uint8_t row) override {
        if (logQueries) log.push_back("hit " + name);
        return LabelledItem::hitTest(column, row);
    }
    bool matchesHotKey(KeyCode key) override {
        if (logQueries) log.push_back("match " + name);
        return LabelledItem::matchesHotKey(key);
    }
    // States go to a list of their own and not to the log, so the expected call lists do not
    // depend on how often the form draws.
    void drawBody(DrawState state) override { bodyStates.push_back(state); }
    FormAction enter(KeyCode key, uint8_t, uint8_t) override {
        // The entry holds the key that brought the focus: 0 at the start of a run or after help, 9
        // after Tab, 513 after a click. The answer is set by the test, so being entered can itself
        // end the form.
        log.push_back("enter " + name + " " + std::to_string(key));
        return enterAnswer;
    }
    FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row) override {
        log.push_back("handle " + name + " " + std::to_string(key));
        lastColumn = column;
        lastRow = row;
        return key == keyEnter ? enterKeyAnswer : actionNone;
    }
    bool leave() override {
        // The callback runs before refusals is read and before the entry is written. A test can
        // thus see the count as it was before this call, and whatever a nested form logs stands
        // ahead of this item's own leave entry.
        if (onLeave) onLeave();
        // A count of 1 refuses once, drops to 0 and then agrees; -1 is not zero and is never
        // counted down, so it goes on refusing.
        const bool refuse = refusals != 0;
        if (refusals > 0) --refusals;
        log.push_back("leave " + name + (refuse ? " refused" : ""));
        return !refuse;
    }
    // Hands over outgoing when the form asks after an actionMessage answer. Left at its default,
    // it makes the form offer nothing.
    void queryMessage(FormMessage& message) override { message = outgoing; }
    void receiveMessage(FormMessage& message, FormMessage&) override {
        // Logged before the word is cleared, so the entry shows the value offered. Clearing word 0
        // marks the message as taken: the walk stops and the sender gets it back with 0.
        log.push_back("receive " + name + " " + std::to_string(message.words[0]));
        if (takesMessages) message.words[0] = 0;
    }
    void messageReturned(FormMessage& message) override {
        log.push_back("returned " + name + " " + std::to_string(message.words[0]));
    }

    // Held by reference: the probes of a test share one log, which must outlive them.
    Log& log;
    std::string name;
    bool focusable = true;
    int refusals = 0;  // -1: refuses every time
    FormAction enterAnswer = actionNone;
    FormAction enterKeyAnswer = actionNone;
    std::function<void()> onLeave;
    FormMessage outgoing;
    bool takesMessages = false;
    bool logQueries = false;  // also write down hitTest and matchesHotKey
    std::vector<DrawState> bodyStates;
    uint8_t lastColumn = 0;
    uint8_t lastRow = 0;
};

class FormTest : public FormFixture<> {
protected:
    // Each row of a table starts on a fresh machine, with nothing logged.
    void restart() {
        // The log belongs to the fixture and would otherwise carry over from row to row. The
        // machine is replaced before SetUp runs again, and the form of a row has to be built after
        // this call.
        log.clear();
        machine = ScriptedPlatform();
        SetUp();
    }

    Log log;
};

// The form every case of the table runs: the control keys first (never focused), then
// Alpha, Beta (hot key Alt-B), an inactive Delta, Gamma, and an Abort button (Alt-A).
struct StandardForm {
    // Gives form the addresses of its own members, so the object must stay where it was built. The
    // order of the list below is the order in which Tab and Shift-Tab move.
    explicit StandardForm(Log& log)
        : alpha(log, "A", 20, 5, 10),
          beta(log, "B", 20, 6, 10),
          delta(log, "D", 20, 7, 10),
          gamma(log, "C", 20, 8, 10),
          abort(40, 12, "~A~bort", actionEscape) {
        alpha.setLabel("~A~lpha: ");
        beta.setLabel("~B~eta: ");
        beta.setHotKey(altLetter('B'));
        // Delta sits between Beta and Gamma, so a Tab from Beta has something to skip and must
        // land on Gamma.
        delta.setActive(false);
        abort.setHotKey(altLetter('A'));
        for (FormItem* item :
             std::initializer_list<FormItem*>{&keys, &alpha, &beta, &delta, &gamma, &abort}) {
            form.addItem(item);
        }
    }

    // Anything other than the Abort button and the control keys is taken to be a ProbeItem and
    // cast without a check. A test that adds another kind of item must not ask for the name while
    // that item has the focus.
    std::string focusName() const {
        FormItem* item = form.currentItem();
        if (item == &abort) return "Abort";
        if (item == &keys) return "keys";
        return static_cast<ProbeItem*>(item)->name;
    }

    ControlKeys keys;
    ProbeItem alpha;
    ProbeItem beta;
    ProbeItem delta;
    ProbeItem gamma;
    Button abort;
    // Declared last and so destroyed first: the items it was given still exist when it goes.
    Form form;
};

// One scripted input: a key, or a left click at a cell.
struct Input {
    KeyCode key;
    int column = 0;
    int row = 0;
};

Input click(int column, int row) { return {keyLeftClick, column, row}; }

TEST_F(FormTest, KeyScripts) {
    // Log entries carry key codes in decimal: 9 is Tab, 13 Enter, 120 the letter x, 513 a left
    // click. An F10 that finishes gives two leave entries, one for the move away from the item and
    // one as the form finishes; Esc gives none.
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        FormAction result;
        Log log;
        std::string focus;
        int64_t pauseMs;  // on the scripted clock, beyond what the clicks take anyway
        std::function<void(StandardForm&)> setUp = nullptr;
    };
    // What a click costs on the scripted clock without any pause of the form's.
    const int64_t clickMs = [&] {
        // The cost is measured, not written as a number: a click at (70, 20) hits no item, so the
        // run takes just the time of reading it and the closing Esc. The entries this leaves in
        // the log go with the restart before the first row.
        StandardForm f(log);
        machine.click(70, 20);
        machine.key(keyEsc);
        const int64_t start = machine.now;
        f.form.run();
        return machine.now - start;
    }();
    const std::string altB = std::to_string(altLetter('B'));
    // clang-format off
    const Case cases[] = {
        {"the first item that cannot take the focus is skipped at start",
         {{keyEsc}}, actionEscape, {"enter A 0"}, "A", 0},
        {"Tab (a control key) asks the current item to leave, then enters the next",
         {{keyTab}, {keyEsc}}, actionEscape, {"enter A 0", "leave A", "enter B 9"}, "B", 0},
        {"Tab skips an inactive item",
         {{keyTab}, {keyTab}, {keyEsc}}, actionEscape,
         {"enter A 0", "leave A", "enter B 9", "leave B", "enter C 9"}, "C", 0},
        {"Shift-Tab on the first active item wraps to the last",
         {{keyShiftTab}, {keyEsc}}, actionEscape, {"enter A 0", "leave A"}, "Abort", 0},
        {"Tab on the last active item wraps to the first active one",
         {{keyShiftTab}, {keyTab}, {keyEsc}}, actionEscape,
         {"enter A 0", "leave A", "enter A 9"}, "A", 0},
        {"an item's hot key asks the current item to leave, then enters it",
         {{altLetter('B')}, {keyEsc}}, actionEscape,
         {"enter A 0", "leave A", "enter B " + altB}, "B", 0},
        {"a leave that refuses keeps the focus",
         {{keyTab}, {keyTab}, {keyEsc}}, actionEscape,
         {"enter A 0", "leave A refused", "leave A", "enter B 9"}, "B", 0,
         [](StandardForm& f) { f.alpha.refusals = 1; }},
        {"Esc ends with 4 without asking the current item",
         {{keyEsc}}, actionEscape, {"enter A 0"}, "A", 0,
         [](StandardForm& f) { f.alpha.refusals = -1; }},
        {"F10 with an acceptable value asks leave twice and finishes",
         {{keyF10}}, actionFinish, {"enter A 0", "leave A", "leave A"}, "A", 0},
        {"F10 with a refused value keeps the form running",
         {{keyF10}, {keyEsc}}, actionEscape, {"enter A 0", "leave A refused"}, "A", 0,
         [](StandardForm& f) { f.alpha.refusals = -1; }},
        {"F10 with a finish check naming another item: it takes the focus and is asked to "
         "leave; refused, the form runs on, and the next F10 finishes",
         {{keyF10}, {keyF10}}, actionFinish,
         {"enter A 0", "leave A", "leave A", "enter C 0", "leave C refused", "leave C", "leave C"},
         "C", 0,
         [](StandardForm& f) {
             // One refusal drives the row. On the first F10 Alpha agrees twice, the check sees 1
             // and names Gamma, which is entered with key 0 and refuses, dropping the count to 0.
             // On the second F10 Gamma agrees twice, the check gives null and the form finishes.
             f.gamma.refusals = 1;
             f.form.setFinishCheck([&f]() -> FormItem* {
                 return f.gamma.refusals != 0 ? &f.gamma : nullptr;
             });
         }},
        {"Alt-A with a finish check: aborting asks nothing",
         {{altLetter('A')}}, actionEscape, {"enter A 0"}, "A", 0,
         [](StandardForm& f) {
             // Names Gamma without any condition, so if aborting consulted the check, an entry for
             // C would show in the log.
             f.form.setFinishCheck([&f]() -> FormItem* { return &f.gamma; });
         }},
        {"a click on a label focuses its item after the pause",
         {click(14, 6), {keyEsc}}, actionEscape, {"enter A 0", "leave A", "enter B 513"}, "B",
         175},
        {"a click on another item costs 175 ms",
         {click(25, 8), {keyEsc}}, actionEscape, {"enter A 0", "leave A", "enter C 513"}, "C",
         175},
        {"a click on nothing changes nothing",
         {click(70, 20), {keyEsc}}, actionEscape, {"enter A 0"}, "A", 0},
        {"a click on an inactive item changes nothing",
         {click(22, 7), {keyEsc}}, actionEscape, {"enter A 0"}, "A", 0},
        {"a click on the current item goes to its handleEvent",
         {click(22, 5), {keyEsc}}, actionEscape, {"enter A 0", "handle A 513"}, "A", 0},
        {"a key no item claims goes to the current item",
         {{'x'}, {keyEsc}}, actionEscape, {"enter A 0", "handle A 120"}, "A", 0},
        {"an item asking for the next item moves the focus",
         {{keyEnter}, {keyEsc}}, actionEscape,
         {"enter A 0", "handle A 13", "leave A", "enter B 13"}, "B", 0,
         [](StandardForm& f) { f.alpha.enterKeyAnswer = actionNext; }},
        {"an item asking for the previous item moves the focus back",
         {{keyTab}, {keyEnter}, {keyEsc}}, actionEscape,
         {"enter A 0", "leave A", "enter B 9", "handle B 13", "leave B", "enter A 13"}, "A", 0,
         [](StandardForm& f) { f.beta.enterKeyAnswer = actionPrevious; }},
        {"an item that finishes on being entered ends the form",
         {{keyTab}}, actionFinish, {"enter A 0", "leave A", "enter B 9", "leave B"}, "B", 0,
         [](StandardForm& f) { f.beta.enterAnswer = actionFinish; }},
        {"Alt-A on the Abort button ends with 4 at once",
         {{altLetter('A')}}, actionEscape, {"enter A 0"}, "A", 0},
        {"a click on the Abort button ends with 4",
         {click(42, 12)}, actionEscape, {"enter A 0"}, "A", 175},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        StandardForm f(log);
        // Rows without a set-up hold an empty std::function, and calling an empty one throws.
        if (c.setUp) c.setUp(f);
        int clicks = 0;
        for (const Input& input : c.inputs) {
            if (input.key == keyLeftClick) {
                machine.click(input.column, input.row);
                ++clicks;
            } else {
                machine.key(input.key);
            }
        }
        const int64_t start = machine.now;
        EXPECT_EQ(f.form.run(), c.result);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(f.focusName(), c.focus);
        // A row gives just the form's own pause. One click on Beta's label must take 175 plus one
        // clickMs, and a row of keys alone must take 0, so a pause added to key handling would
        // fail here.
        EXPECT_EQ(machine.now - start, c.pauseMs + clicks * clickMs);
        // A form that ended too early would leave input unread, which the result alone might not
        // show.
        EXPECT_TRUE(machine.scriptDone());
        // The flags are shared between forms. One still set after a run would be acted on by the
        // next form, for instance ending it on its first key.
        EXPECT_FALSE(escapeFlag);
        EXPECT_FALSE(helpFlag);
    }
}

TEST_F(FormTest, AFormWithoutAFocusableItemEndsAtOnce) {
    ControlKeys keys;
    HotKeyItem hot(keyEsc, actionFinish);
    Form form;
    // Tried on an empty list first, and below with items that cannot take the focus.
    EXPECT_EQ(form.run(), actionNone);  // nothing scripted: reading a key would throw
    form.addItem(&keys);
    form.addItem(&hot);
    EXPECT_EQ(form.run(), actionNone);
}

TEST_F(FormTest, RunShowsThePointerAndHidesItAgain) {
    StandardForm f(log);
    bool shownWhileRunning = false;
    // F10 makes the form ask Alpha to leave while run() is still going, which gives the test a
    // point inside the run from which to look at the pointer.
    f.alpha.onLeave = [&] { shownWhileRunning = mouse->visible(); };
    machine.key(keyF10);
    EXPECT_FALSE(mouse->visible());
    EXPECT_EQ(f.form.run(), actionFinish);
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_FALSE(mouse->visible());
}

TEST_F(FormTest, RedrawDrawsEachItemInItsState) {
    StandardForm f(log);
    machine.key(keyTab);
    machine.key(keyEsc);
    f.form.run();
    // The run has already recorded states of its own. With those dropped, the lists hold the one
    // drawing made by redrawAll, where Beta is focused because Esc left it current.
    for (ProbeItem* item : {&f.alpha, &f.beta, &f.delta}) item->bodyStates.clear();
    f.form.redrawAll();
    EXPECT_EQ(f.alpha.bodyStates, std::vector<DrawState>{DrawState::normal});
    EXPECT_EQ(f.beta.bodyStates, std::vector<DrawState>{DrawState::focused});
    EXPECT_EQ(f.delta.bodyStates, std::vector<DrawState>{DrawState::inactive});
}

TEST_F(FormTest, EachRunStartsFromTheItemFocusedLast) {
    StandardForm f(log);
    machine.key(keyTab);
    machine.key(keyEsc);
    EXPECT_EQ(f.form.run(), actionEscape);
    // Leaves the log to the second run, which must enter Beta with the key 0 of a start, and not
    // go back to Alpha.
    log.clear();
    machine.key(keyEsc);
    EXPECT_EQ(f.form.run(), actionEscape);
    EXPECT_EQ(log, Log{"enter B 0"});
}

TEST_F(FormTest, ControlKeysCanBeReplaced) {
    StandardForm f(log);
    // Down takes over from Tab and moves on to Beta with its code 336; F1 takes over from Esc. Tab
    // then means nothing to the form and reaches Beta as a plain 9.
    f.keys.setKeys(keyDown, keyUp, keyCtrlEnd, keyF1);
    machine.key(keyDown);
    machine.key(keyTab);  // no longer a control key: the current item gets it
    machine.key(keyF1);
    EXPECT_EQ(f.form.run(), actionEscape);
    EXPECT_EQ(log, (Log{"enter A 0", "leave A", "enter B 336", "handle B 9"}));
}

TEST_F(FormTest, HotKeysAreMatchedInUpperCase) {
    ProbeItem alpha(log, "A", 20, 5, 10);
    // Registered with the capital while the script types a small q. Finishing through this item
    // asks Alpha to leave twice, just as F10 does.
    HotKeyItem quit('Q', actionFinish);
    Form form;
    form.addItem(&alpha);
    form.addItem(&quit);
    machine.keys("q");
    EXPECT_EQ(form.run(), actionFinish);
    EXPECT_EQ(log, (Log{"enter A 0", "leave A", "leave A"}));
}

TEST_F(FormTest, HelpHotKeyCallsTheHelpHookWithTheCurrentId) {
    ProbeItem alpha(log, "A", 20, 5, 10);
    alpha.setId(7);
    HotKeyItem help(keyF1, actionHelp);
    HotKeyItem quit(keyEsc, actionEscape);
    Form form;
    form.addItem(&alpha);
    form.addItem(&help);
    form.addItem(&quit);
    std::vector<ItemId> asked;
    form.setHelpHook([&](ItemId id) { asked.push_back(id); });
    machine.key(keyF1);
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(asked, std::vector<ItemId>{7});
    EXPECT_EQ(log, Log{"enter A 0"});  // help does not ask the item to leave
}

// A probe that also takes pastes, and writes them down.
class PasteProbe : public ProbeItem, public PasteTarget {
public:
    using ProbeItem::ProbeItem;
    // Gets the key without a cell or the number of the paste. The word in the entry tells a pasted
    // x from a typed one, which would be logged as handle.
    void paste(KeyCode key) override { log.push_back("paste " + name + " " + std::to_string(key)); }
};

// Makes the stroke that the key would give and marks it as part of a paste. Strokes with the same
// number belong to one paste even when there is a pause between them; a new number starts another.
KeyStroke pasted(uint16_t keyCode, uint16_t paste) {
    KeyStroke s = strokeForKey(keyCode);
    s.paste = paste;
    return s;
}

// Counts the tones whose second value is 2000, the value that the default help hook's tone is also
// checked for.
int beeps(const ScriptedPlatform& machine) {
    int n = 0;
    for (const auto& tone : machine.tones) n += tone.second == 2000 ? 1 : 0;
    return n;
}

TEST_F(FormTest, APasteGoesToTheFocusedItemAndNeverActsOnTheForm) {
    PasteProbe alpha(log, "A", 20, 5, 10);
    ProbeItem beta(log, "B", 20, 6, 10);
    beta.setHotKey(altLetter('B'));
    ControlKeys keys;
    Form form;
    for (FormItem* item : std::initializer_list<FormItem*>{&keys, &alpha, &beta}) {
        form.addItem(item);
    }
    // Records the keys that come past the hook. The expected log has one such entry, 27 for the
    // typed Esc, so pasted keys go to the item without the hook seeing them.
    form.setKeyHook([&](KeyCode& key, uint8_t&, uint8_t&, ItemId&) {
        log.push_back("hook " + std::to_string(key));
        return actionNone;
    });
    // Whatever keys a paste holds, none is a hot key or a control key: Tab, Enter, Esc,
    // F10 and Alt-B reach the item as it stands.
    for (KeyCode key : {KeyCode{'x'}, keyTab, keyEnter, keyEsc, keyF10, altLetter('B')}) {
        machine.stroke(pasted(key, 1));
    }
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(log, (Log{"enter A 0", "paste A 120", "paste A 9", "paste A 13", "paste A 27",
                        "paste A 324", "paste A 304", "hook 27"}));
    EXPECT_EQ(form.currentItem(), &alpha);
    EXPECT_EQ(beeps(machine), 0);
}

TEST_F(FormTest, APasteWhereNoItemTakesItIsDroppedWithOneBell) {
    CheckBoxGroup group(20, 5, 12, 4, "~G~roup");
    group.addEntry("One", 0, false);
    group.addEntry("Two", 0, false);
    Button ok(40, 12, "~O~K", actionFinish);
    ControlKeys keys;
    Form form;
    for (FormItem* item : std::initializer_list<FormItem*>{&keys, &group, &ok}) form.addItem(item);
    // Space, Down and Enter pasted into the group: no entry is toggled, the focus stays; the
    // paste arrives in two parts, far apart, and still rings once.
    machine.stroke(pasted(' ', 1));
    machine.stroke(pasted(keyEnter, 1));
    machine.pause(1000);
    machine.stroke(pasted(' ', 1));
    // If this pasted Tab moved the focus to the button, the typed Tab below would wrap back to the
    // group, and the final check of the current item would fail.
    machine.stroke(pasted(keyTab, 1));
    machine.pause(1000);
    // The next paste rings again; on the button its Enter presses nothing.
    machine.key(keyTab);
    // Typed, this Enter would press the button and end the form with actionFinish; the expected
    // actionEscape shows that it did not.
    machine.stroke(pasted(keyEnter, 2));
    machine.stroke(pasted('o', 2));
    machine.pause(1000);
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_FALSE(group.isChecked(1));
    EXPECT_FALSE(group.isChecked(2));
    EXPECT_EQ(form.currentItem(), &ok);
    // One bell for paste 1, although it came in two parts of two strokes each, and one for paste
    // 2.
    EXPECT_EQ(beeps(machine), 2);
}

// A probe that scrolls, and writes down each turn of the wheel.
class WheelProbe : public ProbeItem, public WheelTarget {
public:
    using ProbeItem::ProbeItem;
    // The flag tells whether the item under the pointer is also the current one. It is written
    // down only when true, so a turn over an item without the focus ends after the number.
    void turnWheel(int notches, bool focused) override {
        log.push_back("wheel " + name + " " + std::to_string(notches) +
                      (focused ? " focused" : ""));
    }
};

TEST_F(FormTest, TheWheelScrollsTheItemUnderThePointerAndMovesNoFocus) {
    ProbeItem alpha(log, "A", 20, 5, 10);
    WheelProbe beta(log, "B", 20, 6, 10);
    ControlKeys keys;
    Form form;
    for (FormItem* item : std::initializer_list<FormItem*>{&keys, &alpha, &beta}) {
        form.addItem(item);
    }
    machine.wheel(22, 6, 2);   // over Beta, which is not focused
    machine.wheel(22, 5, -1);  // over Alpha, which takes no wheel
    machine.wheel(5, 20, 1);   // over nothing
    // The first turns have to be handled before the Tab, and the Tab before the last turn, or that
    // turn would not find Beta focused. The pauses keep this order.
    machine.pause(100);
    machine.key(keyTab);
    machine.pause(100);
    machine.wheel(29, 6, -1);  // over Beta, focused now
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    // Two notches arrive as two turns of 1. The turn over Alpha is not passed on to another item.
    // The last one, at column 29, is on the rightmost cell of Beta, which covers columns 20 to 29.
    EXPECT_EQ(log, (Log{"enter A 0", "wheel B 1", "wheel B 1", "leave A", "enter B 9",
                        "wheel B -1 focused"}));
}

// A wheel turned over a button presses nothing, neither then nor with the next key or click:
// the escape and help codes of Abort and Help stay unset, so the form runs on.
TEST_F(FormTest, TheWheelOverAButtonPressesNothingNowOrLater) {
    // An input to follow the wheel, and the item that must be current at the end if nothing was
    // pressed: Tab goes on to B, F10 finishes on A, the click goes to C.
    struct Follow {
        const char* name;
        Input input;
        std::string focus;
    };
    const Follow follows[] = {
        {"Tab", {keyTab}, "B"},
        {"F10", {keyF10}, "A"},
        {"a click on Gamma", click(22, 8), "C"},
    };
    struct Over {
        const char* name;
        int column;
        int row;
    };
    // Column 41 is the second cell of both buttons, which start at column 40. Two buttons, three
    // follow-ups and two directions make 12 runs.
    const Over overs[] = {{"Abort", 41, 12}, {"Help", 41, 14}};
    for (const Over& over : overs) {
        for (const Follow& follow : follows) {
            for (const int notches : {1, -1}) {
                SCOPED_TRACE(std::string(over.name) + ", then " + follow.name + ", notches " +
                             std::to_string(notches));
                restart();
                StandardForm f(log);
                Button help(40, 14, "~H~elp", actionHelp);
                f.form.addItem(&help);
                int helpAsked = 0;
                f.form.setHelpHook([&](ItemId) { ++helpAsked; });
                machine.wheel(over.column, over.row, notches);
                machine.pause(100);
                if (follow.input.key == keyLeftClick) {
                    machine.click(follow.input.column, follow.input.row);
                    machine.pause(1000);
                } else {
                    machine.key(follow.input.key);
                }
                // The run has to end with actionFinish, which neither button gives. When F10 is
                // itself the follow-up, a second one would stay unread and fail the scriptDone
                // check.
                if (follow.input.key != keyF10) machine.key(keyF10);
                EXPECT_EQ(f.form.run(), actionFinish);
                EXPECT_EQ(helpAsked, 0);
                EXPECT_EQ(f.focusName(), follow.focus);
                EXPECT_TRUE(machine.scriptDone());
            }
        }
    }
}

TEST_F(FormTest, DefaultHelpHookBeeps) {
    ProbeItem alpha(log, "A", 20, 5, 10);
    HotKeyItem help(keyF1, actionHelp);
    HotKeyItem quit(keyEsc, actionEscape);
    Form form;
    form.addItem(&alpha);
    form.addItem(&help);
    form.addItem(&quit);
    machine.key(keyF1);
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    // Calling front() on an empty vector is undefined, so the test stops here if no tone was made.
    ASSERT_FALSE(machine.tones.empty());
    EXPECT_EQ(machine.tones.front().second, 2000);
}

// Beta, entered from Alpha by Tab, asks for help on Enter.
TEST_F(FormTest, AnItemAskingForHelp) {
    // The hook gets Beta's id if there is one, otherwise the last id entered. In the second row
    // Beta has 0, so 5 is asked for and Alpha gets the focus back. The entry after help carries
    // key 0, not the 13 that asked for it.
    struct Case {
        const char* name;
        ItemId alphaId, betaId;
        ItemId asked;
        Log log;
        const char* focus;
    };
    // clang-format off
    const Case cases[] = {
        {"an item with an id is left and entered again", 5, 6, 6,
         {"enter A 0", "leave A", "enter B 9", "handle B 13", "leave B", "enter B 0"}, "B"},
        {"help returns to the item entered last with an id", 5, 0, 5,
         {"enter A 0", "leave A", "enter B 9", "handle B 13", "leave B", "enter A 0"}, "A"},
        {"with no id at all the current item is entered again without leaving", 0, 0, 0,
         {"enter A 0", "leave A", "enter B 9", "handle B 13", "enter B 0"}, "B"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        StandardForm f(log);
        f.alpha.setId(c.alphaId);
        f.beta.setId(c.betaId);
        f.beta.enterKeyAnswer = actionHelp;
        std::vector<ItemId> asked;
        f.form.setHelpHook([&](ItemId id) { asked.push_back(id); });
        machine.key(keyTab);
        machine.key(keyEnter);
        machine.key(keyEsc);
        EXPECT_EQ(f.form.run(), actionEscape);
        EXPECT_EQ(asked, std::vector<ItemId>{c.asked});
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(f.focusName(), c.focus);
    }
}

TEST_F(FormTest, AnEmptyHookIsTheDefault) {
    StandardForm f(log);
    HotKeyItem help(keyF1, actionHelp);
    f.form.addItem(&help);
    // A silent hook goes in first, so a tone at the end shows that null has put the default back.
    // Without this line a null that changed nothing would pass too.
    f.form.setHelpHook([](ItemId) {});
    f.form.setHelpHook(nullptr);
    // The F1 and Esc queued below must still be dispatched with a null key hook in place.
    f.form.setKeyHook(nullptr);
    machine.key(keyF1);
    machine.key(keyEsc);
    EXPECT_EQ(f.form.run(), actionEscape);
    ASSERT_FALSE(machine.tones.empty());
    EXPECT_EQ(machine.tones.front().second, 2000);
}

TEST_F(FormTest, HooksAreCalledAtTheirPoints) {
    StandardForm f(log);
    f.alpha.setId(1);
    f.beta.setId(2);
    std::vector<std::string> calls;
    f.form.setKeyHook([&](KeyCode& key, uint8_t&, uint8_t&, ItemId& id) {
        calls.push_back("key " + std::to_string(key) + " id " + std::to_string(id));
        return actionNone;
    });
    f.form.setLeaveHook([&](ItemId& id) {
        calls.push_back("leave id " + std::to_string(id));
        return actionNone;
    });
    f.form.setEnterHook([&](ItemId& id, ItemId previous) {
        calls.push_back("enter id " + std::to_string(id) + " after " + std::to_string(previous));
        return actionNone;
    });
    machine.key(keyTab);
    machine.key(keyEsc);
    EXPECT_EQ(f.form.run(), actionEscape);
    // The start of the run enters Alpha without calling the enter hook, so the list begins with
    // the Tab. A move then goes key, leave, enter, while Esc stops after the key hook because
    // aborting moves no focus.
    EXPECT_EQ(calls, (std::vector<std::string>{"key 9 id 1", "leave id 1", "enter id 2 after 1",
                                               "key 27 id 2"}));
}

TEST_F(FormTest, KeyHookEndCodeEndsTheStep) {
    StandardForm f(log);
    // The hook's code comes back from run() unchanged. The z never reaches Alpha's handleEvent,
    // and Alpha is asked to leave once, as the form finishes.
    f.form.setKeyHook([](KeyCode& key, uint8_t&, uint8_t&, ItemId&) {
        return key == 'z' ? FormAction{12} : actionNone;
    });
    machine.keys("z");
    EXPECT_EQ(f.form.run(), 12);
    EXPECT_EQ(log, (Log{"enter A 0", "leave A"}));
}

TEST_F(FormTest, KeyHookRedirectsTheFocusById) {
    StandardForm f(log);
    f.gamma.setId(3);
    f.form.setKeyHook([](KeyCode& key, uint8_t&, uint8_t&, ItemId& id) {
        // Writing another item's id moves the focus there, and the move uses up the key: Gamma is
        // entered with 103, the code of g, and Alpha gets no handle entry.
        if (key == 'g') id = 3;
        return actionNone;
    });
    machine.keys("g");
    machine.key(keyEsc);
    EXPECT_EQ(f.form.run(), actionEscape);
    EXPECT_EQ(log, (Log{"enter A 0", "leave A", "enter C 103"}));
}

TEST_F(FormTest, LeaveHookCancelsTheMove) {
    StandardForm f(log);
    f.form.setLeaveHook([](ItemId& id) {
        // -2 calls the move off. Alpha has already agreed to leave by then, so its leave entry
        // stands, but it remains current and is not entered a second time.
        id = -2;
        return actionNone;
    });
    machine.key(keyTab);
    machine.key(keyEsc);
    EXPECT_EQ(f.form.run(), actionEscape);
    EXPECT_EQ(log, (Log{"enter A 0", "leave A"}));
    EXPECT_EQ(f.focusName(), "A");
    // Normal in the first redraw (the control keys are current then), focused again when
    // the move is cancelled.
    EXPECT_EQ(f.alpha.bodyStates, (std::vector<DrawState>{DrawState::normal, DrawState::focused}));
}

TEST_F(FormTest, EnterHookRedirectsToAnotherItem) {
    StandardForm f(log);
    f.beta.setId(2);
    f.gamma.setId(3);
    f.form.setEnterHook([](ItemId& id, ItemId) {
        // The change takes effect before Beta is entered, so Beta does not appear in the log and
        // Gamma gets the Tab's 9.
        if (id == 2) id = 3;
        return actionNone;
    });
    machine.key(keyTab);
    machine.key(keyEsc);
    EXPECT_EQ(f.form.run(), actionEscape);
    EXPECT_EQ(log, (Log{"enter A 0", "leave A", "enter C 9"}));
    EXPECT_EQ(f.focusName(), "C");
}

TEST_F(FormTest, HookNamingNoItemLeavesTheFocus) {
    StandardForm f(log);
    f.form.setLeaveHook([](ItemId& id) {
        // Unlike -2, this is an ordinary id, but no probe here was given it, so there is nowhere
        // to move to.
        id = 99;
        return actionNone;
    });
    machine.key(keyTab);
    machine.key(keyEsc);
    EXPECT_EQ(f.form.run(), actionEscape);
    EXPECT_EQ(f.focusName(), "A");
}

// A form of the control keys and two items, O and P, and a nested form of an item I and the
// item that closes it, for O to run from inside its leave.
struct OuterAndNested {
    // Tab order comes from the addItem calls, not from the order of the members: keys is declared
    // after the two items but stands first. closer belongs to the caller and has to outlive this
    // object.
    OuterAndNested(Log& log, FormItem& closer)
        : outer(log, "O", 10, 3, 5), other(log, "P", 10, 4, 5), inner(log, "I", 10, 10, 5) {
        form.addItem(&keys);
        form.addItem(&outer);
        form.addItem(&other);
        nested.addItem(&inner);
        nested.addItem(&closer);
    }

    ProbeItem outer;
    ProbeItem other;
    ControlKeys keys;
    Form form;
    ProbeItem inner;
    Form nested;
};

TEST_F(FormTest, AFormRunsFromInsideAnItemsLeave) {
    HotKeyItem close(keyEsc, actionFinish);
    OuterAndNested forms(log, close);
    forms.outer.refusals = 1;
    // Called before the count goes down, so 1 means the first attempt to leave. The nested form
    // runs then, and not on the later Tab, when the count is 0.
    forms.outer.onLeave = [&] {
        if (forms.outer.refusals == 1) {
            EXPECT_EQ(forms.nested.run(), actionFinish);
        }
    };

    // Both forms read from the one script: what follows this Tab goes to the nested form until it
    // closes, and the rest to the outer form again.
    machine.key(keyTab);  // outer refuses, after showing the nested form
    machine.keys("k");    // typed into the nested form
    machine.key(keyEsc);  // closes the nested form
    machine.key(keyTab);  // now the outer item lets go
    machine.key(keyEsc);
    EXPECT_EQ(forms.form.run(), actionEscape);
    // The nested form asks its item to leave twice (on Esc, then as it finishes).
    EXPECT_EQ(log, (Log{"enter O 0", "enter I 0", "handle I 107", "leave I", "leave I",
                        "leave O refused", "leave O", "enter P 9"}));
}

TEST_F(FormTest, MessagesAreOfferedToTheOtherItemsInRingOrder) {
    ProbeItem a(log, "A", 1, 1, 5);
    ProbeItem b(log, "B", 1, 2, 5);
    ProbeItem c(log, "C", 1, 3, 5);
    // Enter makes A answer actionMessage. The form then fetches outgoing from A and offers it to
    // the items after A, in turn. No probe clears word 0, so A gets it back as 42.
    a.enterKeyAnswer = actionMessage;
    a.outgoing.words[0] = 42;
    HotKeyItem quit(keyEsc, actionEscape);
    Form form;
    form.addItem(&a);
    form.addItem(&b);
    form.addItem(&c);
    form.addItem(&quit);
    machine.key(keyEnter);
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    // The hot-key item takes part in the walk but has nothing to say.
    EXPECT_EQ(log,
              (Log{"enter A 0", "handle A 13", "receive B 42", "receive C 42", "returned A 42"}));
}

TEST_F(FormTest, AMessageTakenByAnItemReturnsToItsSender) {
    ProbeItem a(log, "A", 1, 1, 5);
    ProbeItem b(log, "B", 1, 2, 5);
    ProbeItem c(log, "C", 1, 3, 5);
    b.takesMessages = true;
    Form form;
    form.addItem(&a);
    form.addItem(&b);
    form.addItem(&c);
    FormMessage m;
    m.words[0] = 5;
    // Called directly, without run(), so no item is entered or left. The node marks the sender:
    // the walk starts after A, B clears word 0, and C is no longer asked.
    form.broadcast(m, form.firstNode());
    EXPECT_EQ(log, (Log{"receive B 5", "returned A 0"}));
}

TEST_F(FormTest, NoMessageIsOfferedWhenTheItemHasNone) {
    ProbeItem a(log, "A", 1, 1, 5);
    ProbeItem b(log, "B", 1, 2, 5);
    // A answers as if it had a message but its outgoing is untouched, so neither a receive nor a
    // returned entry may appear.
    a.enterKeyAnswer = actionMessage;
    HotKeyItem quit(keyEsc, actionEscape);
    Form form;
    form.addItem(&a);
    form.addItem(&b);
    form.addItem(&quit);
    machine.key(keyEnter);
    machine.key(keyEsc);
    EXPECT_EQ(form.run(), actionEscape);
    EXPECT_EQ(log, (Log{"enter A 0", "handle A 13"}));
}

TEST_F(FormTest, HookAnswers) {
    struct Case {
        const char* name;
        // The log is handed in because the set-up lambdas capture nothing; the hooks they install
        // that write to it capture it by reference.
        std::function<void(StandardForm&, Log&)> setUp;
        std::vector<Input> inputs;
        FormAction result;
        Log log;
        std::string focus;
        // The first redraw gives both probes one normal. A plain move adds no state; the further
        // ones come from the redraws that hooks or items ask for.
        std::vector<DrawState> alphaStates;  // every drawBody of Alpha, first redraw included
        std::vector<DrawState> betaStates;
    };
    using S = std::vector<DrawState>;
    // In this test f is a draw state, and the form goes by s.
    constexpr DrawState n = DrawState::normal;
    constexpr DrawState f = DrawState::focused;
    // clang-format off
    const Case cases[] = {
        {"a leave hook's end code ends the form; finishing still asks leave",
         [](StandardForm& s, Log& log) {
             // Alpha has agreed before the hook is asked, hence leave A ahead of leave hook.
             // Ending with 9 then asks Alpha once more, and Alpha is still current.
             s.form.setLeaveHook([&log](ItemId&) { log.push_back("leave hook"); return FormAction{9}; });
         },
         {{keyTab}}, 9, {"enter A 0", "leave A", "leave hook", "leave A"}, "A", S{n}, S{n}},
        {"an enter hook's end code ends the form on the new item, never entered",
         [](StandardForm& s, Log& log) {
             // Beta is already current when this hook is called, so finishing asks Beta to leave
             // although it was never entered.
             s.form.setEnterHook([&log](ItemId&, ItemId) { log.push_back("enter hook"); return FormAction{10}; });
         },
         {{keyTab}}, 10, {"enter A 0", "leave A", "enter hook", "leave B"}, "B", S{n}, S{n}},
        {"a leave hook's redraw draws everything, then the leaving item as normal",
         [](StandardForm& s, Log&) {
             // Alpha is still current while everything is drawn, which adds focused, and is drawn
             // again as it gives up the focus, which makes n, f, n. Beta is normal in both full
             // redraws.
             s.form.setLeaveHook([](ItemId&) { return actionRedrawAll; });
         },
         {{keyTab}, {keyEsc}}, actionEscape, {"enter A 0", "leave A", "enter B 9"}, "B",
         S{n, f, n}, S{n, n}},
        {"an enter hook's redraw draws the new item focused",
         [](StandardForm& s, Log&) {
             // The move is already made at this point, so the redraw shows Alpha normal and Beta
             // focused: n, n and n, f.
             s.form.setEnterHook([](ItemId&, ItemId) { return actionRedrawAll; });
         },
         {{keyTab}, {keyEsc}}, actionEscape, {"enter A 0", "leave A", "enter B 9"}, "B",
         S{n, n}, S{n, f}},
        {"a key hook's redraw comes before the key is dispatched",
         [](StandardForm& s, Log&) {
             // Asks for the redraw on x alone, so the Esc that ends the run adds no third state.
             s.form.setKeyHook([](KeyCode& key, uint8_t&, uint8_t&, ItemId&) {
                 return key == 'x' ? actionRedrawAll : actionNone;
             });
         },
         {{'x'}, {keyEsc}}, actionEscape, {"enter A 0", "handle A 120"}, "A", S{n, f}, S{n, n}},
        {"a key hook may change the key",
         [](StandardForm& s, Log&) {
             s.form.setKeyHook([](KeyCode& key, uint8_t&, uint8_t&, ItemId&) {
                 // Changed through the reference before the form looks for an item that claims the
                 // key, so it acts as Tab: Beta is entered with 9, not 120.
                 if (key == 'x') key = keyTab;
                 return actionNone;
             });
         },
         {{'x'}, {keyEsc}}, actionEscape, {"enter A 0", "leave A", "enter B 9"}, "B", S{n}, S{n}},
        {"an item asking for a redraw gets one",
         [](StandardForm& s, Log&) { s.alpha.enterKeyAnswer = actionRedrawAll; },
         {{keyEnter}, {keyEsc}}, actionEscape, {"enter A 0", "handle A 13"}, "A", S{n, f},
         S{n, n}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        StandardForm s(log);
        c.setUp(s, log);
        // Queues the key alone. The rows here hold no click; one would lose its cell on this path.
        for (const Input& input : c.inputs) machine.key(input.key);
        EXPECT_EQ(s.form.run(), c.result);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(s.focusName(), c.focus);
        EXPECT_EQ(s.alpha.bodyStates, c.alphaStates);
        EXPECT_EQ(s.beta.bodyStates, c.betaStates);
        EXPECT_TRUE(machine.scriptDone());
    }
}

// The previous id that the enter hook is given: the last item entered whose id means
// something, where -1 counts only when it was reached by neither a click nor its hot key.
TEST_F(FormTest, EnterHookSeesTheLastEnteredId) {
    struct Case {
        const char* name;
        ItemId betaId;
        std::vector<Input> inputs;  // onto Beta, then on to Gamma (id 0)
        std::vector<std::string> calls;
    };
    // The rows go from Alpha, with id 5, over Beta to Gamma, and the second call shows what Beta
    // left behind: with 6 the hook sees 6, with 0 it still sees Alpha's 5.
    const Case cases[] = {
        {"an id is remembered", 6, {{keyTab}, {keyTab}}, {"6 after 5", "0 after 6"}},
        {"id 0 is never remembered", 0, {{keyTab}, {keyTab}}, {"0 after 5", "0 after 5"}},
        {"-1 reached by Tab is remembered", -1, {{keyTab}, {keyTab}}, {"-1 after 5", "0 after -1"}},
        {"-1 reached by a click is not", -1, {click(22, 6), {keyTab}}, {"-1 after 5", "0 after 5"}},
        {"-1 reached by its hot key is not",
         -1,
         {{altLetter('B')}, {keyTab}},
         {"-1 after 5", "0 after 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        StandardForm s(log);
        s.alpha.setId(5);
        s.beta.setId(c.betaId);
        std::vector<std::string> calls;
        // Not called for Alpha, which is entered as the run starts, yet Alpha's id is remembered:
        // the first call already reports 5 as the previous one.
        s.form.setEnterHook([&](ItemId& id, ItemId previous) {
            calls.push_back(std::to_string(id) + " after " + std::to_string(previous));
            return actionNone;
        });
        for (const Input& input : c.inputs) {
            if (input.key == keyLeftClick) {
                machine.click(input.column, input.row);
            } else {
                machine.key(input.key);
            }
        }
        machine.key(keyEsc);
        EXPECT_EQ(s.form.run(), actionEscape);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(s.focusName(), "C");
    }
}

TEST_F(FormTest, AClickOnAHelpButtonAsksForHelpAndKeepsTheFocus) {
    StandardForm f(log);
    f.alpha.setId(5);
    Button help(40, 14, "~H~elp", actionHelp);
    f.form.addItem(&help);
    std::vector<ItemId> asked;
    bool flagDuringHook = true;
    f.form.setHelpHook([&](ItemId id) {
        asked.push_back(id);
        flagDuringHook = helpFlag;
    });
    // This cell is inside the Help button, which does not take the focus. The id asked for is
    // therefore Alpha's, and Alpha is neither left nor entered again, unlike when an item itself
    // asks for help.
    machine.click(41, 14);
    machine.key(keyEsc);
    EXPECT_EQ(f.form.run(), actionEscape);
    EXPECT_EQ(asked, std::vector<ItemId>{5});
    EXPECT_TRUE(flagDuringHook);  // cleared only after the hook has run
    EXPECT_EQ(log, Log{"enter A 0"});
    EXPECT_EQ(f.focusName(), "A");
}

// The current item is asked first, then every item in list order (the current one again).
TEST_F(FormTest, TheCurrentItemIsAskedFirst) {
    StandardForm f(log);
    machine.key(keyTab);
    machine.keys("q");
    machine.pause(50);  // a waiting click would be read before the keys
    machine.click(70, 20);
    machine.pause(50);
    machine.key(keyEsc);
    // With the queries logged, the q can be followed: it is offered to B as the current item, then
    // to A, B and C in list order, and as none claims it, it ends as handle B 113. Delta's queries
    // are not logged.
    f.alpha.logQueries = f.beta.logQueries = f.gamma.logQueries = true;
    EXPECT_EQ(f.form.run(), actionEscape);
    // Tab and Esc: the current item, then the control keys (first in the list) claim them.
    EXPECT_EQ(log, (Log{"enter A 0", "match A", "leave A", "enter B 9", "match B", "match A",
                        "match B", "match C", "handle B 113", "match B", "match A", "match B",
                        "match C", "hit B", "hit A", "hit B", "hit C", "match B"}));
}

TEST_F(FormTest, ANestedRunClearsTheFlagsItSharesAndTheOuterMoveGoesOn) {
    // The hot key of this button sets the shared escapeFlag, which the nested run has to clear
    // before the outer form goes on.
    Button cancel(10, 12, "~C~ancel", actionEscape);
    cancel.setHotKey(altLetter('C'));
    OuterAndNested forms(log, cancel);
    bool flagAfterNested = true;
    FormAction nestedResult = actionNone;
    forms.outer.onLeave = [&] {
        // nestedResult also marks that the nested form has run, so a further leave of O would not
        // start it again with no input meant for it.
        if (nestedResult != actionNone) return;
        nestedResult = forms.nested.run();
        // Read right after the nested run, still inside O's leave, before the outer form could
        // clear the flag itself.
        flagAfterNested = escapeFlag;
    };

    machine.key(keyTab);          // the outer item shows the nested form while it is left
    machine.key(altLetter('C'));  // Cancel: escape, flagged by its hot key
    machine.key(keyTab);          // a flag left over would turn this Tab into an escape
    machine.key(keyEsc);
    EXPECT_EQ(forms.form.run(), actionEscape);
    EXPECT_EQ(nestedResult, actionEscape);
    EXPECT_FALSE(flagAfterNested);
    EXPECT_EQ(log, (Log{"enter O 0", "enter I 0", "leave O", "enter P 9", "leave P", "enter O 9"}));
}

// ---- The windowed form ----

class WindowedFormTest : public FormTest {
protected:
    // A window from (20, 5) to (50, 15) in style 1: its interior starts at (21, 6).
    void build() {
        owned = std::make_unique<WindowedForm>();
        form().window().setPosition(20, 5, 50, 15, 1);
        form().addItem(&item);
        form().addItem(&quit);
        form().drawWindow();
    }
    // Needs owned to be set, by build() or by the test itself; until then it is null.
    WindowedForm& form() { return *owned; }

    // Both items are declared ahead of owned, so they are destroyed after the form that was given
    // their addresses.
    ProbeItem item{log, "W", 3, 2, 6};  // interior cells (3..8, 2): absolute (23..28, 7)
    HotKeyItem quit{keyEsc, actionEscape};
    std::unique_ptr<WindowedForm> owned;  // made once the globals exist
};

TEST_F(WindowedFormTest, ClickOnTheCloseMarkEndsWithEscape) {
    build();
    // The mark is on the top border, three columns right of the window's corner. Closing acts like
    // Esc: W is entered but not asked to leave.
    machine.click(23, 5);
    EXPECT_EQ(form().run(), actionEscape);
    EXPECT_EQ(log, Log{"enter W 0"});
}

TEST_F(WindowedFormTest, TheKeyHookIsNotAskedAboutTheCloseMark) {
    build();
    int asked = 0;
    form().setKeyHook([&](KeyCode&, uint8_t&, uint8_t&, ItemId&) {
        ++asked;
        // If the hook were asked, the run would end with actionFinish, so the result also tells
        // the two cases apart.
        return actionFinish;
    });
    machine.click(23, 5);
    EXPECT_EQ(form().run(), actionEscape);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(form().window().shown());  // the click took the window away
}

TEST_F(WindowedFormTest, ADragReachesTheCurrentItemAsMovedWithNoCell) {
    build();
    // Taken hold of on the top border and moved by 3 columns and 1 row, the window goes from (20,
    // 5) to (23, 6). The item gets one event, code 601, with 0, 0 in place of a cell.
    machine.press(30, 5);
    machine.moveTo(33, 6);
    machine.release(33, 6);
    machine.key(keyEsc);
    EXPECT_EQ(form().run(), actionEscape);
    EXPECT_EQ(log, (Log{"enter W 0", "handle W 601"}));
    EXPECT_EQ(item.lastColumn, 0);
    EXPECT_EQ(item.lastRow, 0);
    EXPECT_EQ(form().window().left(), 23);
    EXPECT_EQ(form().window().top(), 6);
}

TEST_F(WindowedFormTest, TheWheelIsMappedIntoTheInterior) {
    // Takes the place of the fixture's item, so the form is put together here and not by build().
    WheelProbe scroller{log, "S", 3, 2, 6};
    owned = std::make_unique<WindowedForm>();
    form().window().setPosition(20, 5, 50, 15, 1);
    form().addItem(&scroller);
    form().addItem(&quit);
    form().drawWindow();
    machine.wheel(25, 7, 1);  // interior (5, 2)
    machine.wheel(25, 5, 1);  // the top border
    machine.key(keyEsc);
    EXPECT_EQ(form().run(), actionEscape);
    // One entry for two turns, as the one on the border reaches no item. The other maps to 25 - 20
    // = 5 and 7 - 5 = 2, within the scroller's cells 3 to 8 of row 2.
    EXPECT_EQ(log, (Log{"enter S 0", "wheel S 1 focused"}));
}

TEST_F(WindowedFormTest, TheInteriorOfEachBorderStyleStartsAtOneOne) {
    struct Case {
        BorderStyle style;
        uint8_t column, row;  // the interior's top-left cell for a window at (20, 5)
    };
    // The interior's offset from the corner depends on the style: none for 0, one column and one
    // row for 1, 2 and 5, one column and three rows for 6.
    const Case cases[] = {{0, 20, 5}, {1, 21, 6}, {2, 21, 6}, {5, 21, 6}, {6, 21, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        // The window is not drawn: the position and style set here are enough for mapMouse.
        WindowedForm windowed;
        windowed.window().setPosition(20, 5, 50, 15, c.style);
        KeyCode key = keyLeftDoubleClick;
        uint8_t column = c.column;
        uint8_t row = c.row;
        windowed.mapMouse(key, column, row);
        EXPECT_EQ(column, 1);
        EXPECT_EQ(row, 1);
        // Subtracting from a uint8_t gives an int, hence the cast. Style 0 tries (19, 4) and style
        // 6 tries (20, 7).
        column = static_cast<uint8_t>(c.column - 1);
        row = static_cast<uint8_t>(c.row - 1);
        windowed.mapMouse(key, column, row);
        // One cell up and left: outside the window (style 0) or on the frame, both 0.
        EXPECT_EQ(column, 0);
        EXPECT_EQ(row, 0);
    }
}

TEST_F(WindowedFormTest, ClicksAreMappedIntoTheInterior) {
    build();
    // Maps to (5, 2), which the item covers. As the item is already current, the click goes to its
    // handleEvent, with the mapped cell.
    machine.click(25, 7);
    machine.key(keyEsc);
    EXPECT_EQ(form().run(), actionEscape);
    EXPECT_EQ(log, (Log{"enter W 0", "handle W 513"}));
    EXPECT_EQ(item.lastColumn, 5);
    EXPECT_EQ(item.lastRow, 2);
}

TEST_F(WindowedFormTest, MapMouseTable) {
    build();
    struct Case {
        const char* name;
        KeyCode key;
        uint8_t column, row;
        uint8_t mappedColumn, mappedRow;
    };
    // Inside the window a cell becomes its distance from the corner (20, 5), so (30, 10) gives 10,
    // 5. On the left frame column the column is 0 and the row stays, 8 - 5 = 3. Outside the window
    // both are 0, even where the row alone would fit.
    const Case cases[] = {
        {"interior top-left", keyLeftDoubleClick, 21, 6, 1, 1},
        {"the frame's left column gives 0", keyLeftDoubleClick, 20, 8, 0, 3},
        {"left of the window", keyLeftDoubleClick, 10, 8, 0, 0},
        {"above the window", keyLeftDoubleClick, 30, 2, 0, 0},
        {"a key keeps its cell mapped", 'x', 30, 10, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyCode key = c.key;
        uint8_t column = c.column;
        uint8_t row = c.row;
        form().mapMouse(key, column, row);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(column, c.mappedColumn);
        EXPECT_EQ(row, c.mappedRow);
    }
}

}  // namespace
