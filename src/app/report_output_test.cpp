/*
 * Checks both functions against real inputs: reportShowsOnTerminal on open descriptors of several
 * kinds, and fileSystemName on code page 437 names in three locale encodings.
 */
#include "app/report_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ReportShowsOnTerminalTest, OnlyATerminalCounts) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // The terminal side of the pair can be opened once grantpt and unlockpt have run on the
    // master.
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::string filePath = (fs::temp_directory_path() / "qcreview-tty-check").string();
    const int file = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    // A character device like a terminal, so it shows that the kind of file alone does not decide.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    struct Case {
        const char* name;
        int fd;
        bool shows;
    };
    const Case cases[] = {
        {"a terminal", terminal, true},
        {"a pipe", pipeEnds[1], false},
        {"a file", file, false},
        {"/dev/null, a device", null, false},
        {"a closed descriptor", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reportShowsOnTerminal(c.fd), c.shows);
    }
    for (const int fd : {terminal, master, pipeEnds[0], pipeEnds[1], file, null}) ::close(fd);
    fs::remove(filePath);
}

TEST(FileSystemNameTest, InTheLocalesEncoding) {
    EXPECT_EQ(fileSystemName("GAME.QC", LocaleEncoding::utf8), "GAME.QC");
    EXPECT_EQ(fileSystemName("CAF\x90.QC", LocaleEncoding::utf8), "CAFÉ.QC");
    EXPECT_EQ(fileSystemName("CAF\x90.QC", LocaleEncoding::latin1), "CAF\xC9.QC");
    // Byte 90h is É in code page 437 and C9h in Latin-1; B0h, a shading block, has no Latin-1
    // character and becomes an underscore.
    EXPECT_EQ(fileSystemName("CAF\x90\xB0.QC", LocaleEncoding::latin1), "CAF\xC9_.QC");
    EXPECT_EQ(fileSystemName("CAF\x90.QC", LocaleEncoding::ascii), "CAF_.QC");
    // The length is given because the constructor would otherwise stop at the zero byte.
    EXPECT_EQ(fileSystemName(std::string("A\0B.QC", 6), LocaleEncoding::utf8), "A_B.QC");
}

}  // namespace
