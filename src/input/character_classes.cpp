/*
 * Fills three 256-bit sets and two conversion pointers when the shared object is made; each query
 * is then a lookup in those public members, so it follows whatever they hold at the time of the
 * call.
 */
#include "input/character_classes.h"

GlobalObject<CharacterClasses> characterClasses;

namespace {

constexpr uint8_t punctuation[] = {' ', ',', '.', ':', ';'};

uint8_t asciiUpper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }
uint8_t asciiLower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c; }

// The range test comes first because std::bitset::test throws for an index past 255, such as
// extended key 353.
bool inSet(const std::bitset<256>& set, uint16_t value) { return value <= 255 && set.test(value); }

}  // namespace

CharacterClasses::CharacterClasses() : toUpperRoutine(asciiUpper), toLowerRoutine(asciiLower) {
    for (int c = 'A'; c <= 'Z'; ++c) upperSet.set(static_cast<std::size_t>(c));
    for (int c = 'a'; c <= 'z'; ++c) lowerSet.set(static_cast<std::size_t>(c));
    for (const uint8_t c : punctuation) punctuationSet.set(c);
}

bool CharacterClasses::isLower(uint16_t value) const { return inSet(lowerSet, value); }

bool CharacterClasses::isLetter(uint16_t value) const {
    return inSet(upperSet, value) || inSet(lowerSet, value);
}

bool CharacterClasses::isPunctuation(uint16_t value) const { return inSet(punctuationSet, value); }
