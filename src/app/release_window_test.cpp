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

// A release in memory: three volumes, the last one missing, and a test that takes its
// steps on the scripted clock.
class FakeRelease : public ReleaseSource {
public:
    FakeRelease() {
        volumes_ = {
            volume("GAME1.ZIP", 1234567, 2, dateToJulian(3, 4, 1997)),
            volume("GAME2.ZIP", 98765, 1, dateToJulian(3, 2, 1997)),
            missing("GAME3.ZIP"),
        };
        entries_ = {
            entry(0, "GAME.EXE", 1000000, dateToJulian(3, 4, 1997)),
            entry(0, "FILE_ID.DIZ", 321, dateToJulian(1, 2, 1996)),
            entry(1, "DATA/LEVELS.DAT", 200000, dateToJulian(3, 2, 1997)),
        };
        fileId_.entryName = "FILE_ID.DIZ";
        fileId_.volumeName = "GAME1.ZIP";
        fileId_.lines = {"GAME v1.0 - a shoot-em-up", "  with 40 levels", "", "[1/3]"};
        summary_ = {3, 1200321, dateToJulian(1, 2, 1996), dateToJulian(3, 4, 1997)};
    }

    std::string problem() const override { return problem_; }
    const std::vector<ReleaseVolume>& volumes() const override { return volumes_; }
    int volumesFound() const override { return found_; }
    const std::vector<ReleaseEntry>& entries() const override { return entries_; }
    ReleaseSummary summary() const override { return summary_; }
    const FileId& fileId() const override { return fileId_; }
    std::string description() const override { return description_; }

    bool step(std::chrono::milliseconds) override {
        ++steps;
        platform().sleepMs(stepMs);
        if (listSteps > 0) {
            --listSteps;
            return listSteps > 0 || testing_;
        }
        if (!testing_) return false;
        ++testStep;
        if (testStep < testSteps) return true;
        testing_ = false;
        volumes_[0].testText = "OK";
        volumes_[1].testText = "bad CRC: DATA/LEVELS.DAT";
        return false;
    }
    void startTest() override {
        testing_ = true;
        testStep = 0;
    }
    void cancel() override {
        ++cancels;
        listSteps = 0;
        testing_ = false;
        // A test stopped after the first volume.
        if (testStep > 0) volumes_[0].testText = "OK";
    }
    bool testing() const override { return testing_; }
    bool listCancelled() const override { return cancels > 0 && testStep == 0; }
    bool testCancelled() const override { return cancels > 0 && testStep > 0; }
    ListProgress listProgress() const override { return {0, 2}; }
    TestProgress testProgress() const override {
        return {testStep * 100000, testSteps * 100000, testStep < 3 ? "GAME1.ZIP" : "GAME2.ZIP"};
    }

    std::string problem_;
    std::string description_ = "GAME v1.0 - a shoot-em-up";
    int found_ = 2;
    int listSteps = 1;
    int testSteps = 6;
    int stepMs = 30;
    int steps = 0;
    int cancels = 0;

private:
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
    std::vector<ReleaseEntry> entries_;
    FileId fileId_;
    ReleaseSummary summary_;
    bool testing_ = false;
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
    // Six steps of 30 ms: the bar from the fourth on, in the middle of the window (the
    // picture is taken before the step's own update).
    EXPECT_EQ(area(machine.lastShowing("─ Testing ─"), 11, 11, 69, 15),
              (Rows{"┌──────────────────────── Testing ────────────────────────┐",
                    "│ GAME2.ZIP                                               │",
                    "│ █████████████████████████████████░░░░░░░░░░░░░░░░░  66% │",
                    "│ 400,000 of 600,000 bytes   Esc cancels                  │",
                    "└─────────────────────────────────────────────────────────┘"}));
    EXPECT_EQ(machine.lastShowing("Test done"),
              windowPicture("OK", "bad CRC: DATA/LEVELS.DAT", "Test done"));
    // The terminal was drawn between the steps.
    EXPECT_GE(machine.presents, release.steps);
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
    // Cancelled after 200 ms of 30 ms steps, the listing's one included.
    EXPECT_LE(release.steps, 9);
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
                    "│ ░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░   0% │",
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
    using namespace release_text;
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
    EXPECT_EQ(volumeRow(v),
              "A-VERY-LONG-NAME.R00            5      1              Truncated input file");
    v.testText = "encrypted: not tested";
    EXPECT_EQ(volumeRow(v).substr(54), "encrypted: not tested");

    ReleaseVolume missing;
    missing.name = "GAME3.ZIP";
    missing.missing = true;
    EXPECT_EQ(volumeRow(missing), "GAME3.ZIP missing");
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
    const std::vector<ReleaseEntry> entries = {entry(1, "B.TXT"), entry(0, "A.TXT"),
                                               entry(5, "LOST.TXT"), entry(1, deep)};
    const release_text::FileRows fileRows(volumes, entries);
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
    ReleaseRunTest() : ProgramRunTest("qcreview-release") {}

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
