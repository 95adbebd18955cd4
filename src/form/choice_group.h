// Titled boxes of entries, one a row, each with a mark that shows whether it is checked:
// check boxes let any number be checked, radio buttons keep exactly one once one is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "form/form_item.h"
#include "input/key_codes.h"

struct ChoiceEntry {
    std::string text;  // may hold "~" markers around its hot-key letter
    KeyCode hotKey = 0;
    bool checked = false;
};

class ChoiceGroup : public FramedItem {
public:
    // Slots of the item that both kinds share.
    bool matchesHotKey(KeyCode key) override;
    void drawBody(DrawState state) override;
    ~ChoiceGroup() override;

    // Appends an entry; silently not added when memory is short or 255 entries exist.
    void addEntry(const std::string& text, KeyCode hotKey, bool checked);
    // Whether entry i (1-based) is checked; false when there is no entry i.
    bool isChecked(int i) const;

    uint8_t count() const { return static_cast<uint8_t>(entries_.size()); }
    uint8_t current() const { return current_; }
    bool hasHotKeys() const { return hasHotKeys_; }
    const std::string& markOn() const { return markOn_; }
    const std::string& markOff() const { return markOff_; }

    // Entry i's line drawn on its row of the interior; the cursor on its mark when focused.
    void drawEntry(int i, bool focused);
    // Index of the first entry with this hot key (letters matched in upper case), or 0.
    int entryByHotKey(KeyCode key) const;
    // Index of the entry on this screen cell, or 0.
    int entryAtMouse(int column, int row) const;

protected:
    ChoiceGroup(int column, int row, int width, int height, const std::string& title,
                std::string markOn, std::string markOff);

    // The entry with index i: 0 and 1 give the first, past the end none.
    ChoiceEntry* entryAt(int i);
    const ChoiceEntry* entryAt(int i) const;
    void toggle(int i);
    // Moves the cursor one entry down (+1) or up (-1), wrapping at the ends.
    void stepCurrent(int direction);

    std::vector<ChoiceEntry> entries_;
    uint8_t current_ = 0;
    std::string markOn_;
    std::string markOff_;
    bool hasHotKeys_ = false;
};

class CheckBoxGroup : public ChoiceGroup, public KeyHelpSource {
public:
    CheckBoxGroup(int column, int row, int width, int height, const std::string& title);

    FormAction enter(KeyCode key, uint8_t column, uint8_t row) override;
    FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row) override;
    std::vector<KeyHelp> keyHelp() const override;

private:
    // The cursor moved to entry e, which is toggled.
    void moveAndToggle(int e);
};

class RadioGroup : public ChoiceGroup, public KeyHelpSource {
public:
    RadioGroup(int column, int row, int width, int height, const std::string& title);

    FormAction enter(KeyCode key, uint8_t column, uint8_t row) override;
    FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row) override;
    std::vector<KeyHelp> keyHelp() const override;

    // The first checked entry; the last when none is; 1 when the group is empty.
    int selectedIndex() const;
    // Checks entry i alone; 0 unchecks all.
    void checkOnly(int i);

private:
    // The cursor moved to entry e, which becomes the one checked.
    void selectEntry(int e);
    void drawAllEntries();
    // Down and Up: the check follows the cursor.
    void moveCheck(int direction);
};
