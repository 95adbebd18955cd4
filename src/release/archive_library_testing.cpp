/*
 * Points the shared archive loader at another library name for tests.
 */
#include "release/archive_library_testing.h"

#include "release/archive_library.h"
#include "release/archive_loader.h"

void setArchiveLibraryNameForTesting(const char* name) { archiveLoader().retryAs(name); }
