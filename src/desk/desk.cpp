/*
 * Picks the store that serves a desk from the form of `where` alone: a PostgreSQL URI goes to the
 * server store, anything else is taken as an SQLite path.
 */
#include "desk/desk.h"

#include <string_view>

#include "desk/stores.h"

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isServerDesk(const std::string& where) {
    return startsWithNoCase(where, "postgresql://") || startsWithNoCase(where, "postgres://");
}

std::unique_ptr<Desk> openDesk(const std::string& where, DeskResult& result) {
    if (isServerDesk(where)) return openPostgresDesk(where, result);
    return openSqliteDesk(where, result);
}

DeskResult initDesk(const std::string& where) {
    if (isServerDesk(where)) return initPostgresDesk(where);
    return initSqliteDesk(where);
}

// Null in the program; only the desk's test support sets it.
DeskStepHook deskStepHook = nullptr;

// Does nothing while the hook is null.
void deskStep(const char* step) {
    if (deskStepHook) deskStepHook(step);
}
