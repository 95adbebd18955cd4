/*
 * Runs editRequest over a table of command lines and compares its answer and both output strings.
 * Each case lists just the words after the program's name, and the loop puts "qcreview" in front,
 * so the first listed word is argv[1]. Both strings start empty for each case, so an expected ""
 * fails if the call writes text that its answer has no use for.
 */
#include "app/edit_option.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EditOptionTest, OnlyEditWithOneFileOpensAFile) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;  // after the program's name
        EditRequest request;
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {"no argument", {}, EditRequest::none, "", ""},
        {"an archive", {"game12.zip"}, EditRequest::none, "", ""},
        {"help", {"--help"}, EditRequest::none, "", ""},
        {"an archive named --edit after --", {"--", "--edit"}, EditRequest::none, "", ""},
        {"a file", {"--edit", "GAME12.QC.save"}, EditRequest::edit, "GAME12.QC.save", ""},
        {"a file that looks like an option", {"--edit", "--help"}, EditRequest::edit, "--help", ""},
        {"no file",
         {"--edit"},
         EditRequest::refused,
         "",
         "--edit needs the FILE to open, a report or a draft"},
        {"an archive after the file",
         {"--edit", "GAME12.QC", "game12.zip"},
         EditRequest::refused,
         "",
         "--edit takes one FILE and nothing after it (the form takes its archive name from the "
         "file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> argv = {"qcreview"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string file;
        std::string reason;
        // The vector has no null pointer at its end, unlike main's argv, so argc alone bounds the
        // reads: {"--edit"} gives argc 2, and the argc < 3 test refuses before argv[2] is touched.
        EXPECT_EQ(editRequest(static_cast<int>(argv.size()), argv.data(), file, reason), c.request);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(reason, c.reason);
    }
}

}  // namespace
