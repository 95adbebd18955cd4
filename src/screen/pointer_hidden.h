// Hides the mouse pointer for the lifetime of the object, when asked and when it is shown,
// and shows it again only if it had been shown: layers can nest these freely.
#pragma once

#include "input/mouse.h"

class PointerHidden {
public:
    explicit PointerHidden(bool needed = true)
        : hidden_(needed && mouse != nullptr && mouse->visible()) {
        if (hidden_) mouse->hide();
    }
    ~PointerHidden() {
        if (hidden_) mouse->show();
    }
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;

private:
    bool hidden_;
};
