/*
 * Swaps each control byte for one noCodePageForm, so the length and the other bytes stay.
 */
#include "app/locale_text.h"

#include <cstdint>

std::string withoutControlBytes(std::string_view text) {
    std::string cleaned(text);
    for (char& c : cleaned) {
        // Where char is signed, bytes from 80h up would otherwise compare as negative and be
        // replaced.
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x20 || byte == 0x7F) c = noCodePageForm;
    }
    return cleaned;
}
