#include "release/archive_library_testing.h"

#include "release/archive_library.h"
#include "release/archive_loader.h"

void setArchiveLibraryNameForTesting(const char* name) {
    ArchiveLoader& l = archiveLoader();
    const std::lock_guard lock(l.mutex);
    l.name = name ? name : archiveLibraryName;
    l.tried = false;
    l.loaded = nullptr;
    l.problem.clear();
}
