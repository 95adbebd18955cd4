// The machinery every single-line input field shares: the value text and its cursor,
// insert and overtype, erasing the old value on the first character and moving on when
// the field is full, the key table, entering and leaving, and editing a field on its own.
#pragma once

#include <cstdint>
#include <string>

#include "form/form_item.h"
#include "input/key_codes.h"

class LineField : public LabelledItem, public PasteTarget, public KeyHelpSource {
public:
    // Option bits of flags().
    static constexpr uint8_t emptyAllowed = 1;
    static constexpr uint8_t zeroAsBlank = 2;
    static constexpr uint8_t eraseOnFirstChar = 8;
    static constexpr uint8_t autoAdvance = 16;

    // The field covers columns column .. column + width - 1 of its row; the settings of
    // formLook are copied now, so later changes there do not reach this field.
    LineField(int column, int row, int width, int maxLength);

    // Slots 7-11 of the item.
    void drawBody(DrawState state) override;
    FormAction enter(KeyCode key, uint8_t column, uint8_t row) override;
    FormAction handleEvent(KeyCode key, uint8_t column, uint8_t row) override;
    bool leave() override;
    ~LineField() override;

    // The field's own slots, in their order.
    virtual void updateCursorShape(bool insert);
    virtual bool acceptChar(uint8_t& ch);
    virtual void clearValue();
    virtual void cursorToEnd();
    virtual void cursorToStart();
    virtual void cursorLeft();
    virtual void cursorRight();
    virtual void deleteAtCursor();
    virtual void deleteBeforeCursor();
    virtual void placeCursor();
    virtual FormAction enterPressed();
    virtual void drawValue(DrawState state) = 0;
    virtual void cursorAfterSet();
    virtual void cursorOnShow();
    virtual void typeChar(uint8_t ch);
    virtual FormAction runAlone();

    // A key of a paste: typed as the key would be, but a line break or a Tab is a space, and
    // the focus stays even when the field is full.
    void paste(KeyCode key) override;
    // The typed characters, then the keys of the key table.
    std::vector<KeyHelp> keyHelp() const override;
    // Takes `text` as though the user had typed it over the field's value, with no key
    // replayed: the value becomes the text (cut to the maximum length), the cursor stands
    // after it, and the next key goes on from it instead of replacing it. The field is drawn
    // at once, `focused` or not. For a value that comes from elsewhere while the field is
    // covered (the RELEASE window's D and N, a remembered handle).
    void takeTyped(const std::string& text, bool focused);

    void setOptions(uint8_t options) { flags_ = options; }
    // Settings the owner may change after construction (they start from formLook).
    void setFillChar(uint8_t ch) { fillChar_ = ch; }
    void setCursorStart(uint8_t start) { cursorStart_ = start; }  // a CursorStart code
    void setInsertMode(bool insert) { insertMode_ = insert; }

    const std::string& value() const { return value_; }
    bool insertMode() const { return insertMode_; }
    uint8_t flags() const { return flags_; }
    bool firstKey() const { return firstKey_; }
    uint8_t fillChar() const { return fillChar_; }
    uint8_t width() const { return width_; }
    uint8_t maxLength() const { return maxLength_; }
    uint8_t cursorStart() const { return cursorStart_; }
    // From 1 to the length of the value + 1 (256 for a value of 255 characters).
    int cursor() const { return cursor_; }
    uint8_t justification() const { return justification_; }

protected:
    // A key of the field's table: the key, the help, the operation.
    struct KeyAction {
        KeyHelp help;
        void (LineField::*action)();
    };
    static const KeyAction keyTable[];

    bool hasFlag(uint8_t bit) const { return (flags_ & bit) != 0; }
    int length() const { return static_cast<int>(value_.size()); }
    // Ins: between inserting and overtyping, and the cursor shape with it.
    void toggleInsert();

    bool insertMode_;
    uint8_t flags_;
    bool firstKey_ = false;
    uint8_t fillChar_;
    uint8_t width_;
    uint8_t maxLength_;
    std::string value_;
    uint8_t cursorStart_;
    int cursor_ = 1;
    uint8_t justification_;
};

// A line field whose value is text that may be shown case-converted.
class TextField : public LineField {
public:
    TextField(int column, int row, int width, int maxLength);

    // Stores the text as it stands (cut to 255): neither the maximum length, nor the
    // admission rules, nor the case mode apply. Nothing is drawn.
    void setValue(const std::string& text);

    void setCaseMode(uint8_t mode) { caseMode_ = mode; }
    void setCaseWhileEditing(bool on) { caseWhileEditing_ = on; }
    uint8_t caseMode() const { return caseMode_; }
    bool caseWhileEditing() const { return caseWhileEditing_; }

protected:
    uint8_t caseMode_;
    bool caseWhileEditing_;
};
