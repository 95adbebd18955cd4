/*
 * Fills the look that new windows take: the constructor picks one of two attribute sets by the
 * kind of display, and startWindowLook resets the sounds before making the object.
 */
#include "windows/window_look.h"

#include "platform/platform.h"
#include "screen/display.h"

GlobalObject<WindowLook> windowLook;

namespace {

struct Colours {
    Attr border, body, title, icon;
};

constexpr Colours colourLook{0x4C, 0x4F, 0x4E, 0x43};
constexpr Colours monochromeLook{0x70, 0x70, 0x70, 0x70};

bool colourDisplay() {
    // Until a display object exists, the platform answers instead.
    return display != nullptr ? display->isColour() : platform().colourDisplay();
}

}  // namespace

WindowLook::WindowLook() : moveKey_(keyCtrlF5) {
    const Colours& c = colourDisplay() ? colourLook : monochromeLook;
    borderAttr_ = c.border;
    bodyAttr_ = c.body;
    titleAttr_ = c.title;
    iconAttr_ = c.icon;
}

void startWindowLook() {
    resetSounds();
    windowLook.make();
}
