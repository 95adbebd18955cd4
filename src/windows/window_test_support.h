// What the tests of the windows layer and of every layer above it share.
#pragma once

#include "input/keyboard.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "screen/screen_start.h"
#include "windows/window_look.h"

// Every layer up to the windows, started in the application's order.
inline void startWindowLayers() {
    startDisplay();
    startWindowLook();
    startKeyboard();
    startScreen();
}
