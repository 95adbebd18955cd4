// The stores behind the desk's one interface (desk.h), each made by its own factory;
// openDesk and initDesk choose between them by the desk's `where`.
#pragma once

#include <memory>
#include <string>

// Declared, not included: desk.cpp, which chooses the store, includes this header.
class Desk;
struct DeskResult;

// How long a change waits for another run's change on the same desk before it gives up
// ("database is locked").
inline constexpr int deskBusyTimeoutMs = 5000;

struct SqliteDeskOptions {
    int busyTimeoutMs = deskBusyTimeoutMs;
};

// The SQLite store: `path` is the desk's file.
std::unique_ptr<Desk> openSqliteDesk(const std::string& path, DeskResult& result,
                                     const SqliteDeskOptions& options = {});
DeskResult initSqliteDesk(const std::string& path);

// The PostgreSQL store: `uri` is a libpq connection URI (postgresql://...).
std::unique_ptr<Desk> openPostgresDesk(const std::string& uri, DeskResult& result);
DeskResult initPostgresDesk(const std::string& uri);

// For tests: called by a store at named points inside a change's transaction ("review" once
// the review's row is written, "file" after each file's row), so a test can kill the
// process there and see that the change is kept whole or not at all. Null: none (the
// default); set only through desk_libraries_testing.h.
using DeskStepHook = void (*)(const char* step);
extern DeskStepHook deskStepHook;
// What a store calls at such a point.
void deskStep(const char* step);
