// The loaders behind sqlite_library.h and pq_library.h, for the test support that points
// them at another library (desk_libraries_testing.h); the program itself only loads.
#pragma once

#include "platform/loaded_library.h"

struct SqliteLibrary;
struct PqLibrary;

LoadedLibrary<SqliteLibrary>& sqliteLoader();
LoadedLibrary<PqLibrary>& pqLoader();
