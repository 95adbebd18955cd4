/*
 * Draws a push button and hands its code to the form. Form finds a button through hitTest or
 * matchesHotKey, which also set the shared escapeFlag and helpFlag. When Form::moveFocus then
 * enters it, a click or its hot key yields the code at once; handleEvent serves presses while the
 * button has the focus.
 */
#include "form/button.h"

#include "form/form.h"
#include "form/form_look.h"
#include "input/character_classes.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "util/strings.h"

namespace {

constexpr std::size_t maxFaceLength = 25;
constexpr char upperHalfBlock = static_cast<char>(223);
constexpr char lowerHalfBlock = static_cast<char>(220);
constexpr int colourShadowForeground = 0;  // black
constexpr int monoShadowForeground = 8;    // dark grey

}  // namespace

// Form::moveFocus reads these flags before it asks the current item to leave, so escape and help
// work even if that item would refuse.
void setFlagsFromCode(FormAction code) {
    escapeFlag = code == actionEscape;
    helpFlag = code == actionHelp;
}

Button::Button(uint8_t column, uint8_t row, const std::string& text, FormAction code)
    : text_(text.substr(0, maxFaceLength)), code_(code) {
    // The face is as wide as the whole text shows, even when the text is cut.
    const std::string visible = stripChar('A', screen->highlightMarker(), text);
    x1 = column;
    y1 = row;
    y2 = row;
    // With "~" as the marker, "~O~K" at column 10 shows two characters, so x2 is 11.
    x2 = static_cast<uint8_t>(column + static_cast<int>(visible.size()) - 1);
}

bool Button::hitTest(uint8_t column, uint8_t row) {
    const bool hit = covers(column, row);
    if (hit) setFlagsFromCode(code_);
    return hit;
}

bool Button::matchesHotKey(KeyCode key) {
    if (key != hotKey_) return false;
    setFlagsFromCode(code_);
    return active_;
}

void Button::drawBody(DrawState state) {
    const ItemColours colours = pickColours(formLook->buttonColours(), state);
    screen->writeHighlighted(x1, y1, colours.highlight, colours.plain, text_);
    if (state == DrawState::focused) screen->gotoXY(x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2);

    // The shadow keeps the background of whatever lies under it.
    const int background = attrBackground(screen->readAttr(x1 + 1, y1 + 1));
    const Attr shadow =
        makeAttr(display->isColour() ? colourShadowForeground : monoShadowForeground, background);
    // A face on columns 10 to 11 of row 5 gets this shadow on columns 11 to 12 of row 6.
    screen->writeAt(x1 + 1, y1 + 1, shadow, replicate(x2 - x1 + 1, upperHalfBlock));
    screen->writeAt(x2 + 1, y1, shadow, std::string(1, lowerHalfBlock));
}

FormAction Button::enter(KeyCode key, uint8_t, uint8_t) {
    drawBody(DrawState::focused);
    showHelp();
    key = characterClasses->upperCaseKey(key);
    // Form::run enters its starting item with key 0, which must not press a button whose hotKey_
    // is 0.
    if ((key != 0 && key == hotKey_) || key == keyLeftClick) return code_;
    return actionNone;
}

FormAction Button::handleEvent(KeyCode key, uint8_t, uint8_t) {
    // The space bar does not press a button.
    if (key == keyEnter || key == keyLeftClick) return code_;
    return actionNone;
}
