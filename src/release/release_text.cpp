#include "release/release_text.h"

std::string cleanEntryName(std::string_view name) { return std::string(name); }

std::string cleanDizLine(std::string_view line) { return std::string(line); }
