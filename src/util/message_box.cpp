#include "util/message_box.h"

#include <algorithm>

#include "form/button.h"
#include "form/key_items.h"
#include "platform/platform.h"
#include "screen/boxes.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "windows/window.h"

namespace {

constexpr std::size_t maxLineLength = 254;
constexpr uint8_t maxLines = 255;
constexpr std::size_t maxItems = 10;
// The widest text a box takes; with its border it still leaves the screen's edges free.
constexpr int widestText = 76;
// After the box is dismissed, so that the key that closed it is not seen twice.
constexpr int closePauseMs = 100;

int borderRows(BorderStyle style) {
    if (style == blankStyle) return 0;
    return style == titleBarStyle ? 3 : 2;
}

}  // namespace

MessageBox::MessageBox(BorderStyle borderStyle, const std::string& title)
    : form_(std::make_unique<WindowedForm>()),
      borderStyle_(borderStyle),
      boxWidth_(static_cast<uint8_t>(std::min<std::size_t>(title.size() + 10, 255))) {
    form_->window().setTitle(title);
}

MessageBox::~MessageBox() {
    // Unlinked one by one, so that a long list does not recurse.
    while (textLines_) textLines_ = std::move(textLines_->next);
}

void MessageBox::addLine(const std::string& text) {
    if (textLineCount_ == maxLines) return;
    auto line = std::make_unique<TextLine>();
    if (!text.empty()) line->text = std::make_unique<std::string>(text.substr(0, maxLineLength));
    std::unique_ptr<TextLine>* end = &textLines_;
    while (*end) end = &(*end)->next;
    *end = std::move(line);
    ++textLineCount_;
}

std::string MessageBox::lineAt(int i) const {
    int n = 1;
    for (const TextLine* line = textLines_.get(); line; line = line->next.get(), ++n) {
        if (n == i) return line->text ? *line->text : std::string();
    }
    return std::string();
}

void MessageBox::registerItem(FormItem* item) {
    if (itemCount_ < maxItems) items_[itemCount_++] = item;
}

void MessageBox::layout() {
    if (!form_) return;
    // Lines that would push the box past the top or bottom of the screen are dropped.
    const int fitting =
        std::max(0, display->depth() - 2 - borderRows(borderStyle_) - extraRows_ - 1);
    if (textLineCount_ > fitting) {
        std::unique_ptr<TextLine>* kept = &textLines_;
        for (int n = 0; n < fitting && *kept; ++n) kept = &(*kept)->next;
        while (*kept) *kept = std::move((*kept)->next);
        textLineCount_ = static_cast<uint8_t>(fitting);
    }

    int width = boxWidth_;
    for (const TextLine* line = textLines_.get(); line; line = line->next.get()) {
        if (line->text) width = std::max(width, static_cast<int>(line->text->size()));
    }
    // Anything wider than 76 is cut to 76 (the lines are cut as they are shown), so that
    // the box and its border stay on the screen.
    if (width < minWidth_) {
        width = minWidth_;
    } else if (width > widestText) {
        width = widestText;
    }
    if (borderStyle_ != blankStyle) width += 2;
    boxWidth_ = static_cast<uint8_t>(width);

    const int left = (display->width() - width) / 2;
    const int right = left + width - 1;
    const int textRows = textLineCount_ + borderRows(borderStyle_);
    const int height = textRows + extraRows_ + 1;
    const int top = (display->depth() - height) / 2;
    const int bottom = top + height - 1;
    form_->window().setPosition(static_cast<uint8_t>(left), static_cast<uint8_t>(top),
                                static_cast<uint8_t>(right), static_cast<uint8_t>(bottom),
                                borderStyle_);
}

FormAction MessageBox::displayAndRun() {
    if (!form_) return actionNone;
    for (std::size_t i = 0; i < itemCount_; ++i) form_->addItem(items_[i]);
    form_->drawWindow();

    Window& window = form_->window();
    const Attr attr = window.bodyAttr();
    const int interiorWidth = borderStyle_ == blankStyle ? boxWidth_ : boxWidth_ - 2;
    for (int i = 1; i <= textLineCount_; ++i) {
        const std::string line = lineAt(i);
        if (line.empty()) continue;
        const std::string rest =
            line.substr(1, static_cast<std::size_t>(std::max(0, interiorWidth)));
        if (line[0] == '^') {
            screen->writeCentred(i, attr, rest);
        } else if (line[0] == '"') {
            screen->writeRight(interiorWidth, i, attr, rest);
        } else {
            screen->writePlain(1, i, line);
        }
    }

    const FormAction result = form_->run();
    platform().sleepMs(closePauseMs);
    form_.reset();  // removes the window: the screen beneath comes back
    return result;
}

void MessageBox::showAndWait() {
    if (!form_) return;  // a box is shown once
    minWidth_ = static_cast<uint8_t>(buttonText_.size() + 4);
    layout();
    const int buttonColumn = (boxWidth_ - static_cast<int>(buttonText_.size()) + 1) / 2;
    Button ok(static_cast<uint8_t>(buttonColumn), static_cast<uint8_t>(textLineCount_ + 1),
              buttonText_, actionFinish);
    ok.setHotKey(buttonHotKey_);
    HotKeyItem escape(keyEsc, actionFinish);
    registerItem(&ok);
    registerItem(&escape);
    displayAndRun();
    // The items go with this scope; the form that held them is gone already.
    itemCount_ = 0;
}
