// A shared library opened when it is first needed, not when the program starts, and a table
// of its functions bound from it by name. A layer declares its table (one function pointer a
// member, typed by the library's own header), how each member is bound, and what else makes
// a library too old for it; this holds the rest: loading once, under a lock, the reason when
// it cannot, and every table ever handed out (never unloaded, so a table stays valid until
// the program ends).
//
//   LoadedLibrary<ZipLibrary> zip("libzip.so.5", "the zip library", bindZip);
//   if (const ZipLibrary* lib = zip.load()) lib->open(...); else show(zip.problem());
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The symbols of the library being loaded, bound one by one into a table.
class LibrarySymbols {
public:
    explicit LibrarySymbols(void* handle) : handle_(handle) {}

    // Fills `function` from the library; the first symbol it lacks is kept in missing().
    template <typename Function>
    void bind(const char* symbol, Function& function) {
        function = reinterpret_cast<Function>(find(symbol));
    }
    const char* missing() const { return missing_; }

private:
    void* find(const char* symbol);

    void* handle_;
    const char* missing_ = nullptr;
};

// Opens `name` and hands it to `bind`, which binds a table and answers what the library lacks
// (nullptr: nothing). Answers "" when the library is kept open for the table, else why it
// cannot be used, after `description` ("the zip library (libzip.so.5) is not installed",
// "... is too old (it has no zip_open)"); a library that lacks something is closed again.
std::string openLibrary(const std::string& name, const std::string& description,
                        const std::function<const char*(LibrarySymbols&)>& bind);

template <typename Table>
class LoadedLibrary {
public:
    using Bind = void (*)(Table& table, LibrarySymbols& symbols);
    // What a library with every function still lacks for its caller (a version too old),
    // asked once they are all bound; nullptr: nothing.
    using Lacking = const char* (*)(const Table& table);

    LoadedLibrary(const char* soname, std::string description, Bind bind, Lacking lacking = nullptr)
        : soname_(soname),
          description_(std::move(description)),
          bind_(bind),
          lacking_(lacking),
          name_(soname) {}
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // Loads the library on the first call (once; every later call gives the same answer) and
    // returns its functions, or nullptr when it cannot be loaded. Thread-safe.
    const Table* load() {
        const std::lock_guard lock(mutex_);
        if (!tried_) {
            tried_ = true;
            auto table = std::make_unique<Table>();
            problem_ = openLibrary(name_, description_, [&](LibrarySymbols& symbols) {
                bind_(*table, symbols);
                if (symbols.missing() || !lacking_) return symbols.missing();
                return lacking_(*table);
            });
            if (problem_.empty()) {
                loaded_ = table.get();
                tables_.push_back(std::move(table));
                latest_.store(loaded_, std::memory_order_release);
            }
        }
        return loaded_;
    }

    // Why load() gave nullptr; empty when it loaded or was not tried.
    std::string problem() const {
        const std::lock_guard lock(mutex_);
        return problem_;
    }

    // The table handed out last, read without the lock (for calls on a hot path); null
    // before the first load that succeeded.
    const Table* latest() const { return latest_.load(std::memory_order_acquire); }

    // For a layer's test support only (a template member: the program, which never calls
    // it, does not carry it): the next load is tried afresh by `name` (nullptr: the SONAME
    // again). A table already handed out stays valid.
    void retryAs(const char* name) {
        const std::lock_guard lock(mutex_);
        name_ = name ? name : soname_;
        tried_ = false;
        loaded_ = nullptr;
        problem_.clear();
    }

private:
    const char* const soname_;
    const std::string description_;
    const Bind bind_;
    const Lacking lacking_;

    mutable std::mutex mutex_;
    // Under `mutex_`.
    std::string name_;  // the SONAME unless a test names another
    bool tried_ = false;
    const Table* loaded_ = nullptr;
    std::string problem_;
    // Every table handed out: one still in use stays valid after a test has asked for a
    // fresh load.
    std::vector<std::unique_ptr<const Table>> tables_;

    std::atomic<const Table*> latest_{nullptr};
};
