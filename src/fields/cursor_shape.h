// The screen cursor's shape for the text fields' two typing modes: a half block while
// typing inserts, the normal underline while it types over.
#pragma once

void showTypingMode(bool insert);
