/*
 * Opens both libraries by name at run time: libarchive through one shared loader that fills a
 * table of function pointers, zlib through a single lookup.
 */
#include "release/archive_library.h"

#include <dlfcn.h>

#include "release/archive_loader.h"

namespace {

void bindArchiveLibrary(ArchiveLibrary& lib, LibrarySymbols& symbols) {
// X(error_number, archive_errno) becomes symbols.bind("archive_errno", lib.error_number);
#define QC_ARCHIVE_BIND(member, symbol) symbols.bind(#symbol, lib.member);
    QC_ARCHIVE_FUNCTIONS(QC_ARCHIVE_BIND)
#undef QC_ARCHIVE_BIND
}

}  // namespace

// Never destroyed: a table must outlive every release, whatever the order of the program's
// end.
LoadedLibrary<ArchiveLibrary>& archiveLoader() {
    static auto& instance = *new LoadedLibrary<ArchiveLibrary>(
        archiveLibraryName, "the archive library", bindArchiveLibrary);
    return instance;
}

const ArchiveLibrary* loadArchiveLibrary() { return archiveLoader().load(); }

std::string archiveLibraryProblem() { return archiveLoader().problem(); }

const ArchiveLibrary& archiveLibrary() { return *archiveLoader().latest(); }

Crc32Function loadCrc32() {
    // Runs once even when threads race, so a failure stays nullptr without another try; the handle
    // is never closed, keeping the pointer valid.
    static const Crc32Function crc32 = [] {
        void* handle = dlopen(zlibName, RTLD_NOW | RTLD_LOCAL);
        return handle ? reinterpret_cast<Crc32Function>(dlsym(handle, "crc32")) : nullptr;
    }();
    return crc32;
}
