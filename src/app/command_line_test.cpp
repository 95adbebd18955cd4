#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(CommandLineTest, InformationalOptions) {
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"no argument", {"qcreview"}, std::nullopt},
        {"--help", {"qcreview", "--help"}, usageText()},
        {"-h", {"qcreview", "-h"}, usageText()},
        {"--version", {"qcreview", "--version"}, versionText()},
        {"an archive", {"qcreview", "game.zip"}, std::nullopt},
        {"any other dash argument is an archive", {"qcreview", "-x"}, std::nullopt},
        {"only the first argument counts", {"qcreview", "game.zip", "--help"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseCommandLine(static_cast<int>(c.argv.size()), c.argv.data()).text, c.text);
    }
}

TEST(CommandLineTest, TheArchiveAndTheEndOfOptions) {
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        std::optional<std::string> archive;
        bool text;
    };
    const Case cases[] = {
        {"no argument", {"qcreview"}, std::nullopt, false},
        {"an archive", {"qcreview", "dl/game.zip"}, "dl/game.zip", false},
        {"a dash name without --", {"qcreview", "-x.zip"}, "-x.zip", false},
        {"-- then a dash name", {"qcreview", "--", "-x.zip"}, "-x.zip", false},
        {"-- then --help", {"qcreview", "--", "--help"}, "--help", false},
        {"-- then --version", {"qcreview", "--", "--version"}, "--version", false},
        {"-- then --", {"qcreview", "--", "--"}, "--", false},
        {"-- alone", {"qcreview", "--"}, std::nullopt, false},
        {"-- then an empty name", {"qcreview", "--", ""}, "", false},
        {"only one archive counts", {"qcreview", "--", "a.zip", "b.zip"}, "a.zip", false},
        {"--help", {"qcreview", "--help"}, std::nullopt, true},
        {"--help before --", {"qcreview", "--help", "--"}, std::nullopt, true},
        {"--version", {"qcreview", "--version", "a.zip"}, std::nullopt, true},
        {"-h", {"qcreview", "-h"}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(line.archive, c.archive);
        EXPECT_EQ(line.text.has_value(), c.text);
    }
}

TEST(CommandLineTest, OnlyEditWithOneFileOpensAFile) {
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        std::optional<std::string> editFile;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"no argument", {"qcreview"}, std::nullopt, std::nullopt},
        {"an archive", {"qcreview", "game12.zip"}, std::nullopt, std::nullopt},
        {"help", {"qcreview", "--help"}, std::nullopt, std::nullopt},
        {"an archive named --edit after --",
         {"qcreview", "--", "--edit"},
         std::nullopt,
         std::nullopt},
        {"a file", {"qcreview", "--edit", "GAME12.QC.save"}, "GAME12.QC.save", std::nullopt},
        {"a file that looks like an option",
         {"qcreview", "--edit", "--help"},
         "--help",
         std::nullopt},
        {"no file",
         {"qcreview", "--edit"},
         std::nullopt,
         "--edit needs the FILE to open, a report or a draft"},
        {"an archive after the file",
         {"qcreview", "--edit", "GAME12.QC", "game12.zip"},
         std::nullopt,
         "--edit takes one FILE and nothing after it (the form takes its archive name from the "
         "file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(line.editFile, c.editFile);
        EXPECT_EQ(line.refusal, c.refusal);
        // Reopened, the form takes its archive name from the file: there is none to review.
        if (c.editFile || c.refusal) {
            EXPECT_EQ(line.archive, std::nullopt);
            EXPECT_EQ(line.text, std::nullopt);
        }
    }
}

TEST(CommandLineTest, Texts) {
    EXPECT_EQ(versionText(), "qcreview " QCREVIEW_VERSION "\n");
    const std::string usage = usageText();
    EXPECT_EQ(usage.rfind("Usage: qcreview [ARCHIVE]\n", 0), 0u);
    // It fits a terminal of 80 columns, line by line.
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    for (const char* said :
         {"--help", "-h", "--version", "--edit FILE", "NAME.QC.save", "F10", "Esc", "Tab", "F1",
          "wheel", "paste", "NO_COLOR", "NAME.QC", "qcreview(1)", "man -l src/app/qcreview.1", "28",
          "qcreview -- ARCHIVE", "F3", "RELEASE", "FILE_ID.DIZ"}) {
        EXPECT_NE(usage.find(said), std::string::npos) << said;
    }
}

}  // namespace
