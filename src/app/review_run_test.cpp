/*
 * Drives complete reviews from queued keys and judges them by what they leave: the exit status,
 * the bytes on standard output, the console text, the files in the working folder and, after an
 * abort, the cells of the form. Keys, dates and failing file calls have to be set before the run
 * that uses them. Tests with a table of cases call restart() before each run and clear away files
 * where a leftover could pass for a new one. Replaced file calls reach beyond a single run, so
 * they are put back as soon as it returns.
 */
#include "app/review_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "app/review_form.h"
#include "app/safe_file.h"
#include "app/test_support.h"
#include "form/form_look.h"
#include "input/character_classes.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/scripted_platform.h"
#include "screen/boxes.h"
#include "screen/display.h"
#include "screen/screen.h"
#include "util/dates.h"
#include "util/strings.h"
#include "windows/window_look.h"

namespace {

using app_test::badDiskFsync;
using app_test::fullDiskWrite;
using app_test::overQuotaClose;
using app_test::readFile;
using app_test::refusedRename;
namespace fs = std::filesystem;

// Keeps the picture each present() shows, and the one still shown when the terminal is
// given back: a terminal without an alternate screen keeps that picture above the report.
class PresentingPlatform : public ScriptedPlatform {
public:
    void present() override {
        ScriptedPlatform::present();
        // Copied here and not when the terminal is given back, so cells changed after the last
        // present() do not count as shown.
        presented.assign(videoCells(), videoCells() + screenCellBytes);
    }
    void leaveScreen() override {
        ScriptedPlatform::leaveScreen();
        shownWhenLeft = presented;
    }
    // As a backend does when the terminal goes or SIGHUP comes in.
    void hangUpNow() { runHangUpHook(); }
    std::vector<uint8_t> presented;
    // Stays empty until leaveScreen(); later present() calls change only the other picture.
    std::vector<uint8_t> shownWhenLeft;
};

// The whole program on the scripted platform, in a directory of its own: standard output
// goes to a file beside that directory, the report file lands inside it.
class ReviewRunTest : public app_test::ProgramRunTest<PresentingPlatform> {
protected:
    ReviewRunTest() : ProgramRunTest("qcreview-run") {}
};

// The fixture's date is 25 December 1997. PASSED, one disk and OTHER come from the form, since a
// bare ReviewRecord starts not passed, with 0 disks and no program type. With no argument the zip
// name is empty, which leaves just .ZIP as the title and .QC as the file name.
const std::string emptyReviewOf1997 =
    "-----Quorvandel Quality Control Review form-----\r\n"
    "Review Completed by:    \r\n"
    "Date:                   12/25/97\r\n"
    "Title:                  .ZIP\r\n"
    "Description:            \r\n"
    "Number of Disks:        1\r\n"
    "Type of Program:        OTHER\r\n"
    "Status:                 PASSED\r\n"
    "Rating:                 [----------] (0 of 10)\r\n"
    "Operating Systems:      \r\n"
    "Hardware Requirements:  \r\n"
    "Comments:            \r\n";

TEST_F(ReviewRunTest, FinishedAtOnceWritesTheSameReportTwice) {
    platform.key(keyF10);
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(standardOutput(), emptyReviewOf1997);
    EXPECT_EQ(readFile(work() / ".QC"), emptyReviewOf1997);
    EXPECT_TRUE(platform.screenLeft);
    EXPECT_EQ(platform.consoleText, "");
}

TEST_F(ReviewRunTest, ACompleteFailedReview) {
    // Has to come before the run, which stamps the date once, when it makes the form. The year
    // 2000 prints as 00.
    platform.setToday({2000, 1, 2});
    platform.keys("Zed");
    platform.key(keyTab);  // the zip field holds the argument's name; typing replaces it
    platform.keys("warez1");
    platform.key(keyTab);
    platform.keys("Not what it says");
    platform.key(keyTab);
    platform.keys("3");
    platform.key(keyTab);
    // This 4 leaves no trace in the expected report: a failed review prints its reason where a
    // passed one prints its rating.
    platform.keys("4");
    platform.key(altLetter('F'));
    platform.key(keyTab);
    platform.key(keyDown);  // UTILITY... from OTHER round to APPLICATION
    platform.key(keyTab);
    platform.key(keySpace);  // DOS
    platform.key(altLetter('C'));
    platform.keys("Line one");
    platform.key(keyEnter);
    platform.key(keyEnter);
    platform.keys("Line three");
    // On a failed review F10 does not finish at once: the reason has to be chosen first, which is
    // what the next three keys do.
    platform.key(keyF10);
    platform.key(keyDown);  // OLDWAREZ
    platform.key(keyDown);  // FAKE
    platform.key(keyEnter);
    // Nothing of the argument survives: the typed name, turned to capitals, gives both the title
    // and the file name.
    EXPECT_EQ(runProgram("c:\\dl\\game12.zip"), 0);
    // DOS keeps two spaces before its line end, because writeList puts the gap after each checked
    // name, the last one included.
    const std::string expected =
        "-----Quorvandel Quality Control Review form-----\r\n"
        "Review Completed by:    Zed\r\n"
        "Date:                   01/02/00\r\n"
        "Title:                  WAREZ1.ZIP\r\n"
        "Description:            Not what it says\r\n"
        "Number of Disks:        3\r\n"
        "Type of Program:        APPLICATION\r\n"
        "Status:                 FAILED\r\n"
        "Reason for Failure:     FAKE\r\n"
        "Operating Systems:      DOS  \r\n"
        "Hardware Requirements:  \r\n"
        "Comments:            \r\n"
        "          Line one\r\n"
        "          Line three\r\n";
    EXPECT_EQ(standardOutput(), expected);
    EXPECT_EQ(readFile(work() / "WAREZ1.QC"), expected);
    // A key left over would mean that the form ended earlier than the steps above suppose.
    EXPECT_TRUE(platform.scriptDone());
}

TEST_F(ReviewRunTest, TheDateIsStampedInLayoutZero) {
    platform.setToday({2001, 3, 5});
    // Esc keeps the form on the screen, so the date can be read from its cells. Month 3, day 5 and
    // year 1 all differ, which shows their order as well as the padding to two digits.
    platform.key(keyEsc);
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(platform.rowText(3, 56, 70), "Date:  03/05/01");
}

TEST_F(ReviewRunTest, AbortedReviewWritesNothing) {
    platform.keys("Zed");
    platform.key(keyEsc);
    EXPECT_EQ(runProgram("game.zip"), 0);
    EXPECT_EQ(platform.consoleText, "Operation Aborted!!\n");
    // announceAborted moves to column 1 of the last row before it writes, so the message lands
    // below the form and not across it.
    EXPECT_EQ(platform.cursorRow(), 25);
    EXPECT_EQ(platform.cursorColumn(), 1);
    EXPECT_EQ(standardOutput(), "");
    // An empty folder rules out a draft, GAME.QC.save, as well as a report.
    EXPECT_TRUE(fs::is_empty(work()));
    // The form stays on the screen.
    EXPECT_EQ(platform.rowText(3, 24, 26), "Zed");
}

TEST_F(ReviewRunTest, ReportFileThatCannotBeCreated) {
    // A file cannot be renamed over a directory, not even by root, whom missing permissions would
    // not stop. The failure therefore does not depend on the user who runs the test.
    fs::create_directory(work() / "GAME.QC");
    platform.key(keyF10);
    EXPECT_EQ(runProgram("game.zip"), 1);
    // Standard output is written before the file is tried, so the report is there in full although
    // the status is 1.
    EXPECT_NE(standardOutput().find("Title:                  GAME.ZIP\r\n"), std::string::npos);
    EXPECT_EQ(platform.consoleText,
              "Error Opening File GAME.QC.\nqcreview: GAME.QC: Is a directory\n");
}

TEST_F(ReviewRunTest, TheTerminalKeepsTheClearedScreenNotTheForm) {
    platform.keys("Zed");
    platform.key(keyF10);
    EXPECT_EQ(runProgram("game.zip"), 0);
    ASSERT_EQ(platform.shownWhenLeft.size(), std::size_t{screenCellBytes});
    std::vector<uint8_t> cleared;
    for (int i = 0; i < screenColumns * screenRows; ++i) cleared.insert(cleared.end(), {' ', 0x0F});
    // Holds only if the cleared cells were presented before leaveScreen(); otherwise an older
    // picture would be compared here.
    EXPECT_TRUE(platform.shownWhenLeft == cleared);
}

TEST_F(ReviewRunTest, AnAccentedArchiveNameInTheLocalesEncoding) {
    struct Case {
        const char* name;
        LocaleEncoding encoding;
        const char* argument;
        const char* zipField;  // code page 437, columns 24-35 of row 4
        const char* title;
        const char* file;  // as the file system holds it
    };
    // The name field takes 8 characters. In the second case the name has 9 characters in 10 bytes;
    // a cut at 8 bytes would split the accented letter, while the cut after the conversion keeps
    // it and drops the h. That letter is 82h in code page 437, E9h in Latin-1 and two bytes in
    // UTF-8, which is why the ASCII case shows two underscores.
    const Case cases[] = {
        {"UTF-8", LocaleEncoding::utf8, "dl/caf\xC3\xA9.zip", "CAF\x82    .ZIP", "CAF\x82.ZIP",
         "CAF\xC3\xA9.QC"},
        {"UTF-8 cut after whole characters", LocaleEncoding::utf8, "abcdefg\xC3\xA9h.zip",
         "ABCDEFG\x82.ZIP", "ABCDEFG\x82.ZIP", "ABCDEFG\xC3\xA9.QC"},
        {"Latin-1", LocaleEncoding::latin1, "dl/caf\xE9.zip", "CAF\x82    .ZIP", "CAF\x82.ZIP",
         "CAF\xE9.QC"},
        {"ASCII", LocaleEncoding::ascii, "dl/caf\xC3\xA9.zip", "CAF__   .ZIP", "CAF__.ZIP",
         "CAF__.QC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An aborted review leaves the form on the screen to be read.
        restart();
        platform.key(keyEsc);
        EXPECT_EQ(runProgram(c.argument, c.encoding), 0);
        EXPECT_EQ(platform.rowText(4, 24, 35), c.zipField);
        // A second run is needed because the aborted one wrote no report to compare.
        restart();
        platform.key(keyF10);
        EXPECT_EQ(runProgram(c.argument, c.encoding), 0);
        // Standard output is a file here, so the title keeps its code page byte; only the file's
        // name is put into the locale's encoding.
        EXPECT_NE(
            standardOutput().find(std::string("\r\nTitle:                  ") + c.title + "\r\n"),
            std::string::npos)
            << standardOutput();
        EXPECT_EQ(readFile(work() / c.file), standardOutput());
        fs::remove(work() / c.file);
        // With the expected file removed nothing may remain, so the report was not also stored
        // under another spelling of its name.
        EXPECT_TRUE(fs::is_empty(work()));
    }
}

TEST_F(ReviewRunTest, ErrorOpeningFileNamesTheFileAsTheFileSystemHasIt) {
    // The name on disk is UTF-8. The run meets this directory only if it converts the name from
    // the code page first, and the message has to show those same bytes.
    fs::create_directory(work() / "CAF\xC3\xA9.QC");
    platform.key(keyF10);
    EXPECT_EQ(runProgram("caf\xC3\xA9.zip"), 1);
    EXPECT_EQ(platform.consoleText,
              "Error Opening File CAF\xC3\xA9.QC.\nqcreview: CAF\xC3\xA9.QC: Is a directory\n");
}

TEST_F(ReviewRunTest, ASlashTypedInTheNameStaysInThisDirectory) {
    platform.key(keyTab);
    platform.keys("a/b");
    platform.key(keyF10);
    EXPECT_EQ(runProgram(), 0);
    // Only the file name loses the slash; the title keeps it as typed. Left in, A/B.QC would mean
    // a file B.QC inside a directory A.
    EXPECT_NE(standardOutput().find("Title:                  A/B.ZIP\r\n"), std::string::npos);
    EXPECT_EQ(readFile(work() / "A_B.QC"), standardOutput());
}

TEST_F(ReviewRunTest, AnExistingReportFileIsReplaced) {
    {
        std::ofstream old(work() / ".QC", std::ios::binary);
        // Longer than the new report, so writing over the old bytes without cutting the file would
        // leave a tail of x and fail the comparison.
        old << std::string(5000, 'x');
    }
    platform.key(keyF10);
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(readFile(work() / ".QC"), emptyReviewOf1997);
    // One entry: the temporary file behind the replacement is gone too.
    EXPECT_EQ(std::distance(fs::directory_iterator(work()), fs::directory_iterator()), 1);
}

// What stands at GAME.QC before the review finishes, and what is left of it and of the
// place a link pointed to.
TEST_F(ReviewRunTest, TheReportFileNeverGoesThroughALink) {
    struct Case {
        const char* name;
        bool victimExists;  // the link's target is a file of someone else's
    };
    const Case cases[] = {{"a link to a file", true}, {"a dangling link", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // The case before leaves a regular file here, and create_symlink fails when the name is
        // taken.
        fs::remove(work() / "GAME.QC");
        const fs::path victim = base / "victim";
        // Left over from the first case, the target would keep the second link from dangling.
        fs::remove(victim);
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // the run starts.
        if (c.victimExists) std::ofstream(victim, std::ios::binary) << "precious";
        fs::create_symlink(victim, work() / "GAME.QC");
        platform.key(keyF10);
        EXPECT_EQ(runProgram("game.zip"), 0);
        // symlink_status looks at the entry itself, where status would follow a link. A regular
        // file therefore means that the link was replaced and not written through.
        EXPECT_EQ(fs::symlink_status(work() / "GAME.QC").type(), fs::file_type::regular);
        EXPECT_EQ(readFile(work() / "GAME.QC"), standardOutput());
        // For the dangling link this must stay false: opening it for writing would have created
        // the target.
        EXPECT_EQ(fs::exists(victim), c.victimExists);
        if (c.victimExists) {
            EXPECT_EQ(readFile(victim), "precious");
        }
    }
}

TEST_F(ReviewRunTest, ControlBytesOfTheArgumentShowNowhere) {
    platform.key(keyF10);
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the b
    // would join \x07 and make one number too large for a char. With both control bytes shown as
    // underscores the name is exactly 8 characters, A_]2;X_B, so nothing is cut off.
    EXPECT_EQ(runProgram("dl/a\x1b]2;X\x07"
                         "b.zip"),
              0);
    const std::string report = standardOutput();
    EXPECT_NE(report.find("\r\nTitle:                  A_]2;X_B.ZIP\r\n"), std::string::npos)
        << report;
    EXPECT_EQ(readFile(work() / "A_]2;X_B.QC"), report);
    // Every line ends in CR LF, and no other byte below a space is left.
    for (std::size_t i = 0; i < report.size(); ++i) {
        const auto byte = static_cast<uint8_t>(report[i]);
        if (byte == '\r') {
            // At the last byte i + 1 equals size(), where a string gives a null character, so a
            // lone CR at the end fails the check without reading outside.
            EXPECT_EQ(report[i + 1], '\n') << i;
            // Steps over the LF of a proper pair. An LF without its CR gets no such step and fails
            // the test below.
            ++i;
            continue;
        }
        // Bytes from 80h up are let through, being letters and line pictures of the code page. The
        // cast to uint8_t above matters for them: as signed chars they would be negative and fail.
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << int(byte) << " at " << i;
    }
}

TEST_F(ReviewRunTest, ABreakInTheArgumentBreaksNoLine) {
    struct Case {
        const char* argument;
        const char* file;
    };
    const Case cases[] = {
        {"x\ry.zip", "X_Y.QC"},
        {"x\ny.zip", "X_Y.QC"},
        {"x\ty.zip", "X_Y.QC"},
        // A smiley is a letter of the code page (01h) but a control byte in a report.
        {"x\xE2\x98\xBAy.zip", "X_Y.QC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        restart();
        platform.key(keyF10);
        EXPECT_EQ(runProgram(c.argument), 0);
        EXPECT_NE(standardOutput().find("\r\nTitle:                  X_Y.ZIP\r\n"),
                  std::string::npos);
        EXPECT_EQ(readFile(work() / c.file), standardOutput());
        // The cases share one file name, so a report left here could hide that the next run wrote
        // none.
        fs::remove(work() / c.file);
    }
}

// A standard output that takes nothing: the file still gets the review, standard error one
// line, the status is the output's error.
TEST_F(ReviewRunTest, AFailedStandardOutputStillWritesTheFile) {
    struct Case {
        const char* name;
        const char* device;
        int flags;
        int status;
        const char* said;
    };
    // /dev/full refuses each write with ENOSPC, and a descriptor opened only for reading gives
    // EBADF, so both failures come from the system itself.
    const Case cases[] = {
        {"full", "/dev/full", O_WRONLY, ENOSPC,
         "qcreview: standard output: No space left on device\n"},
        {"not open for writing", "/dev/null", O_RDONLY, EBADF,
         "qcreview: standard output: Bad file descriptor\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const int output = ::open(c.device, c.flags | O_CLOEXEC);
        ASSERT_GE(output, 0);
        platform.key(keyF10);
        int status = -1;
        try {
            // Called directly, so that the test can hand over its own descriptor. The run may
            // return its status or throw it in ProgramEnded; both ways end up in the same
            // variable.
            status = runReview(std::string("game.zip"), output, LocaleEncoding::utf8);
        } catch (const ProgramEnded& ended) {
            status = ended.status;
        }
        ::close(output);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(platform.consoleText, c.said);
        const std::string report = readFile(work() / "GAME.QC");
        EXPECT_EQ(report.rfind("-----Quorvandel Quality Control Review form-----\r\n", 0), 0u);
        // The last 23 bytes are the label's 21 and CR LF. With the heading checked above, this
        // shows that the file runs from the first line to the last.
        EXPECT_EQ(report.substr(report.size() - 23), "Comments:            \r\n");
        fs::remove(work() / "GAME.QC");
    }
}

// The report file's calls failing one by one, as a full disk, a bad disk, a quota or another
// user's file in a sticky directory make them: each failure is said with its reason, the
// status is as before, the earlier report stays and no temporary file is left.
TEST_F(ReviewRunTest, EveryFailedStepOfTheReportFileIsSaid) {
    struct Case {
        const char* name;
        FileSystemCalls calls;
        int status;
        const char* said;
    };
    const FileSystemCalls system = fileSystemCalls();
    // Each case gets its own copy with one call changed, so the other steps run on the real file
    // system and the failure can come only from the step named.
    const auto with = [&system](auto change) {
        FileSystemCalls calls = system;
        change(calls);
        return calls;
    };
    // A refused rename gives 1 and not its errno, because writeReportFile treats it like a file
    // that cannot be created and adds the Error Opening line. The other three steps answer the
    // errno.
    const Case cases[] = {
        {"write", with([](FileSystemCalls& c) { c.write = fullDiskWrite; }), ENOSPC,
         "qcreview: GAME.QC: No space left on device\n"},
        {"fsync", with([](FileSystemCalls& c) { c.fsync = badDiskFsync; }), EIO,
         "qcreview: GAME.QC: Input/output error\n"},
        {"close", with([](FileSystemCalls& c) { c.close = overQuotaClose; }), EDQUOT,
         "qcreview: GAME.QC: Disk quota exceeded\n"},
        {"rename", with([](FileSystemCalls& c) { c.rename = refusedRename; }), 1,
         "Error Opening File GAME.QC.\nqcreview: GAME.QC: Operation not permitted\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        app_test::writeFile(work() / "GAME.QC", "the earlier review");
        platform.key(keyF10);
        useFileSystemCalls(&c.calls);
        const int status = runProgram("game.zip");
        // Put back before the checks, so they and the next case's setup work with the system's own
        // calls.
        useFileSystemCalls();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(platform.consoleText, c.said);
        // Standard output goes through the plain system write and not through the replaced calls,
        // so the report appears there even when the file's write fails.
        EXPECT_NE(standardOutput().find("Title:                  GAME.ZIP\r\n"), std::string::npos);
        EXPECT_EQ(readFile(work() / "GAME.QC"), "the earlier review");
        EXPECT_EQ(std::distance(fs::directory_iterator(work()), fs::directory_iterator()), 1);
    }
}

// A hang-up or a kill once the form is finished waits for the report file: the report is
// written, and the run ends with the signal's status. Only when the report file cannot be
// put in place does the draft keep the review.
TEST_F(ReviewRunTest, AHangUpOrKillWhileTheReportIsWrittenWaitsForTheFile) {
    enum class Disk { fine, full, failsOnce };
    struct Case {
        const char* name;
        int signalNumber;
        bool fileInTheWay;  // a directory where the report file goes
        Disk disk;
        int status;
        bool reportWritten;
        bool draftSaved;
        const char* said;  // part of what standard error says
    };
    // A held signal decides the status, whatever became of the file: 128 + 1 = 129 for SIGHUP and
    // 128 + 15 = 143 for SIGTERM. The draft is saved only when a signal is held and the report
    // file failed, so the last case ends with ENOSPC and no draft.
    const Case cases[] = {
        {"SIGHUP", SIGHUP, false, Disk::fine, 129, true, false, ""},
        {"SIGTERM (also one pending when the screen is left)", SIGTERM, false, Disk::fine, 143,
         true, false, ""},
        {"SIGTERM, the report file cannot be created", SIGTERM, true, Disk::fine, 143, false, true,
         "qcreview: review saved in GAME.QC.save"},
        {"SIGHUP, the report file's fsync fails", SIGHUP, false, Disk::failsOnce, 129, false, true,
         "qcreview: review saved in GAME.QC.save"},
        {"SIGHUP on a full disk: the draft cannot be saved either", SIGHUP, false, Disk::full, 129,
         false, false, "qcreview: review not saved: GAME.QC.save: No space left on device."},
        {"no signal on a full disk", 0, false, Disk::full, ENOSPC, false, false,
         "qcreview: GAME.QC: No space left on device"},
    };
    FileSystemCalls fullDisk = fileSystemCalls();
    fullDisk.write = fullDiskWrite;
    FileSystemCalls failsOnce = fileSystemCalls();
    failsOnce.fsync = [](int fd) {
        static bool failed = false;
        // exchange answers the old value: false on the first call, which fails as the report
        // file's fsync, then true, which lets the draft's fsync through. The static flag is not
        // reset between runs, so a second case with failsOnce would find a working disk.
        return std::exchange(failed, true) ? ::fsync(fd) : badDiskFsync(fd);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // remove_all and not remove, because one case leaves a directory named GAME.QC with
        // nothing to reset it but this line.
        for (const auto& entry : fs::directory_iterator(work())) fs::remove_all(entry.path());
        if (c.fileInTheWay) fs::create_directory(work() / "GAME.QC");
        platform.keys("Zed");
        platform.key(keyF10);
        // 0 means that no signal comes, the same value heldSignal() answers when none is held.
        platform.signalWhileHeld(c.signalNumber);
        if (c.disk == Disk::full) useFileSystemCalls(&fullDisk);
        if (c.disk == Disk::failsOnce) useFileSystemCalls(&failsOnce);
        const int status = runProgram("game.zip");
        useFileSystemCalls();
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(platform.holdingSignals);
        EXPECT_TRUE(platform.screenLeft);
        const std::string report = standardOutput();
        EXPECT_NE(report.find("Review Completed by:    Zed\r\n"), std::string::npos) << report;
        // With a directory in the way there is no file to read. In the other failed cases GAME.QC
        // is absent and reads as the empty text; the count of entries below confirms that it is
        // not there.
        if (!c.fileInTheWay) {
            EXPECT_EQ(readFile(work() / "GAME.QC"), c.reportWritten ? report : "");
        }
        const std::string draft = readFile(work() / "GAME.QC.save");
        EXPECT_EQ(!draft.empty(), c.draftSaved);
        if (c.draftSaved) {
            EXPECT_NE(draft.find("Review Completed by:    Zed\r\n"), std::string::npos);
        }
        EXPECT_NE(platform.consoleText.find(c.said), std::string::npos) << platform.consoleText;
        // Nothing else in the folder: no temporary file.
        const auto entries = static_cast<std::size_t>(
            std::distance(fs::directory_iterator(work()), fs::directory_iterator()));
        // With the directory in the way and a draft saved the count is 1 + 1 = 2; on the full disk
        // it is 0, as neither report nor draft came about.
        EXPECT_EQ(entries,
                  (c.reportWritten || c.fileInTheWay ? 1u : 0u) + (c.draftSaved ? 1u : 0u));
    }
}

// Once runReview is back, the form is gone, and so is the hook that would save it.
TEST_F(ReviewRunTest, TheHangUpHookIsClearedWhenTheRunIsOver) {
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "finished" : "aborted");
        restart();
        platform.keys("Zed");
        platform.key(finished ? keyF10 : keyEsc);
        EXPECT_EQ(runProgram("game.zip"), 0);
        // Kept for comparison because an aborted run has already written its message.
        const std::string said = platform.consoleText;
        // The hook holds a reference to the form, which ended with runReview's inner block. Left
        // installed, it would reach into a destroyed object here.
        platform.hangUpNow();
        EXPECT_EQ(platform.consoleText, said);
        EXPECT_FALSE(fs::exists(work() / "GAME.QC.save"));
        // The finished run leaves a report for the next round to trip over; after the aborted one
        // there is nothing to remove, which is no error.
        fs::remove(work() / "GAME.QC");
    }
}

// A file-size limit is the process's own: the review runs in a child with a limit below
// the report's size. The earlier report stays, nothing else is left behind.
TEST_F(ReviewRunTest, AFileSizeLimitKeepsTheEarlierReport) {
    {
        std::ofstream old(work() / "GAME.QC", std::ios::binary);
        old << "the earlier review";
    }
    // Queued before the fork, so the child finds the key in its own copy of the platform.
    platform.key(keyF10);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{100, 100};
        // 255 is kept apart from the expected EFBIG, so a limit that could not be set is not taken
        // for the failure under test.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(255);
        // The limit counts for regular files and not for this device, so standard output succeeds
        // and the status comes from the report file.
        const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        int status = 254;
        try {
            status = runReview(std::string("game.zip"), output, LocaleEncoding::utf8);
        } catch (const ProgramEnded& ended) {
            status = ended.status;
        }
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. A normal exit
    // shows that the run saw the failed write and could clean up after it.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), EFBIG);
    EXPECT_EQ(readFile(work() / "GAME.QC"), "the earlier review");
    EXPECT_EQ(std::distance(fs::directory_iterator(work()), fs::directory_iterator()), 1);
}

TEST_F(ReviewRunTest, StartUpMakesEveryGlobalObjectAfresh) {
    startUp();
    const void* before[] = {display,  windowLook,   characterClasses, mouse,
                            keyboard, screen,       scrollBarChars,   shadowSettings,
                            formLook, dateSettings, numberFormat};
    for (const void* object : before) EXPECT_NE(object, nullptr);
    // Fresh objects are told by their contents and not by their addresses, since a new one may
    // land where the old one was. The changed settings have to be back at their starting values
    // after the second startUp().
    formLook->setFillChar('#');
    dateSettings->setSeparator('-');
    startUp();
    EXPECT_EQ(formLook->fillChar(), 250);
    EXPECT_EQ(dateSettings->separator(), '/');
}

}  // namespace
