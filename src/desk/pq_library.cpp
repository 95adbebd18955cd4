#include "desk/pq_library.h"

#include "desk/desk_loaders.h"

namespace {

void bindPqLibrary(PqLibrary& lib, LibrarySymbols& symbols) {
#define QC_PQ_BIND(function) symbols.bind("PQ" #function, lib.function);
    QC_PQ_FUNCTIONS(QC_PQ_BIND)
#undef QC_PQ_BIND
}

const char* lacking(const PqLibrary& lib) {
    return lib.libVersion() < oldestPqVersion ? "tcp_user_timeout" : nullptr;
}

}  // namespace

// Never destroyed: a desk may still be closed while the program exits.
LoadedLibrary<PqLibrary>& pqLoader() {
    static auto& instance = *new LoadedLibrary<PqLibrary>(
        pqLibraryName, "the PostgreSQL client library", bindPqLibrary, lacking);
    return instance;
}

const PqLibrary* loadPqLibrary() { return pqLoader().load(); }

std::string pqLibraryProblem() { return pqLoader().problem(); }
