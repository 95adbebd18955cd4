// Drafts through the whole program on the scripted platform: the draft saved when the run is
// cut off, and reports and drafts taken up again through the real form.
#include "app/review_draft_run.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/choice_tables.h"
#include "app/review_report.h"
#include "app/review_run.h"
#include "app/test_support.h"
#include "fields/memo_field.h"
#include "input/key_codes.h"
#include "platform/draft_on_crash.h"
#include "platform/scripted_platform.h"

namespace {

using app_test::readFile;
namespace fs = std::filesystem;

// The whole program in a folder of its own (the report and the draft land there); standard
// output goes to a file beside it.
class DraftRunTest : public app_test::ProgramRunTest<ScriptedPlatform> {
protected:
    DraftRunTest() : ProgramRunTest("qcreview-drafts") {}
};

// Zed's answers so far; the run is cut off while the box about the rating's range is up.
void typeSomeAnswers(ScriptedPlatform& p) {
    // The form opens in the user name field, so the name needs no jump; Alt+C and Alt+R then move
    // to the memo and the rating.
    p.keys("Zed");
    p.key(altLetter('C'));
    p.keys("Plays well.");
    p.key(altLetter('R'));
    p.keys("12");  // full and out of range: the field tries to move on, the box comes
}

// What the form must hold after typeSomeAnswers. The zip name comes from the program's argument,
// without folder and extension and in upper case; the date is the scripted platform's own. Fields
// not set here keep the defaults of ReviewFormState, so a comparison with this state also checks
// that a cut-off run leaves untouched fields alone.
ReviewFormState someAnswers() {
    ReviewFormState s;
    s.date = "12/25/97";
    s.userName = "Zed";
    s.zipName = "GAME12";
    s.rating = "12";
    s.comments[0] = "Plays well.";
    return s;
}

TEST_F(DraftRunTest, AnEndingSignalSavesTheAnswersSoFar) {
    struct Case {
        const char* name;
        int signalNumber;
        bool saved;
    };
    const Case cases[] = {
        {"hang-up or a lost terminal", SIGHUP, true},
        {"kill", SIGTERM, true},
        {"Ctrl-C: nothing saved", SIGINT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        fs::remove(work() / "GAME12.QC.save");
        typeSomeAnswers(platform);
        platform.signalAtEnd(c.signalNumber);
        EXPECT_EQ(runProgram("dl/game12.zip"), 128 + c.signalNumber);
        EXPECT_TRUE(platform.screenLeft);
        EXPECT_EQ(standardOutput(), "");
        EXPECT_FALSE(fs::exists(work() / "GAME12.QC"));
        if (c.saved) {
            EXPECT_EQ(readFile(work() / "GAME12.QC.save"), draftText(someAnswers()));
            EXPECT_EQ(
                platform.consoleText,
                "qcreview: review saved in GAME12.QC.save; qcreview --edit GAME12.QC.save takes it "
                "up again.\n");
        } else {
            EXPECT_TRUE(fs::is_empty(work()));
            EXPECT_EQ(platform.consoleText, "");
        }
    }
}

// What a crash would write, kept ready whenever the form waits with nothing to handle: the
// answers so far while the form runs, nothing once the review is finished or abandoned.
TEST_F(DraftRunTest, TheDraftACrashWritesIsKeptReadyWhileTheFormWaits) {
    struct Case {
        const char* name;
        KeyCode last;  // 0: the run is cut off while the box is up
        bool kept;
    };
    const Case cases[] = {
        {"while the form runs", 0, true},
        {"finished", keyF10, false},
        {"abandoned", keyEsc, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        fs::remove(work() / "GAME12.QC.save");
        typeSomeAnswers(platform);
        if (c.last != 0) {
            platform.key(keyEnter);  // the box goes; the rating keeps the focus
            platform.key(keyBackspace);
            platform.pause(1000);  // the form waits: a copy is kept
            platform.key(c.last);
        } else {
            platform.signalAtEnd(SIGINT);  // ends the run as it stands, saving nothing
        }
        runProgram("game12.zip");
        EXPECT_FALSE(fs::exists(work() / "GAME12.QC.save")) << "the run itself saved nothing";
        // Called as the fatal-signal handler calls it.
        EXPECT_EQ(draft_on_crash::writeNow(), c.kept);
        if (c.kept) {
            EXPECT_EQ(readFile(work() / "GAME12.QC.save"), draftText(someAnswers()));
        } else {
            EXPECT_FALSE(fs::exists(work() / "GAME12.QC.save"));
        }
        draft_on_crash::drop();
    }
}

TEST_F(DraftRunTest, AFailedSaveIsReportedAndChangesNothingElse) {
    fs::create_directory(work() / "GAME12.QC.save");
    typeSomeAnswers(platform);
    platform.signalAtEnd(SIGHUP);
    EXPECT_EQ(runProgram("game12.zip"), 128 + SIGHUP);
    EXPECT_EQ(platform.consoleText,
              "qcreview: review not saved: GAME12.QC.save: Is a directory.\n");
    EXPECT_TRUE(fs::is_directory(work() / "GAME12.QC.save"));
    EXPECT_TRUE(fs::is_empty(work() / "GAME12.QC.save"));
    EXPECT_EQ(std::distance(fs::directory_iterator(work()), fs::directory_iterator()), 1);
}

// Goes the whole way round: a run cut off by SIGTERM leaves a draft, a second run takes it up,
// corrects the rating and finishes. The number of disks and the program type were not typed in
// either run, so the 1 and OTHER in the report are the form's defaults carried through the draft.
// The draft must be gone at the end.
TEST_F(DraftRunTest, TheSavedDraftTakenUpAgainGivesTheReportOfThoseAnswers) {
    typeSomeAnswers(platform);
    platform.signalAtEnd(SIGTERM);
    ASSERT_EQ(runProgram("game12.zip"), 128 + SIGTERM);

    restart();
    platform.setToday({2001, 3, 5});  // another day: the draft keeps its own date
    ReopenedReview reopened;
    reopened.path = "GAME12.QC.save";
    std::string message;
    ASSERT_TRUE(loadReview(reopened.path, reopened.loaded, message, LocaleEncoding::utf8))
        << message;
    platform.key(altLetter('R'));
    platform.keys("7");  // typed over the rejected 12
    platform.key(keyF10);
    EXPECT_EQ(runProgram(std::nullopt, LocaleEncoding::utf8, &reopened), 0);
    const std::string expected =
        "-----Quorvandel Quality Control Review form-----\r\n"
        "Review Completed by:    Zed\r\n"
        "Date:                   12/25/97\r\n"
        "Title:                  GAME12.ZIP\r\n"
        "Description:            \r\n"
        "Number of Disks:        1\r\n"
        "Type of Program:        OTHER\r\n"
        "Status:                 PASSED\r\n"
        "Rating:                 [*******---] (7 of 10)\r\n"
        "Operating Systems:      \r\n"
        "Hardware Requirements:  \r\n"
        "Comments:            \r\n"
        "          Plays well.\r\n";
    // The report goes to standard output and to the file alike. Its rating bar has ten places: 7
    // gives seven stars and three dashes.
    EXPECT_EQ(standardOutput(), expected);
    EXPECT_EQ(readFile(work() / "GAME12.QC"), expected);
    EXPECT_FALSE(fs::exists(work() / "GAME12.QC.save"));
}

// The new report is named after the zip field, GAME12.QC, not after the file that was opened, so
// OLD.QC is a second file that must survive. Only a finished draft is removed. Nothing is changed
// in the form, so both files hold the same bytes.
TEST_F(DraftRunTest, AReportIsNotRemovedAfterItIsWrittenAgain) {
    ReviewRun run;
    run.record.date = "12/25/97";
    run.record.handle = "Zed";
    run.record.title = "GAME12.ZIP";
    run.record.numberOfDisks = 1;
    run.record.passed = true;
    run.record.programType = "OTHER";
    run.statusText = statusText(true);
    StringReportStream stream;
    writeReport(run, stream);
    std::ofstream(work() / "OLD.QC", std::ios::binary) << stream.text;
    ReopenedReview reopened;
    reopened.path = "OLD.QC";
    std::string message;
    ASSERT_TRUE(loadReview(reopened.path, reopened.loaded, message, LocaleEncoding::utf8));
    platform.key(keyF10);
    EXPECT_EQ(runProgram(std::nullopt, LocaleEncoding::utf8, &reopened), 0);
    EXPECT_EQ(readFile(work() / "GAME12.QC"), stream.text);
    EXPECT_EQ(readFile(work() / "OLD.QC"), stream.text);  // a report is kept
}

// Here the draft's path and the report's path lead to the same file. Removing the draft as usual
// would delete the report just written, so the file must still be there and equal what went to
// standard output.
TEST_F(DraftRunTest, ADraftFinishedUnderItsOwnNameIsNotRemoved) {
    // The draft renamed GAME12.QC by hand: the report replaces it, and stays.
    std::ofstream(work() / "GAME12.QC", std::ios::binary) << draftText(someAnswers());
    ReopenedReview reopened;
    reopened.path = "GAME12.QC";
    std::string message;
    ASSERT_TRUE(loadReview(reopened.path, reopened.loaded, message, LocaleEncoding::utf8));
    ASSERT_TRUE(reopened.loaded.isDraft);
    platform.key(altLetter('R'));
    platform.keys("7");
    platform.key(keyF10);
    EXPECT_EQ(runProgram(std::nullopt, LocaleEncoding::utf8, &reopened), 0);
    EXPECT_EQ(readFile(work() / "GAME12.QC"), standardOutput());
}

// Only the draft that was read goes once its report is written: the path must still name
// that very regular file, reached without a link, and it must still start as a draft.
TEST_F(DraftRunTest, OnlyTheDraftThatWasReadIsRemoved) {
    struct Case {
        const char* name;
        // Makes the file given to --edit (named "GIVEN"); answers the path given.
        std::string (*make)(const fs::path& folder);
        // What happens to it between reading and the end of the review.
        void (*meanwhile)(const fs::path& folder);
        bool removed;
    };
    static const std::string draft = draftText(someAnswers());
    // The draft itself under the name GIVEN, as most cases have it.
    const auto givenDraft = [](const fs::path& f) {
        std::ofstream(f / "GIVEN", std::ios::binary) << draft;
        return (f / "GIVEN").string();
    };
    const Case cases[] = {
        {"the draft read", givenDraft, [](const fs::path&) {}, true},
        {"a link to a draft",
         [](const fs::path& f) {
             std::ofstream(f / "REAL", std::ios::binary) << draft;
             fs::create_symlink("REAL", f / "GIVEN");
             return (f / "GIVEN").string();
         },
         [](const fs::path&) {}, false},
        {"a draft replaced by a copy of itself", givenDraft,
         [](const fs::path& f) {
             std::ofstream(f / "COPY", std::ios::binary) << draft;
             fs::rename(f / "COPY", f / "GIVEN");
         },
         false},
        {"a draft rewritten in place as something else", givenDraft,
         [](const fs::path& f) {
             std::fstream(f / "GIVEN", std::ios::binary | std::ios::in | std::ios::out)
                 << "not a draft any more";
         },
         false},
        {"a draft that became a link to itself", givenDraft,
         [](const fs::path& f) {
             fs::rename(f / "GIVEN", f / "REAL");
             fs::create_symlink("REAL", f / "GIVEN");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        for (const auto& entry : fs::directory_iterator(work())) fs::remove(entry.path());
        ReopenedReview reopened;
        reopened.path = c.make(work());
        std::string message;
        ASSERT_TRUE(loadReview(reopened.path, reopened.loaded, message, LocaleEncoding::utf8))
            << message;
        c.meanwhile(work());
        platform.key(altLetter('R'));
        platform.keys("7");
        platform.key(keyF10);
        EXPECT_EQ(runProgram(std::nullopt, LocaleEncoding::utf8, &reopened), 0);
        EXPECT_TRUE(fs::exists(work() / "GAME12.QC"));
        EXPECT_EQ(fs::exists(fs::symlink_status(work() / "GIVEN")), !c.removed);
        if (fs::exists(fs::symlink_status(work() / "REAL"))) {
            EXPECT_EQ(readFile(work() / "REAL"), draft);  // what a link points to stays
        }
    }
}

// A draft on another file system that happens to have the same inode number is another
// file: two fresh tmpfs mounts number their files alike, so the second, mounted over the
// folder after the draft was read, holds a draft at the same path with the same inode. Run
// in a child with a mount namespace of its own, so nothing is left mounted; where mounting
// is not allowed (not root), skipped.
TEST_F(DraftRunTest, ADraftOnAnotherFileSystemWithTheSameInodeIsNotRemoved) {
    enum Outcome { kept = 0, removed = 1, noMount = 2, otherInode = 3, failed = 4 };
    const std::string folder = (work() / "mounted").string();
    fs::create_directory(folder);
    const std::string path = folder + "/GAME12.QC.save";
    const std::string draft = draftText(someAnswers());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("qc-first", folder.c_str(), "tmpfs", 0, "size=1m") != 0) {
            ::_exit(noMount);
        }
        std::ofstream(path, std::ios::binary) << draft;
        ReopenedReview reopened;
        reopened.path = path;
        std::string message;
        if (!loadReview(path, reopened.loaded, message, LocaleEncoding::utf8)) ::_exit(failed);
        if (::mount("qc-second", folder.c_str(), "tmpfs", 0, "size=1m") != 0) ::_exit(noMount);
        std::ofstream(path, std::ios::binary) << draft;
        struct stat now {};
        if (::stat(path.c_str(), &now) != 0) ::_exit(failed);
        if (now.st_ino != reopened.loaded.file.inode) ::_exit(otherInode);
        if (now.st_dev == reopened.loaded.file.device) ::_exit(failed);
        removeFinishedDraft(reopened);
        ::_exit(fs::exists(path) ? kept : removed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int outcome = WEXITSTATUS(status);
    if (outcome == noMount) GTEST_SKIP() << "no tmpfs can be mounted here (it needs root)";
    if (outcome == otherInode) GTEST_SKIP() << "this kernel numbers tmpfs files across mounts";
    EXPECT_EQ(outcome, kept) << "1: the other file system's draft was removed";
}

// ---- round trips through the real form

class Answers : public app_test::RandomAnswers {
public:
    using RandomAnswers::RandomAnswers;

    std::string text(std::size_t maxLength) {
        return RandomAnswers::text(maxLength, {.shapes = 5, .spaceOneIn = 5});
    }
    // Letters and digits only, 36 of them, picked by index 0 to 35. Length 0 is allowed, so a
    // title can be ".ZIP" alone.
    std::string zipName() {
        static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string t;
        const int length = between(0, 8);
        for (int i = 0; i < length; ++i) t += letters[static_cast<std::size_t>(between(0, 35))];
        return t;
    }
    // Words of a few letters, sometimes empty lines: text that wraps.
    std::string commentLine() {
        // About one line in four is empty. The others are filled to exactly the drawn length, with
        // about one space to five letters, so a line can start or end with spaces and a word can
        // run up to the edge.
        if (between(0, 3) == 0) return std::string();
        std::string line;
        const std::size_t length = static_cast<std::size_t>(between(1, commentLineWidth));
        while (line.size() < length) {
            line += between(0, 5) == 0 ? ' ' : static_cast<char>(between('a', 'z'));
        }
        return line;
    }
};

// Comment lines as a finished form leaves them: re-wrapped by the memo itself.
std::array<std::string, commentLineCount> reflowed(
    std::array<std::string, commentLineCount> lines) {
    // The memo counts its lines from 1 and the array from 0, hence the i - 1 in both loops. The
    // array came in by value, so the caller's lines stay as they were.
    std::array<uint8_t, commentBytes> bytes{};
    MemoField memo(1, 1, commentLineWidth + 2, 7, "");
    memo.attach(bytes.data(), commentLineCount, commentLineWidth);
    for (int i = 1; i <= commentLineCount; ++i) memo.setLine(i, lines[i - 1]);
    memo.reflow();
    for (int i = 1; i <= commentLineCount; ++i) lines[i - 1] = memo.getLine(i);
    return lines;
}

TEST_F(DraftRunTest, AReportTakenUpAgainAndFinishedIsTheSameReport) {
    Answers answers(1997);
    for (int round = 0; round < 300; ++round) {
        restart();
        platform.setToday({2001, 3, 5});  // the report's own date must win
        ReviewRun run;
        ReviewRecord& r = run.record;
        r.handle = answers.text(40);
        r.date = "12/25/97";
        const std::string zip = answers.zipName();
        r.title = zip + ".ZIP";
        r.description = answers.text(40);
        r.numberOfDisks = static_cast<int16_t>(answers.between(1, 99));
        r.passed = answers.coin();
        r.rating = static_cast<int16_t>(r.passed ? answers.between(0, 10) : 0);
        if (!r.passed) r.reason = choiceName(failureReasons, answers.between(1, 6));
        for (int i = 1; i <= systemCount; ++i) r.systems[i] = answers.coin();
        for (int i = 1; i <= hardwareCount; ++i) r.hardware[i] = answers.coin();
        r.programType = choiceName(programTypeNames, answers.between(1, 6));
        std::array<std::string, commentLineCount> lines;
        for (std::string& line : lines) line = answers.commentLine();
        lines = reflowed(lines);
        for (int i = 1; i <= commentLineCount; ++i) r.setCommentLine(i, lines[i - 1]);
        run.statusText = statusText(r.passed);
        StringReportStream original;
        writeReport(run, original);
        // Text that happens to be well-formed UTF-8 is read as UTF-8: rows of its own.
        if (readsAsUtf8(original.text)) continue;
        SCOPED_TRACE(original.text);

        ReopenedReview reopened;
        ReviewFileError error;
        ASSERT_TRUE(parseReview(original.text, reopened.loaded, error)) << error.what;
        platform.key(keyF10);
        if (!r.passed) platform.key(keyEnter);  // the dialog opens on the reason: kept
        ASSERT_EQ(runProgram(std::nullopt, LocaleEncoding::utf8, &reopened), 0);
        ASSERT_EQ(standardOutput(), original.text);
    }
}

TEST_F(DraftRunTest, AFormFilledInFromADraftHoldsItsStateExactly) {
    Answers answers(2026);
    for (int round = 0; round < 300; ++round) {
        restart();
        startUp();
        ReviewFormState state;
        state.date = "01/02/03";
        state.userName = answers.text(40);
        state.zipName = answers.zipName();
        state.description = answers.text(40);
        state.numberOfDisks = answers.numberText();
        state.rating = answers.numberText();
        state.passed = answers.coin();
        state.programType = answers.between(1, 6);
        for (int i = 1; i <= systemCount; ++i) state.systems[i] = answers.coin();
        for (int i = 1; i <= hardwareCount; ++i) state.hardware[i] = answers.coin();
        if (answers.coin()) state.failureReason = choiceName(failureReasons, answers.between(1, 6));
        for (std::string& line : state.comments) line = answers.commentLine();
        // Text that happens to be well-formed UTF-8 is read as UTF-8: rows of its own.
        if (readsAsUtf8(draftText(state))) continue;
        SCOPED_TRACE(draftText(state));

        LoadedReview loaded;
        ReviewFileError error;
        ASSERT_TRUE(parseReview(draftText(state), loaded, error)) << error.what;
        ReviewForm form(std::nullopt);
        fillInReopened(form, loaded);
        EXPECT_EQ(form.state(), state);
        // Through the memo and back: its cursor walks every line, then the review is left.
        platform.key(altLetter('C'));
        for (int i = 0; i < commentLineCount; ++i) platform.key(keyDown);
        platform.key(keyEsc);
        ASSERT_EQ(form.run(), FormOutcome::aborted);
        EXPECT_EQ(form.state(), state);
    }
}

}  // namespace
