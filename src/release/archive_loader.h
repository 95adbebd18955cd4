// The loader behind archive_library.h, for the test support that points it at another
// library (archive_library_testing.h); the program itself only loads.
#pragma once

#include "platform/loaded_library.h"

struct ArchiveLibrary;

LoadedLibrary<ArchiveLibrary>& archiveLoader();
