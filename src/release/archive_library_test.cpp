#include "release/archive_library.h"

#include <chrono>

#include "release/archive_library_testing.h"
#include "release/release.h"
#include "release/test_archives.h"

namespace {

using namespace release_test;

class ArchiveLibraryTest : public ::testing::Test {
protected:
    void TearDown() override { setArchiveLibraryNameForTesting(nullptr); }

    ScratchFolder dir;
};

// The test links the library for its writer, so the one loaded by name is the same: every
// pointer must be the function of its own name (a slip in a symbol's name would read a zip
// as a tar, say, or never find a filter).
TEST_F(ArchiveLibraryTest, EveryFunctionIsTheOneOfItsName) {
    const ArchiveLibrary* loaded = loadArchiveLibrary();
    ASSERT_NE(loaded, nullptr) << archiveLibraryProblem();
    EXPECT_EQ(archiveLibraryProblem(), "");
    EXPECT_EQ(&archiveLibrary(), loaded);
    EXPECT_EQ(loadArchiveLibrary(), loaded);
    const ArchiveLibrary& lib = *loaded;
    struct Case {
        const char* name;
        void (*loaded)();
        void (*linked)();
    };
    const auto fn = [](auto f) { return reinterpret_cast<void (*)()>(f); };
    // Each member beside the function of the symbol it is bound by.
#define QC_ARCHIVE_CASE(member, symbol) {#member, fn(lib.member), fn(&::symbol)},
    const Case cases[] = {QC_ARCHIVE_FUNCTIONS(QC_ARCHIVE_CASE)};
#undef QC_ARCHIVE_CASE
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.loaded, nullptr);
        EXPECT_EQ(c.loaded, c.linked);
    }
}

// Without the library the release has no archive to show, and says why in one line, as for
// a file that is not there; once it can be loaded again, the same archive is listed.
TEST_F(ArchiveLibraryTest, ALibraryThatCannotBeLoadedIsTheReleasesProblem) {
    writeArchive(dir / "GAME12.ZIP", Format::zip, {{"GAME.EXE", "MZ"}});
    struct Case {
        const char* library;
        std::string problem;
    };
    const Case cases[] = {
        {"libarchive.so.0-not-installed",
         "GAME12.ZIP: the archive library (libarchive.so.0-not-installed) is not installed"},
        // A library by that name, but without the functions (as an older one would be).
        {"libz.so.1",
         "GAME12.ZIP: the archive library (libz.so.1) is too old (it has no archive_read_new)"},
    };
    const std::string folder = dir.path().string() + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        setArchiveLibraryNameForTesting(c.library);
        Release release(dir / "GAME12.ZIP");
        EXPECT_EQ(release.problem(), folder + c.problem);
        EXPECT_TRUE(release.volumes().empty());
        EXPECT_FALSE(release.step(std::chrono::milliseconds(10)));
        release.startTest();
        EXPECT_FALSE(release.testing());
        // A file that is not there is still told as such: that is the first thing to fix.
        EXPECT_EQ(Release(dir / "GAME13.ZIP").problem(), folder + "GAME13.ZIP: not found");
    }

    setArchiveLibraryNameForTesting(nullptr);
    Release release(dir / "GAME12.ZIP");
    ASSERT_EQ(release.problem(), "");
    while (release.step(std::chrono::milliseconds(20))) {
    }
    ASSERT_EQ(release.entries().count(), 1u);
    EXPECT_EQ(release.entries()[0].name, "GAME.EXE");
}

}  // namespace
