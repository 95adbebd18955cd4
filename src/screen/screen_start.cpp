/*
 * Homes the saved cursor, binds the writer, then starts box settings.
 */
#include "screen/screen_start.h"

#include "screen/boxes.h"
#include "screen/screen.h"

void startScreen() {
    savedCursor = {1, 1};
    screen.make().create(0, 0, 0);
    startBoxSettings();
}
