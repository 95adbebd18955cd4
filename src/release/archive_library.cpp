#include "release/archive_library.h"

#include <dlfcn.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Loader {
    std::mutex mutex;
    // Under `mutex`.
    std::string name = archiveLibraryName;
    bool tried = false;
    const ArchiveLibrary* loaded = nullptr;
    std::string problem;
    // Every table handed out: a listing's thread may still read one after a test has
    // asked for a fresh load.
    std::vector<std::unique_ptr<const ArchiveLibrary>> tables;
};

// Never destroyed: a job's thread may still be in the library while the program exits.
Loader& loader() {
    static Loader& instance = *new Loader;
    return instance;
}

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
    bind(handle, "archive_read_new", lib->read_new, missing);
    bind(handle, "archive_read_free", lib->read_free, missing);
    bind(handle, "archive_read_support_format_7zip", lib->read_support_format_7zip, missing);
    bind(handle, "archive_read_support_format_ar", lib->read_support_format_ar, missing);
    bind(handle, "archive_read_support_format_cab", lib->read_support_format_cab, missing);
    bind(handle, "archive_read_support_format_cpio", lib->read_support_format_cpio, missing);
    bind(handle, "archive_read_support_format_iso9660", lib->read_support_format_iso9660, missing);
    bind(handle, "archive_read_support_format_lha", lib->read_support_format_lha, missing);
    bind(handle, "archive_read_support_format_rar", lib->read_support_format_rar, missing);
    bind(handle, "archive_read_support_format_rar5", lib->read_support_format_rar5, missing);
    bind(handle, "archive_read_support_format_tar", lib->read_support_format_tar, missing);
    bind(handle, "archive_read_support_format_xar", lib->read_support_format_xar, missing);
    bind(handle, "archive_read_support_format_zip", lib->read_support_format_zip, missing);
    bind(handle, "archive_read_support_filter_gzip", lib->read_support_filter_gzip, missing);
    bind(handle, "archive_read_support_filter_bzip2", lib->read_support_filter_bzip2, missing);
    bind(handle, "archive_read_support_filter_compress", lib->read_support_filter_compress,
         missing);
    bind(handle, "archive_read_support_filter_xz", lib->read_support_filter_xz, missing);
    bind(handle, "archive_read_support_filter_lzma", lib->read_support_filter_lzma, missing);
    bind(handle, "archive_read_support_filter_lzip", lib->read_support_filter_lzip, missing);
    bind(handle, "archive_read_support_filter_zstd", lib->read_support_filter_zstd, missing);
    bind(handle, "archive_read_open_filename", lib->read_open_filename, missing);
    bind(handle, "archive_read_open_filenames", lib->read_open_filenames, missing);
    bind(handle, "archive_read_next_header", lib->read_next_header, missing);
    bind(handle, "archive_read_data", lib->read_data, missing);
    bind(handle, "archive_read_header_position", lib->read_header_position, missing);
    bind(handle, "archive_read_has_encrypted_entries", lib->read_has_encrypted_entries, missing);
    bind(handle, "archive_error_string", lib->error_string, missing);
    bind(handle, "archive_errno", lib->error_number, missing);
    bind(handle, "archive_format", lib->format, missing);
    bind(handle, "archive_entry_pathname", lib->entry_pathname, missing);
    bind(handle, "archive_entry_pathname_utf8", lib->entry_pathname_utf8, missing);
    bind(handle, "archive_entry_filetype", lib->entry_filetype, missing);
    bind(handle, "archive_entry_size", lib->entry_size, missing);
    bind(handle, "archive_entry_size_is_set", lib->entry_size_is_set, missing);
    bind(handle, "archive_entry_mtime", lib->entry_mtime, missing);
    bind(handle, "archive_entry_mtime_is_set", lib->entry_mtime_is_set, missing);
    bind(handle, "archive_entry_is_encrypted", lib->entry_is_encrypted, missing);
    if (missing) {
        // An older library than the one built against: nothing of it is used.
        problem = library + " is too old (it has no " + missing + ")";
        dlclose(handle);
        return nullptr;
    }
    return lib;
}

}  // namespace

const ArchiveLibrary* loadArchiveLibrary() {
    Loader& l = loader();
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
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    return l.problem;
}

const ArchiveLibrary& archiveLibrary() { return *current.load(std::memory_order_acquire); }

void setArchiveLibraryNameForTesting(const char* name) {
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    l.name = name ? name : archiveLibraryName;
    l.tried = false;
    l.loaded = nullptr;
    l.problem.clear();
}
