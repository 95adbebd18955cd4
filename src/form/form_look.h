// The colours and input-field defaults that every form item draws with. One instance,
// `formLook`, made by startFormEngine; the application changes some of its values before it
// builds its items (fields copy the input defaults when they are constructed).
#pragma once

#include <array>
#include <cstdint>

#include "screen/attr.h"

// Four attributes: normal plain, normal highlighted (the hot-key letter), focused plain,
// focused highlighted. In fieldColours: field without focus, field with focus, literal mask
// characters while focused, and the inactive colour of every item kind.
using ColourSet = std::array<Attr, 4>;

class FormLook {
public:
    // Chooses the colour or the monochrome defaults by the display at this moment.
    FormLook();

    void setLabelColours(Attr a1, Attr a2, Attr a3, Attr a4);
    void setButtonColours(Attr a1, Attr a2, Attr a3, Attr a4);
    void setEntryColours(Attr a1, Attr a2, Attr a3, Attr a4);
    void setListColours(Attr a1, Attr a2, Attr a3, Attr a4);
    void setFieldColours(Attr a1, Attr a2, Attr a3, Attr a4);
    void setHelpAttr(Attr attr) { helpAttr_ = attr; }
    void setFillChar(uint8_t character) { fillChar_ = character; }
    void setJustification(uint8_t justification) { justification_ = justification; }
    void setFieldFlags(uint8_t flags) { fieldFlags_ = flags; }

    const ColourSet& labelColours() const { return labelColours_; }
    const ColourSet& buttonColours() const { return buttonColours_; }
    const ColourSet& entryColours() const { return entryColours_; }
    const ColourSet& listColours() const { return listColours_; }
    const ColourSet& fieldColours() const { return fieldColours_; }
    // Position i (1..4) of fieldColours; 0 for any other i.
    Attr fieldColour(int i) const;
    Attr helpAttr() const { return helpAttr_; }
    uint8_t fillChar() const { return fillChar_; }
    uint8_t caseMode() const { return caseMode_; }
    bool caseWhileEditing() const { return caseWhileEditing_; }
    uint8_t justification() const { return justification_; }
    uint8_t cursorStart() const { return cursorStart_; }
    bool insertMode() const { return insertMode_; }
    uint8_t fieldFlags() const { return fieldFlags_; }

private:
    ColourSet labelColours_;
    ColourSet buttonColours_;
    ColourSet entryColours_;
    ColourSet listColours_;
    ColourSet fieldColours_;
    Attr helpAttr_ = 0;
    uint8_t fillChar_ = 250;
    uint8_t caseMode_ = 3;
    bool caseWhileEditing_ = false;
    uint8_t justification_ = 0;
    uint8_t cursorStart_ = 2;
    bool insertMode_ = false;
    uint8_t fieldFlags_ = 1;
};

extern FormLook* formLook;

// (Re)creates formLook for the display now installed.
void startFormEngine();
