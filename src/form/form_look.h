// The colours and input-field defaults that every form item draws with. One instance,
// `formLook`, made by startFormEngine; the application changes some of its values before it
// builds its items (fields copy the input defaults when they are constructed).
#pragma once

#include <array>
#include <cstdint>

#include "platform/global_object.h"
#include "screen/attr.h"

// Four attributes, at the positions below.
using ColourSet = std::array<Attr, 4>;

// The positions of the label, button and entry sets, counted from 1 (the highlighted text is
// the hot-key letter between "~" markers).
enum ColourPosition : uint8_t {
    normalPlain = 1,
    normalHighlight = 2,
    focusedPlain = 3,
    focusedHighlight = 4,
};

// The positions of fieldColours, counted from 1 as fieldColour counts them.
enum FieldColourPosition : uint8_t {
    fieldNormal = 1,     // a field without the focus
    fieldFocused = 2,    // a field with the focus
    fieldLiteral = 3,    // the literal characters of a mask while the field has the focus
    inactiveColour = 4,  // any item drawn inactive
};

inline Attr colourAt(const ColourSet& set, ColourPosition position) {
    return set[static_cast<std::size_t>(position - 1)];
}

// Where an input field puts its cursor whenever it is shown or entered; after its value is
// set, any code but cursorAtStart puts the cursor after the last character.
enum CursorStart : uint8_t {
    cursorAtStart = 0,
    cursorAtEnd = 1,
    cursorKept = 2,  // where it was left
};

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
    // Position i (1..4, a FieldColourPosition) of fieldColours; 0 for any other i.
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
    uint8_t cursorStart_ = cursorKept;
    bool insertMode_ = false;
    uint8_t fieldFlags_ = 1;
};

extern GlobalObject<FormLook> formLook;

// (Re)creates formLook for the display now installed.
void startFormEngine();
