/*
 * Runs nameOfPath over a table of paths and expected names, from plain DOS and POSIX paths to ones
 * that leave no name at all.
 */
#include "util/file_names.h"

#include <gtest/gtest.h>

#include "platform/test_case.h"

namespace {

TEST(FileNamesTest, NameOfPath) {
    using Case = TestCase<std::string, std::string>;
    // In the last case the rest after the final backslash is "abcdefghij.zip": its dot is at index
    // 10, so the limit of 8 wins and "abcdefgh" remains.
    const Case cases[] = {
        {"DOS path", "c:\\dl\\game12.zip", "game12"},
        {"long name cut to 8", "LONGFILENAME.ZIP", "LONGFILE"},
        {"name ends at the first dot", "data.tar.gz", "data"},
        {"no directory, no extension", "ARCHIVE", "ARCHIVE"},
        {"only an extension", ".hidden", ""},
        {"slash separates", "a/b.zip", "b"},
        {"POSIX path", "/tmp/dl/game12.zip", "game12"},
        {"relative POSIX path", "downloads/game.zip", "game"},
        {"drive only", "c:game.zip", "game"},
        {"mixed separators, the last wins", "c:\\x/y\\z.zip", "z"},
        {"dot in a directory", "dir.d/file", "file"},
        {"trailing separator", "dir/", ""},
        {"empty", "", ""},
        {"long DOS path", "c:\\files\\abcdefghij.zip", "abcdefgh"},
    };
    expectResultsMatch(cases, [](const std::string& path) { return nameOfPath(path); });
}

}  // namespace
