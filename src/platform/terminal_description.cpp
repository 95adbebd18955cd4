/*
 * Turns the terminfo entry named by TERM into a TerminalDescription that owns copies of all it
 * holds. readTerminalDescription loads the entry, reads it through three small wrappers that fold
 * terminfo's error values into empty, -1 or false, unloads it, and hands the result over only if
 * unusableReason finds nothing against it. Strings lose their padding on the way in, so the
 * comparisons with ANSI forms and the filling in of parameters work on the bare sequences.
 */
#include "platform/terminal_description.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace {

// tigetstr answers (char*)-1 for a name that is not a string capability and nullptr for an
// absent one; both mean "the terminal has none". Padding ("$<5>", for hardware terminals
// of old) is dropped: the strings are written as they stand, never through tputs.
std::string stringCapability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return withoutPadding(value);
}

int numberCapability(const char* name) {
    const int value = tigetnum(name);
    // tigetnum gives -1 for an absent number and -2 for a name that is not numeric; both become
    // -1.
    return value < 0 ? -1 : value;
}

// tigetflag gives -1 for a name that is not a flag and 0 for an absent one, so only a positive
// answer counts.
bool flagCapability(const char* name) { return tigetflag(name) > 0; }

}  // namespace

std::string withoutPadding(std::string_view capability) {
    std::string out;
    for (std::size_t i = 0; i < capability.size(); ++i) {
        if (capability[i] == '$' && i + 1 < capability.size() && capability[i + 1] == '<') {
            const std::size_t end = capability.find('>', i + 2);
            // Only a closed run of digits, '.', '*' and '/' counts as a delay: "ab$<5>c" gives
            // "abc", while "$<x>" or an unclosed "$<5" stays as text.
            if (end != std::string_view::npos &&
                capability.substr(i + 2, end - i - 2).find_first_not_of("0123456789.*/") ==
                    std::string_view::npos) {
                // Leaves i on the '>', which the loop's own ++i then steps over.
                i = end;
                continue;
            }
        }
        out += capability[i];
    }
    return out;
}

std::optional<TerminalDescription> readTerminalDescription(int fd, std::string& error) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        error = "TERM is not set: tell the program which terminal this is (e.g. TERM=xterm)";
        return std::nullopt;
    }
    int status = 0;
    // Given a status pointer, setupterm returns an error instead of printing a message and ending
    // the program. It must succeed before any capability is read, since the lookups use the entry
    // it loads.
    if (setupterm(term, fd, &status) != OK) {
        error = std::string("no terminfo description for TERM=") + term +
                ": set TERM to the terminal in use (e.g. TERM=xterm)";
        return std::nullopt;
    }
    TerminalDescription d;
    d.name = term;
    d.colors = numberCapability("colors");
    d.canSetColour = !stringCapability("setaf").empty() || !stringCapability("setf").empty();
    d.backColourErase = flagCapability("bce");
    // The match is exact: a terminal that erases with any other sequence counts as unable to, even
    // though it has the capability.
    d.eraseCharacters = stringCapability("ech") == "\x1b[%p1%dX";
    d.shiftCharacters =
        stringCapability("dch") == "\x1b[%p1%dP" && stringCapability("ich") == "\x1b[%p1%d@";
    d.cursorAddress = stringCapability("cup");
    d.enterAltScreen = stringCapability("smcup");
    d.leaveAltScreen = stringCapability("rmcup");
    d.hideCursor = stringCapability("civis");
    d.showCursor = stringCapability("cnorm");
    d.cursorStyle = stringCapability("Ss");
    d.cursorReset = stringCapability("Se");
    d.lineDrawingPairs = stringCapability("acsc");
    d.enableLineDrawing = stringCapability("enacs");
    d.enterLineDrawing = stringCapability("smacs");
    d.leaveLineDrawing = stringCapability("rmacs");
    d.keypadOn = stringCapability("smkx");
    d.keypadOff = stringCapability("rmkx");
    d.ringBell = stringCapability("bel");
    d.answersStatusRequest = answersStatusRequest(stringCapability("u7"));
    for (const auto& known : terminalKeyNames()) {
        std::string bytes = stringCapability(known.capability);
        if (!bytes.empty()) d.keys.push_back(TerminalKeyString{std::move(bytes), known.key});
    }
    // DECSCUSR numbers: 3 a blinking underline, 1 a blinking block, as the PC cursor blinks.
    d.underlineCursor = formatCapability(d.cursorStyle, 3);
    d.blockCursor = formatCapability(d.cursorStyle, 1);
    // Everything is copied out: the loaded description is not needed any more.
    del_curterm(cur_term);
    if (std::string why = unusableReason(d); !why.empty()) {
        error = std::move(why);
        return std::nullopt;
    }
    return d;
}

bool answersStatusRequest(std::string_view cursorPositionRequest) {
    return cursorPositionRequest == "\x1b[6n";
}

std::string unusableReason(const TerminalDescription& description) {
    const std::string term = "TERM=" + description.name;
    const char* advice = ": run it in a terminal that can (e.g. TERM=xterm)";
    // Tested first because an empty cup would also fail the comparison below and get the less
    // fitting message.
    if (description.cursorAddress.empty()) return term + " cannot move the cursor" + advice;
    // Row 5, column 10, as the terminal counts them from 0.
    if (formatCapability(description.cursorAddress, 4, 9) != "\x1b[5;10H") {
        return term + " does not take ANSI cursor moves" + advice;
    }
    return {};
}

std::string formatCapability(const std::string& format, int parameter) {
    if (format.empty()) return {};
    // The result lies in storage that tiparm owns and may reuse on its next call, so it is copied
    // at once.
    const char* formatted = tiparm(format.c_str(), parameter);
    return formatted != nullptr ? std::string(formatted) : std::string{};
}

std::string formatCapability(const std::string& format, int first, int second) {
    if (format.empty()) return {};
    const char* formatted = tiparm(format.c_str(), first, second);
    return formatted != nullptr ? std::string(formatted) : std::string{};
}
