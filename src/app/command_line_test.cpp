/*
 * Runs parseCommandLine over tables of argument lists and compares the fields of the CommandLine
 * it answers, then checks the fixed texts and how the manual page is found. A table row holds a
 * whole argv, the program's name first, and SCOPED_TRACE puts the row's name into a failure
 * message. The expectations are EXPECT rather than ASSERT, so one failing row does not hide the
 * rows after it. The tests share no state; the last one builds a folder tree under the test's
 * temporary directory and removes it again.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The help and version options are answered with text from the first argument alone. An archive in
// first place turns a later --help into one more archive, and an unknown dash argument gives no
// text either.
TEST(CommandLineTest, InformationalOptions) {
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        // Compared as an optional: no value means there is nothing to print, which differs from an
        // empty text.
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
        // The vector holds no null pointer after its last argument, unlike the argv of main, so
        // the parser has to stop by the count it is given.
        EXPECT_EQ(parseCommandLine(static_cast<int>(c.argv.size()), c.argv.data()).text, c.text);
    }
}

// The first archive is not part of laterArchives; it goes to the archive field, which
// TheArchiveAndTheEndOfOptions checks.
TEST(CommandLineTest, SeveralArchivesAreAQueue) {
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        std::vector<std::string> later;
    };
    // The -- is not counted as an archive: of --, a.zip and -b.zip, a.zip is the first one and
    // -b.zip is left for the queue.
    const Case cases[] = {
        {"one", {"qcreview", "a.zip"}, {}},
        {"three", {"qcreview", "a.zip", "b.zip", "c.zip"}, {"b.zip", "c.zip"}},
        {"after --, dashes too", {"qcreview", "--", "a.zip", "-b.zip"}, {"-b.zip"}},
        {"a later --help is an archive", {"qcreview", "a.zip", "--help"}, {"--help"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        // Comparing whole vectors checks the order as well as the names, because the queue has to
        // keep the order of the command line.
        EXPECT_EQ(line.laterArchives, c.later);
    }
}

TEST(CommandLineTest, TheDesksCommands) {
    using Command = CommandLine::DeskCommand;
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        // In a refused row this value and the three after it are not compared, as the loop goes on
        // to the next row before it reaches them.
        Command command;
        std::optional<std::string> pattern;
        bool all;
        bool csv;
        bool refused;
    };
    // After --list the switches and the pattern may be mixed: --csv GAME* --all sets all three. A
    // word with a leading dash is a pattern only after --, so -X* is accepted there while --newest
    // without it is refused, as is a second pattern.
    const Case cases[] = {
        {"--init-desk", {"qcreview", "--init-desk"}, Command::initDesk, {}, false, false, false},
        {"--init-desk with more",
         {"qcreview", "--init-desk", "x"},
         Command::none,
         {},
         false,
         false,
         true},
        {"--list", {"qcreview", "--list"}, Command::list, {}, false, false, false},
        {"--list all of a pattern as CSV",
         {"qcreview", "--list", "--csv", "GAME*", "--all"},
         Command::list,
         "GAME*",
         true,
         true,
         false},
        {"--list -- a dash pattern",
         {"qcreview", "--list", "--", "-X*"},
         Command::list,
         "-X*",
         false,
         false,
         false},
        {"--list two patterns",
         {"qcreview", "--list", "A*", "B*"},
         Command::list,
         "A*",
         false,
         false,
         true},
        {"--list an unknown option",
         {"qcreview", "--list", "--newest"},
         Command::list,
         {},
         false,
         false,
         true},
        {"--add-to-desk alone",
         {"qcreview", "--add-to-desk"},
         Command::none,
         {},
         false,
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
        // Only the presence of a refusal is checked here, not its wording.
        EXPECT_EQ(line.refusal.has_value(), c.refused);
        if (c.refused) continue;
        EXPECT_EQ(line.deskCommand, c.command);
        EXPECT_EQ(line.listPattern, c.pattern);
        EXPECT_EQ(line.listAll, c.all);
        EXPECT_EQ(line.listCsv, c.csv);
    }
    // The files keep their order. The 4 passed below is the length of this array and has to change
    // with it.
    const char* add[] = {"qcreview", "--add-to-desk", "A.QC", "B.ZIP"};
    EXPECT_EQ(parseCommandLine(4, add).addFiles, (std::vector<std::string>{"A.QC", "B.ZIP"}));
}

TEST(CommandLineTest, TheArchiveAndTheEndOfOptions) {
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        std::optional<std::string> archive;
        // Only whether there is a text; InformationalOptions compares the text itself.
        bool text;
    };
    // The first -- ends the options and is dropped, and what follows is a name whatever it looks
    // like, so a second -- becomes the archive "--". An empty name after -- is still an archive,
    // the optional holding "", whereas -- alone leaves the optional without a value.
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
        {"the first of several archives", {"qcreview", "--", "a.zip", "b.zip"}, "a.zip", false},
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

// The argument after --edit is taken as it stands, even when it reads --help. With none, or with
// more than one, the line is refused and editFile stays without a value, so a caller cannot open a
// file from a refused line.
TEST(CommandLineTest, OnlyEditWithOneFileOpensAFile) {
    struct Case {
        const char* name;
        std::vector<const char*> argv;
        std::optional<std::string> editFile;
        // The full wording is compared, so a change to a refusal's text has to be made here too.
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
    // The version macro has to be a string literal, since it is joined to its neighbours when
    // compiled.
    EXPECT_EQ(versionText(), "qcreview " QCREVIEW_VERSION "\n");
    const std::string usage = usageText("man qcreview");
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix.
    EXPECT_EQ(usage.rfind("Usage: qcreview [ARCHIVE...]\n", 0), 0u);
    // It fits a terminal of 80 columns, line by line.
    std::istringstream lines(usage);
    // The size is in bytes and leaves out the line end, which getline removes; a line of exactly
    // 80 passes.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    // These are plain substring searches: they show that a word is somewhere in the usage, not
    // where or in what context.
    for (const char* said : {"--help",
                             "-h",
                             "--version",
                             "--edit FILE",
                             "NAME.QC.save",
                             "F10",
                             "Esc",
                             "Tab",
                             "F1",
                             "wheel",
                             "paste",
                             "NO_COLOR",
                             "NAME.QC",
                             "qcreview(1)",
                             "28",
                             "qcreview -- ARCHIVE",
                             "F3",
                             "RELEASE",
                             "FILE_ID.DIZ",
                             "misused",
                             "seen in an earlier release"}) {
        EXPECT_NE(usage.find(said), std::string::npos) << said;
    }
    // It ends with the command that shows the manual page, as given.
    const std::string end = "\n    man qcreview\n";
    // The subtraction needs usage to be at least as long as end, or it would wrap round. The
    // opening line expected above has 29 characters against the 18 of end.
    EXPECT_EQ(usage.substr(usage.size() - end.size()), end);
}

// One line naming the fault and one saying where help is: a script's log stays short.
TEST(CommandLineTest, MisuseIsOneLineAndAHint) {
    // The refusal goes in without the program's name or a line end; misuseText adds both.
    EXPECT_EQ(misuseText("--edit needs the FILE to open, a report or a draft"),
              "qcreview: --edit needs the FILE to open, a report or a draft\n"
              "Try 'qcreview --help'.\n");
}

// The page beside an installed program is shown by name; from a build folder, the source
// file; anywhere else, by name too (a copied program still has its page on the system).
TEST(CommandLineTest, TheManualPageIsFoundFromTheProgramsFolder) {
    namespace fs = std::filesystem;
    // The folder has a fixed name, so a tree left by an interrupted run is removed before a new
    // one is built.
    const fs::path root = fs::path(::testing::TempDir()) / "qc_manual_layout";
    fs::remove_all(root);
    // Makes the parent folders first, because opening an ofstream creates no folders. The stream
    // is a temporary, closed at the end of its statement, so the page is on disk before
    // manualCommand looks for it.
    const auto place = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << ".TH QCREVIEW 1\n";
    };
    const fs::path installed = root / "installed";
    fs::create_directories(installed / "usr/bin");
    place(installed / "usr/bin" / QC_INSTALLED_MANUAL);
    const fs::path built = root / "source/build";
    fs::create_directories(built);
    place(built / QC_SOURCE_MANUAL);
    const fs::path elsewhere = root / "elsewhere/bin";
    fs::create_directories(elsewhere);

    EXPECT_EQ(manualCommand(installed / "usr/bin"), "man qcreview");
    EXPECT_EQ(manualCommand(elsewhere), "man qcreview");
    const std::string fromBuild = manualCommand(built);
    // The expected path is normalised, so the command must not show any detour through the build
    // folder.
    EXPECT_EQ(fromBuild, "man -l " + (built / QC_SOURCE_MANUAL).lexically_normal().string());
    // Cuts off the prefix and checks that the rest, used as a bare path, leads to the page placed
    // above.
    EXPECT_TRUE(fs::is_regular_file(fromBuild.substr(std::string("man -l ").size())));
    fs::remove_all(root);
}

}  // namespace
