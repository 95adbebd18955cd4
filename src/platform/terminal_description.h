// What terminfo says about the terminal, read once at start-up. Kept as plain data so the
// decisions taken from it (colours, glyphs, cursor shapes) are pure functions with tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_strings.h"

struct TerminalDescription {
    std::string name;                     // TERM
    int colors = -1;                      // terminfo `colors`; -1 when absent
    bool canSetColour = false;            // `setaf` (or `setf`) is there
    bool backColourErase = false;         // bce
    bool eraseCharacters = false;         // ech, in its ANSI form
    bool shiftCharacters = false;         // dch and ich, in their ANSI forms
    std::string cursorAddress;            // cup
    std::string enterAltScreen;           // smcup
    std::string leaveAltScreen;           // rmcup
    std::string hideCursor;               // civis
    std::string showCursor;               // cnorm
    std::string cursorStyle;              // Ss, one numeric parameter (DECSCUSR)
    std::string cursorReset;              // Se
    std::string underlineCursor;          // Ss formatted for the underline shape
    std::string blockCursor;              // Ss formatted for the block shape
    std::string lineDrawingPairs;         // acsc
    std::string enableLineDrawing;        // enacs: makes the line-drawing set the one smacs picks
    std::string enterLineDrawing;         // smacs
    std::string leaveLineDrawing;         // rmacs
    std::string keypadOn;                 // smkx
    std::string keypadOff;                // rmkx
    std::string ringBell;                 // bel
    std::vector<TerminalKeyString> keys;  // the terminal's own key strings

    // The terminal answers ANSI device status requests (u7 asks for the cursor position
    // with ESC [ 6 n), so it answers ESC [ 5 n with ESC [ 0 n too.
    bool answersStatusRequest = false;
};

// Reads the description of TERM for the terminal on fd. On failure answers nothing and
// sets error to a sentence the user can act on.
std::optional<TerminalDescription> readTerminalDescription(int fd, std::string& error);

// Why the program cannot draw on this terminal, as a sentence for the user; empty when it
// can. The writer places the cursor with ANSI sequences, so a terminal must have cursor
// addressing, in that form.
std::string unusableReason(const TerminalDescription& description);

// Whether a terminal whose u7 (the cursor position request) is this answers the ANSI
// status request: it does when u7 is the ANSI request itself.
bool answersStatusRequest(std::string_view cursorPositionRequest);

// The capability without its padding delays ("$<2>", "$<5*/>").
std::string withoutPadding(std::string_view capability);

// A parameterised capability (such as Ss) with its one numeric parameter filled in; empty
// when the capability is.
std::string formatCapability(const std::string& format, int parameter);
std::string formatCapability(const std::string& format, int first, int second);
