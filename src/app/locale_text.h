// Text between code page 437, in which the program holds every character, and the locale's
// encoding, in which the shell hands over the command line and the file system takes names.
#pragma once

#include <string>
#include <string_view>

// The encodings the program can translate; any other locale is taken as plain ASCII.
enum class LocaleEncoding { ascii, latin1, utf8 };

// The encoding of the LC_CTYPE locale in force (the program sets it from the environment
// at start-up).
LocaleEncoding currentLocaleEncoding();

// A text of the locale (a command-line argument) in code page 437, one byte per character.
// A character with no code page form, and a byte that is no character of the encoding,
// becomes "_", so the text keeps one position per character and shows that something
// stood there.
std::string codePageOfLocaleText(std::string_view text, LocaleEncoding encoding);

// The way back: code page 437 in the locale's encoding. ASCII stays as it is; a character
// the encoding cannot spell becomes "_".
std::string localeTextOfCodePage(std::string_view text, LocaleEncoding encoding);

// Outside text made harmless: every byte below 20h and 7Fh becomes "_", so that a name from
// the command line can neither act on a terminal (escape sequences) nor break a line of
// the report (CR, LF, TAB). In code page 437 those bytes are also the little pictures
// (a smiley is 01h), which a report line cannot carry either.
std::string withoutControlBytes(std::string_view text);
