/*
 * Supplies the behaviour that items share unless they override it: hit testing, label and help
 * drawing, choice of colours, and an event loop for an item used without a form. Wheel turns and
 * pasted keys reach an item through a runtime cast to an optional interface, not through
 * handleEvent. Used alone, a framed item is entered, drawn and fed keys until an action ends the
 * round, then asked to leave; a refusal starts another round. Colours are read from formLook at
 * each draw, so startFormEngine must have run before then.
 */
#include "form/form_item.h"

#include "form/form_look.h"
#include "input/keyboard.h"
#include "input/text_limit.h"
#include "platform/platform.h"
#include "screen/boxes.h"
#include "screen/screen.h"
#include "util/strings.h"
#include "windows/sounds.h"

namespace {

constexpr std::size_t maxTitleLength = 80;

// A label or help text is stored only when its copy (length + 1 bytes) fits in memory.
std::optional<std::string> storedCopy(const std::string& text) {
    // Cut first, so that the memory test measures what will really be stored.
    const std::string kept = text.substr(0, maxTextLength);
    if (platform().largestFreeBlock() < kept.size() + 1) return std::nullopt;
    return kept;
}

// Next, previous and done end the round as well as the end codes, since an item on its own has no
// neighbour to pass the focus to.
bool endsRunAlone(FormAction action) {
    return action == actionNext || action == actionPrevious || action == actionDone ||
           isEndCode(action);
}

}  // namespace

void takePaste(FormItem& item, KeyCode key) {
    if (auto* target = dynamic_cast<PasteTarget*>(&item)) {
        target->paste(key);
    } else {
        beep();
    }
}

void takeWheel(FormItem& item, KeyCode key, bool focused) {
    if (auto* target = dynamic_cast<WheelTarget*>(&item)) {
        // Any key but keyWheelUp counts as one notch down, so callers must test for a wheel key
        // first.
        target->turnWheel(key == keyWheelUp ? -1 : 1, focused);
    }
}

ItemColours pickColours(const ColourSet& set, DrawState state) {
    switch (state) {
        case DrawState::focused:
            return {colourAt(set, focusedHighlight), colourAt(set, focusedPlain)};
        case DrawState::normal: return {colourAt(set, normalHighlight), colourAt(set, normalPlain)};
        case DrawState::inactive: break;
    }
    // Inactive items ignore the given set: both attributes come from the field colours.
    const Attr inactive = formLook->fieldColour(inactiveColour);
    return {inactive, inactive};
}

Attr fieldAttr(DrawState state) {
    switch (state) {
        case DrawState::focused: return formLook->fieldColour(fieldFocused);
        case DrawState::normal: return formLook->fieldColour(fieldNormal);
        case DrawState::inactive: break;
    }
    return formLook->fieldColour(inactiveColour);
}

// ---- FormItem ----

bool FormItem::hitTest(uint8_t column, uint8_t row) { return covers(column, row); }

bool FormItem::covers(uint8_t column, uint8_t row) const {
    // An inactive item covers no cell, and active_ starts false here; LabelledItem's constructor
    // turns it on.
    return column >= x1 && column <= x2 && row >= y1 && row <= y2 && active_;
}

bool FormItem::canFocus() { return false; }

void FormItem::queryMessage(FormMessage&) {}

void FormItem::receiveMessage(FormMessage&, FormMessage&) {}

void FormItem::messageReturned(FormMessage&) {}

void FormItem::drawLabel(DrawState) {}

void FormItem::drawBody(DrawState) {}

FormAction FormItem::handleEvent(KeyCode, uint8_t, uint8_t) { return actionNone; }

bool FormItem::leave() {
    drawBody(DrawState::normal);
    return true;
}

// ---- LabelledItem ----

LabelledItem::LabelledItem() { active_ = true; }

bool LabelledItem::hitTest(uint8_t column, uint8_t row) { return covers(column, row); }

bool LabelledItem::covers(uint8_t column, uint8_t row) const {
    int reach = 0;
    if (label_) {
        reach = static_cast<int>(label_->size());
        if (reach > 1) ++reach;
    }
    // The reach takes in the blank column between label and item: with x1 = 20 and a 5-character
    // label it is 6, so cells from column 14 on count. The subtraction is done in int, so a label
    // longer than x1 gives a negative bound instead of wrapping.
    return column >= x1 - reach && column <= x2 && row >= y1 && row <= y2 && active_;
}

bool LabelledItem::canFocus() { return true; }

bool LabelledItem::matchesHotKey(KeyCode key) { return key == hotKey_ && active_; }

void LabelledItem::drawLabel(DrawState state) {
    if (!label_ || label_->empty()) return;
    const ItemColours colours = pickColours(formLook->labelColours(), state);
    if (colours.highlight != 0 && colours.plain != 0) {
        const std::string visible = stripChar('A', screen->highlightMarker(), *label_);
        // Markers take no cell on the screen, so the width is counted without them: 4 visible
        // characters and x1 = 20 start at column 15, leaving column 19 blank.
        const int column = x1 - 1 - static_cast<int>(visible.size());
        screen->writeHighlighted(column, y1, colours.highlight, colours.plain, *label_);
    } else {
        const int column = x1 - 1 - static_cast<int>(label_->size());
        screen->writePlain(column, y1, *label_);
    }
}

bool LabelledItem::leave() {
    drawBody(DrawState::normal);
    drawLabel(DrawState::normal);
    eraseHelp();
    return true;
}

// A failed copy also drops the previous label, since the empty result is assigned over it.
void LabelledItem::setLabel(const std::string& text) { label_ = storedCopy(text); }

void LabelledItem::setHelp(uint8_t column, uint8_t row, const std::string& text) {
    help_ = storedCopy(text);
    helpColumn_ = column;
    helpRow_ = row;
}

void LabelledItem::showHelp() {
    if (!help_ || help_->empty()) return;
    // A help attribute of 0 keeps the colours already on the screen.
    screen->writeAt(helpColumn_, helpRow_, formLook->helpAttr(), *help_);
}

FormAction LabelledItem::runAloneUntil(bool (*ends)(FormAction)) {
    enter(0, 0, 0);
    drawBody(DrawState::focused);
    drawLabel(DrawState::focused);
    FormAction action = actionNone;
    do {
        keyboard->getKey();
        const KeyCode key = keyboard->lastKey();
        // Tested before the wheel and Esc, so no key of a paste can end the round as Esc would.
        if (keyboard->paste() != 0) {
            takePaste(*this, key);
            // In a do-while, continue still evaluates ends(action), so the action must be one that
            // does not end the round.
            action = actionNone;
            continue;
        }
        if (isWheelKey(key)) {
            // Asks covers instead of hitTest, which may set flags; a wheel turn elsewhere is
            // discarded.
            if (covers(keyboard->lastColumn(), keyboard->lastRow())) takeWheel(*this, key, true);
            action = actionNone;
            continue;
        }
        action = key == keyEsc ? actionEscape
                               : handleEvent(key, keyboard->lastColumn(), keyboard->lastRow());
    } while (!ends(action));
    return action;
}

void LabelledItem::eraseHelp() {
    if (!help_ || help_->empty()) return;
    // The blanks are counted from the text stored now, so erase a shown help line before setHelp
    // changes its text or position.
    screen->writeAt(helpColumn_, helpRow_, formLook->helpAttr(), std::string(help_->size(), ' '));
}

// ---- FramedItem ----

FramedItem::FramedItem(uint8_t column, uint8_t row, uint8_t width, uint8_t height,
                       const std::string& title)
    : title(title.substr(0, maxTitleLength)) {
    x1 = column;
    y1 = row;
    x2 = static_cast<uint8_t>(column + width - 1);
    y2 = static_cast<uint8_t>(row + height - 1);
    setBorder(false);
}

// The title takes row y1, above the border. For y1 = 2, y2 = 11 and a title, the interior is rows
// 4 to 10 with a border (rows = 7) and 3 to 11 without (rows = 9). Call this again after changing
// the title or the rectangle, as nothing else recomputes the interior.
void FramedItem::setBorder(bool on) {
    const int titleRows = title.empty() ? 0 : 1;
    if (on) {
        innerX1 = static_cast<uint8_t>(x1 + 1);
        innerX2 = static_cast<uint8_t>(x2 - 1);
        innerY2 = static_cast<uint8_t>(y2 - 1);
        innerY1 = static_cast<uint8_t>(y1 + 1 + titleRows);
    } else {
        innerX1 = x1;
        innerX2 = x2;
        innerY2 = y2;
        innerY1 = static_cast<uint8_t>(y1 + titleRows);
    }
    rows = static_cast<uint8_t>(innerY2 - innerY1 + 1);
}

void FramedItem::drawFrame(DrawState state) {
    const ItemColours colours = pickColours(formLook->labelColours(), state);
    if (!title.empty()) screen->writeHighlighted(x1, y1, colours.highlight, colours.plain, title);
    if (hasBorder()) {
        const BorderStyle style = state == DrawState::focused ? doubleLineStyle : singleLineStyle;
        drawBox(innerX1 - 1, innerY1 - 1, innerX2 + 1, innerY2 + 1, colours.plain, style);
    }
}

// The action that ended a round is not returned: the caller reads the item instead.
void FramedItem::runAlone() {
    do {
        runAloneUntil(endsRunAlone);
    } while (!leave());
}
