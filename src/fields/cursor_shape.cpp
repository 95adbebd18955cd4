/*
 * Hands the insert flag to the global screen, which must exist.
 */
#include "fields/cursor_shape.h"

#include "screen/screen.h"

void showTypingMode(bool insert) {
    if (insert) {
        screen->cursorHalf();
    } else {
        screen->cursorNormal();
    }
}
