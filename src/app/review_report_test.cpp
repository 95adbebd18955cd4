/*
 * Checks the report's exact bytes and how the streams deliver them. The layout tests mostly start
 * from passedRun, change a few fields and look at the text reportOf collects in memory. The
 * descriptor tests write to a full device, to a pipe, or through scriptedWrite, which plays back
 * the outcomes listed in the ScriptedWrites that device points at, so device has to be set before
 * the first write. The last tests check the converted text and count the separate writes.
 */
#include "app/review_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/choice_tables.h"
#include "platform/scripted_platform.h"

namespace {

const std::string heading = "-----Quorvandel Quality Control Review form-----\r\n";

// A passing review with every printed field filled in, which tests take as their own copy and
// vary. reportFileName stays empty because writeReport does not read it.
ReviewRun passedRun() {
    ReviewRun run;
    ReviewRecord& r = run.record;
    r.handle = "Zed";
    r.date = "12/25/97";
    r.title = "GAME12.ZIP";
    r.numberOfDisks = 12;
    r.description = "A small game";
    r.rating = 7;
    r.passed = true;
    r.systems[1] = true;    // DOS
    r.systems[4] = true;    // OS/2
    r.hardware[6] = true;   // SB
    r.hardware[10] = true;  // NET
    r.programType = "GAME";
    r.setCommentLine(1, "Plays well.");
    r.setCommentLine(2, "Nice music.");
    run.statusText = statusText(true);
    return run;
}

std::string reportOf(const ReviewRun& run) {
    StringReportStream stream;
    writeReport(run, stream);
    return stream.text;
}

TEST(ReviewReportTest, PassedRelease) {
    // The whole text is compared, so the order of the lines, the label widths and the spaces after
    // the last list entry all count: two after a system, three after a hardware name.
    EXPECT_EQ(reportOf(passedRun()), heading +
                                         "Review Completed by:    Zed\r\n"
                                         "Date:                   12/25/97\r\n"
                                         "Title:                  GAME12.ZIP\r\n"
                                         "Description:            A small game\r\n"
                                         "Number of Disks:        12\r\n"
                                         "Type of Program:        GAME\r\n"
                                         "Status:                 PASSED\r\n"
                                         "Rating:                 [*******---] (7 of 10)\r\n"
                                         "Operating Systems:      DOS  OS/2  \r\n"
                                         "Hardware Requirements:  SB   NET   \r\n"
                                         "Comments:            \r\n"
                                         "          Plays well.\r\n"
                                         "          Nice music.\r\n");
}

TEST(ReviewReportTest, FailedReleaseHasReasonAndNoRating) {
    ReviewRun run = passedRun();
    run.record.passed = false;
    run.record.reason = "FAKE";
    // writeReport picks the rating or reason line from passed but prints statusText as it stands,
    // so a test that changes one has to change the other.
    run.statusText = statusText(false);
    const std::string report = reportOf(run);
    // Searching for three joined lines also proves the order: the reason takes the place of the
    // rating, directly between the status and the systems.
    EXPECT_NE(report.find("Status:                 FAILED\r\n"
                          "Reason for Failure:     FAKE\r\n"
                          "Operating Systems:      "),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("Rating:"), std::string::npos);
}

TEST(ReviewReportTest, TheRecordAsStartUpLeavesIt) {
    // Nothing typed, nothing checked: the list lines keep their trailing spaces and the
    // comments label ends the report.
    ReviewRun run;
    run.record.date = "01/02/00";
    run.record.title = ".ZIP";
    // A new record has passed false, which would print the reason line instead of the empty rating
    // bar.
    run.record.passed = true;
    run.statusText = statusText(true);
    EXPECT_EQ(reportOf(run), heading +
                                 "Review Completed by:    \r\n"
                                 "Date:                   01/02/00\r\n"
                                 "Title:                  .ZIP\r\n"
                                 "Description:            \r\n"
                                 "Number of Disks:        0\r\n"
                                 "Type of Program:        \r\n"
                                 "Status:                 PASSED\r\n"
                                 "Rating:                 [----------] (0 of 10)\r\n"
                                 "Operating Systems:      \r\n"
                                 "Hardware Requirements:  \r\n"
                                 "Comments:            \r\n");
}

TEST(ReviewReportTest, OnlyFilledCommentLinesWithoutBlankLines) {
    ReviewRun run = passedRun();
    // Wipes the two lines passedRun filled in; otherwise its second comment would still stand
    // between "first" and "third".
    run.record.comments.fill(0);
    run.record.setCommentLine(1, "first");
    run.record.setCommentLine(3, "third");
    const std::string report = reportOf(run);
    const std::string tail = "Comments:            \r\n          first\r\n          third\r\n";
    // Without this check a report shorter than the tail would make the subtraction below wrap, and
    // substr would throw.
    ASSERT_GE(report.size(), tail.size());
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
}

TEST(ReviewReportTest, EveryChoiceInTheLists) {
    ReviewRun run = passedRun();
    // This sets the unused entry [0] too; writeList starts at 1, so no extra name appears.
    run.record.systems.fill(true);
    run.record.hardware.fill(true);
    const std::string report = reportOf(run);
    // The leading line end ties the match to the start of a line, and the closing one shows that
    // nothing follows the last gap.
    EXPECT_NE(report.find("\r\nOperating Systems:      DOS  WINDOWS  NT  OS/2  CONSOLE  ANY  \r\n"),
              std::string::npos);
    EXPECT_NE(report.find("\r\nHardware Requirements:  486   386   NPU   8MB   4MB   SB   MIDI   "
                          "CDROM   TAPE   NET   \r\n"),
              std::string::npos);
}

TEST(ReviewReportTest, LineLongerThan255IsCut) {
    ReviewRun run = passedRun();
    run.record.handle = std::string(300, 'h');
    const std::string report = reportOf(run);
    // The label takes 24 of the 255 characters, which leaves 231 of the 300 letters. The line end
    // comes on top of the 255, and the next line follows intact.
    const std::string expected =
        "Review Completed by:    " + std::string(255 - 24, 'h') + "\r\nDate:";
    EXPECT_NE(report.find(expected), std::string::npos);
}

TEST(ReviewReportTest, NegativeDiskCountAndLineCount) {
    ReviewRun run = passedRun();
    run.record.numberOfDisks = -3;
    const std::string report = reportOf(run);
    EXPECT_NE(report.find("\r\nNumber of Disks:        -3\r\n"), std::string::npos);
    // 11 lines before the comments plus two comment lines, every one ended by CR LF.
    std::size_t ends = 0;
    // Going on at + 2 steps over the pair just found, so each line end is counted once.
    for (std::size_t at = report.find("\r\n"); at != std::string::npos;
         at = report.find("\r\n", at + 2)) {
        ++ends;
    }
    // The comments label is a line of its own: 11 + 1 + 2 = 14.
    EXPECT_EQ(ends, 14u);
    // The first line feed has to belong to the first CR LF, so no bare one comes before it.
    EXPECT_EQ(report.find('\n'), report.find("\r\n") + 1);
}

TEST(ReviewReportTest, RatingBars) {
    struct Case {
        int rating;
        std::string bar;
    };
    // Asterisks and hyphens add up to ten in each row, so the bar keeps its width; 0 and 10 are
    // the ends where one of the two is missing.
    const Case cases[] = {
        {0, "[----------] (0 of 10)"},
        {5, "[*****-----] (5 of 10)"},
        {10, "[**********] (10 of 10)"},
        {1, "[*---------] (1 of 10)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating);
        EXPECT_EQ(ratingBar(c.rating), c.bar);
    }
}

TEST(ReviewReportTest, ChoiceTablesCountFromOne) {
    EXPECT_EQ(choiceName(systemNames, 1), "DOS");
    EXPECT_EQ(choiceName(systemNames, 6), "ANY");
    EXPECT_EQ(choiceName(hardwareNames, 10), "NET");
    EXPECT_EQ(choiceName(programTypeNames, 6), "OTHER");
    EXPECT_EQ(choiceName(failureReasons, 6), "JUSTLAME");
    // There are six reasons, so 0 and 7 lie just outside the table on either side and give the
    // empty text.
    EXPECT_EQ(choiceName(failureReasons, 0), "");
    EXPECT_EQ(choiceName(failureReasons, 7), "");
    EXPECT_EQ(statusText(true), "PASSED");
    EXPECT_EQ(statusText(false), "FAILED");
}

TEST(ReviewReportTest, AFailingWriteIsKeptWithItsErrorNumber) {
    // On Linux this device refuses every write with ENOSPC, which stands in for a full disk.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    FdReportStream stream(fd);
    EXPECT_EQ(stream.error(), 0);
    writeReport(passedRun(), stream);
    // The first line already fails. The later writes of the same report find error_ set and do
    // nothing, so the first error number is still there at the end.
    EXPECT_EQ(stream.error(), ENOSPC);
    ::close(fd);
}

TEST(ReviewReportTest, FdStreamWritesEveryByte) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string expected = reportOf(passedRun());
    {
        // Nobody reads while the report is written, so it must fit in the pipe's buffer, or the
        // write would block for ever.
        FdReportStream stream(fds[1]);
        writeReport(passedRun(), stream);
        ::close(fds[1]);
    }
    std::string got;
    char buffer[512];
    // The loop ends when read gives 0, which a pipe does only once its write end is closed; that
    // is why the block above closes it first.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    ::close(fds[0]);
    EXPECT_EQ(got, expected);
}

// A device as POSIX allows it: each call takes at most `limit` bytes, or fails the way the
// script says. Calls beyond the script are a stream that never stops retrying.
struct ScriptedWrites {
    enum Kind { take, interrupted, nothing };
    explicit ScriptedWrites(std::vector<Kind> kinds) : script(std::move(kinds)) {}
    std::vector<Kind> script;
    std::size_t limit = 3;
    std::size_t calls = 0;
    std::string taken;
};
// A WriteCall is a plain function pointer and carries no state, so scriptedWrite finds its script
// here. It points at a local of the running test, so each test using it must set it again.
ScriptedWrites* device = nullptr;

ssize_t scriptedWrite(int, const void* bytes, std::size_t count) {
    // The exception breaks out of the stream's write loop, so endless retrying fails the test
    // instead of hanging it.
    if (device->calls == device->script.size()) throw std::runtime_error("writes without end");
    // Counted before the outcome is looked at, so interrupted and empty calls use up a script
    // entry as well.
    const ScriptedWrites::Kind kind = device->script[device->calls++];
    if (kind == ScriptedWrites::interrupted) {
        errno = EINTR;
        return -1;
    }
    if (kind == ScriptedWrites::nothing) return 0;
    // With the limit of 3, a longer request becomes a short write and the stream has to come back
    // for the rest.
    const std::size_t n = std::min(count, device->limit);
    device->taken.append(static_cast<const char*>(bytes), n);
    return static_cast<ssize_t>(n);
}

TEST(ReviewReportTest, ShortAndInterruptedWritesAreCarriedOn) {
    ScriptedPlatform platform;
    installPlatform(&platform);
    // The 11 characters go in four takes, "Tit", "le:", " GA" and "ME". The interruption after the
    // first costs a call but no byte, which makes five.
    ScriptedWrites writes({ScriptedWrites::take, ScriptedWrites::interrupted, ScriptedWrites::take,
                           ScriptedWrites::take, ScriptedWrites::take});
    device = &writes;
    FdReportStream stream(1, scriptedWrite);
    stream.write("Title: GAME");
    EXPECT_EQ(writes.taken, "Title: GAME");
    EXPECT_EQ(writes.calls, 5u);
}

TEST(ReviewReportTest, AWriteThatTakesNothingIsEioAndNothingMoreIsWritten) {
    // The first call takes "Tit"; the second takes nothing, and the stream gives up on the rest of
    // the text.
    ScriptedWrites writes({ScriptedWrites::take, ScriptedWrites::nothing});
    device = &writes;
    FdReportStream stream(1, scriptedWrite);
    // Calls past the script would throw: after the failure no write may be tried again.
    stream.write("Title: GAME");
    EXPECT_EQ(stream.error(), EIO);
    // A later write must not reach the device: the count of calls stays at 2 and the error is
    // unchanged.
    stream.write("\r\n");
    EXPECT_EQ(stream.error(), EIO);
    EXPECT_EQ(writes.taken, "Tit");
    EXPECT_EQ(writes.calls, 2u);
}

TEST(ReviewReportTest, AFailedWriteIsNotTriedAgain) {
    struct Case {
        const char* name;
        std::vector<ScriptedWrites::Kind> script;
        int error;
        const char* taken;
    };
    // In the first row the interruption is followed by four takes for the title and one for the
    // line end, so the script is used up exactly. The other rows end at the failing entry, so one
    // more call would throw.
    const Case cases[] = {
        {"interrupted, then through",
         {ScriptedWrites::interrupted, ScriptedWrites::take, ScriptedWrites::take,
          ScriptedWrites::take, ScriptedWrites::take, ScriptedWrites::take},
         0,
         "Title: GAME\r\n"},
        {"nothing taken at once", {ScriptedWrites::nothing}, EIO, ""},
        {"nothing taken after a short write",
         {ScriptedWrites::take, ScriptedWrites::nothing},
         EIO,
         "Tit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per row starts again with no calls and no taken bytes.
        ScriptedWrites writes(c.script);
        device = &writes;
        FdReportStream stream(1, scriptedWrite);
        stream.write("Title: GAME");
        stream.write("\r\n");
        EXPECT_EQ(stream.error(), c.error);
        EXPECT_EQ(writes.taken, c.taken);
    }
}

// The terminal's copy: each piece in the locale's encoding, one write each as before.
TEST(ReviewReportTest, TheLocaleStreamConvertsEachWrite) {
    struct Case {
        const char* name;
        LocaleEncoding encoding;
        const char* shown;
    };
    // The same two bytes are shown three ways: 0x82 is a letter that UTF-8 and Latin-1 both have,
    // while 0xCD is a line picture that only UTF-8 has. What an encoding lacks becomes "_".
    const Case cases[] = {
        {"UTF-8", LocaleEncoding::utf8, "Jos\xC3\xA9 \xE2\x95\x90\r\n"},
        {"Latin-1", LocaleEncoding::latin1, "Jos\xE9 _\r\n"},
        {"ASCII", LocaleEncoding::ascii, "Jos_ _\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StringReportStream bytes;
        LocaleReportStream shown(bytes, c.encoding);
        shown.write("Jos\x82 \xCD");
        shown.write("\r\n");
        EXPECT_EQ(bytes.text, c.shown);
        // Two writes in, two out: converting neither joins nor splits them, even where the text
        // grows longer.
        EXPECT_EQ(bytes.writes, 2);
    }
}

TEST(ReviewReportTest, EachPieceIsItsOwnWrite) {
    // Lines 1-9 and 12 are one write each, the list lines a write per piece, two comments.
    StringReportStream stream;
    writeReport(passedRun(), stream);
    // Each list line takes its label, two checked names and the line end, four writes, so the
    // total is 10 + 4 + 4 + 2 = 20.
    EXPECT_EQ(stream.writes, 10 + (1 + 2 + 1) + (1 + 2 + 1) + 2);
}

}  // namespace
