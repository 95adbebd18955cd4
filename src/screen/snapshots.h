// Saving and restoring rectangles of a screen, snapshots of the visible screen and copying
// them back: the operations themselves are members of Screen (screen/screen.h).
#pragma once

#include "screen/screen.h"
