// The real qcreview's report against outside bytes and failing outputs: control bytes in
// the archive argument, links at the report file's place, a file-size limit, a terminal
// on standard output, and "--".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app_fixture.h"

namespace {

using harness::OutputTerminal;
using harness::PtySession;
using harness::SessionOptions;

class AppReportTest : public AppTest {
protected:
    // Starts the program, types the user name José (in UTF-8, as the terminal sends it) and
    // finishes the review with F10.
    void finishAsJose(const SessionOptions& o) {
        session = std::make_unique<PtySession>(o);
        ASSERT_TRUE(session->waitForText(formReady)) << session->screenText();
        session->keys("Jos\xC3\xA9");
        ASSERT_TRUE(session->waitForTextAt(24, 3, "Jos\xC3\xA9")) << session->screenText();
        session->key("F10");
        EXPECT_EQ(session->waitForExit(), 0) << session->standardError();
    }
    std::size_t entriesInFolder() {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
    }
};

// No byte below a space but the CR LF line ends.
void expectOnlyLineEnds(const std::string& report) {
    for (std::size_t i = 0; i < report.size(); ++i) {
        const auto byte = static_cast<unsigned char>(report[i]);
        if (byte == '\r' && i + 1 < report.size() && report[i + 1] == '\n') {
            ++i;
            continue;
        }
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte) << " at " << i;
    }
}

TEST_F(AppReportTest, ControlBytesOfTheArgumentReachNeitherTerminalNorReport) {
    struct Case {
        const char* name;
        const char* argument;
        const char* zipField;  // as the form shows it
        const char* zipName;
    };
    const Case cases[] = {
        {"a title sequence",
         "dl/a\x1b]2;PWN\x07"
         "b.zip",
         "A_]2;PWN.ZIP", "A_]2;PWN"},
        {"the short one",
         "a\x1b]2;X\x07"
         "b.zip",
         "A_]2;X_B.ZIP", "A_]2;X_B"},
        {"a terminal reset",
         "\x1b"
         "c.zip",
         "_C      .ZIP", "_C"},
        {"a carriage return", "x\ry.zip", "X_Y     .ZIP", "X_Y"},
        {"a line feed", "x\ny.zip", "X_Y     .ZIP", "X_Y"},
        {"a tab", "x\ty.zip", "X_Y     .ZIP", "X_Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session = std::make_unique<PtySession>(options({c.argument}));
        ASSERT_TRUE(session->waitForText(formReady)) << session->screenText();
        EXPECT_TRUE(session->waitForTextAt(24, 4, c.zipField)) << session->screenText();
        session->key("F10");
        EXPECT_EQ(session->waitForExit(), 0) << session->standardError();
        // Nothing of the argument acted on the terminal: the form's top row is intact, and
        // the bytes the program sent hold no title or reset sequence.
        EXPECT_EQ(session->terminalOutput().find("\x1b]2;"), std::string::npos);
        EXPECT_EQ(session->terminalOutput().find("\x1b"
                                                 "c"),
                  std::string::npos);
        const std::string report = session->standardOutput();
        EXPECT_NE(report.find(std::string("\r\nTitle:                  ") + c.zipName + ".ZIP\r\n"),
                  std::string::npos)
            << report;
        expectOnlyLineEnds(report);
        EXPECT_EQ(readFile(directory / (std::string(c.zipName) + ".QC")), report);
        fs::remove(directory / (std::string(c.zipName) + ".QC"));
        EXPECT_EQ(entriesInFolder(), 0u);
    }
}

TEST_F(AppReportTest, ErrorOpeningFileCarriesNoControlByte) {
    fs::create_directory(directory / "A_]2;X_B.QC");
    EXPECT_EQ(finishedRun(options({"a\x1b]2;X\x07"
                                   "b.zip"})),
              1);
    EXPECT_EQ(session->standardError(),
              "Error Opening File A_]2;X_B.QC.\n"
              "qcreview: A_]2;X_B.QC: Is a directory\n");
    EXPECT_TRUE(fs::is_directory(directory / "A_]2;X_B.QC"));
}

// Another user's link at GAME.QC: the link is replaced by the report, and what it points
// to stays as it was (or stays missing).
TEST_F(AppReportTest, TheReportReplacesALinkNotItsTarget) {
    harness::TemporaryFolder other("qcreview-other");
    ASSERT_FALSE(other.path.empty());
    struct Case {
        const char* name;
        bool targetExists;
    };
    const Case cases[] = {{"a link to a file", true}, {"a dangling link", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path victim = other.path / "victim";
        fs::remove(victim);
        if (c.targetExists) std::ofstream(victim, std::ios::binary) << "precious";
        fs::remove(directory / "GAME.QC");
        fs::create_symlink(victim, directory / "GAME.QC");
        EXPECT_EQ(finishedRun(options({"game.zip"})), 0) << session->standardError();
        EXPECT_EQ(fs::symlink_status(directory / "GAME.QC").type(), fs::file_type::regular);
        EXPECT_EQ(readFile(directory / "GAME.QC"), session->standardOutput());
        EXPECT_EQ(fs::exists(victim), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(readFile(victim), "precious");
        }
        EXPECT_EQ(entriesInFolder(), 1u);
    }
}

TEST_F(AppReportTest, TheNewReportFileTakesTheUmask) {
    SessionOptions o = options({"-c", "umask 027; exec \"$0\" game.zip", QCREVIEW_PATH});
    o.program = "/bin/sh";
    EXPECT_EQ(finishedRun(o), 0) << session->standardError();
    struct stat status {};
    ASSERT_EQ(::stat((directory / "GAME.QC").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// A file-size limit of nothing: the report file's first write fails with EFBIG (the
// signal it would raise is ignored). The earlier report stays, no new file is left over.
TEST_F(AppReportTest, AFailedFileWriteKeepsTheEarlierReport) {
    std::ofstream(directory / "GAME.QC", std::ios::binary) << "the earlier review";
    SessionOptions o = options({"-c", "ulimit -f 0; exec \"$0\" game.zip", QCREVIEW_PATH});
    o.program = "/bin/sh";
    o.standardOutputPath = "/dev/null";  // a device: the limit does not apply to it
    EXPECT_EQ(finishedRun(o), EFBIG) << session->standardError();
    EXPECT_EQ(session->endingSignal(), 0);
    EXPECT_EQ(readFile(directory / "GAME.QC"), "the earlier review");
    EXPECT_EQ(entriesInFolder(), 1u);
    EXPECT_EQ(session->standardError(), "");
}

// Standard output on a terminal gets the report in the locale's encoding; the file keeps
// the code page bytes.
TEST_F(AppReportTest, AReportOnATerminalIsInTheLocalesEncoding) {
    OutputTerminal output;
    SessionOptions o = options({"game.zip"});
    o.standardOutputFd = output.slave();
    ASSERT_NO_FATAL_FAILURE(finishAsJose(o));
    std::string shown;
    for (std::string piece; !(piece = output.readAvailable()).empty();) shown += piece;
    // The terminal's own output processing may add a CR before each LF.
    EXPECT_NE(shown.find("Review Completed by:    Jos\xC3\xA9\r"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Title:                  GAME.ZIP\r"), std::string::npos) << shown;
    const std::string file = readFile(directory / "GAME.QC");
    EXPECT_NE(file.find("\r\nReview Completed by:    Jos\x82\r\n"), std::string::npos) << file;
}

TEST_F(AppReportTest, AReportInAFileOrAPipeKeepsTheCodePageBytes) {
    SessionOptions o = options({"-c", "\"$0\" game.zip | cat > piped", QCREVIEW_PATH});
    o.program = "/bin/sh";
    ASSERT_NO_FATAL_FAILURE(finishAsJose(o));
    const std::string file = readFile(directory / "GAME.QC");
    EXPECT_NE(file.find("\r\nReview Completed by:    Jos\x82\r\n"), std::string::npos) << file;
    EXPECT_EQ(readFile(directory / "piped"), file);
}

TEST_F(AppReportTest, DoubleDashEndsTheOptions) {
    struct Case {
        std::vector<std::string> arguments;
        const char* zipField;
    };
    const Case cases[] = {
        {{"--", "--help"}, "--HELP  .ZIP"},
        {{"--", "-x.zip"}, "-X      .ZIP"},
        {{"--", "--version"}, "--VERSIO.ZIP"},
        {{"--"}, "        .ZIP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zipField);
        session = std::make_unique<PtySession>(options(c.arguments));
        ASSERT_TRUE(session->waitForText(formReady)) << session->screenText();
        EXPECT_TRUE(session->waitForTextAt(24, 4, c.zipField)) << session->screenText();
        session->key("Esc");
        EXPECT_EQ(session->waitForExit(), 0);
        EXPECT_EQ(session->standardOutput(), "");
    }
}

}  // namespace

namespace {

// A full disk: the report is on standard output, the reason on standard error, the earlier
// report file stays as it was and nothing else is left in the folder.
TEST_F(AppReportTest, AFullDiskIsSaid) {
    {
        std::ofstream old(directory / "GAME12.QC", std::ios::binary);
        old << "the earlier review";
    }
    EXPECT_EQ(
        finishedRun(withFileShim(options({"game12.zip"}), {{"QC_SHIM_FULL_DISK", ".GAME12.QC."}})),
        ENOSPC);
    EXPECT_EQ(session->standardError(), "qcreview: GAME12.QC: No space left on device\n");
    EXPECT_NE(session->standardOutput().find("Title:                  GAME12.ZIP\r\n"),
              std::string::npos);
    EXPECT_EQ(readFile((directory / "GAME12.QC").string()), "the earlier review");
    EXPECT_EQ(entriesInFolder(), 1u);
}

}  // namespace
