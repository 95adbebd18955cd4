// The desk's text at the store boundary: the program holds code page 437, a store keeps
// UTF-8 (so the database reads well in its own tools). Control bytes stay the ASCII
// controls they are (a comment's line end stays a line end), not the glyphs a PC screen
// shows for them; a report's bytes are never converted.
#pragma once

#include <string>
#include <string_view>

// Code page 437 text as UTF-8 for a store.
std::string storeTextOfDeskText(std::string_view codePageText);

// A store's UTF-8 text back in code page 437; a character the code page lacks (typed into
// the database by another tool) becomes "_".
std::string deskTextOfStoreText(std::string_view utf8Text);
