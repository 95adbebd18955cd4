// The fixed names shown on the review form's groups and printed in the report. The tables
// count from 1 like the form's entries; choiceName does the counting.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr std::array<std::string_view, 6> systemNames = {"DOS",  "WINDOWS", "NT",
                                                                "OS/2", "CONSOLE", "ANY"};
inline constexpr std::array<std::string_view, 10> hardwareNames = {
    "486", "386", "NPU", "8MB", "4MB", "SB", "MIDI", "CDROM", "TAPE", "NET"};
inline constexpr std::array<std::string_view, 6> programTypeNames = {
    "APPLICATION", "GAME", "UTILITY", "ADD-ON", "DATA/TEXT", "OTHER"};
inline constexpr std::array<std::string_view, 6> failureReasons = {
    "OLDWAREZ", "FAKE", "INCOMPLETE", "SHAREWARE", "FOREIGN", "JUSTLAME"};
// Indexed by `passed`.
inline constexpr std::array<std::string_view, 2> statusNames = {"FAILED", "PASSED"};

// Name number `index` (1-based) of a table; the empty text outside it.
template <std::size_t N>
std::string choiceName(const std::array<std::string_view, N>& table, int index) {
    if (index < 1 || index > static_cast<int>(N)) return std::string();
    return std::string(table[static_cast<std::size_t>(index - 1)]);
}
