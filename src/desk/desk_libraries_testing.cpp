#include "desk/desk_libraries_testing.h"

#include "desk/desk_loaders.h"
#include "desk/pq_library.h"
#include "desk/sqlite_library.h"

void setSqliteLibraryNameForTesting(const char* name) { sqliteLoader().retryAs(name); }

void setPqLibraryNameForTesting(const char* name) { pqLoader().retryAs(name); }
