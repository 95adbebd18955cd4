#include "fields/picture_field.h"

#include <algorithm>

#include "form/form_look.h"
#include "input/character_classes.h"
#include "screen/screen.h"
#include "util/strings.h"

namespace {

constexpr std::size_t maxMaskLength = 80;

int countFormatChars(const std::string& mask) {
    return static_cast<int>(std::count_if(mask.begin(), mask.end(), [](char c) {
        return PictureField::isFormatChar(static_cast<uint8_t>(c));
    }));
}

bool isDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

bool PictureField::isFormatChar(uint8_t ch) { return isMaskFormatChar(static_cast<char>(ch)); }

PictureField::PictureField(int column, int row, const std::string& mask)
    : TextField(column, row, countFormatChars(mask.substr(0, maxMaskLength)),
                countFormatChars(mask.substr(0, maxMaskLength))),
      mask_(mask.substr(0, maxMaskLength)) {
    x2 = static_cast<uint8_t>(std::clamp(column + static_cast<int>(mask_.size()) - 1, 0, 255));
    cursor_ = 1;
    placeColumn();
}

int PictureField::columnOf(int position) const {
    int seen = 0;
    for (std::size_t j = 0; j < mask_.size(); ++j) {
        if (isFormatChar(static_cast<uint8_t>(mask_[j])) && ++seen == position) {
            return x1 + static_cast<int>(j);
        }
    }
    return x1 + static_cast<int>(mask_.size());
}

uint8_t PictureField::maskCharAt(int column) const {
    const int index = column - x1;
    if (index < 0 || index >= static_cast<int>(mask_.size())) return 0;
    return static_cast<uint8_t>(mask_[static_cast<std::size_t>(index)]);
}

std::vector<KeyHelp> PictureField::keyHelp() const {
    std::vector<KeyHelp> keys = LineField::keyHelp();
    keys.front().does = "typed at the cursor, as the mask takes them";
    return keys;
}

bool PictureField::acceptChar(uint8_t& ch) {
    // A field about to be emptied takes the character into its first position.
    const bool aboutToErase = firstKey_ && hasFlag(eraseOnFirstChar);
    const uint8_t governing = maskCharAt(aboutToErase ? columnOf(1) : cursorColumn_);
    switch (governing) {
        case '#':
            return isDigit(ch) || ch == '-' ||
                   ch == static_cast<uint8_t>(numberFormat->decimalPoint());
        case '@': return characterClasses->isLetter(ch) || characterClasses->isPunctuation(ch);
        case '!': ch = characterClasses->toUpper(ch); return true;
        case '*': return true;
        default: return false;
    }
}

void PictureField::clearValue() {
    value_.clear();
    cursor_ = 1;
    cursorOnShow();
    drawBody(DrawState::focused);
}

void PictureField::cursorToEnd() {
    if (cursor_ > length()) return;
    cursor_ = length() + 1;
    placeColumn();
}

void PictureField::cursorToStart() {
    cursor_ = 1;
    placeColumn();
}

// Moving one format position also steps over the literals between two of them, so the
// screen column is that of the new position.
void PictureField::cursorLeft() {
    if (cursor_ <= 1) return;
    --cursor_;
    placeColumn();
}

void PictureField::cursorRight() {
    if (cursor_ > length()) return;
    ++cursor_;
    placeColumn();
}

// The value holds only the format positions, so deleting works on it as in any field.
void PictureField::deleteAtCursor() { LineField::deleteAtCursor(); }

void PictureField::deleteBeforeCursor() { LineField::deleteBeforeCursor(); }

void PictureField::placeCursor() { screen->gotoXY(cursorColumn_, y1); }

void PictureField::drawValue(DrawState state) {
    if (state != DrawState::focused) {
        value_ = changeCase(caseMode_, value_);
        screen->writeAt(x1, y1, fieldAttr(state), mergeWithMask(value_, mask_, fillChar_));
        return;
    }
    // Focused: typed characters and fill in one colour, the literals in another, written
    // as runs of one colour each.
    std::size_t k = 0;
    std::size_t j = 0;
    while (j < mask_.size()) {
        const bool format = isFormatChar(static_cast<uint8_t>(mask_[j]));
        std::string run;
        const std::size_t start = j;
        while (j < mask_.size() && isFormatChar(static_cast<uint8_t>(mask_[j])) == format) {
            if (format) {
                run += k < value_.size() ? value_[k] : static_cast<char>(fillChar_);
                ++k;
            } else {
                run += mask_[j];
            }
            ++j;
        }
        screen->writeAt(x1 + static_cast<int>(start), y1,
                        formLook->fieldColour(format ? fieldFocused : fieldLiteral), run);
    }
}

// The value holds only the format positions, so the cursor is placed as in any field and
// then given its screen column.
void PictureField::cursorAfterSet() {
    LineField::cursorAfterSet();
    placeColumn();
}

void PictureField::cursorOnShow() {
    LineField::cursorOnShow();
    placeColumn();
}
