// A modal box of text lines with an OK button, centred on the screen in a movable window;
// the screen beneath comes back when it is dismissed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "form/form.h"
#include "form/form_item.h"
#include "input/key_codes.h"
#include "screen/boxes.h"

class MessageBox {
public:
    // borderStyle is the window's border style (blankStyle ... titleBarStyle).
    MessageBox(BorderStyle borderStyle, const std::string& title);
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;
    // Slot 0.
    virtual ~MessageBox();

    // Appends a line (kept to 254 characters). A leading "^" centres the rest, a leading
    // double quote right-aligns it.
    void addLine(const std::string& text);
    // Lays the box out, shows it, runs it until dismissed and takes it away. Once per box.
    void showAndWait();

    // Line i (1-based), or the empty text for a missing or empty line.
    std::string lineAt(int i) const;
    uint8_t textLineCount() const { return textLineCount_; }
    uint8_t boxWidth() const { return boxWidth_; }
    // The box's form while it exists (until the end of showAndWait).
    WindowedForm* form() const { return form_.get(); }

    // The steps of showAndWait, open so that a caller can lay out a box without showing it.
    void registerItem(FormItem* item);
    void layout();
    FormAction displayAndRun();

private:
    struct TextLine {
        std::unique_ptr<std::string> text;  // none for an empty line
        std::unique_ptr<TextLine> next;
    };

    std::unique_ptr<TextLine> textLines_;
    std::unique_ptr<WindowedForm> form_;
    uint8_t textLineCount_ = 0;
    BorderStyle borderStyle_;
    uint8_t boxWidth_;
    uint8_t extraRows_ = 1;
    uint8_t minWidth_ = 10;
    uint8_t itemCount_ = 0;
    std::array<FormItem*, 10> items_{};

    // The OK box.
    std::string buttonText_ = "  ~O~K  ";
    KeyCode buttonHotKey_ = 'O';
};
