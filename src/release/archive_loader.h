// The loader's state behind archive_library.h, for the test support that points it at
// another library (archive_library_testing.h); the program itself only loads.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct ArchiveLibrary;

struct ArchiveLoader {
    std::mutex mutex;
    // Under `mutex`.
    std::string name;  // the SONAME unless a test names another
    bool tried = false;
    const ArchiveLibrary* loaded = nullptr;
    std::string problem;
    // Every table handed out: one read by a release still open stays valid after a test has
    // asked for a fresh load.
    std::vector<std::unique_ptr<const ArchiveLibrary>> tables;
};

ArchiveLoader& archiveLoader();
