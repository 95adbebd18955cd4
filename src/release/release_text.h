// The texts that come out of an archive made fit to show in the PC character set: entry
// names (control bytes as "_", UTF-8 turned into code page 437) and FILE_ID.DIZ lines
// (code page 437 as written, escape sequences removed, control bytes as "_").
#pragma once

#include <string>
#include <string_view>

// An entry name as the window shows it: valid UTF-8 turned into code page 437 (a character
// with no form there becomes "_"), bytes that are not UTF-8 kept as code page 437 bytes,
// control bytes (below 20h and 7Fh) as "_". The result is only ever shown, never used as a
// path: "../x" and "/etc/passwd" stay as they are, to be seen.
std::string cleanEntryName(std::string_view name);

// One line of a FILE_ID.DIZ (no line end in it): the bytes as code page 437, every escape
// sequence removed (ESC [ parameters final-byte; an OSC, DCS, APC, PM or SOS string whole,
// to its BEL or ST or the line's end; ESC with its next byte), a Tab as blanks to the next
// column of eight, other control bytes as "_".
std::string cleanDizLine(std::string_view line);
