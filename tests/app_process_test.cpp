// The real qcreview as a process: its exit statuses, standard output against the report
// file, and the informational options.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app_fixture.h"

namespace {

using harness::PtySession;
using harness::SessionOptions;

using AppProcessTest = AppTest;

TEST_F(AppProcessTest, FinishedReviewWritesTheSameBytesToOutputAndFile) {
    EXPECT_EQ(finishedRun(options()), 0) << session->standardError();
    const std::string output = session->standardOutput();
    EXPECT_EQ(output.rfind("-----Quorvandel Quality Control Review form-----\r\n", 0), 0u)
        << output;
    EXPECT_NE(output.find("\r\nTitle:                  .ZIP\r\n"), std::string::npos) << output;
    const std::string last = "\r\nComments:            \r\n";
    ASSERT_GE(output.size(), last.size());
    EXPECT_EQ(output.substr(output.size() - last.size()), last);
    EXPECT_EQ(readFile(directory / ".QC"), output);
    EXPECT_EQ(session->standardError(), "");
}

TEST_F(AppProcessTest, ReportFileThatCannotBeCreated) {
    // A directory in the way of the report file (file permissions would not stop root).
    fs::create_directory(directory / ".QC");
    EXPECT_EQ(finishedRun(options()), 1);
    const std::string output = session->standardOutput();
    EXPECT_EQ(output.rfind("-----Quorvandel Quality Control Review form-----\r\n", 0), 0u)
        << output;
    EXPECT_EQ(session->standardError(), "Error Opening File .QC.\nqcreview: .QC: Is a directory\n");
    EXPECT_TRUE(fs::is_directory(directory / ".QC"));
}

// Standard output fails; the review is still in the report file, and standard error says
// why in one line; the status is the output's error number.
TEST_F(AppProcessTest, AFullStandardOutputStillWritesTheReportFile) {
    SessionOptions o = options({"game.zip"});
    o.standardOutputPath = "/dev/full";
    EXPECT_EQ(finishedRun(o), ENOSPC);
    EXPECT_EQ(session->standardError(), "qcreview: standard output: No space left on device\n");
    const std::string report = readFile(directory / "GAME.QC");
    EXPECT_EQ(report.rfind("-----Quorvandel Quality Control Review form-----\r\n", 0), 0u)
        << report;
    EXPECT_NE(report.find("\r\nTitle:                  GAME.ZIP\r\n"), std::string::npos) << report;
}

TEST_F(AppProcessTest, AReaderThatWentAwayEndsWithEpipeAndTheFileWritten) {
    const fs::path fifo = directory / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    SessionOptions o = options({"game.zip"});
    o.standardOutputPath = fifo.string();
    session = std::make_unique<PtySession>(o);
    ASSERT_TRUE(session->waitForText("Press Tab to change Fields")) << session->screenText();
    ::close(reader);
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), EPIPE);
    EXPECT_EQ(session->standardError(), "qcreview: standard output: Broken pipe\n");
    EXPECT_NE(readFile(directory / "GAME.QC").find("\r\nTitle:                  GAME.ZIP\r\n"),
              std::string::npos);
}

TEST_F(AppProcessTest, AnAccentedArchiveNameFromAUtf8Shell) {
    EXPECT_EQ(finishedRun(options({"dl/caf\xC3\xA9.zip"})), 0) << session->standardError();
    // The zip field showed the name's four characters; the report holds them in code page
    // 437 and the file name in UTF-8, as the shell spells it.
    const std::string output = session->standardOutput();
    EXPECT_NE(output.find("\r\nTitle:                  CAF\x82.ZIP\r\n"), std::string::npos)
        << output;
    EXPECT_EQ(readFile(directory / "CAF\xC3\xA9.QC"), output);
}

TEST_F(AppProcessTest, TheZipFieldShowsTheAccentedLetter) {
    session = std::make_unique<PtySession>(options({"dl/caf\xC3\xA9.zip"}));
    EXPECT_TRUE(session->waitForTextAt(24, 4, "CAF\xC3\xA9    .ZIP")) << session->screenText();
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(AppProcessTest, WithoutAnAlternateScreenTheFormIsClearedBeforeTheShellGoesOn) {
    SessionOptions o = options({"game.zip"});
    o.term = "vt100";  // no alternate screen: the last picture stays in the terminal
    EXPECT_EQ(finishedRun(o), 0) << session->standardError();
    for (int row = 1; row <= session->rows(); ++row) {
        EXPECT_EQ(session->rowText(row).find_first_not_of(' '), std::string::npos)
            << row << ": " << session->rowText(row);
    }
    EXPECT_EQ(readFile(directory / "GAME.QC"), session->standardOutput());
}

// Started by a shell that closed some of the standard descriptors first.
TEST_F(AppProcessTest, ClosedStandardDescriptors) {
    struct Case {
        const char* name;
        const char* closing;  // shell redirections
        int status;
        bool reportFile;
        const char* said;  // on standard error
    };
    const Case cases[] = {
        // The report's writes fail; the terminal, opened after, never stands in, and the
        // file still has the review.
        {"standard output", ">&-", EBADF, true, "qcreview: standard output: Bad file descriptor\n"},
        {"standard input and error", "<&- 2>&-", 0, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = std::string("exec \"$0\" abc ") + c.closing;
        SessionOptions o = options({"-c", script, QCREVIEW_PATH});
        o.program = "/bin/sh";
        EXPECT_EQ(finishedRun(o), c.status) << session->standardError();
        EXPECT_EQ(session->terminalOutput().find("Review Completed by:"), std::string::npos);
        EXPECT_EQ(fs::exists(directory / "ABC.QC"), c.reportFile);
        EXPECT_EQ(session->standardError(), c.said);
        std::error_code ignored;
        fs::remove(directory / "ABC.QC", ignored);
    }
}

TEST_F(AppProcessTest, InformationalOptionsNeedNoTerminal) {
    struct Case {
        const char* argument;
        const char* starts;
    };
    const Case cases[] = {
        {"--help", "Usage: qcreview [ARCHIVE...]\n"},
        {"-h", "Usage: qcreview [ARCHIVE...]\n"},
        {"--version", "qcreview "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        SessionOptions o = options({c.argument});
        o.withTerminal = false;
        session = std::make_unique<PtySession>(o);
        EXPECT_EQ(session->waitForExit(), 0);
        EXPECT_EQ(session->standardOutput().rfind(c.starts, 0), 0u) << session->standardOutput();
        EXPECT_EQ(session->standardError(), "");
        EXPECT_TRUE(fs::is_empty(directory));
    }
}

// Run from its build folder the program is not installed: its help names the manual page's
// source file, which is there to be read.
TEST_F(AppProcessTest, HelpFromTheBuildFolderNamesTheSourcePage) {
    SessionOptions o = options({"--help"});
    o.withTerminal = false;
    session = std::make_unique<PtySession>(o);
    EXPECT_EQ(session->waitForExit(), 0);
    const std::string help = session->standardOutput();
    const std::string command = "\n    man -l ";
    const std::size_t at = help.rfind(command);
    ASSERT_NE(at, std::string::npos) << help;
    const std::string page =
        help.substr(at + command.size(), help.size() - at - command.size() - 1);
    EXPECT_EQ(fs::path(page).filename(), "qcreview.1");
    EXPECT_TRUE(fs::is_regular_file(page)) << page;
}

TEST_F(AppProcessTest, NoTerminalIsSaidOnStandardError) {
    SessionOptions o = options({"game.zip"});
    o.withTerminal = false;
    session = std::make_unique<PtySession>(o);
    EXPECT_EQ(session->waitForExit(), 2);
    EXPECT_NE(session->standardError().find("qcreview: "), std::string::npos);
    EXPECT_NE(session->standardError().find("/dev/tty"), std::string::npos)
        << session->standardError();
    EXPECT_EQ(session->standardOutput(), "");
    EXPECT_TRUE(fs::is_empty(directory));
}

}  // namespace
