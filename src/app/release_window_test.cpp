#include "app/release_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <optional>
#include <string>
#include <vector>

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

// Keeps the picture each time the program waits (for a key, or between two steps of work),
// so a test can look at a window that is gone again by the end.
class PicturePlatform : public ScriptedPlatform {
public:
    void waitForInput(int timeoutMs) override {
        Rows picture;
        for (int r = 1; r <= screenRows; ++r) picture.push_back(utf8(rowText(r)));
        pictures.push_back(picture);
        ScriptedPlatform::waitForInput(timeoutMs);
    }
    // The last picture that showed `text` somewhere.
    Rows lastShowing(const std::string& text) const {
        for (auto p = pictures.rbegin(); p != pictures.rend(); ++p) {
            for (const std::string& row : *p) {
                if (row.find(text) != std::string::npos) return *p;
            }
        }
        return {};
    }
    std::vector<Rows> pictures;
};

// The rectangle of a picture, columns and rows counted from 1.
Rows area(const Rows& picture, int from, int top, int to, int bottom) {
    Rows out;
    for (int r = top; r <= bottom && r <= static_cast<int>(picture.size()); ++r) {
        const std::string& row = picture[static_cast<std::size_t>(r - 1)];
        // Column by column: a box character is more than one byte in UTF-8.
        std::string cut;
        int column = 1;
        for (std::size_t i = 0; i < row.size();) {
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
    int volumesFound() const override { return found_; }
    const ReleaseEntries& entries() const override { return entries_; }
    ReleaseSummary summary() const override { return summary_; }
    const FileId& fileId() const override { return fileId_; }
    bool fileIdKnown() const override { return listed_ && fileIdSteps == 0; }
    std::string description() const override { return description_; }
    void setWake(std::function<void()> wake) override { wakeSet = wakeSet || wake != nullptr; }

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
        const int done = static_cast<int>((platform().milliseconds() - workStart_) / stepMs);
        switch (work_) {
            case Work::list:
                if (done < listSteps) return true;
                listed_ = true;
                break;
            case Work::test:
                testStep = std::min(done, testSteps);
                if (done < testSteps) return true;
                testing_ = false;
                volumes_[0].testText = "OK";
                volumes_[1].testText = "bad CRC: DATA/LEVELS.DAT";
                break;
            case Work::fileId:
                if (done < fileIdSteps) return true;
                fileIdSteps = 0;
                break;
            case Work::none: break;
        }
        work_ = Work::none;
        return step(std::chrono::milliseconds(0));
    }
    bool listed() const override { return listed_; }
    void startTest() override {
        ++testsStarted;
        if (work_ == Work::fileId) work_ = Work::none;
        testing_ = true;
        testStep = 0;
    }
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
    void stop() override {
        ++stops;
        work_ = Work::none;
    }
    bool testing() const override { return testing_; }
    bool listCancelled() const override { return listCancelled_; }
    bool testCancelled() const override { return testCancelled_; }
    ListProgress listProgress() const override { return {0, 2, 500000, 1333332}; }
    TestProgress testProgress() const override {
        return {testStep * 100000, testSteps * 100000, testStep < 3 ? "GAME1.ZIP" : "GAME2.ZIP"};
    }

    std::string problem_;
    std::string description_ = "GAME v1.0 - a shoot-em-up";
    int found_ = 2;
    int listSteps = 1;
    int testSteps = 6;
    int fileIdSteps = 0;
    int stepMs = 30;
    int steps = 0;
    int cancels = 0;
    int stops = 0;
    int testsStarted = 0;
    bool wakeSet = false;
    FileId fileId_;

private:
    enum class Work { none, list, fileId, test };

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
    int64_t workStart_ = 0;
    bool listed_ = false;
    bool listCancelled_ = false;
    bool testing_ = false;
    bool testCancelled_ = false;
    int testStep = 0;
};

// What D and N handed over.
struct Taken : ReleaseAnswers {
    void takeDescription(const std::string& text) override { description = text; }
    void takeNumberOfDisks(int n) override { disks = n; }
    void showTaken() override { ++shown; }
    std::string description;
    int disks = 0;
    int shown = 0;
};

class ReleaseWindowTest : public testing::Test {
protected:
    void SetUp() override {
        installPlatform(&machine);
        startUp();
        screen->clear(0x07, '.');
    }
    void TearDown() override { installPlatform(nullptr); }

    // Each key after a pause, so the picture before it is kept.
    void keys(std::initializer_list<KeyCode> codes) {
        for (KeyCode code : codes) {
            machine.pause(500);
            machine.key(code);
        }
    }
    Rows screenRows() const {
        Rows rows;
        for (int r = 1; r <= 25; ++r) rows.push_back(utf8(machine.rowText(r)));
        return rows;
    }

    PicturePlatform machine;
    FakeRelease release;
    Taken taken;
};

// The window over the dotted screen, as the fake release fills it; `volumeTests` are the
// Test column of the first two volumes, `notice` the panel's row under the DIZ's name.
Rows windowPicture(const std::string& firstTest, const std::string& secondTest,
                   const std::string& notice) {
    auto cell = [](std::string text, std::size_t width) {
        text.resize(width, ' ');
        return text;
    };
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
    const Case cases[] = {
        {"Esc", [](PicturePlatform& m) { m.key(keyEsc); }},
        {"F3", [](PicturePlatform& m) { m.key(keyF1 + 2); }},
        {"the close mark", [](PicturePlatform& m) { m.click(4, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    release.testSteps = 50;
    machine.pause(500);
    machine.key('T');
    machine.pause(200);
    machine.key(keyEsc);
    keys({keyEsc});
    showReleaseWindow(release, taken);
    EXPECT_EQ(release.cancels, 1);
    EXPECT_EQ(machine.lastShowing("Test cancelled"), windowPicture("OK", "", "Test cancelled"));
}

TEST_F(ReleaseWindowTest, ListingTakingLongShowsProgressAndEscStopsIt) {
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
    keys({'d', 'N', keyEsc});
    showReleaseWindow(release, taken);
    EXPECT_EQ(taken.description, "GAME v1.0 - a shoot-em-up");
    EXPECT_EQ(taken.disks, 2);
    EXPECT_EQ(taken.shown, 1);
    EXPECT_EQ(machine.lastShowing("Description taken"), windowPicture("", "", "Description taken"));
    EXPECT_EQ(machine.lastShowing("Num Disks set"), windowPicture("", "", "Num Disks set to 2"));
    EXPECT_EQ(machine.bells, 0);
}

TEST_F(ReleaseWindowTest, DWithoutADizAndNWithTooManyVolumesRefuse) {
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
    for (const Case& c : {Case{99, 99, 0}, Case{100, 0, 1}, Case{1, 1, 0}}) {
        SCOPED_TRACE(c.found);
        FakeRelease fresh;
        fresh.found_ = c.found;
        Taken answers;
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
    for (const Case& c : {Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.steps);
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
        machine.click(5, 8);
        keys({keyEsc});
        showReleaseWindow(fresh, answers);
        EXPECT_EQ(answers.description, "");
        EXPECT_EQ(answers.disks, 0);
        EXPECT_EQ(fresh.testsStarted, testsAsked);
        EXPECT_EQ(fresh.cancels, 0);
        EXPECT_TRUE(machine.scriptDone());
    }
}

TEST_F(ReleaseWindowTest, ADizReadAfterTheListingFillsItsPanelWhenItIsThere) {
    release.fileIdSteps = 5;
    keys({keyEsc});
    showReleaseWindow(release, taken);
    const Rows reading = machine.lastShowing("reading FILE_ID.DIZ");
    ASSERT_NE(reading, Rows{});
    EXPECT_EQ(area(reading, 2, 14, 47, 15),
              (Rows{"reading FILE_ID.DIZ...                        ",
                    "                                              "}));
    EXPECT_EQ(machine.lastShowing("RELEASE"), windowPicture("", "", ""));

    // Esc closes at once while it is read: the worker is stopped with the window.
    FakeRelease slow;
    slow.fileIdSteps = 1000;
    machine.pause(100);
    machine.key(keyEsc);
    showReleaseWindow(slow, taken);
    EXPECT_EQ(slow.stops, 1);
    EXPECT_LT(machine.now - 3600 * 1000, 60000);
}

TEST_F(ReleaseWindowTest, AnEncryptedDizIsSaidToBe) {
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
    const Number numbers[] = {
        {0, "0"},          {999, "999"},
        {1000, "1,000"},   {1234567, "1,234,567"},
        {-1234, "-1,234"}, {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"}};
    for (const Number& c : numbers) EXPECT_EQ(groupDigits(c.n), c.text);

    startDates();
    EXPECT_EQ(dayText(dateToJulian(12, 25, 1997)), "12/25/1997");
    EXPECT_EQ(dayText(noDate), "          ");

    ReleaseVolume v;
    v.name = "A-VERY-LONG-NAME.R00";
    v.size = 5;
    v.files = 1;
    v.error = "Truncated input file";
    // A name past its column pushes the rest along; a listing's error shows until a test.
    EXPECT_EQ(volumeRow(v, 75),
              "A-VERY-LONG-NAME.R00            5      1              Truncated input file");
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
    for (const ReleaseEntry& e :
         {entry(1, "B.TXT"), entry(0, "A.TXT"), entry(5, "LOST.TXT"), entry(1, deep)})
        entries.add(e);
    const release_rows::FileRows fileRows(volumes, entries);
    std::vector<std::string> rows;
    for (int i = 1; i <= fileRows.count(); ++i) rows.push_back(fileRows.row(i));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(fileRows.row(0), "");
    EXPECT_EQ(fileRows.row(6), "");
    EXPECT_EQ(rows[0], "ONE.ZIP");
    EXPECT_EQ(rows[1].substr(0, 9), "  A.TXT  ");
    EXPECT_EQ(rows[2], "TWO.ZIP");
    EXPECT_EQ(rows[3].substr(0, 9), "  B.TXT  ");
    EXPECT_EQ(rows[4].size(), 75u);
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
    field.enter(0, 0, 0);
    field.setValue("From the DIZ");
    showTakenValue(field, true);
    // Typed, not replaced by the next key.
    field.handleEvent('!', 0, 0);
    EXPECT_EQ(field.value(), "From the DIZ!");
    EXPECT_EQ(machine.rowText(5, 10, 22), "From the DIZ!");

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
    static constexpr KeyCode f3 = keyF1 + 2;
};

TEST_F(ReleaseRunTest, AHangUpWithTheWindowOpenSavesWhatDAndNPutIn) {
    writeSet();
    platform.keys("Zed");
    keys({f3, 'd', 'n'});
    platform.signalAtEnd(SIGHUP);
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
    ASSERT_NE(box, pictures.end());
    ASSERT_NE(box, pictures.begin());
    ASSERT_NE(box + 1, pictures.end());
    EXPECT_EQ(*(box - 1), *(box + 1));
    EXPECT_NE(standardOutput().find("\r\nReview Completed by:    Zed\r\n"), std::string::npos);
}

TEST_F(ReleaseRunTest, AfterEditTheArchiveIsTheTitlesZipHere) {
    writeSet();
    ReopenedReview reopened;
    reopened.loaded.draft.zipName = "GAME1";
    reopened.loaded.isDraft = true;
    reopened.path = "GAME1.QC.save";
    keys({f3, keyEsc, keyEsc});
    EXPECT_EQ(runProgram(std::nullopt, LocaleEncoding::utf8, &reopened), 0);
    const Rows window = platform.lastShowing("RELEASE");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(window[2].substr(0, 12), "│GAME1.ZIP");
    EXPECT_EQ(window[3].substr(0, 12), "│GAME2.ZIP");
}

}  // namespace
