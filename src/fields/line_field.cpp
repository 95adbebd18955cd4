/*
 * Edits one line of text in a form: keys change the value and the cursor, and the field redraws
 * itself. handleEvent tries the table of editing keys first and hands other characters to
 * typeChar, which derived fields steer through acceptChar. cursor_ counts from 1 and may stand one
 * place past the text. firstKey_, set on entering, lets the first typed character replace the old
 * value. The focus goes only when leave() returns true.
 */
#include "fields/line_field.h"

#include <algorithm>

#include "fields/cursor_shape.h"
#include "form/form_look.h"
#include "input/text_limit.h"
#include "screen/screen.h"
#include "windows/sounds.h"

namespace {

// Keeps a number within a byte instead of letting it wrap: 300 becomes 255, and -5 becomes 0.
constexpr uint8_t clampByte(int n) { return static_cast<uint8_t>(std::clamp(n, 0, 255)); }

constexpr bool isCharacterKey(KeyCode key) { return key >= 32 && key <= 255; }

bool endsEditing(FormAction action) {
    return action == actionFinish || action == actionEscape || action == actionDone;
}

}  // namespace

// The look's settings are read at construction, so formLook must exist before any field is made.
LineField::LineField(int column, int row, int width, int maxLength)
    : insertMode_(formLook->insertMode()),
      flags_(formLook->fieldFlags()),
      fillChar_(formLook->fillChar()),
      width_(clampByte(width)),
      maxLength_(clampByte(maxLength)),
      cursorStart_(formLook->cursorStart()),
      justification_(formLook->justification()) {
    x1 = clampByte(column);
    y1 = clampByte(row);
    // The last column belongs to the field: column 10 with width 5 ends at 14.
    x2 = clampByte(column + width - 1);
    y2 = y1;
}

LineField::~LineField() = default;

void LineField::drawBody(DrawState state) {
    // Drawing the whole field puts the cursor back where the cursor-start setting wants it, so
    // code that must keep the cursor calls drawValue instead.
    cursorOnShow();
    if (state == DrawState::focused) placeCursor();
    drawValue(state);
}

FormAction LineField::enter(KeyCode, uint8_t, uint8_t) {
    drawBody(DrawState::focused);
    drawLabel(DrawState::focused);
    showHelp();
    firstKey_ = true;
    updateCursorShape(insertMode_);
    cursorOnShow();
    placeCursor();
    return actionNone;
}

// In the order the key help lists them.
const LineField::KeyAction LineField::keyTable[] = {
    {{keyLeft, "Left", "move the cursor"}, &LineField::cursorLeft},
    {{keyRight, "Right", nullptr}, &LineField::cursorRight},
    {{keyHome, "Home", "to the start, to the end"}, &LineField::cursorToStart},
    {{keyEnd, "End", nullptr}, &LineField::cursorToEnd},
    {{keyBackspace, "Backspace", "delete before, under the cursor"},
     &LineField::deleteBeforeCursor},
    {{keyDel, "Del", nullptr}, &LineField::deleteAtCursor},
    {{keyIns, "Ins", "overtype or insert (a block cursor)"}, &LineField::toggleInsert},
    {{altLetter('D'), "Alt-D", "clear the field"}, &LineField::clearValue},
};

FormAction LineField::handleEvent(KeyCode key, uint8_t, uint8_t) {
    const auto entry = std::find_if(std::begin(keyTable), std::end(keyTable),
                                    [key](const KeyAction& a) { return a.help.key == key; });
    if (entry != std::end(keyTable)) {
        (this->*entry->action)();
    } else if (isCharacterKey(key)) {
        typeChar(static_cast<uint8_t>(key));
    }

    FormAction result = actionNone;
    if (key == keyEnter || key == keyLeftDoubleClick) {
        // Auto-advance needs a full value and a cursor past its last place. With a maximum of 3,
        // the third character typed at the end moves the cursor to 4 and the focus on; overtyping
        // the first character of a full field does not.
        result = enterPressed();
    } else if (hasFlag(autoAdvance) && length() >= maxLength_ && isCharacterKey(key) &&
               cursor_ > maxLength_) {
        result = actionNext;
    }
    // Every character key ends the first-key state, 255 (the no-break space) too; cursor
    // keys pressed first leave the old value ready to be typed over.
    if (key >= 1 && key <= 255) firstKey_ = false;
    // The cursor movements mostly change just cursor_; this brings the screen's cursor into line.
    placeCursor();
    return result;
}

// Pasted line ends and tabs become spaces, and nothing goes through the key table or auto-advance,
// so pasted text cannot end the field or move the focus.
void LineField::paste(KeyCode key) {
    if (key == keyEnter || key == keyTab) key = keySpace;
    if (!isCharacterKey(key)) return;
    typeChar(static_cast<uint8_t>(key));
    firstKey_ = false;
    placeCursor();
}

std::vector<KeyHelp> LineField::keyHelp() const {
    std::vector<KeyHelp> keys{
        {0, "Characters", "typed at the cursor; the first replaces the text"}};
    for (const KeyAction& entry : keyTable) keys.push_back(entry.help);
    return keys;
}

void LineField::takeTyped(const std::string& text, bool focused) {
    value_ = text.substr(0, maxLength_);
    // After the value, as typing leaves it, whatever place the field's cursor-start setting
    // gives a value shown (drawBody would apply it): from the start, so that a field
    // scrolled on before comes back, to the end, so that the end is in sight.
    cursor_ = 1;
    cursorToStart();
    cursorToEnd();
    firstKey_ = false;
    drawValue(focused ? DrawState::focused : DrawState::normal);
    if (focused) placeCursor();
}

bool LineField::leave() {
    drawValue(DrawState::normal);
    drawLabel(DrawState::normal);
    eraseHelp();
    return true;
}

void LineField::updateCursorShape(bool insert) { showTypingMode(insert); }

bool LineField::acceptChar(uint8_t&) { return true; }

void LineField::clearValue() {
    value_.clear();
    cursor_ = 1;
    drawBody(DrawState::focused);
    placeCursor();
}

void LineField::cursorToEnd() {
    if (cursor_ <= length()) cursor_ = length() + 1;
}

void LineField::cursorToStart() {
    cursor_ = 1;
    drawValue(DrawState::focused);
}

void LineField::cursorLeft() {
    if (cursor_ > 1) --cursor_;
}

void LineField::cursorRight() {
    // Stops one place past the text, where the next character would be appended.
    if (cursor_ <= length() && cursor_ <= maxLength_) ++cursor_;
}

void LineField::deleteAtCursor() {
    if (cursor_ <= length()) value_.erase(static_cast<std::size_t>(cursor_ - 1), 1);
    drawValue(DrawState::focused);
}

void LineField::deleteBeforeCursor() {
    // At the first place there is nothing before the cursor. Otherwise "abc" with the cursor at 3
    // steps back to 2 and loses the "b".
    if (cursor_ <= 1) return;
    cursorLeft();
    deleteAtCursor();
    drawValue(DrawState::focused);
}

void LineField::placeCursor() { screen->gotoXY(x1 + cursor_ - 1, y1); }

FormAction LineField::enterPressed() { return actionDone; }

// Any setting other than the start counts as the end here, whereas cursorOnShow leaves the cursor
// alone when the setting is neither.
void LineField::cursorAfterSet() { cursor_ = cursorStart_ == cursorAtStart ? 1 : length() + 1; }

void LineField::cursorOnShow() {
    if (cursorStart_ == cursorAtStart) {
        cursor_ = 1;
    } else if (cursorStart_ == cursorAtEnd) {
        cursor_ = length() + 1;
    }
}

void LineField::typeChar(uint8_t ch) {
    // Erasing first makes room for one character, so a field of no length takes none.
    const bool aboutToErase = firstKey_ && hasFlag(eraseOnFirstChar) && maxLength_ > 0;
    // A full field takes no more characters in insert mode, but overtyping within the text still
    // works, as the length does not change.
    const bool fits = !(insertMode_ && length() >= maxLength_) && cursor_ <= maxLength_;
    if (!fits && !aboutToErase) {
        beep();
        return;
    }
    // Asked before the old value is erased, so a refused character leaves the text as it was. The
    // character is passed by reference, so a derived field may also change it.
    if (!acceptChar(ch)) {
        beep();
        return;
    }
    if (aboutToErase) clearValue();
    // Computed after the erasing, which has moved the cursor to 1. In overtype mode with "abc" and
    // the cursor at 2, "x" gives "axc"; past the end nothing is replaced and the character is
    // appended.
    const auto at = static_cast<std::size_t>(std::min(cursor_ - 1, length()));
    const bool replaces = !insertMode_ && at < value_.size();
    // A value never grows past what a text may hold.
    if (!replaces && value_.size() >= maxTextLength) {
        beep();
        return;
    }
    if (replaces) value_.erase(at, 1);
    value_.insert(at, 1, static_cast<char>(ch));
    cursorRight();
    drawValue(DrawState::focused);
}

// Esc ends at once; any other end is kept only once the field lets the focus go.
FormAction LineField::runAlone() {
    for (;;) {
        const FormAction result = runAloneUntil(endsEditing);
        // When leave() refuses, the loop goes back to editing with the text still in place.
        if (result == actionEscape || leave()) return result;
    }
}

void LineField::toggleInsert() {
    insertMode_ = !insertMode_;
    updateCursorShape(insertMode_);
}

TextField::TextField(int column, int row, int width, int maxLength)
    : LineField(column, row, width, maxLength),
      caseMode_(formLook->caseMode()),
      caseWhileEditing_(formLook->caseWhileEditing()) {}

void TextField::setValue(const std::string& text) {
    // Cut at the limit for texts, not at the field's maxLength_, so a value set here may be longer
    // than one that can be typed.
    value_ = text.substr(0, maxTextLength);
    if (length() + 1 < cursor_) cursor_ = length() + 1;
    cursorAfterSet();
}
