// The screen layer's start-up: the writer and the box settings it draws with. A file of its
// own so that the writer (screen.*) needs nothing of the boxes, which are drawn through it.
#pragma once

// Creates `screen` bound to the visible screen, then `scrollBarChars` and `shadowSettings`.
void startScreen();
