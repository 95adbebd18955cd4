// The letter and punctuation sets used for hot keys, picture masks and case conversion.
// ASCII letters only: the accented letters of code page 437 are neither letters nor
// converted.
#pragma once

#include <bitset>
#include <cstdint>

#include "input/key_codes.h"
#include "platform/global_object.h"

class CharacterClasses {
public:
    using Routine = uint8_t (*)(uint8_t);

    CharacterClasses();

    // Values above 255 (extended keys, mouse codes) are never letters or punctuation.
    bool isLower(uint16_t value) const;
    bool isLetter(uint16_t value) const;
    bool isPunctuation(uint16_t value) const;
    uint8_t toUpper(uint8_t character) const { return toUpperRoutine(character); }
    uint8_t toLower(uint8_t character) const { return toLowerRoutine(character); }
    // A key as hot keys compare it: a lower-case letter as its capital, any other unchanged.
    KeyCode upperCaseKey(KeyCode key) const {
        return isLower(key) ? toUpper(static_cast<uint8_t>(key)) : key;
    }

    std::bitset<256> upperSet;
    std::bitset<256> lowerSet;
    std::bitset<256> punctuationSet;
    Routine toUpperRoutine;
    Routine toLowerRoutine;
};

extern GlobalObject<CharacterClasses> characterClasses;
