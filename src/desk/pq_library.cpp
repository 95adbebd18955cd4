#include "desk/pq_library.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Loader {
    std::mutex mutex;
    // Under `mutex`.
    std::string name = pqLibraryName;
    bool tried = false;
    const PqLibrary* loaded = nullptr;
    std::string problem;
    // Every table handed out: an open desk keeps using the one it was opened with.
    std::vector<std::unique_ptr<const PqLibrary>> tables;
};

// Never destroyed: a desk may still be closed while the program exits.
Loader& loader() {
    static Loader& instance = *new Loader;
    return instance;
}

// Fills `function` from the library; the first symbol it lacks is kept in `missing`.
template <typename Function>
void bind(void* handle, const char* symbol, Function& function, const char*& missing) {
    function = reinterpret_cast<Function>(dlsym(handle, symbol));
    if (!function && !missing) missing = symbol;
}

std::unique_ptr<const PqLibrary> load(const std::string& name, std::string& problem) {
    const std::string library = "the PostgreSQL client library (" + name + ")";
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        problem = library + " is not installed";
        return nullptr;
    }
    auto lib = std::make_unique<PqLibrary>();
    const char* missing = nullptr;
#define QC_PQ_BIND(function) bind(handle, "PQ" #function, lib->function, missing);
    QC_PQ_FUNCTIONS(QC_PQ_BIND)
#undef QC_PQ_BIND
    if (!missing && lib->libVersion() < oldestPqVersion) missing = "tcp_user_timeout";
    if (missing) {
        // An older library than the one built against: nothing of it is used.
        problem = library + " is too old (it has no " + missing + ")";
        dlclose(handle);
        return nullptr;
    }
    return lib;
}

}  // namespace

const PqLibrary* loadPqLibrary() {
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    if (!l.tried) {
        l.tried = true;
        l.problem.clear();
        if (std::unique_ptr<const PqLibrary> lib = load(l.name, l.problem)) {
            l.loaded = lib.get();
            l.tables.push_back(std::move(lib));
        }
    }
    return l.loaded;
}

std::string pqLibraryProblem() {
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    return l.problem;
}

void setPqLibraryNameForTesting(const char* name) {
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    l.name = name ? name : pqLibraryName;
    l.tried = false;
    l.loaded = nullptr;
    l.problem.clear();
}
