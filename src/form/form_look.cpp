#include "form/form_look.h"

#include "screen/display.h"

GlobalObject<FormLook> formLook;

namespace {

struct LookDefaults {
    ColourSet labels;
    ColourSet buttons;
    ColourSet entries;
    ColourSet lists;
    ColourSet fields;
};

constexpr LookDefaults colourDefaults{
    {0x4E, 0x4C, 0x4F, 0x4C},  // yellow / light red / white on red
    {0x20, 0x2E, 0x2F, 0x2E},  // black / yellow / white on green
    {0x30, 0x3E, 0x3F, 0x3E},  // black / yellow / white on cyan
    {0x30, 0x3E, 0x1F, 0x1E},
    {0x30, 0x1F, 0x17, 0x47},  // black on cyan, white on blue, grey on blue, grey on red
};

// Grey and white on black: legible on any monochrome screen.
constexpr ColourSet monoSet{0x07, 0x0F, 0x0F, 0x0F};
constexpr LookDefaults monochromeDefaults{monoSet, monoSet, monoSet, monoSet, monoSet};

}  // namespace

FormLook::FormLook() {
    const LookDefaults& d = display->isColour() ? colourDefaults : monochromeDefaults;
    labelColours_ = d.labels;
    buttonColours_ = d.buttons;
    entryColours_ = d.entries;
    listColours_ = d.lists;
    fieldColours_ = d.fields;
}

void FormLook::setLabelColours(Attr a1, Attr a2, Attr a3, Attr a4) {
    labelColours_ = {a1, a2, a3, a4};
}

void FormLook::setButtonColours(Attr a1, Attr a2, Attr a3, Attr a4) {
    buttonColours_ = {a1, a2, a3, a4};
}

void FormLook::setEntryColours(Attr a1, Attr a2, Attr a3, Attr a4) {
    entryColours_ = {a1, a2, a3, a4};
}

void FormLook::setListColours(Attr a1, Attr a2, Attr a3, Attr a4) {
    listColours_ = {a1, a2, a3, a4};
}

void FormLook::setFieldColours(Attr a1, Attr a2, Attr a3, Attr a4) {
    fieldColours_ = {a1, a2, a3, a4};
}

Attr FormLook::fieldColour(int i) const {
    if (i < 1 || i > 4) return 0;
    return fieldColours_[static_cast<std::size_t>(i - 1)];
}

void startFormEngine() { formLook.make(); }
