/*
 * Forwards test settings to the state the desk layer reads: the two library loaders and the
 * deskStepHook global.
 */
#include "desk/desk_libraries_testing.h"

#include "desk/desk_loaders.h"
#include "desk/pq_library.h"
#include "desk/sqlite_library.h"
#include "desk/stores.h"

void setSqliteLibraryNameForTesting(const char* name) { sqliteLoader().retryAs(name); }

void setPqLibraryNameForTesting(const char* name) { pqLoader().retryAs(name); }

void setDeskStepHookForTesting(void (*hook)(const char* step)) { deskStepHook = hook; }
