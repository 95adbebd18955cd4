#include "release/archive_library.h"

#include <dlfcn.h>

#include <atomic>

#include "release/archive_loader.h"

namespace {

// The table handed out last: read without the lock by every call into the library.
std::atomic<const ArchiveLibrary*> current{nullptr};

// Fills `function` from the library; the first symbol it lacks is kept in `missing`.
template <typename Function>
void bind(void* handle, const char* symbol, Function& function, const char*& missing) {
    function = reinterpret_cast<Function>(dlsym(handle, symbol));
    if (!function && !missing) missing = symbol;
}

// The library's functions (it is never unloaded), or nullptr with the reason in `problem`.
std::unique_ptr<const ArchiveLibrary> load(const std::string& name, std::string& problem) {
    const std::string library = "the archive library (" + name + ")";
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        problem = library + " is not installed";
        return nullptr;
    }
    auto lib = std::make_unique<ArchiveLibrary>();
    const char* missing = nullptr;
#define QC_ARCHIVE_BIND(member, symbol) bind(handle, #symbol, lib->member, missing);
    QC_ARCHIVE_FUNCTIONS(QC_ARCHIVE_BIND)
#undef QC_ARCHIVE_BIND
    if (missing) {
        // An older library than the one built against: nothing of it is used.
        problem = library + " is too old (it has no " + missing + ")";
        dlclose(handle);
        return nullptr;
    }
    return lib;
}

}  // namespace

// Never destroyed: a table must outlive every release, whatever the order of the program's
// end.
ArchiveLoader& archiveLoader() {
    static ArchiveLoader& instance = []() -> ArchiveLoader& {
        auto* loader = new ArchiveLoader;
        loader->name = archiveLibraryName;
        return *loader;
    }();
    return instance;
}

const ArchiveLibrary* loadArchiveLibrary() {
    ArchiveLoader& l = archiveLoader();
    const std::lock_guard lock(l.mutex);
    if (!l.tried) {
        l.tried = true;
        l.problem.clear();
        if (std::unique_ptr<const ArchiveLibrary> lib = load(l.name, l.problem)) {
            l.loaded = lib.get();
            l.tables.push_back(std::move(lib));
            current.store(l.loaded, std::memory_order_release);
        }
    }
    return l.loaded;
}

std::string archiveLibraryProblem() {
    ArchiveLoader& l = archiveLoader();
    const std::lock_guard lock(l.mutex);
    return l.problem;
}

const ArchiveLibrary& archiveLibrary() { return *current.load(std::memory_order_acquire); }

Crc32Function loadCrc32() {
    static const Crc32Function crc32 = [] {
        void* handle = dlopen(zlibName, RTLD_NOW | RTLD_LOCAL);
        return handle ? reinterpret_cast<Crc32Function>(dlsym(handle, "crc32")) : nullptr;
    }();
    return crc32;
}
