#include "release/archive_library.h"

#include <chrono>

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
    const Case cases[] = {
        {"read_new", fn(lib.read_new), fn(&::archive_read_new)},
        {"read_free", fn(lib.read_free), fn(&::archive_read_free)},
        {"format_7zip", fn(lib.read_support_format_7zip),
         fn(&::archive_read_support_format_7zip)},
        {"format_ar", fn(lib.read_support_format_ar), fn(&::archive_read_support_format_ar)},
        {"format_cab", fn(lib.read_support_format_cab), fn(&::archive_read_support_format_cab)},
        {"format_cpio", fn(lib.read_support_format_cpio),
         fn(&::archive_read_support_format_cpio)},
        {"format_iso9660", fn(lib.read_support_format_iso9660),
         fn(&::archive_read_support_format_iso9660)},
        {"format_lha", fn(lib.read_support_format_lha), fn(&::archive_read_support_format_lha)},
        {"format_rar", fn(lib.read_support_format_rar), fn(&::archive_read_support_format_rar)},
        {"format_rar5", fn(lib.read_support_format_rar5),
         fn(&::archive_read_support_format_rar5)},
        {"format_tar", fn(lib.read_support_format_tar), fn(&::archive_read_support_format_tar)},
        {"format_xar", fn(lib.read_support_format_xar), fn(&::archive_read_support_format_xar)},
        {"format_zip", fn(lib.read_support_format_zip), fn(&::archive_read_support_format_zip)},
        {"filter_gzip", fn(lib.read_support_filter_gzip),
         fn(&::archive_read_support_filter_gzip)},
        {"filter_bzip2", fn(lib.read_support_filter_bzip2),
         fn(&::archive_read_support_filter_bzip2)},
        {"filter_compress", fn(lib.read_support_filter_compress),
         fn(&::archive_read_support_filter_compress)},
        {"filter_xz", fn(lib.read_support_filter_xz), fn(&::archive_read_support_filter_xz)},
        {"filter_lzma", fn(lib.read_support_filter_lzma),
         fn(&::archive_read_support_filter_lzma)},
        {"filter_lzip", fn(lib.read_support_filter_lzip),
         fn(&::archive_read_support_filter_lzip)},
        {"filter_zstd", fn(lib.read_support_filter_zstd),
         fn(&::archive_read_support_filter_zstd)},
        {"open_filename", fn(lib.read_open_filename), fn(&::archive_read_open_filename)},
        {"open_filenames", fn(lib.read_open_filenames), fn(&::archive_read_open_filenames)},
        {"next_header", fn(lib.read_next_header), fn(&::archive_read_next_header)},
        {"read_data", fn(lib.read_data), fn(&::archive_read_data)},
        {"header_position", fn(lib.read_header_position), fn(&::archive_read_header_position)},
        {"has_encrypted", fn(lib.read_has_encrypted_entries),
         fn(&::archive_read_has_encrypted_entries)},
        {"error_string", fn(lib.error_string), fn(&::archive_error_string)},
        {"errno", fn(lib.error_number), fn(&::archive_errno)},
        {"format", fn(lib.format), fn(&::archive_format)},
        {"entry_pathname", fn(lib.entry_pathname), fn(&::archive_entry_pathname)},
        {"entry_pathname_utf8", fn(lib.entry_pathname_utf8), fn(&::archive_entry_pathname_utf8)},
        {"entry_filetype", fn(lib.entry_filetype), fn(&::archive_entry_filetype)},
        {"entry_size", fn(lib.entry_size), fn(&::archive_entry_size)},
        {"entry_size_is_set", fn(lib.entry_size_is_set), fn(&::archive_entry_size_is_set)},
        {"entry_mtime", fn(lib.entry_mtime), fn(&::archive_entry_mtime)},
        {"entry_mtime_is_set", fn(lib.entry_mtime_is_set), fn(&::archive_entry_mtime_is_set)},
        {"entry_is_encrypted", fn(lib.entry_is_encrypted), fn(&::archive_entry_is_encrypted)},
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        setArchiveLibraryNameForTesting(c.library);
        Release release(dir / "GAME12.ZIP");
        EXPECT_EQ(release.problem(), c.problem);
        EXPECT_TRUE(release.volumes().empty());
        EXPECT_FALSE(release.step(std::chrono::milliseconds(10)));
        release.startTest();
        EXPECT_FALSE(release.testing());
        // A file that is not there is still told as such: that is the first thing to fix.
        EXPECT_EQ(Release(dir / "GAME13.ZIP").problem(), "GAME13.ZIP: not found");
    }

    setArchiveLibraryNameForTesting(nullptr);
    Release release(dir / "GAME12.ZIP");
    ASSERT_EQ(release.problem(), "");
    while (release.step(std::chrono::milliseconds(20))) {
    }
    ASSERT_EQ(release.entries().size(), 1u);
    EXPECT_EQ(release.entries()[0].name, "GAME.EXE");
}

}  // namespace
