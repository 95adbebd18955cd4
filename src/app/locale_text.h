// Text between code page 437, in which the program holds every character, and the locale's
// encoding, in which the shell hands over the command line and the file system takes names
// (the conversions themselves live with the other encodings, in the platform layer).
#pragma once

#include <string>
#include <string_view>

#include "platform/locale_encoding.h"

// Outside text made harmless: every byte below 20h and 7Fh becomes "_", so that a name from
// the command line can neither act on a terminal (escape sequences) nor break a line of
// the report (CR, LF, TAB). In code page 437 those bytes are also the little pictures
// (a smiley is 01h), which a report line cannot carry either.
std::string withoutControlBytes(std::string_view text);
