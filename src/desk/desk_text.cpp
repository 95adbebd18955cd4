/*
 * Converts desk text to UTF-8 one byte at a time; the way back decodes the whole text once it
 * meets a byte outside ASCII.
 */
#include "desk/desk_text.h"

#include <cstdint>

#include "platform/code_page.h"
#include "platform/locale_encoding.h"

std::string storeTextOfDeskText(std::string_view codePageText) {
    std::string utf8;
    utf8.reserve(codePageText.size());
    for (const char c : codePageText) {
        // Where char is signed, 0x82 would compare as negative and pass the ASCII test below
        // unconverted.
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += utf8Of(byte);
        }
    }
    return utf8;
}

std::string deskTextOfStoreText(std::string_view utf8Text) {
    for (const char c : utf8Text) {
        if (static_cast<uint8_t>(c) >= 0x80) return codePageOfUtf8(utf8Text).text;
    }
    return std::string(utf8Text);  // plain ASCII, as nearly every name and handle is
}
