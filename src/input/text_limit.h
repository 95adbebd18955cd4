// The longest text the toolkit keeps: its texts (labels, titles, help lines, field values)
// are code page 437 byte strings of at most this many characters, and longer ones are cut.
#pragma once

#include <cstddef>

inline constexpr std::size_t maxTextLength = 255;
