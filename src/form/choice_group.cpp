/*
 * Keeps a list of marked entries and turns keys and clicks into a new cursor position, new marks
 * and redrawn rows. Indices count from 1, and a lookup that finds no entry gives 0. The hot key or
 * click that brings the focus is passed on to enter, which applies it to an entry; handleEvent
 * serves the group while it has the focus. Check boxes toggle one entry at a time, while a radio
 * group moves its check with the cursor. Marks change before drawEntry runs, since it reads them
 * from the entries.
 */
#include "form/choice_group.h"

#include <algorithm>
#include <utility>

#include "form/form_look.h"
#include "input/character_classes.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "util/strings.h"

namespace {

// count() and current_ are uint8_t, so 255 is the largest index they can hold; one more entry
// would make count() wrap to 0.
constexpr std::size_t maxEntries = 255;

// The radio mark's middle character is code page 437's small centred dot.
constexpr char radioOn[] = "(\xF9)";

}  // namespace

ChoiceGroup::ChoiceGroup(int column, int row, int width, int height, const std::string& title,
                         std::string markOn, std::string markOff)
    : FramedItem(static_cast<uint8_t>(column), static_cast<uint8_t>(row),
                 static_cast<uint8_t>(width), static_cast<uint8_t>(height), title),
      markOn_(std::move(markOn)),
      markOff_(std::move(markOff)) {}

ChoiceGroup::~ChoiceGroup() = default;

// The hot key is stored as given, while entryByHotKey puts the pressed key in upper case, so a
// letter must be passed here in upper case to be found.
void ChoiceGroup::addEntry(const std::string& text, KeyCode hotKey, bool checked) {
    const std::size_t needed = text.size() + 1 + sizeof(ChoiceEntry);
    if (platform().largestFreeBlock() < needed || entries_.size() >= maxEntries) return;
    entries_.push_back(ChoiceEntry{text.substr(0, maxTextLength), hotKey, checked});
    if (entries_.size() == 1) current_ = 1;
    if (hotKey != 0) hasHotKeys_ = true;
}

bool ChoiceGroup::isChecked(int i) const {
    // entryAt maps 0 and below to the first entry, so without this test isChecked(0) would answer
    // for entry 1.
    if (i < 1) return false;
    const ChoiceEntry* entry = entryAt(i);
    return entry != nullptr && entry->checked;
}

ChoiceEntry* ChoiceGroup::entryAt(int i) {
    // The pointer leads into entries_, so a later addEntry may leave it dangling.
    return const_cast<ChoiceEntry*>(std::as_const(*this).entryAt(i));
}

const ChoiceEntry* ChoiceGroup::entryAt(int i) const {
    const std::size_t index = i <= 1 ? 0 : static_cast<std::size_t>(i - 1);
    return index < entries_.size() ? &entries_[index] : nullptr;
}

void ChoiceGroup::toggle(int i) {
    if (ChoiceEntry* entry = entryAt(i)) entry->checked = !entry->checked;
}

// With three entries, down from 3 gives 1 and up from 1 gives 3.
void ChoiceGroup::stepCurrent(int direction) {
    if (direction > 0) {
        current_ = current_ >= count() ? 1 : static_cast<uint8_t>(current_ + 1);
    } else {
        current_ = current_ <= 1 ? count() : static_cast<uint8_t>(current_ - 1);
    }
}

void ChoiceGroup::drawEntry(int i, bool focused) {
    const ChoiceEntry* entry = entryAt(i);
    if (entry == nullptr) return;
    const DrawState state = focused   ? DrawState::focused
                            : active_ ? DrawState::normal
                                      : DrawState::inactive;
    const ItemColours colours = pickColours(formLook->entryColours(), state);
    const std::string line = (entry->checked ? markOn_ : markOff_) + " " + entry->text;
    // Markers take no column, so they are added to the width the line is padded to.
    const int markers =
        static_cast<int>(line.size()) - static_cast<int>(stripChar('A', '~', line).size());
    // In an interior 20 columns wide, "[X] ~S~ave" has 10 characters, 2 of them markers, so it is
    // padded to 22 and still fills exactly 20 columns.
    const int padded = std::min(innerX2 - innerX1 + 1 + markers, 255);
    const int row = innerY1 + std::max(i, 1) - 1;
    screen->writeHighlighted(innerX1, row, colours.highlight, colours.plain,
                             padRight(line, std::max(padded, 0), ' '));
    if (focused) screen->gotoXY(innerX1 + 1, row);
}

void ChoiceGroup::drawBody(DrawState state) {
    drawFrame(state);
    for (int i = 1; i <= count(); ++i) {
        drawEntry(i, i == current_ && state == DrawState::focused);
    }
}

int ChoiceGroup::entryByHotKey(KeyCode key) const {
    // Entries without a hot key hold 0, which is no key at all: entering with no key must
    // not toggle them.
    if (!hasHotKeys_ || key == keyNone) return 0;
    key = characterClasses->upperCaseKey(key);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].hotKey == key) return static_cast<int>(i) + 1;
    }
    return 0;
}

int ChoiceGroup::entryAtMouse(int column, int row) const {
    // With innerY1 at 5 and three entries, rows 5 to 7 give 1 to 3; row 8 gives 4, which is past
    // the last entry and yields 0.
    const int r = row - innerY1 + 1;
    if (r >= 1 && r <= count() && column >= innerX1 && column <= innerX2) return r;
    return 0;
}

// Form::findByHotKey hands the key over in upper case, and hotKey_ is compared with it as it
// stands. An entry's hot key counts as the group's own, so that enter gets the key and can find
// the entry.
bool ChoiceGroup::matchesHotKey(KeyCode key) {
    if (!active_ || key == keyNone) return false;
    return key == hotKey_ || entryByHotKey(key) > 0;
}

CheckBoxGroup::CheckBoxGroup(int column, int row, int width, int height, const std::string& title)
    : ChoiceGroup(column, row, width, height, title, "[X]", "[ ]") {}

void CheckBoxGroup::moveAndToggle(int e) {
    drawEntry(current_, false);
    current_ = static_cast<uint8_t>(e);
    toggle(e);
    drawEntry(e, true);
}

// Form::run enters with key 0, which changes no entry. An entry's hot key normally arrives here
// even when the group already has the focus, because Form::dispatch looks up hot keys before it
// calls handleEvent.
FormAction CheckBoxGroup::enter(KeyCode key, uint8_t column, uint8_t row) {
    drawBody(DrawState::focused);
    showHelp();
    if (const int d = entryByHotKey(key); d > 0) {
        if (d != current_) drawEntry(current_, false);
        current_ = static_cast<uint8_t>(d);
        toggle(d);
        drawEntry(d, true);
    }
    if (key == keyLeftClick) {
        if (const int e = entryAtMouse(column, row); e > 0) moveAndToggle(e);
    }
    return actionNone;
}

// The keys handleEvent takes besides the entries' hot keys and the click.
constexpr KeyHelp checkBoxKeys[] = {
    {keyUp, "Up", "move through the entries"},
    {keyDown, "Down", nullptr},
    {keySpace, "Space", "check or uncheck the entry"},
    {keyEnter, "Enter", "next item"},
};

std::vector<KeyHelp> CheckBoxGroup::keyHelp() const {
    return {std::begin(checkBoxKeys), std::end(checkBoxKeys)};
}

FormAction CheckBoxGroup::handleEvent(KeyCode key, uint8_t column, uint8_t row) {
    if (const int d = entryByHotKey(key); d > 0) {
        if (d != current_) {
            drawEntry(current_, false);
            current_ = static_cast<uint8_t>(d);
        }
        toggle(current_);
        drawEntry(current_, true);
    } else if (key == keySpace) {
        toggle(current_);
        drawEntry(current_, true);
    } else if (key == keyLeftClick) {
        if (const int e = entryAtMouse(column, row); e > 0) moveAndToggle(e);
    } else if (key == keyDown || key == keyPointerDown) {
        drawEntry(current_, false);
        stepCurrent(+1);
        drawEntry(current_, true);
    } else if (key == keyUp || key == keyPointerUp) {
        drawEntry(current_, false);
        stepCurrent(-1);
        drawEntry(current_, true);
    }
    return key == keyEnter ? actionNext : actionNone;
}

RadioGroup::RadioGroup(int column, int row, int width, int height, const std::string& title)
    : ChoiceGroup(column, row, width, height, title, radioOn, "( )") {}

// addEntry can leave no entry checked; enter then puts the cursor on the last one, which stays
// unchecked until a key or click selects an entry.
int RadioGroup::selectedIndex() const {
    if (entries_.empty()) return 1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].checked) return static_cast<int>(i) + 1;
    }
    return count();
}

void RadioGroup::checkOnly(int i) {
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        entries_[k].checked = static_cast<int>(k) + 1 == i;
    }
}

void RadioGroup::drawAllEntries() {
    for (int i = 1; i <= count(); ++i) drawEntry(i, i == current_);
}

void RadioGroup::selectEntry(int e) {
    // current_ is set before drawing because drawAllEntries shows the entry it names as focused.
    // An entry already checked is not redrawn, as enter and moveCheck keep the cursor on the
    // checked one.
    current_ = static_cast<uint8_t>(e);
    if (!isChecked(e)) {
        checkOnly(e);
        drawAllEntries();
    }
}

void RadioGroup::moveCheck(int direction) {
    // The old entry is unchecked before it is drawn, so its row shows the empty mark; then the
    // cursor steps and the check follows. With three entries, Down from 3 redraws entry 3 and then
    // entry 1.
    checkOnly(0);
    drawEntry(current_, false);
    stepCurrent(direction);
    checkOnly(current_);
    drawEntry(current_, true);
}

FormAction RadioGroup::enter(KeyCode key, uint8_t column, uint8_t row) {
    // Set before drawBody, which draws the entry at current_ as the focused one.
    current_ = static_cast<uint8_t>(selectedIndex());
    drawBody(DrawState::focused);
    showHelp();
    if (const int d = entryByHotKey(key); d > 0) selectEntry(d);
    if (key == keyLeftClick) {
        if (const int e = entryAtMouse(column, row); e > 0) selectEntry(e);
    }
    return actionNone;
}

// The keys handleEvent takes besides the entries' hot keys and the click.
constexpr KeyHelp radioKeys[] = {
    {keyUp, "Up", "move the check through the entries"},
    {keyDown, "Down", nullptr},
    {keyEnter, "Enter", "next item"},
};

std::vector<KeyHelp> RadioGroup::keyHelp() const {
    return {std::begin(radioKeys), std::end(radioKeys)};
}

FormAction RadioGroup::handleEvent(KeyCode key, uint8_t column, uint8_t row) {
    if (const int d = entryByHotKey(key); d > 0) {
        if (d != current_) selectEntry(d);
    } else if (key == keySpace) {
        // The check follows the cursor; the space bar has nothing to add.
    } else if (key == keyLeftClick) {
        if (const int e = entryAtMouse(column, row); e > 0) selectEntry(e);
    } else if (key == keyDown || key == keyPointerDown) {
        moveCheck(+1);
    } else if (key == keyUp || key == keyPointerUp) {
        moveCheck(-1);
    }
    // Form::act turns actionNext into a move to the next active item.
    return key == keyEnter ? actionNext : actionNone;
}
