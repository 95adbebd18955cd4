// SQLite's C library, loaded when a desk is first opened, not when the program starts: a run
// without a desk starts exactly as it did before there was one. <sqlite3.h> still declares
// what is called, so each pointer has the type of the function it stands for.
//
//   const SqliteLibrary* lib = loadSqliteLibrary();
//   if (!lib) return DeskResult::failure(sqliteLibraryProblem());
//   lib->open_v2(path, &db, flags, nullptr);
#pragma once

#include <sqlite3.h>

#include <string>

// Every function the SQLite store calls, named as the library names it without its
// "sqlite3_" prefix. This one list makes the table's members, their binding and the names
// looked up, so a function cannot be used without being bound.
#define QC_SQLITE_FUNCTIONS(F) \
    F(libversion_number)       \
    F(open_v2)                 \
    F(close_v2)                \
    F(busy_timeout)            \
    F(extended_result_codes)   \
    F(errmsg)                  \
    F(errcode)                 \
    F(errstr)                  \
    F(exec)                    \
    F(prepare_v2)              \
    F(finalize)                \
    F(reset)                   \
    F(clear_bindings)          \
    F(step)                    \
    F(bind_int64)              \
    F(bind_text)               \
    F(bind_blob)               \
    F(bind_null)               \
    F(column_type)             \
    F(column_int64)            \
    F(column_text)             \
    F(column_blob)             \
    F(column_bytes)            \
    F(changes)                 \
    F(db_readonly)             \
    F(get_autocommit)

struct SqliteLibrary {
#define QC_SQLITE_MEMBER(name) decltype(&::sqlite3_##name) name;
    QC_SQLITE_FUNCTIONS(QC_SQLITE_MEMBER)
#undef QC_SQLITE_MEMBER
};

// The library's SONAME: the ABI these declarations describe.
inline constexpr const char* sqliteLibraryName = "libsqlite3.so.0";

// The oldest library whose SQL the store writes (upserts, "IS NOT" on indexes ...).
inline constexpr int oldestSqliteVersion = 3024000;

// Loads the library on the first call (once; every later call gives the same answer) and
// returns its functions, or nullptr when it cannot be loaded. Thread-safe. The library is
// never unloaded.
const SqliteLibrary* loadSqliteLibrary();

// Why loadSqliteLibrary() gave nullptr, as words a desk's failure line can end with ("the
// SQLite library (libsqlite3.so.0) is not installed"); empty when it loaded or was not tried.
std::string sqliteLibraryProblem();
