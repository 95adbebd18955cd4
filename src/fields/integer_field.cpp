/*
 * Narrows the line field to whole numbers in two stages. acceptChar filters single keys while
 * typing, and acceptable judges the complete text when the focus is about to go, since a
 * half-typed number may well be out of range. The value is kept as text throughout and converted
 * only when asked for.
 */
#include "fields/integer_field.h"

#include "screen/boxes.h"
#include "screen/screen.h"
#include "util/message_box.h"
#include "util/strings.h"

// Width and maximum length are the same, so the whole text fits in view.
IntegerField::IntegerField(int column, int row, int width) : LineField(column, row, width, width) {}

void IntegerField::setRange(int32_t minimum, int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void IntegerField::setNumber(int32_t n) {
    value_ = hasFlag(zeroAsBlank) && n == 0 ? std::string() : intToStr(n);
    cursorAfterSet();
}

void IntegerField::setText(const std::string& text) {
    // Goes round acceptChar and the field's maximum length, so the text may be longer than a user
    // could type.
    value_ = text.substr(0, 255);
    cursorAfterSet();
}

int32_t IntegerField::number() const { return strToInt(value_); }

std::vector<KeyHelp> IntegerField::keyHelp() const {
    std::vector<KeyHelp> keys = LineField::keyHelp();
    // Replaces the general "Characters" line, relying on LineField::keyHelp to put it first.
    keys.front() = {0, "Digits", "typed at the cursor; a full field moves on"};
    return keys;
}

bool IntegerField::acceptChar(uint8_t& ch) {
    // A sign only at the front, and only one; the range decides which signs make sense.
    const bool noRange = minimum_ == maximum_;
    if (ch == '+' || ch == '-') {
        // The cursor counts from 1, so a sign is taken only in the first place. With a range of 0
        // to 100, "+" is accepted there and "-" refused.
        if (value_.find(static_cast<char>(ch)) != std::string::npos || cursor_ > 1) return false;
        return noRange || (ch == '-' ? minimum_ < 0 : maximum_ > 0);
    }
    return ch >= '0' && ch <= '9';
}

bool IntegerField::acceptable() const {
    if (hasFlag(emptyAllowed) && value_.empty()) return true;
    if (minimum_ == maximum_) return true;
    const int32_t n = number();
    // number() gives 0 for text that is no number, so without the validity check a lone "-" would
    // pass in a range of 0 to 10.
    return isValidInteger(value_) && minimum_ <= n && n <= maximum_;
}

bool IntegerField::leave() {
    if (acceptable()) return LineField::leave();
    showInvalidInput(" The number you entered is out of range. ",
                     " Enter a number in the following range: ", "",
                     intToStr(minimum_) + " - " + intToStr(maximum_));
    // The rejected text stays, ready to be typed over.
    firstKey_ = true;
    return false;
}

void IntegerField::drawValue(DrawState state) {
    if (state == DrawState::normal) {
        screen->writeAt(x1, y1, fieldAttr(state),
                        justify(justification_, value_, width_, fillChar_));
        return;
    }
    // While focused the text starts at the left edge whatever the justification, because
    // placeCursor counts columns from there.
    screen->writeAt(x1, y1, fieldAttr(state), padRight(value_, maxLength_, fillChar_));
}

void IntegerField::showInvalidInput(const std::string& l1, const std::string& l2,
                                    const std::string& l3, const std::string& l4) {
    MessageBox box(doubleLineStyle, " Invalid Input! ");
    box.addLine("");
    box.addLine(" " + l1);
    box.addLine(" " + l2);
    box.addLine(" " + l3);
    box.addLine(" " + l4);
    box.addLine("");
    box.showAndWait();
}
