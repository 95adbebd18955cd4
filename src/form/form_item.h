// What every item of a form has in common: its rectangle, hot key and the twelve operations
// through which the form manager draws it, focuses it and hands it events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "form/form_look.h"
#include "input/key_codes.h"
#include "screen/attr.h"

// How an item is drawn.
enum class DrawState : uint8_t { focused = 0, normal = 1, inactive = 2 };

// What an item (or a form hook) asks the form manager to do. 9..17 end the form with that
// code; 18..255 mean nothing and count as 0.
using FormAction = uint8_t;
inline constexpr FormAction actionNone = 0;
inline constexpr FormAction actionNext = 1;
inline constexpr FormAction actionPrevious = 2;
inline constexpr FormAction actionFinish = 3;
inline constexpr FormAction actionEscape = 4;
inline constexpr FormAction actionRedrawAll = 5;
inline constexpr FormAction actionMessage = 6;
inline constexpr FormAction actionDone = 7;
inline constexpr FormAction actionHelp = 8;
inline constexpr FormAction actionFirstEndCode = 9;
inline constexpr FormAction actionLastEndCode = 17;

// The codes that stop a running form and are returned by it.
constexpr bool isEndCode(FormAction action) {
    return action == actionFinish || action == actionEscape ||
           (action >= actionFirstEndCode && action <= actionLastEndCode);
}

// The identification the form hooks see. -1 and -2 have meanings for the hooks; every item
// of this program keeps 0.
using ItemId = int16_t;

// The 8-byte record that items may pass to each other through the form; the first word 0
// means "no message".
struct FormMessage {
    uint16_t words[4] = {0, 0, 0, 0};
};

// The two attributes an item draws with in one state.
struct ItemColours {
    Attr highlight;
    Attr plain;
};

// Focused → the set's focused highlight and plain, normal → its normal ones, inactive →
// both the inactive colour of fieldColours.
ItemColours pickColours(const ColourSet& set, DrawState state);
// An input field's colour: focused, normal or the inactive colour of fieldColours.
Attr fieldAttr(DrawState state);

class FormItem {
public:
    FormItem() = default;
    FormItem(const FormItem&) = delete;
    FormItem& operator=(const FormItem&) = delete;

    // Slot 0: inside the rectangle and active.
    virtual bool hitTest(uint8_t column, uint8_t row);
    // Slot 1: whether the item may take the focus when a form starts.
    virtual bool canFocus();
    // Slots 2-4: the message operations; no item kind of this program uses them.
    virtual void queryMessage(FormMessage& message);
    virtual void receiveMessage(FormMessage& message, FormMessage& reply);
    virtual void messageReturned(FormMessage& message);
    // Slot 5: whether the key moves the focus to (or triggers) this item.
    virtual bool matchesHotKey(KeyCode key) = 0;
    // Slots 6, 7.
    virtual void drawLabel(DrawState state);
    virtual void drawBody(DrawState state);
    // Slot 8: the item gets the focus (or is triggered) by key at (column, row).
    virtual FormAction enter(KeyCode key, uint8_t column, uint8_t row) = 0;
    // Slot 9: one event while the item has the focus.
    virtual FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row);
    // Slot 10: the focus is about to go; false keeps it here.
    virtual bool leave();
    // Slot 11.
    virtual ~FormItem() = default;

    // Apart from the slots: whether the cell is the item's, as hitTest answers, but without
    // anything hitTest does besides (a button's flags). The wheel finds its item by this, so
    // turning it over a button presses nothing, now or later.
    virtual bool covers(uint8_t column, uint8_t row) const;

    void setHotKey(KeyCode key) { hotKey_ = key; }
    KeyCode hotKey() const { return hotKey_; }
    ItemId id() const { return id_; }
    bool active() const { return active_; }

    // The item's rectangle, inclusive, absolute (or window-relative inside a window).
    uint8_t x1 = 0;
    uint8_t y1 = 0;
    uint8_t x2 = 0;
    uint8_t y2 = 0;

protected:
    KeyCode hotKey_ = 0;
    ItemId id_ = 0;
    bool active_ = false;
};

class FormItem;

// What an item that takes pasted text adds to its operations. The form manager hands it
// each key of a paste (characters, Enter for a line break, Tab) in place of treating them
// as typed, so a paste never moves the focus or ends the form; an item without it does not
// take pastes. Apart from the item's slots, so that their order stays as it is.
class PasteTarget {
public:
    virtual void paste(KeyCode key) = 0;

protected:
    ~PasteTarget() = default;
};

// What an item that scrolls adds: the mouse wheel turned over it, by notches (below 0
// up). The form manager gives the wheel to the item under the pointer, focused or not,
// and the focus stays where it is; an item without it takes no wheel.
class WheelTarget {
public:
    virtual void turnWheel(int notches, bool focused) = 0;

protected:
    ~WheelTarget() = default;
};

// One key an item takes, for the key help (F1): its name and what it does. Several keys
// share a line: a key whose `does` is none is named on the line above, and one whose name
// is none is not named at all (the pointer keys beside the arrows). Key 0 stands for the
// typed characters.
struct KeyHelp {
    KeyCode key;
    const char* name;
    const char* does;
};

// What an item that can tell its keys adds: read from the table its keys are handled by,
// so that the help says what the item does. An item without it lists no keys.
class KeyHelpSource {
public:
    virtual std::vector<KeyHelp> keyHelp() const = 0;

protected:
    ~KeyHelpSource() = default;
};

// The wheel's key (keyWheelUp or keyWheelDown) to the item, if it takes the wheel.
void takeWheel(FormItem& item, KeyCode key, bool focused);

// A key of a paste to the item, if it takes pastes; anywhere else the paste is dropped with
// the bell, which rings once for the whole paste.
void takePaste(FormItem& item, KeyCode key);

// Root of every item that takes the focus: adds a label left of the item and a help line.
class LabelledItem : public FormItem {
public:
    LabelledItem();

    bool hitTest(uint8_t column, uint8_t row) override;
    bool canFocus() override;
    bool matchesHotKey(KeyCode key) override;
    void drawLabel(DrawState state) override;
    bool leave() override;

    // The rectangle reaches left over the label.
    bool covers(uint8_t column, uint8_t row) const override;

    // Neither is stored when there is not the memory for it; the item then has none.
    void setLabel(const std::string& text);
    void setHelp(uint8_t column, uint8_t row, const std::string& text);
    void showHelp();
    // Overwrites the help line with spaces by the same attribute rule as showHelp.
    void eraseHelp();

    const std::optional<std::string>& label() const { return label_; }
    const std::optional<std::string>& help() const { return help_; }

protected:
    // One round of using the item on its own: entered and drawn focused, then given keys
    // (Esc counts as action 4) until `ends` accepts an action, which it returns. A paste
    // goes to an item that takes pastes, and is refused with one bell by any other.
    FormAction runAloneUntil(bool (*ends)(FormAction));

    std::optional<std::string> label_;
    std::optional<std::string> help_;
    uint8_t helpColumn_ = 0;
    uint8_t helpRow_ = 0;
};

// A labelled item drawn as a titled box, optionally bordered, with content in its interior.
class FramedItem : public LabelledItem {
public:
    // A box of width × height cells from (column, row); the title is cut to 80 characters.
    FramedItem(uint8_t column, uint8_t row, uint8_t width, uint8_t height,
               const std::string& title);

    // Slot 12: lets the item be used on its own, outside a form.
    virtual void runAlone();

    void setBorder(bool on);
    bool hasBorder() const { return x1 < innerX1; }
    // The title and, with a border, the border (double lines when focused).
    void drawFrame(DrawState state);

    std::string title;
    uint8_t innerX1 = 0;
    uint8_t innerY1 = 0;
    uint8_t innerX2 = 0;
    uint8_t innerY2 = 0;
    uint8_t rows = 0;
};
