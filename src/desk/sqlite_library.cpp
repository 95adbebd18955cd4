/*
 * Fills the table of SQLite function pointers on demand. Both public functions go through one
 * shared loader, so the problem reported belongs to the load that failed.
 */
#include "desk/sqlite_library.h"

#include "desk/desk_loaders.h"

namespace {

void bindSqliteLibrary(SqliteLibrary& lib, LibrarySymbols& symbols) {
// The # turns the name into text: open_v2 is looked up as "sqlite3_open_v2" and stored in
// lib.open_v2.
#define QC_SQLITE_BIND(function) symbols.bind("sqlite3_" #function, lib.function);
    QC_SQLITE_FUNCTIONS(QC_SQLITE_BIND)
#undef QC_SQLITE_BIND
}

// SQLite numbers 3.24.0 as 3024000, so 3.23.1 (3023001) is reported as lacking upserts, and null
// means nothing is lacking.
const char* lacking(const SqliteLibrary& lib) {
    return lib.libversion_number() < oldestSqliteVersion ? "upserts" : nullptr;
}

}  // namespace

// Never destroyed: a desk may still be closed while the program exits.
LoadedLibrary<SqliteLibrary>& sqliteLoader() {
    static auto& instance = *new LoadedLibrary<SqliteLibrary>(
        sqliteLibraryName, "the SQLite library", bindSqliteLibrary, lacking);
    return instance;
}

const SqliteLibrary* loadSqliteLibrary() { return sqliteLoader().load(); }

std::string sqliteLibraryProblem() { return sqliteLoader().problem(); }
