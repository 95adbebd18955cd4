/*
 * Drives the release window from scripted keys and a scripted clock, then compares what stood on
 * the screen with whole expected pictures. A test queues its keys before it calls
 * showReleaseWindow, because that call comes back once the window is closed. PicturePlatform
 * copies the screen at each wait, and FakeRelease turns passing clock time into listing, testing
 * and DIZ reading, so both depend on the platform installed for the test. The row and number
 * helpers are checked without a screen. Later fixtures run the whole program on real archives, and
 * the window against a desk in a temporary folder.
 */
#include "app/release_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/desk_seen_before.h"
#include "app/desk_use.h"
#include "app/review_draft_run.h"
#include "app/review_run.h"
#include "app/test_support.h"
#include "fields/integer_field.h"
#include "fields/string_field.h"
#include "input/key_codes.h"
#include "platform/scripted_platform.h"
#include "release/test_archives.h"
#include "screen/screen.h"
#include "util/dates.h"

namespace {

using app_test::Rows;
using app_test::utf8;
namespace fs = std::filesystem;

// Keeps the picture each time the program waits (for a key, or between two steps of work),
// so a test can look at a window that is gone again by the end.
class PicturePlatform : public ScriptedPlatform {
public:
    // The copy is taken before the base class waits, so it holds the screen as the program left
    // it, ahead of whatever the wait brings in. A state that is drawn over before the next wait is
    // in no picture.
    void waitForInput(int timeoutMs) override {
        Rows picture;
        for (int r = 1; r <= screenRows; ++r) picture.push_back(utf8(rowText(r)));
        pictures.push_back(picture);
        ScriptedPlatform::waitForInput(timeoutMs);
    }
    // The last picture that showed `text` somewhere.
    Rows lastShowing(const std::string& text) const {
        // Searches from the newest picture back and row by row, so the text must stand within a
        // single row. The rows are UTF-8, which lets a test look for box characters as well, such
        // as "─ Testing ─" to tell a frame's title from other words.
        for (auto p = pictures.rbegin(); p != pictures.rend(); ++p) {
            for (const std::string& row : *p) {
                if (row.find(text) != std::string::npos) return *p;
            }
        }
        // An empty result means that no wait showed the text; tests compare with Rows{} to prove
        // that something was not drawn.
        return {};
    }
    std::vector<Rows> pictures;
};

// The rectangle of a picture, columns and rows counted from 1.
Rows area(const Rows& picture, int from, int top, int to, int bottom) {
    // Rows past the end of the picture are left out, so an empty picture gives an empty area and
    // the comparison fails instead of reading out of range. `top` must be at least 1, since r - 1
    // is used as an index.
    Rows out;
    for (int r = top; r <= bottom && r <= static_cast<int>(picture.size()); ++r) {
        const std::string& row = picture[static_cast<std::size_t>(r - 1)];
        // Column by column: a box character is more than one byte in UTF-8.
        std::string cut;
        int column = 1;
        for (std::size_t i = 0; i < row.size();) {
            // The lead byte gives the length of the character: "┌" is E2 94 8C, so its lead byte
            // is at least 0xE0 and three bytes go into one column. Cutting by bytes would split
            // such characters and shift the columns after them.
            std::size_t length = 1;
            const auto lead = static_cast<unsigned char>(row[i]);
            if (lead >= 0xF0) {
                length = 4;
            } else if (lead >= 0xE0) {
                length = 3;
            } else if (lead >= 0xC0) {
                length = 2;
            }
            if (column >= from && column <= to) cut += row.substr(i, length);
            i += length;
            ++column;
        }
        out.push_back(cut);
    }
    return out;
}

// A release in memory: three volumes, the last one missing. Its work (the listing, the DIZ
// read after it, a test) takes steps of stepMs on the scripted clock, each ending with the
// worker's wake, as a real worker's would.
class FakeRelease : public ReleaseView {
public:
    // The summary is set by hand and has to agree with the entries: 1,000,000 + 321 + 200,000 =
    // 1,200,321 bytes, with the oldest and newest of the three days. The expected pictures spell
    // out the same values, so a change here needs a change there.
    FakeRelease() {
        volumes_ = {
            volume("GAME1.ZIP", 1234567, 2, dateToJulian(3, 4, 1997)),
            volume("GAME2.ZIP", 98765, 1, dateToJulian(3, 2, 1997)),
            missing("GAME3.ZIP"),
        };
        entries_.add(entry(0, "GAME.EXE", 1000000, dateToJulian(3, 4, 1997)));
        entries_.add(entry(0, "FILE_ID.DIZ", 321, dateToJulian(1, 2, 1996)));
        entries_.add(entry(1, "DATA/LEVELS.DAT", 200000, dateToJulian(3, 2, 1997)));
        fileId_.entryName = "FILE_ID.DIZ";
        fileId_.volumeName = "GAME1.ZIP";
        fileId_.lines = {"GAME v1.0 - a shoot-em-up", "  with 40 levels", "", "[1/3]"};
        summary_ = {3, 1200321, dateToJulian(1, 2, 1996), dateToJulian(3, 4, 1997)};
    }

    const std::string& problem() const override { return problem_; }
    const std::vector<ReleaseVolume>& volumes() const override { return volumes_; }
    // Kept apart from the volumes' list, so that a test can claim 99 or 100 volumes found without
    // building them.
    int volumesFound() const override { return found_; }
    const ReleaseEntries& entries() const override { return entries_; }
    ReleaseSummary summary() const override { return summary_; }
    const FileId& fileId() const override { return fileId_; }
    // With fileIdSteps at 0 the DIZ is known the moment the listing ends; otherwise it becomes
    // known when step() has read it and sets the count back to 0.
    bool fileIdKnown() const override { return listed_ && fileIdSteps == 0; }
    std::string description() const override { return description_; }
    // Stays true once a real wake was given, so that clearing the wake with a null function later
    // does not hide that it was set.
    void setWake(std::function<void()> wake) override { wakeSet = wakeSet || wake != nullptr; }

    // Does no work itself: it reads from the clock how far the current job has come, and ignores
    // the time it is allowed. True means that work is still going on, false that none is left. The
    // listing comes first, then a test that was asked for, then the DIZ, so a test goes ahead of a
    // DIZ not yet read.
    bool step(std::chrono::milliseconds) override {
        ++steps;
        if (work_ == Work::none) {
            if (!listed_) {
                begin(Work::list, listSteps);
            } else if (testing_) {
                begin(Work::test, testSteps);
            } else if (fileIdSteps > 0) {
                begin(Work::fileId, fileIdSteps);
            } else {
                return false;
            }
        }
        // Whole steps since the job began: 160 ms after the start with steps of 30 ms gives 5. The
        // number of calls to step() makes no difference.
        const int done = static_cast<int>((platform().milliseconds() - workStart_) / stepMs);
        switch (work_) {
            case Work::list:
                if (done < listSteps) return true;
                listed_ = true;
                break;
            case Work::test:
                // The clock may have jumped past the end between two calls; without the limit the
                // progress would show more bytes tested than there are.
                testStep = std::min(done, testSteps);
                if (done < testSteps) return true;
                testing_ = false;
                // The CRCs go to the entries by index, in the order the constructor added them.
                // The list is empty unless a test fills it, and then no entry gets a CRC.
                for (std::size_t i = 0; i < testedCrcs.size(); ++i)
                    entries_.setCrc32(i, testedCrcs[i]);
                volumes_[0].testText = "OK";
                volumes_[1].testText = "bad CRC: DATA/LEVELS.DAT";
                break;
            case Work::fileId:
                if (done < fileIdSteps) return true;
                fileIdSteps = 0;
                break;
            case Work::none: break;
        }
        // A finished job leads straight on to the next one in the same call, so the caller never
        // sees false while something is still to be done. The recursion ends because each finished
        // job has cleared the condition that started it: listed_ is set, testing_ is cleared or
        // fileIdSteps is 0.
        work_ = Work::none;
        return step(std::chrono::milliseconds(0));
    }
    bool listed() const override { return listed_; }
    // A DIZ read in hand gives way to the test. Its fileIdSteps stay as they are, so it starts
    // again from the beginning after the test. A listing in hand is not dropped: testing_ waits
    // until step() has finished it.
    void startTest() override {
        ++testsStarted;
        if (work_ == Work::fileId) work_ = Work::none;
        testing_ = true;
        testStep = 0;
    }
    // A cancelled listing counts as listed, so the next step() does not begin it again. The test
    // is judged by testing_ and not by the job in hand, so one that was asked for but has not
    // begun is cancelled too.
    void cancel() override {
        ++cancels;
        if (work_ == Work::list) {
            listed_ = true;
            listCancelled_ = true;
        }
        if (testing_) {
            testing_ = false;
            testCancelled_ = true;
            // A test stopped after the first volume.
            if (testStep > 0) volumes_[0].testText = "OK";
        }
        work_ = Work::none;
    }
    // Drops the job in hand but sets neither cancelled flag, which keeps closing the window apart
    // from an Esc that cancels work.
    void stop() override {
        ++stops;
        work_ = Work::none;
    }
    bool testing() const override { return testing_; }
    bool listCancelled() const override { return listCancelled_; }
    bool testCancelled() const override { return testCancelled_; }
    // The total is the size of the two volumes that are there, 1,234,567 + 98,765 = 1,333,332.
    // With 500,000 of it read, the bar stands at 37%, the fraction being dropped.
    ListProgress listProgress() const override { return {0, 2, 500000, 1333332}; }
    TestProgress testProgress() const override {
        // A step stands for 100,000 bytes. Steps 0 to 2 name GAME1.ZIP and later ones GAME2.ZIP,
        // so step 5 of 6 reads as GAME2.ZIP with 500,000 of 600,000 bytes, or 83%.
        return {testStep * 100000, testSteps * 100000, testStep < 3 ? "GAME1.ZIP" : "GAME2.ZIP"};
    }

    std::string problem_;
    std::string description_ = "GAME v1.0 - a shoot-em-up";
    int found_ = 2;
    // Tests set these counts before the window opens. A job's length is its steps times stepMs, so
    // by default the listing takes 30 ms and a test 180 ms, one on each side of the 100 ms after
    // which the bar appears.
    int listSteps = 1;
    int testSteps = 6;
    int fileIdSteps = 0;
    int stepMs = 30;
    int steps = 0;
    // Counts calls, not effects: a test can tell the Esc that cancels work from the Esc that
    // closes the window, and can see that T typed during work started no second test.
    int cancels = 0;
    int stops = 0;
    int testsStarted = 0;
    bool wakeSet = false;
    // The CRC-32 of each entry, in order, that a test run to its end finds.
    std::vector<uint32_t> testedCrcs;
    FileId fileId_;

private:
    enum class Work { none, list, fileId, test };

    // Books one wake per step in advance, the last of them at the moment the job is done, so a
    // window asleep in its wait is woken for each change. The cast needs the installed platform to
    // be a ScriptedPlatform. Wakes of a job that is cancelled stay booked.
    void begin(Work work, int count) {
        work_ = work;
        workStart_ = platform().milliseconds();
        auto& scripted = static_cast<ScriptedPlatform&>(platform());
        for (int i = 1; i <= count; ++i) scripted.wakeUpAt(workStart_ + i * stepMs);
    }
    static ReleaseVolume volume(const char* name, int64_t size, int64_t files, int32_t day) {
        ReleaseVolume v;
        v.name = name;
        v.path = name;
        v.size = size;
        v.files = files;
        v.newestDay = day;
        return v;
    }
    // Size, files and day keep their defaults; the row shows just the name and the word "missing".
    static ReleaseVolume missing(const char* name) {
        ReleaseVolume v;
        v.name = name;
        v.missing = true;
        return v;
    }
    static ReleaseEntry entry(int volume, const char* name, int64_t size, int32_t day) {
        ReleaseEntry e;
        e.volume = volume;
        e.name = name;
        e.size = size;
        e.day = day;
        return e;
    }

    std::vector<ReleaseVolume> volumes_;
    ReleaseEntries entries_;
    ReleaseSummary summary_;
    Work work_ = Work::none;
    // When the job in hand began on the scripted clock; it means nothing while work_ is none.
    int64_t workStart_ = 0;
    bool listed_ = false;
    bool listCancelled_ = false;
    bool testing_ = false;
    bool testCancelled_ = false;
    int testStep = 0;
};

// What D and N handed over.
struct Taken : ReleaseAnswers {
    // Stores the value without drawing anything, as the window is still on the screen at this
    // point; showTaken is counted separately to see when and how often the form is told to draw.
    void takeDescription(const std::string& text) override { description = text; }
    void takeNumberOfDisks(int n) override { disks = n; }
    void showTaken() override { ++shown; }
    std::string description;
    int disks = 0;
    int shown = 0;
};

class ReleaseWindowTest : public testing::Test {
protected:
    // The platform goes in before startUp, and the screen is filled with dots last, so that a cell
    // the window did not cover, or did not put back, stands out in a picture.
    void SetUp() override {
        installPlatform(&machine);
        startUp();
        screen->clear(0x07, '.');
    }
    // The machine is a member of the fixture, so the platform is taken out before the machine
    // goes; otherwise platform() would be left with a dangling pointer.
    void TearDown() override { installPlatform(nullptr); }

    // Each key after a pause, so the picture before it is kept.
    void keys(std::initializer_list<KeyCode> codes) {
        // 500 ms is longer than the fake's default work, so a key queued this way arrives when the
        // work is over. Keys meant to arrive during work are queued by hand with shorter pauses.
        for (KeyCode code : codes) {
            machine.pause(500);
            machine.key(code);
        }
    }
    // Reads the screen as it is now, not a kept picture, for comparing the state before the window
    // with the state after it.
    Rows screenRows() const {
        Rows rows;
        for (int r = 1; r <= 25; ++r) rows.push_back(utf8(machine.rowText(r)));
        return rows;
    }

    // The machine, with its bells and pictures, lasts for the whole test, while a FakeRelease
    // remembers that it was listed or tested. Tests that loop over cases therefore make a fresh
    // release each time and compare or clear what the machine has gathered.
    PicturePlatform machine;
    FakeRelease release;
    Taken taken;
};

// The window over the dotted screen, as the fake release fills it; `volumeTests` are the
// Test column of the first two volumes, `notice` the panel's row under the DIZ's name.
Rows windowPicture(const std::string& firstTest, const std::string& secondTest,
                   const std::string& notice) {
    // Pads to the column's width, and would cut a longer text silently. The width counts bytes, so
    // the text has to be plain ASCII.
    auto cell = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    // The whole screen of 25 rows by 80 columns: the window takes 78 columns and 24 rows, which
    // leaves two dotted columns at the right and one dotted row at the bottom.
    return {
        "┌─[■]───────────────────────────── RELEASE ──────────────────────────────────┐..",
        "│Volume                Size  Files  Newest      Test                         │..",
        "│GAME1.ZIP        1,234,567      2  03/04/1997  " + cell(firstTest, 29) + "│..",
        "│GAME2.ZIP           98,765      1  03/02/1997  " + cell(secondTest, 29) + "│..",
        "│GAME3.ZIP missing                                                           │..",
        "│File                                                       Size  Date       │..",
        "│GAME1.ZIP                                                                   │..",
        "│  GAME.EXE                                            1,000,000  03/04/1997 │..",
        "│  FILE_ID.DIZ                                               321  01/02/1996 │..",
        "│GAME2.ZIP                                                                   │..",
        "│  DATA/LEVELS.DAT                                       200,000  03/02/1997 │..",
        "│GAME3.ZIP missing                                                           │..",
        "│3 files  1,200,321 bytes  01/02/1996 to 03/04/1997  1 volume missing        │..",
        "│GAME v1.0 - a shoot-em-up                      FILE_ID.DIZ                  │..",
        "│  with 40 levels                               in GAME1.ZIP                 │..",
        "│                                                                            │..",
        "│[1/3]                                          " + cell(notice, 29) + "│..",
        "│                                               T    test every volume       │..",
        "│                                               D    DIZ line to Description │..",
        "│                                               N    volumes to Num Disks    │..",
        "│                                               Tab  volumes / files         │..",
        "│                                               ^F5  move the window         │..",
        "│                                               Esc  close (F3 too)          │..",
        "└────────────────────────────────────────────────────────────────────────────┘..",
        "................................................................................",
    };
}

TEST_F(ReleaseWindowTest, ShowsVolumesFilesSummaryAndTheDiz) {
    // Esc has to be queued before the window is shown, since the call below runs until something
    // closes it.
    keys({keyEsc});
    showReleaseWindow(release, taken);
    EXPECT_EQ(machine.lastShowing("RELEASE"), windowPicture("", "", ""));
    // The listing took one short step: no progress bar.
    EXPECT_EQ(machine.lastShowing("Listing"), Rows{});
}

TEST_F(ReleaseWindowTest, EscF3AndTheCloseMarkCloseItLeavingTheScreenAsItWas) {
    struct Case {
        const char* name;
        void (*close)(PicturePlatform&);
    };
    // The close mark ■ is the fourth column of the window's top row, which lies on screen row 1.
    const Case cases[] = {
        {"Esc", [](PicturePlatform& m) { m.key(keyEsc); }},
        {"F3", [](PicturePlatform& m) { m.key(keyF1 + 2); }},
        {"the close mark", [](PicturePlatform& m) { m.click(4, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text, colour, cursor position and cursor shape are all set to something other than the
        // fixture's plain dots, so that each of them is seen to come back and not merely to be at
        // its default.
        screen->writeAt(10, 3, 0x1E, "under the window");
        screen->gotoXY(12, 7);
        screen->setCursorShape(6, 7);
        const Rows before = screenRows();
        FakeRelease fresh;
        Taken answers;
        machine.pause(500);
        c.close(machine);
        showReleaseWindow(fresh, answers);
        EXPECT_EQ(screenRows(), before);
        EXPECT_EQ(machine.attrAt(10, 3), 0x1E);
        EXPECT_EQ(screen->whereX(), 12);
        EXPECT_EQ(screen->whereY(), 7);
        EXPECT_EQ(screen->cursorTop(), 6);
        // Nothing was taken, and the form is told so all the same.
        EXPECT_EQ(answers.description, "");
        EXPECT_EQ(answers.shown, 1);
    }
}

TEST_F(ReleaseWindowTest, TestShowsItsProgressThenEachVolumesResult) {
    // The test runs 180 ms and Esc comes 500 ms after T, so Esc closes the window and does not
    // cancel the test.
    keys({'t', keyEsc});
    showReleaseWindow(release, taken);
    // Six steps of 30 ms: the bar from 100 ms on, in the middle of the window, drawn at each
    // of the worker's wakes up to the last before the end.
    EXPECT_EQ(area(machine.lastShowing("─ Testing ─"), 11, 11, 69, 15),
              (Rows{"┌──────────────────────── Testing ────────────────────────┐",
                    "│ GAME2.ZIP                                               │",
                    "│ █████████████████████████████████████████░░░░░░░░░  83% │",
                    "│ 500,000 of 600,000 bytes   Esc cancels                  │",
                    "└─────────────────────────────────────────────────────────┘"}));
    EXPECT_EQ(machine.lastShowing("Test done"),
              windowPicture("OK", "bad CRC: DATA/LEVELS.DAT", "Test done"));
    // The terminal was drawn at each wake; the window slept in between.
    EXPECT_GE(machine.presents, release.testSteps);
    EXPECT_TRUE(release.wakeSet);
    EXPECT_EQ(release.stops, 1);  // the worker stopped with the window
}

TEST_F(ReleaseWindowTest, EscDuringTheTestCancelsIt) {
    // 50 steps of 30 ms last 1,500 ms. The first Esc comes 200 ms after T and finds the test past
    // its first step, so the fake marks GAME1.ZIP as OK and leaves GAME2.ZIP without a result. The
    // second Esc then closes the window.
    release.testSteps = 50;
    machine.pause(500);
    machine.key('T');
    machine.pause(200);
    machine.key(keyEsc);
    keys({keyEsc});
    showReleaseWindow(release, taken);
    // Exactly one: the Esc that closes the window must not count as a cancel.
    EXPECT_EQ(release.cancels, 1);
    EXPECT_EQ(machine.lastShowing("Test cancelled"), windowPicture("OK", "", "Test cancelled"));
}

TEST_F(ReleaseWindowTest, ListingTakingLongShowsProgressAndEscStopsIt) {
    // 20 steps of 30 ms last 600 ms, so Esc at 200 ms falls after the bar has appeared at 100 ms
    // and before the listing ends.
    release.listSteps = 20;
    machine.pause(200);
    machine.key(keyEsc);
    keys({keyEsc});
    showReleaseWindow(release, taken);
    EXPECT_EQ(area(machine.lastShowing("─ Listing ─"), 11, 11, 69, 15),
              (Rows{"┌──────────────────────── Listing ────────────────────────┐",
                    "│ GAME1.ZIP                                               │",
                    "│ ██████████████████░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░  37% │",
                    "│ 2 entries listed   Esc cancels                          │",
                    "└─────────────────────────────────────────────────────────┘"}));
    // What was read shows, and the window says the listing was stopped.
    EXPECT_EQ(release.cancels, 1);
    EXPECT_EQ(machine.lastShowing("RELEASE"), windowPicture("", "", "Listing stopped by Esc"));
}

TEST_F(ReleaseWindowTest, DAndNHandTheDizLineAndTheVolumesFoundToTheForm) {
    // One small and one capital letter, as the window takes both.
    keys({'d', 'N', keyEsc});
    showReleaseWindow(release, taken);
    EXPECT_EQ(taken.description, "GAME v1.0 - a shoot-em-up");
    // Two and not three: the volume that is missing does not count as a disk.
    EXPECT_EQ(taken.disks, 2);
    // Drawn once for both values, after the window has gone, and not once per key.
    EXPECT_EQ(taken.shown, 1);
    EXPECT_EQ(machine.lastShowing("Description taken"), windowPicture("", "", "Description taken"));
    EXPECT_EQ(machine.lastShowing("Num Disks set"), windowPicture("", "", "Num Disks set to 2"));
    EXPECT_EQ(machine.bells, 0);
}

TEST_F(ReleaseWindowTest, DWithoutADizAndNWithTooManyVolumesRefuse) {
    // The DIZ's lines are left in place, so D is refused because description() is empty and not
    // because the panel has nothing to show.
    release.description_ = "";
    release.found_ = 100;
    keys({'d', 'n', keyEsc});
    showReleaseWindow(release, taken);
    EXPECT_EQ(taken.description, "");
    EXPECT_EQ(taken.disks, 0);
    EXPECT_EQ(machine.bells, 2);
    EXPECT_NE(machine.lastShowing("No DIZ line for Description"), Rows{});
    EXPECT_NE(machine.lastShowing("Num Disks takes 1 to 99"), Rows{});
}

TEST_F(ReleaseWindowTest, NTakesNinetyNineVolumesAndRefusesAHundred) {
    struct Case {
        int found;
        int disks;
        int bells;
    };
    // 99 is the largest number the field takes and 1 the smallest used here; 100 must ring the
    // bell and hand nothing over, which leaves disks at 0.
    for (const Case& c : {Case{99, 99, 0}, Case{100, 0, 1}, Case{1, 1, 0}}) {
        SCOPED_TRACE(c.found);
        FakeRelease fresh;
        fresh.found_ = c.found;
        Taken answers;
        // The bells add up over the cases on the same machine, so each case looks at the
        // difference.
        const int bellsBefore = machine.bells;
        keys({'n', keyEsc});
        showReleaseWindow(fresh, answers);
        EXPECT_EQ(answers.disks, c.disks);
        EXPECT_EQ(machine.bells - bellsBefore, c.bells);
    }
}

TEST_F(ReleaseWindowTest, TheBarShowsOnlyForWorkOfAHundredMillisecondsOrMore) {
    struct Case {
        int steps;  // of 30 ms
        bool bar;
    };
    // Three steps are 90 ms and four are 120 ms, the nearest step counts on either side of
    // progressDelayMs.
    for (const Case& c : {Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.steps);
        // Pictures last from case to case; a bar kept from an earlier one would otherwise be found
        // here.
        machine.pictures.clear();
        FakeRelease fresh;
        fresh.listSteps = c.steps;
        Taken answers;
        keys({keyEsc});
        showReleaseWindow(fresh, answers);
        EXPECT_EQ(machine.lastShowing("─ Listing ─") != Rows{}, c.bar);
    }
}

TEST_F(ReleaseWindowTest, KeysTypedDuringWorkDoNotActAfterIt) {
    // D, N and T typed while the listing or the test runs (and a click on the files) are
    // read and dropped, however many come at once and whenever they come, up to the moment
    // the work ends; Esc afterwards closes the window.
    struct Case {
        const char* name;
        bool test;    // typed during T's test, else during the listing
        int steps;    // of 30 ms
        int typedAt;  // ms after the work starts
    };
    // Ten steps of 30 ms end at 300 ms, so typedAt 300 meets the very end of the work. Three steps
    // end at 90 ms, before a bar is due, which covers work during which the keys are dropped with
    // no bar on the screen.
    const Case cases[] = {
        {"listing, before the bar", false, 10, 40},
        {"listing, under the bar", false, 10, 200},
        {"listing, as it ends", false, 10, 300},
        {"a listing under 100 ms", false, 3, 40},
        {"a listing under 100 ms, as it ends", false, 3, 90},
        {"test, under the bar", true, 10, 200},
        {"test, as it ends", true, 10, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRelease fresh;
        Taken answers;
        // The T that starts the test is counted by the fake as well, so the test cases expect one
        // start; the T typed during the work must not add a second.
        int testsAsked = 0;
        if (c.test) {
            fresh.testSteps = c.steps;
            machine.pause(500);
            machine.key('t');
            testsAsked = 1;
        } else {
            fresh.listSteps = c.steps;
        }
        machine.pause(c.typedAt);
        machine.key('d');
        machine.key('n');
        machine.key('t');
        // Row 8 of the screen is the row of GAME.EXE in the files' list.
        machine.click(5, 8);
        // Comes 500 ms after the dropped keys, when the work has ended in each of the cases, so it
        // closes the window instead of cancelling.
        keys({keyEsc});
        showReleaseWindow(fresh, answers);
        EXPECT_EQ(answers.description, "");
        EXPECT_EQ(answers.disks, 0);
        EXPECT_EQ(fresh.testsStarted, testsAsked);
        EXPECT_EQ(fresh.cancels, 0);
        // The dropped keys were really read; had they been left waiting, the form would have
        // received them after the window closed.
        EXPECT_TRUE(machine.scriptDone());
    }
}

TEST_F(ReleaseWindowTest, ADizReadAfterTheListingFillsItsPanelWhenItIsThere) {
    release.fileIdSteps = 5;
    keys({keyEsc});
    showReleaseWindow(release, taken);
    // The DIZ is read for 5 × 30 = 150 ms after the listing, so there is a wait with the note in
    // the panel, and the reading is done before Esc arrives.
    const Rows reading = machine.lastShowing("reading FILE_ID.DIZ");
    ASSERT_NE(reading, Rows{});
    EXPECT_EQ(area(reading, 2, 14, 47, 15),
              (Rows{"reading FILE_ID.DIZ...                        ",
                    "                                              "}));
    EXPECT_EQ(machine.lastShowing("RELEASE"), windowPicture("", "", ""));

    // Esc closes at once while it is read: the worker is stopped with the window.
    FakeRelease slow;
    // 1,000 steps of 30 ms are 30 s on the scripted clock, so an Esc after 100 ms arrives long
    // before the read could end.
    slow.fileIdSteps = 1000;
    machine.pause(100);
    machine.key(keyEsc);
    showReleaseWindow(slow, taken);
    EXPECT_EQ(slow.stops, 1);
    EXPECT_LT(machine.now - 3600 * 1000, 60000);
}

TEST_F(ReleaseWindowTest, AnEncryptedDizIsSaidToBe) {
    // The entry and volume names stay set, so the right side of the panel still says which DIZ it
    // is while the left side says why no lines are shown.
    release.fileId_.lines.clear();
    release.fileId_.encrypted = true;
    release.description_ = "";
    keys({keyEsc});
    showReleaseWindow(release, taken);
    EXPECT_EQ(
        area(machine.lastShowing("RELEASE"), 2, 14, 77, 15),
        (Rows{"FILE_ID.DIZ is encrypted                       FILE_ID.DIZ                  ",
              "                                               in GAME1.ZIP                 "}));
}

TEST_F(ReleaseWindowTest, NothingToShowIsSaidInAMessageBox) {
    // A problem keeps the window from opening at all: the fake is never stepped and the form is
    // not told to draw, as nothing can have been taken.
    release.problem_ = "GAME12.ZIP: not found";
    const Rows before = screenRows();
    keys({keyEnter});
    showReleaseWindow(release, taken);
    EXPECT_EQ(
        area(machine.lastShowing("not found"), 27, 10, 51, 14),
        (Rows{"┌─[■]─── RELEASE ───────┐", "│ GAME12.ZIP: not found │", "│          OK  ▄        │",
              "│         ▀▀▀▀▀▀        │", "└───────────────────────┘"}));
    EXPECT_EQ(screenRows(), before);
    EXPECT_EQ(taken.shown, 0);
    EXPECT_EQ(release.steps, 0);

    // The first box was closed with Enter, this one with Esc. This call has no archive path, so it
    // takes the overload that would have to find the release itself.
    keys({keyEsc});
    showReleaseWindow(std::nullopt, taken);
    EXPECT_NE(machine.lastShowing(" No archive was named on the command line "), Rows{});
    EXPECT_EQ(screenRows(), before);
}

TEST(ReleaseTextTest, NumbersDatesAndRows) {
    using namespace release_rows;
    struct Number {
        int64_t n;
        const char* text;
    };
    // The smallest int64_t has no positive counterpart, so a version that simply negated the
    // number before grouping it would overflow here.
    const Number numbers[] = {
        {0, "0"},          {999, "999"},
        {1000, "1,000"},   {1234567, "1,234,567"},
        {-1234, "-1,234"}, {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"}};
    for (const Number& c : numbers) EXPECT_EQ(groupDigits(c.n), c.text);

    // No fixture runs startUp for this test, so the dates are started here before one is made.
    startDates();
    EXPECT_EQ(dayText(dateToJulian(12, 25, 1997)), "12/25/1997");
    // Ten blanks, the width of MM/DD/YYYY, so that the columns after a missing date stay in line.
    EXPECT_EQ(dayText(noDate), "          ");

    ReleaseVolume v;
    v.name = "A-VERY-LONG-NAME.R00";
    v.size = 5;
    v.files = 1;
    v.error = "Truncated input file";
    // A name past its column pushes the rest along; a listing's error shows until a test.
    EXPECT_EQ(volumeRow(v, 75),
              "A-VERY-LONG-NAME.R00            5      1              Truncated input file");
    // The result of a test takes the place of the listing's error. The name has 20 characters in a
    // column of 13 and pushes the rest 7 along, so the last column starts at offset 54 instead of
    // 47.
    v.testText = "encrypted: not tested";
    EXPECT_EQ(volumeRow(v, 75).substr(54), "encrypted: not tested");

    ReleaseVolume missing;
    missing.name = "GAME3.ZIP";
    missing.missing = true;
    EXPECT_EQ(volumeRow(missing, 75), "GAME3.ZIP missing");
}

TEST(ReleaseTextTest, FilesStandUnderTheirVolumeAndLongNamesShowTheirEnd) {
    std::vector<ReleaseVolume> volumes(2);
    volumes[0].name = "ONE.ZIP";
    volumes[1].name = "TWO.ZIP";
    auto entry = [](int volume, std::string name) {
        ReleaseEntry e;
        e.volume = volume;
        e.name = std::move(name);
        e.size = 7;
        return e;
    };
    const std::string deep = std::string(60, 'd') + "/END.TXT";
    ReleaseEntries entries;
    // The entries are out of volume order on purpose, and one names volume 5 where there are only
    // two. It gets no row, which leaves two volume rows and three files, five in all; within a
    // volume the files keep the order in which they were added.
    for (const ReleaseEntry& e :
         {entry(1, "B.TXT"), entry(0, "A.TXT"), entry(5, "LOST.TXT"), entry(1, deep)})
        entries.add(e);
    const release_rows::FileRows fileRows(volumes, entries);
    std::vector<std::string> rows;
    for (int i = 1; i <= fileRows.count(); ++i) rows.push_back(fileRows.row(i));
    ASSERT_EQ(rows.size(), 5u);
    // Rows count from 1, so 0 and 6 lie just outside the five rows; both give an empty text and no
    // out-of-range access.
    EXPECT_EQ(fileRows.row(0), "");
    EXPECT_EQ(fileRows.row(6), "");
    EXPECT_EQ(rows[0], "ONE.ZIP");
    EXPECT_EQ(rows[1].substr(0, 9), "  A.TXT  ");
    EXPECT_EQ(rows[2], "TWO.ZIP");
    EXPECT_EQ(rows[3].substr(0, 9), "  B.TXT  ");
    EXPECT_EQ(rows[4].size(), 75u);
    // A path of 68 characters does not fit the 48 columns after the indent. It loses its
    // beginning, with the mark standing in its place, because the end holds the file's own name.
    EXPECT_EQ(rows[4].substr(0, 3), "  \xAF");
    EXPECT_EQ(rows[4].substr(2 + 48 - 8, 8), "/END.TXT");
}

TEST(ReleaseTextTest, ColumnsStayOneBlankApartAndLongTextsAreCutWithAMark) {
    using namespace release_rows;
    struct Number {
        int64_t n;
        int width;
        const char* text;
    };
    // The full number is used when it fits: 999,999 takes exactly its 7 columns, while 100,000
    // would need 7 and has 6, so it becomes 100k. Shortened numbers are rounded, 1,234.567
    // thousand to 1,235k, and move to the next unit until they fit: 1,234,568k is too wide for 6,
    // 1,235M is not.
    const Number numbers[] = {
        {999999, 7, "999,999"},     {100000, 6, "100k"},
        {9800098, 11, "9,800,098"}, {1234567, 6, "1,235k"},
        {1234567890, 6, "1,235M"},  {std::numeric_limits<int64_t>::max(), 12, "9,223,372T"},
    };
    for (const Number& c : numbers) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fittedNumber(c.n, c.width), c.text);
    }
    startDates();
    ReleaseVolume big;
    big.name = "MANY.ZIP";
    big.size = 9800098;
    big.files = 100000;
    big.error = "Damaged archive: the central directory is not where the end record says it is";
    // The last column begins at offset 47 of 75, which leaves 28 characters: 27 of the message and
    // the mark.
    EXPECT_EQ(volumeRow(big, 75),
              "MANY.ZIP         9,800,098   100k              Damaged archive: the centra\xAF");
    EXPECT_EQ(cutWithMark("short", 10), "short");
    EXPECT_EQ(cutWithMark("0123456789A", 10), "012345678\xAF");

    std::vector<ReleaseVolume> volumes(1);
    volumes[0].name = "MANY.ZIP";
    ReleaseEntries entries;
    ReleaseEntry huge;
    huge.name = std::string(60, 'N');
    huge.size = 1234567890123;
    entries.add(huge);
    // In full the size needs 17 characters, and still 14 in thousands, so it is shown in millions.
    // The name fills offsets 2 to 49, and the size is set to the right after it with blanks
    // between.
    const FileRows rows(volumes, entries);
    // The name's column ends one blank before the size's.
    EXPECT_EQ(rows.row(2).substr(2 + 47, 14), "N   1,234,568M");
}

TEST(ReleaseTextTest, DsLineIsCutToTheFieldAtAWord) {
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    // In the first case the word "of" ends on character 40 and the blank comes right after it, so
    // a blank just past the width still counts as a place to cut. A line of exactly 40 is returned
    // whole, although it has an earlier blank.
    const Case cases[] = {
        {"cut at the last word that fits",
         "Super Game Deluxe - the space shooter of the year (c) 1997",
         "Super Game Deluxe - the space shooter of"},
        {"exactly forty", std::string(35, 'A') + " BBBB", std::string(35, 'A') + " BBBB"},
        {"a word longer than the width", std::string(50, 'L'), std::string(40, 'L')},
        {"shorter", "GAME v1.0", "GAME v1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutAtWord(c.line, 40), c.expected);
    }
}

TEST(ReleaseArchivePathTest, TheArgumentElseTheReopenedTitle) {
    struct Case {
        const char* name;
        std::optional<std::string> argument;
        std::optional<std::string> zipName;
        std::optional<std::string> path;
    };
    // An argument wins over the title and is not altered, not even its case. A title of nothing
    // but blanks counts as none, since dropping them would leave just ".ZIP". The byte \x82 of the
    // title becomes the two bytes C3 A9 in UTF-8.
    const Case cases[] = {
        {"the argument as given", "dl/game1.zip", "OTHER", "dl/game1.zip"},
        {"the title's name", std::nullopt, "GAME12", "GAME12.ZIP"},
        {"blanks after it dropped, a slash as in the report's name", std::nullopt, "A/B  ",
         "A_B.ZIP"},
        {"in the locale's encoding", std::nullopt, "CAF\x82", "CAF\xC3\xA9.ZIP"},
        {"an empty title", std::nullopt, "   ", std::nullopt},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(releaseArchivePath(c.argument, c.zipName, LocaleEncoding::utf8), c.path);
    }
}

class TakenValueTest : public ReleaseWindowTest {};

TEST_F(TakenValueTest, TheFocusedFieldGoesOnFromItAsThoughTyped) {
    StringField field(10, 5, 30, 40);
    // The field has to be entered first, as it would be when the form is covered by the window;
    // then the value is put in from outside.
    field.enter(0, 0, 0);
    field.setValue("From the DIZ");
    showTakenValue(field, true);
    // Typed, not replaced by the next key.
    field.handleEvent('!', 0, 0);
    EXPECT_EQ(field.value(), "From the DIZ!");
    EXPECT_EQ(machine.rowText(5, 10, 22), "From the DIZ!");

    // This field was never entered, so its value is drawn without making it the field that typing
    // goes to.
    IntegerField disks(10, 7, 2);
    disks.setNumber(3);
    showTakenValue(disks, false);
    EXPECT_EQ(machine.rowText(7, 10, 11), "3\xFA");  // the fill character after it
    EXPECT_EQ(disks.number(), 3);
}

// ---- through the whole program, on real archives ----

class ReleaseRunTest : public app_test::ProgramRunTest<PicturePlatform> {
protected:
    ReleaseRunTest() : ProgramRunTest("qcreview-release") {
        // The release's worker is real: its work takes no time of the scripted clock.
        platform.setRealWakeWait(2000);
    }

    // GAME1.ZIP with a FILE_ID.DIZ, and GAME2.ZIP beside it.
    void writeSet() {
        using release_test::writeArchive;
        // The DIZ line has blanks in front and a run of them in the middle; the draft is expected
        // to hold it with these tidied, as "GAME v1.0 - a shoot-em-up".
        writeArchive((work() / "GAME1.ZIP").string(), release_test::Format::zip,
                     {{"FILE_ID.DIZ", "  GAME   v1.0 - a shoot-em-up\r\n", 946728000},
                      {"GAME.EXE", "MZ", 946728000}});
        writeArchive((work() / "GAME2.ZIP").string(), release_test::Format::zip,
                     {{"LEVELS.DAT", "levels", 946728000}});
    }
    // Each key after a pause, so the picture before it is kept.
    void keys(std::initializer_list<KeyCode> codes) {
        for (KeyCode code : codes) {
            platform.pause(500);
            platform.key(code);
        }
    }
    // The same key as releaseKey, spelled out here so that moving the binding makes these tests
    // fail instead of following it.
    static constexpr KeyCode f3 = keyF1 + 2;
};

TEST_F(ReleaseRunTest, AHangUpWithTheWindowOpenSavesWhatDAndNPutIn) {
    writeSet();
    platform.keys("Zed");
    // The keys stop with the window still open, and the hang-up comes then. The draft can hold the
    // two values only if D and N put them into the form at once.
    keys({f3, 'd', 'n'});
    platform.signalAtEnd(SIGHUP);
    // 128 plus the signal's number, the status a shell reports for a program ended by a signal.
    EXPECT_EQ(runProgram("GAME1.ZIP"), 128 + SIGHUP);
    EXPECT_NE(platform.lastShowing("Num Disks set to 2"), Rows{});
    const std::string draft = app_test::readFile(work() / "GAME1.QC.save");
    EXPECT_NE(draft.find("\r\nReview Completed by:    Zed\r\n"), std::string::npos) << draft;
    EXPECT_NE(draft.find("\r\nDescription:            GAME v1.0 - a shoot-em-up\r\n"),
              std::string::npos)
        << draft;
    EXPECT_NE(draft.find("\r\nNumber of Disks:        2\r\n"), std::string::npos) << draft;
}

TEST_F(ReleaseRunTest, WithNoArchiveF3SaysSoAndTheFormGoesOnAsItWas) {
    platform.keys("Ze");
    // Enter closes the message box, and "d" then completes the name begun with "Ze", which shows
    // that the focus and the typing position were kept.
    keys({f3, keyEnter, 'd', keyF10});
    EXPECT_EQ(runProgram(), 0);
    // Before F3, under the box, and after it: the form the same, the focus still in User
    // Name, so typing goes on there.
    const auto& pictures = platform.pictures;
    const auto box = std::find_if(pictures.begin(), pictures.end(), [](const Rows& p) {
        return std::any_of(p.begin(), p.end(), [](const std::string& row) {
            return row.find(" No archive was named on the command line ") != std::string::npos;
        });
    });
    // These three guard the lines below: without a picture before and after the box, box - 1 or
    // box + 1 would point outside the pictures. The comparison also relies on the box being up for
    // a single wait, so that the next picture is the form again.
    ASSERT_NE(box, pictures.end());
    ASSERT_NE(box, pictures.begin());
    ASSERT_NE(box + 1, pictures.end());
    EXPECT_EQ(*(box - 1), *(box + 1));
    EXPECT_NE(standardOutput().find("\r\nReview Completed by:    Zed\r\n"), std::string::npos);
}

TEST_F(ReleaseRunTest, AfterEditTheArchiveIsTheTitlesZipHere) {
    writeSet();
    ReopenedReview reopened;
    // The title carries the name without its extension, and no path is given to the run, so the
    // archive has to be found from this name in the working directory.
    reopened.loaded.draft.zipName = "GAME1";
    reopened.loaded.isDraft = true;
    reopened.path = "GAME1.QC.save";
    keys({f3, keyEsc, keyEsc});
    EXPECT_EQ(runProgram(std::nullopt, LocaleEncoding::utf8, &reopened), 0);
    const Rows window = platform.lastShowing("RELEASE");
    ASSERT_FALSE(window.empty());
    // The cut counts bytes: "│" takes three in UTF-8 and the name nine, which makes 12.
    EXPECT_EQ(window[2].substr(0, 12), "│GAME1.ZIP");
    EXPECT_EQ(window[3].substr(0, 12), "│GAME2.ZIP");
}

// ---- seen before: the window with a desk on a temporary SQLite file ----

DeskFile deskFile(const std::string& name, int64_t size, std::optional<uint32_t> crc) {
    // An empty CRC stands for a file that was recorded without its data having been read; such a
    // file can be matched by name and size alone.
    DeskFile file;
    file.volumeName = "X.ZIP";
    file.name = name;
    file.size = size;
    file.crc32 = crc;
    return file;
}

class SeenBeforeTest : public ReleaseWindowTest {
protected:
    void SetUp() override {
        // The base class sets up a platform first, and freshDesk then replaces it; a test that
        // loops over cases calls freshDesk again for the same clean start.
        ReleaseWindowTest::SetUp();
        ASSERT_FALSE(folder.path.empty());
        freshDesk();
    }
    // A new empty desk, a new platform and a new fake release, for one more case.
    void freshDesk() {
        // The worker's thread and the test's own connection let go of the old file before a new
        // one is made.
        worker.reset();
        desk.reset();
        // Each case gets a folder of its own, so nothing recorded for one case can be found by the
        // next.
        deskPath = (folder.path / ("case" + std::to_string(++cases) + "/QCDESK.DB")).string();
        fs::create_directory(fs::path(deskPath).parent_path());
        ASSERT_TRUE(initDesk(deskPath));
        DeskResult opened;
        desk = openDesk(deskPath, opened);
        ASSERT_NE(desk, nullptr) << opened.reason;
        // A new machine starts with no bells, pictures or keys. It has to be installed and started
        // again, and the dots drawn again, before a window can open on it.
        machine = PicturePlatform();
        installPlatform(&machine);
        startUp();
        screen->clear(0x07, '.');
        // The desk answers on its own thread: each wait gives it real time first.
        machine.setRealWakeWait(1000);
        release = FakeRelease();
    }
    void TearDown() override {
        // The thread ends before the desk is closed, and both before the base class takes the
        // platform away.
        worker.reset();
        desk.reset();
        ReleaseWindowTest::TearDown();
    }

    void reviewed(const std::string& name, const std::string& reviewer, bool passed,
                  const std::string& date, int64_t finishedAt, const std::vector<DeskFile>& files) {
        DeskReview review;
        review.name = name;
        review.title = name + ".ZIP";
        review.reviewer = reviewer;
        review.passed = passed;
        review.reason = passed ? "" : "Virus";
        review.date = date;
        review.finishedAt = finishedAt;
        review.report = "the report of " + name;
        ASSERT_TRUE(desk->addReview(review, files, false));
    }
    // Files without a review: the list of places shows such a release as "not reviewed".
    void recorded(const std::string& name, const std::vector<DeskFile>& files) {
        ASSERT_TRUE(desk->addReleaseFiles(name, files));
    }
    // Earlier releases holding the fake release's files: GAME.EXE in two reviewed ones,
    // DATA/LEVELS.DAT by name and size in GAME11 (other data) and by its data, renamed, in
    // GAME09; FILE_ID.DIZ in six more (common).
    void earlierReleases() {
        reviewed("GAME10", "Amy", false, "12/30/26", 1000, {deskFile("GAME.EXE", 1000000, 0x1111)});
        reviewed(
            "GAME11", "Zed", true, "01/03/27", 2000,
            {deskFile("GAME.EXE", 1000000, 0x1111), deskFile("DATA/LEVELS.DAT", 200000, 0x9999)});
        recorded("GAME09", {deskFile("RENAMED.DAT", 200000, 0x3333)});
        for (int i = 1; i <= 6; ++i)
            recorded("AD" + std::to_string(i), {deskFile("FILE_ID.DIZ", 321, 0x2222)});
        // The release itself, recorded before, is never seen in itself.
        recorded("GAME1", {deskFile("GAME.EXE", 1000000, 0x1111)});
        // In the order of the fake's entries. 0x3333 is the data of GAME09's RENAMED.DAT and not
        // GAME11's 0x9999, so DATA/LEVELS.DAT moves from one release to the other once it has been
        // tested.
        release.testedCrcs = {0x1111, 0x2222, 0x3333};
        release.testSteps = 1;
    }
    void show() {
        // The worker is made only now, when the case has finished writing to the desk, or spoiling
        // the file. SeenBefore is given the release's own name, under which its matches must not
        // count.
        worker = std::make_unique<DeskWorker>(deskPath);
        seen = std::make_unique<SeenBefore>("GAME1", "QCDESK.DB");
        showReleaseWindow(release, taken, seen.get(), worker.get());
    }

    // Declared before the desk and the worker, so it is destroyed after them, when no file in the
    // folder is held open any more.
    app_test::ScratchFolder folder{"qc-seen-before"};
    std::string deskPath;
    std::unique_ptr<Desk> desk;
    std::unique_ptr<DeskWorker> worker;
    std::unique_ptr<SeenBefore> seen;
    int cases = 0;
};

// The window with a desk over the dotted screen, as the fake release fills it: the lists a
// row shorter each, the mark column, the seen-before line and S in the legend.
Rows deskWindowPicture(const std::string& seenLine, const std::string& firstTest,
                       const std::string& secondTest, const std::string& notice,
                       const char* marks = "*c*") {
    auto cell = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
    // `marks` needs at least three characters, one per file: "*" for seen, "c" for common, a blank
    // for neither.
    const auto mark = [marks](int i) { return std::string(1, marks[i]); };
    // The volumes' list now has two rows for three volumes and the files' list five for six, so
    // both get a scroll bar in the last column. That is why the test texts are padded to 28 here
    // and not to 29.
    return {
        "┌─[■]───────────────────────────── RELEASE ──────────────────────────────────┐..",
        "│Volume                Size  Files  Newest      Test                         │..",
        "│GAME1.ZIP        1,234,567      2  03/04/1997  " + cell(firstTest, 28) + "↑│..",
        "│GAME2.ZIP           98,765      1  03/02/1997  " + cell(secondTest, 28) + "↓│..",
        "│File                                                       Size  Date       │..",
        "│GAME1.ZIP                                                                  ↑│..",
        "│" + mark(0) +
            " GAME.EXE                                            1,000,000  03/04/1997◘│..",
        "│" + mark(1) +
            " FILE_ID.DIZ                                               321  01/02/1996░│..",
        "│GAME2.ZIP                                                                  ░│..",
        "│" + mark(2) +
            " DATA/LEVELS.DAT                                       200,000  03/02/1997↓│..",
        "│3 files  1,200,321 bytes  01/02/1996 to 03/04/1997  1 volume missing        │..",
        "│" + cell(seenLine, 76) + "│..",
        "│GAME v1.0 - a shoot-em-up                      FILE_ID.DIZ                  │..",
        "│  with 40 levels                               in GAME1.ZIP                 │..",
        "│                                                                            │..",
        "│[1/3]                                          " + cell(notice, 29) + "│..",
        "│                                               T    test every volume       │..",
        "│                                               D    DIZ line to Description │..",
        "│                                               N    volumes to Num Disks    │..",
        "│                                               Tab  volumes / files         │..",
        "│                                               ^F5  move the window         │..",
        "│                                               Esc  close (F3 too)          │..",
        "│                                               S    where seen before       │..",
        "└────────────────────────────────────────────────────────────────────────────┘..",
        "................................................................................",
    };
}

// By name and size, GAME.EXE and DATA/LEVELS.DAT are both in GAME11, which gives its 2;
// FILE_ID.DIZ is in six releases and counts as common, which makes 3 of 3.
constexpr const char* seenAfterListing =
    "Seen before: 3 of 3 files; 2 in GAME11 (PASS 01/03/27, Zed); 1 common";

TEST_F(SeenBeforeTest, OnceListedEachFileSeenInAnotherReleaseIsMarkedAndSummedUp) {
    earlierReleases();
    keys({keyEsc});
    show();
    EXPECT_EQ(machine.lastShowing("RELEASE"), deskWindowPicture(seenAfterListing, "", "", ""));
    // Drawn at once, the answer filled in when it came.
    EXPECT_NE(machine.lastShowing("Seen before: looking up 3 files in the desk..."), Rows{});
}

TEST_F(SeenBeforeTest, OnceTestedTheFilesAreLookedUpByTheirData) {
    // DATA/LEVELS.DAT is in GAME11 by name and size only (its data differs there), and in
    // GAME09 under another name: by its data, it is GAME09's.
    earlierReleases();
    keys({'t', keyEsc});
    show();
    EXPECT_EQ(
        machine.lastShowing("RELEASE"),
        deskWindowPicture("Seen before: 3 of 3 files; 1 in GAME11 (PASS 01/03/27, Zed); 1 common",
                          "OK", "bad CRC: DATA/LEVELS.DAT", "Test done"));
    EXPECT_EQ(seen->asked(), SeenBefore::Asked::byCrc);
}

TEST_F(SeenBeforeTest, SListsEachFileSeenAndWhereAndClosesWithEscEnterOrS) {
    earlierReleases();
    // Three openings, closed by Esc, Enter and S in turn; the last Esc is for the window itself.
    keys({'s', keyEsc, 'S', keyEnter, 's', 's', keyEsc});
    show();
    const Rows box = area(machine.lastShowing(" Seen before "), 4, 3, 75, 22);
    // The files have only been listed here, so DATA/LEVELS.DAT is found in GAME11 alone; GAME09
    // has it under another name. GAME1, the release being shown, is absent under GAME.EXE although
    // the desk has it.
    EXPECT_EQ(box, (Rows{
                       "┌─[■]──────────────────────── Seen before ─────────────────────────────┐",
                       "│GAME.EXE                                                    1,000,000 │",
                       "│    GAME10        FAIL 12/30/26, Amy                                  │",
                       "│    GAME11        PASS 01/03/27, Zed                                  │",
                       "│FILE_ID.DIZ (common: in 6 releases or more)                       321 │",
                       "│    AD1           not reviewed                                        │",
                       "│    AD2           not reviewed                                        │",
                       "│    AD3           not reviewed                                        │",
                       "│    AD4           not reviewed                                        │",
                       "│    AD5           not reviewed                                        │",
                       "│    AD6           not reviewed                                        │",
                       "│DATA/LEVELS.DAT                                               200,000 │",
                       "│    GAME11        PASS 01/03/27, Zed                                  │",
                       "│                                                                      │",
                       "│                                                                      │",
                       "│                                                                      │",
                       "│                                                                      │",
                       "│                                                                      │",
                       "│                                                                      │",
                       "└──────────────────────────────────────────────────────────────────────┘",
                   }));
    // Each of Esc, Enter and S closed it: the window came back as it was, and the last Esc
    // closed the window.
    int boxes = 0;
    // A box can stand through several waits and so through several pictures. Counting the changes
    // from not shown to shown counts each opening once; row index 2 is the box's top border.
    bool opened = false;
    for (const Rows& picture : machine.pictures) {
        const bool showing = picture[2].find("─ Seen before ─") != std::string::npos;
        if (showing && !opened) ++boxes;
        opened = showing;
    }
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(machine.pictures.back(), deskWindowPicture(seenAfterListing, "", "", ""));
    EXPECT_EQ(release.stops, 1);
}

TEST_F(SeenBeforeTest, NothingSeenAFailingDeskAndAStoppedListingAreSaid) {
    struct Case {
        const char* name;
        // Runs after freshDesk, since that replaces the desk, the machine and the release that the
        // case changes.
        std::function<void()> arrange;
        std::string line;
        const char* marks;
    };
    const Case cases[] = {
        {"nothing in the desk", [] {}, "Seen before: none of 3 files", "   "},
        {"files in two releases, where the line has room for both",
         [this] {
             // One file in each release: the line names GAME11 and counts GAME10's file as
             // elsewhere. At 72 characters both parts fit into the 76 columns.
             reviewed("GAME10", "Amy", false, "12/30/26", 1000,
                      {deskFile("DATA/LEVELS.DAT", 200000, std::nullopt)});
             reviewed("GAME11", "Zed", true, "01/03/27", 2000,
                      {deskFile("GAME.EXE", 1000000, std::nullopt)});
         },
         "Seen before: 2 of 3 files; 1 in GAME11 (PASS 01/03/27, Zed), 1 elsewhere", "* *"},
        {"a file that is no desk",
         [this] {
             // The test's own connection is closed before the file is overwritten with text that
             // is no SQLite database.
             desk.reset();
             app_test::writeFile(deskPath, std::string(4096, 'x'));
         },
         "Seen before: desk QCDESK.DB: ", "   "},
        {"the listing stopped by Esc",
         [this] {
             earlierReleases();
             // The listing takes 2 × 100 ms and Esc comes at 150 ms, in the middle of it. The desk
             // holds matches, so blank marks prove that it was not asked.
             release.listSteps = 2;
             release.stepMs = 100;
             machine.pause(150);
             machine.key(keyEsc);
         },
         "Seen before: not looked up, the listing was stopped", "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshDesk();
        c.arrange();
        keys({'s', keyEsc});
        // A box that S opened takes an Esc of its own.
        if (std::string(c.marks) != "   ") keys({keyEsc});
        show();
        const Rows window = machine.lastShowing("RELEASE");
        ASSERT_EQ(window.size(), 25u);
        // Only the beginning of the row is compared, because for the file that is no desk the
        // reason follows and its wording is not fixed here.
        EXPECT_EQ(window[11].find("│" + c.line), 0u) << window[11];
        // Offset 3 is the first column after the border, whose "│" takes three bytes. The three
        // rows are those of GAME.EXE, FILE_ID.DIZ and DATA/LEVELS.DAT.
        const std::string marks =
            window[6].substr(3, 1) + window[7].substr(3, 1) + window[9].substr(3, 1);
        EXPECT_EQ(marks, c.marks);
        if (marks != "   ") continue;
        // S has nothing to show: the bell, and no box.
        EXPECT_EQ(machine.bells, 1);
        EXPECT_EQ(machine.lastShowing("─ Seen before ─"), Rows{});
    }
}

}  // namespace
