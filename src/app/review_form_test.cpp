#include "app/review_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "app/choice_tables.h"
#include "app/review_run.h"
#include "app/test_support.h"
#include "input/key_codes.h"
#include "platform/scripted_platform.h"
#include "screen/attr.h"

// A state as a failed comparison shows it, every field named.
void PrintTo(const ReviewFormState& s, std::ostream* out) {
    const auto flags = [](const auto& array) {
        std::string set;
        for (std::size_t i = 1; i < array.size(); ++i) {
            if (array[i]) set += (set.empty() ? "" : ",") + std::to_string(i);
        }
        return "{" + set + "}";
    };
    *out << "{date \"" << s.date << "\", userName \"" << s.userName << "\", zipName \"" << s.zipName
         << "\", description \"" << s.description << "\", numberOfDisks \"" << s.numberOfDisks
         << "\", rating \"" << s.rating << "\", passed " << s.passed << ", programType "
         << s.programType << ", systems " << flags(s.systems) << ", hardware " << flags(s.hardware)
         << ", failureReason \"" << s.failureReason << "\", comments";
    for (const std::string& line : s.comments) *out << " \"" << line << "\"";
    *out << "}";
}

namespace {

using app_test::Rows;
using app_test::utf8;

// Keeps the picture the program shows when it waits for a key the script does not hold, so
// a test can see a box that unwinding takes away again.
class SnapshotPlatform : public ScriptedPlatform {
public:
    // The picture has to be taken before the base call: that call can throw ScriptExhausted, and
    // the unwinding then removes the message box the test wants to see.
    void waitForInput(int timeoutMs) override {
        if (scriptDone()) {
            waiting = true;
            for (int r = 1; r <= screenRows; ++r) picture[r - 1] = utf8(rowText(r));
            // Each cell is two bytes, the character and then its attribute. Column 3 of row 2
            // starts at byte 164, so its attribute is byte 165 and goes to attrs[82].
            for (int i = 0; i < screenCellBytes; i += 2) attrs[i / 2] = videoCells()[i + 1];
        }
        ScriptedPlatform::waitForInput(timeoutMs);
    }
    Attr attrWhenWaiting(int column, int row) const {
        return attrs[(row - 1) * screenColumns + (column - 1)];
    }
    // Stays false until the form has asked for input with the script used up. Until then picture
    // and attrs hold nothing from the screen, so tests assert this flag before they read them.
    bool waiting = false;
    // Counted from 0, unlike the screen: row 25 is picture[24].
    std::array<std::string, screenRows> picture;
    std::array<Attr, screenColumns * screenRows> attrs{};
};

// Owns the machine, the form under test and a copy of its answers. GoogleTest builds a new fixture
// for each test, so nothing carries over between tests; within a table-driven test, restart() does
// that work.
class ReviewFormTest : public testing::Test {
protected:
    void SetUp() override {
        // The platform has to be in place before startUp(), which sets up the program on whatever
        // platform is installed.
        installPlatform(&platform);
        startUp();
    }
    // The form is destroyed here, while the platform it ran on still exists.
    void TearDown() override { form.reset(); }
    // A row of a table runs on a machine of its own, started afresh, with a run of its own.
    void restart() {
        // The old form has to be gone before the platform beneath it is overwritten.
        form.reset();
        // Assigning into the same object drops the old script, screen and snapshot but keeps the
        // address that SetUp() installed, so the platform need not be installed again.
        platform = SnapshotPlatform();
        startUp();
        run = ReviewRun{};
    }

    // Builds the form as the run does and runs it on the script given so far.
    FormOutcome review(std::optional<std::string> argument = std::nullopt) {
        // Without this line the assignment below would build the new form while the old one was
        // still alive, and destroy the old one only afterwards.
        form.reset();
        form = std::make_unique<ReviewForm>(argument);
        // A fixed date keeps the expected pictures the same on every day. It must be set before
        // run(), which draws it.
        form->answers().record.date = "12/25/97";
        const FormOutcome outcome = form->run();
        // Copied after an abort as well, so a test can check that Esc collected nothing. If run()
        // throws, this line is not reached and run keeps its earlier contents.
        run = form->answers();
        return outcome;
    }
    void alt(char letter) { platform.key(altLetter(letter)); }

    // Columns count from 1 and both ends are included: row(25, 8, 36) gives 29 characters. They
    // are screen columns, cut before the conversion, so a frame character counts as one.
    std::string row(int r, int from = 1, int to = screenColumns) {
        return utf8(platform.rowText(r, from, to));
    }
    // Takes two corners, both included, column before row: rows(8, 5, 30, 12) gives eight strings
    // of 23 columns each.
    Rows rows(int x1, int y1, int x2, int y2) {
        Rows out;
        for (const std::string& r : platform.rows(x1, y1, x2, y2)) out.push_back(utf8(r));
        return out;
    }
    // Every cell of columns from..to on the row has the attribute.
    void expectAttr(int from, int to, int r, Attr attr) {
        for (int c = from; c <= to; ++c) {
            // ASSERT_EQ leaves only this helper, so a wrong span reports its first bad cell and
            // not all of them, and the calling test carries on.
            ASSERT_EQ(platform.attrAt(c, r), attr) << "column " << c << ", row " << r;
        }
    }
    // Columns from..to of a row in one attribute.
    struct Span {
        const char* what;
        // Columns from 1, both ends included, all on a single row.
        int from, to, row;
        // The high digit is the background and the low digit the text colour: 0x1E is yellow on
        // blue, 0x20 black on green.
        Attr attr;
    };
    void expectSpans(std::span<const Span> spans) {
        for (const Span& s : spans) {
            // Puts the span's name into the failure message, which would otherwise give only a
            // column and a row. A failed span does not stop the ones after it.
            SCOPED_TRACE(s.what);
            expectAttr(s.from, s.to, s.row, s.attr);
        }
    }

    // Declared before the form, so that it is destroyed after it.
    SnapshotPlatform platform;
    // Kept after review() returns, because some tests read state() from the finished or aborted
    // form.
    std::unique_ptr<ReviewForm> form;
    // The answers of the last review().
    ReviewRun run;
};

// ---- the opening screen

TEST_F(ReviewFormTest, OpeningScreen) {
    // Esc is the only event, so the form draws itself and leaves with nothing changed. F10 would
    // not do here, as it clears the screen.
    platform.key(keyEsc);
    ASSERT_EQ(review(), FormOutcome::aborted);
    // The form stays on the screen after Esc, exactly as it opened (nothing was focused
    // but the user-name field).
    EXPECT_EQ(
        rows(1, 1, 80, 25),
        (Rows{
            "    ╒══════════════ QUORVANDEL QUALITY CONTROL REVIEW form ═══════════════╕     ",
            "    │                                                                     │     ",
            "    │      User Name:                                  Date:  12/25/97    │     ",
            "    │       Zip Name:          .ZIP                                       │     ",
            "    │    Description:                                                     │     ",
            "    │      Num Disks:  1                                   HARDWARE:      │     ",
            "    │         Rating:                                      [ ] 486        │     ",
            "    │                                                      [ ] 386        │     ",
            "    │                                                      [ ] NPU        │     ",
            "    │                  PROGRAM TYPE:        SYSTEM:        [ ] 8MB        │     ",
            "    │                  ( ) APPLICATION      [ ] DOS        [ ] 4MB        │     ",
            "    │   ┌─────────┐    ( ) GAME             [ ] WINDOWS    [ ] SB         │     ",
            "    │   │(∙) Pass │    ( ) UTILITY          [ ] NT         [ ] MIDI       │     ",
            "    │   │( ) Fail │    ( ) ADD-ON           [ ] OS/2       [ ] CDROM      │     ",
            "    │   └─────────┘    ( ) DATA/TEXT        [ ] CONSOLE    [ ] TAPE       │     ",
            "    │                  (∙) OTHER            [ ] ANY        [ ] NET        │     ",
            "    │   Comments:                                                         │     ",
            "    │   ┌──────────────────────────────────────────────────┐              │     ",
            "    │   │                                                  │              │     ",
            "    │   │                                                  │      OK   ▄  │     ",
            "    │   │                                                  │     ▀▀▀▀▀▀▀  │     ",
            "    │   │                                                  │     Abort ▄  │     ",
            "    │   └──────────────────────────────────────────────────┘     ▀▀▀▀▀▀▀  │     ",
            "    ╘═════════════ Press Tab to change Fields. F10 to finish ═════════════╛     ",
            "       - ENTER YOUR VOXA USER HANDLE                                            ",
        }));
}

TEST_F(ReviewFormTest, OpeningScreenAttributes) {
    platform.key(keyEsc);
    ASSERT_EQ(review(), FormOutcome::aborted);
    // The focus shows in the colours: the label of the focused field is 0x1F and its text 0x0A,
    // while both are 0x1B elsewhere. The hot letter is 0x1E either way, so each label is split
    // into spans around it.
    const Span spans[] = {
        {"outside the frame", 1, 4, 1, 0x0C},
        {"frame left of the title", 5, 19, 1, 0x1B},
        {"title", 20, 59, 1, 0x1E},
        {"frame right of the title", 60, 75, 1, 0x1B},
        {"right of the frame", 76, 80, 1, 0x0C},
        {"frame side", 5, 5, 12, 0x1B},
        {"footer", 19, 61, 24, 0x1F},
        {"bottom border", 62, 75, 24, 0x1B},
        {"help row", 1, 80, 25, 0x0C},
        // The focused user-name field and its label.
        {"user-name label", 9, 11, 3, 0x1F},
        {"user-name hot letter", 12, 12, 3, 0x1E},
        {"user-name label rest", 13, 22, 3, 0x1F},
        {"column 23 blank", 23, 23, 3, 0x1B},
        {"user-name field", 24, 53, 3, 0x0A},
        {"date", 56, 70, 3, 0x1B},
        // Items without the focus.
        {"zip label", 9, 12, 4, 0x1B},
        {"zip hot letter", 13, 13, 4, 0x1E},
        {"zip field", 24, 35, 4, 0x1B},
        {"description hot letter", 10, 10, 5, 0x1E},
        {"description field", 24, 53, 5, 0x1B},
        {"disks hot letter", 12, 12, 6, 0x1E},
        {"disks field", 24, 25, 6, 0x1B},
        {"rating hot letter", 15, 15, 7, 0x1E},
        {"rating field", 24, 25, 7, 0x1B},
        {"pass/fail border", 9, 19, 12, 0x1B},
        {"Pass entry", 10, 13, 13, 0x1B},
        {"Pass hot letter", 14, 14, 13, 0x1E},
        {"Fail hot letter", 14, 14, 14, 0x1E},
        {"program-type title", 24, 36, 10, 0x1E},
        {"program-type entries", 24, 42, 11, 0x1B},
        {"systems title", 45, 51, 10, 0x1E},
        {"systems entries", 45, 58, 16, 0x1B},
        {"hardware title", 60, 68, 6, 0x1E},
        {"hardware entries", 60, 71, 16, 0x1B},
        {"comments title C", 9, 9, 17, 0x1E},
        {"comments title rest", 10, 18, 17, 0x1B},
        {"comments border", 9, 60, 18, 0x1B},
        {"comments interior", 10, 59, 19, 0x1B},
        // The buttons keep the default button colours, their shadows black on blue.
        {"OK face", 65, 66, 20, 0x20},
        {"OK hot letter", 67, 67, 20, 0x2E},
        {"OK face rest", 68, 71, 20, 0x20},
        {"OK shadow end", 72, 72, 20, 0x10},
        {"OK shadow below", 66, 72, 21, 0x10},
        {"Abort face", 65, 65, 22, 0x20},
        {"Abort hot letter", 66, 66, 22, 0x2E},
        {"Abort face rest", 67, 71, 22, 0x20},
        {"Abort shadow end", 72, 72, 22, 0x10},
        {"Abort shadow below", 66, 72, 23, 0x10},
    };
    expectSpans(spans);
}

TEST_F(ReviewFormTest, StartsInTheUserNameFieldWithItsHelp) {
    platform.key(keyEsc);
    ASSERT_EQ(review(), FormOutcome::aborted);
    EXPECT_EQ(row(25, 8, 36), "- ENTER YOUR VOXA USER HANDLE");
    // The field begins in column 24 and is empty, so the cursor stands on its first cell.
    EXPECT_EQ(platform.cursorColumn(), 24);
    EXPECT_EQ(platform.cursorRow(), 3);
}

// ---- moving around

TEST_F(ReviewFormTest, TabFromAbortGoesToUserNameAndShiftTabBack) {
    // Shift-Tab from the user name reaches Abort; Tab from there comes back to the user name.
    platform.key(keyShiftTab);
    // Goes forward from the last item to the first. The name typed next shows where the focus
    // landed, since only the user-name field puts it into handle.
    platform.key(keyTab);
    platform.keys("Zed");
    platform.key(keyF10);
    ASSERT_EQ(review(), FormOutcome::finished);
    EXPECT_EQ(run.record.handle, "Zed");
}

TEST_F(ReviewFormTest, ShiftTabFromUserNameFocusesAbort) {
    // The user name is the first item and Abort the last, so one step back goes round the end.
    platform.key(keyShiftTab);
    platform.key(keyEnter);  // pressing the focused Abort button
    EXPECT_EQ(review(), FormOutcome::aborted);
}

TEST_F(ReviewFormTest, AltFAndAltPFromAnywhere) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        bool passed;
    };
    const Case cases[] = {
        {"Alt-F from the user name", {altLetter('F')}, false},
        {"Alt-F from the memo", {altLetter('C'), altLetter('F')}, false},
        {"Alt-F then Alt-P from the description",
         {altLetter('F'), altLetter('D'), altLetter('P')},
         true},
        {"Alt-P from the hardware group",
         {altLetter('F'), keyShiftTab, keyShiftTab, keyShiftTab, keyShiftTab, altLetter('P')},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a new machine, so a verdict or leftover keys from one case cannot
        // help the next.
        restart();
        for (KeyCode k : c.keys) platform.key(k);
        platform.key(keyF10);
        // A failed verdict makes F10 open the dialog for the reason, which needs a key of its own;
        // without it the script would run out there. A passed verdict opens no dialog.
        if (!c.passed) platform.key(keyEnter);  // the failure dialog
        ASSERT_EQ(review(), FormOutcome::finished);
        EXPECT_EQ(run.record.passed, c.passed);
        EXPECT_EQ(run.statusText, c.passed ? "PASSED" : "FAILED");
        // Shows that the dialog appeared exactly when expected: had it not opened, its Enter would
        // still be in the script.
        EXPECT_TRUE(platform.scriptDone());
    }
}

TEST_F(ReviewFormTest, AltDReentersTheDescriptionField) {
    // Re-entering starts a fresh edit: the first character typed replaces the old text.
    alt('D');
    platform.keys("abc");
    // Sent while Description already has the focus. If this did not start a new edit, the field
    // would end up as "abcx".
    alt('D');
    platform.keys("x");
    platform.key(keyF10);
    ASSERT_EQ(review(), FormOutcome::finished);
    EXPECT_EQ(run.record.description, "x");
}

TEST_F(ReviewFormTest, AnOutOfRangeRatingIsRefusedWithAMessage) {
    alt('R');
    platform.keys("11");                      // the field is full and tries to move on
    EXPECT_THROW(review(), ScriptExhausted);  // the box waits for its OK
    // An assertion rather than an expectation, because the picture below is empty unless the form
    // was waiting.
    ASSERT_TRUE(platform.waiting);
    std::string picture;
    // The line break after each row keeps a search from matching text that runs from the end of
    // one row into the next.
    for (const std::string& r : platform.picture) picture += r + "\n";
    EXPECT_NE(picture.find(" Invalid Input! "), std::string::npos) << picture;
    EXPECT_NE(picture.find(" The number you entered is out of range. "), std::string::npos);
    EXPECT_NE(picture.find("0 - 10"), std::string::npos) << picture;
    // Unwinding took the box away and gave back what lay beneath it.
    EXPECT_EQ(row(7, 15, 25), "Rating:  11");
}

TEST_F(ReviewFormTest, IntegerFieldsKeepTheFocusUntilTheirValueFits) {
    alt('N');
    // The first key replaces the starting 1, so the field holds just 0. Added to the old text it
    // would make 10 or 01, both within 1..99, and Tab would not be refused.
    platform.keys("0");
    platform.key(keyTab);    // refused: 0 is not in 1..99
    platform.key(keyEnter);  // the message box's OK
    // The focus has stayed in Num Disks with the refused 0 still there, so it has to be erased
    // before the 7.
    platform.key(keyBackspace);
    platform.keys("7");
    alt('R');
    platform.keys("11");  // refused when the full field moves on
    platform.key(keyEnter);
    // Two digits are left from the refused 11. Erasing only one would make the next entry 19,
    // which is out of range as well.
    platform.key(keyBackspace);
    platform.key(keyBackspace);
    platform.keys("9");
    platform.key(keyF10);
    ASSERT_EQ(review(), FormOutcome::finished);
    EXPECT_EQ(run.record.numberOfDisks, 7);
    EXPECT_EQ(run.record.rating, 9);
    // Each refusal showed exactly one box: a missing box would have left its Enter to the field,
    // and an extra one would have used up keys meant for later.
    EXPECT_TRUE(platform.scriptDone());
}

TEST_F(ReviewFormTest, EscAbortsEvenFromARefusedField) {
    alt('N');
    platform.keys("0");
    // Esc leaves without the range check that Tab makes. Had it brought up the message box, that
    // box would need another key, and review() would throw instead of returning.
    platform.key(keyEsc);
    EXPECT_EQ(review(), FormOutcome::aborted);
    EXPECT_TRUE(platform.scriptDone());
}

// ---- what the finished form collects

TEST_F(ReviewFormTest, F10AtOnceCollectsTheStartingValues) {
    platform.key(keyF10);
    ASSERT_EQ(review(), FormOutcome::finished);
    ReviewRecord expected;
    expected.date = "12/25/97";
    expected.title = ".ZIP";
    expected.numberOfDisks = 1;
    expected.passed = true;
    expected.programType = "OTHER";
    EXPECT_EQ(run.record, expected);
    EXPECT_EQ(run.reportFileName, ".QC");
    EXPECT_EQ(run.statusText, "PASSED");
    // The finished form leaves a blank white-on-black screen.
    for (int y = 1; y <= screenRows; ++y) {
        EXPECT_EQ(platform.rowText(y), std::string(80, ' '));
        expectAttr(1, 80, y, 0x0F);
    }
}

TEST_F(ReviewFormTest, ArchiveArgumentFillsTheZipField) {
    struct Case {
        const char* argument;
        std::string zip;
    };
    // The name starts after the last separator of either kind, stops at the first dot, is cut to
    // eight characters and put in capitals. So abcdefghij.zip gives ABCDEFGH and game.tar.gz gives
    // GAME. An empty argument leaves the name empty.
    const Case cases[] = {
        {"c:\\files\\abcdefghij.zip", "ABCDEFGH"},
        {"game.tar.gz", "GAME"},
        {"/tmp/dl/game12.zip", "GAME12"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        restart();
        platform.key(keyF10);
        ASSERT_EQ(review(std::string(c.argument)), FormOutcome::finished);
        EXPECT_EQ(run.record.title, c.zip + ".ZIP");
        EXPECT_EQ(run.reportFileName, c.zip + ".QC");
    }
}

TEST_F(ReviewFormTest, ZipFieldShowsTheArgumentThroughItsMask) {
    platform.key(keyEsc);
    ASSERT_EQ(review("downloads/game.zip"), FormOutcome::aborted);
    // On the screen the name is padded to eight columns before the fixed ".ZIP". The padding is
    // for show only: the record gets "GAME.ZIP" with no spaces.
    EXPECT_EQ(row(4, 24, 35), "GAME    .ZIP");
}

TEST_F(ReviewFormTest, EveryAnswerIsCollected) {
    platform.keys("Zed");
    platform.key(keyTab);
    platform.keys("game12");  // upper-cased by the mask
    platform.key(keyTab);
    platform.keys("A fine game");
    platform.key(keyTab);
    // No Tab may follow: the second digit has already moved the focus, and a Tab would skip the
    // rating.
    platform.keys("12");  // full: moves on to the rating
    // A single digit does not fill the two-character field, so this one needs the Tab after it.
    platform.keys("8");
    platform.key(keyTab);    // pass/fail: Pass stays
    platform.key(keyTab);    // program type
    platform.key(keyDown);   // from OTHER round to APPLICATION
    platform.key(keyDown);   // GAME
    platform.key(keyTab);    // systems: the cursor starts on DOS
    platform.key(keySpace);  // DOS
    // Three steps down from DOS pass WINDOWS and NT and stop on OS/2, the fourth entry. Moving the
    // cursor in this group marks nothing; Space does that.
    platform.key(keyDown);
    platform.key(keyDown);
    platform.key(keyDown);
    platform.key(keySpace);  // OS/2
    platform.key(keyTab);    // hardware
    // Five steps from 486, the first entry, reach SB, the sixth, which is why hardware[6] is
    // checked below.
    platform.key(keyDown);
    platform.key(keyDown);
    platform.key(keyDown);
    platform.key(keyDown);
    platform.key(keyDown);
    platform.key(keySpace);  // SB
    platform.key(keyTab);    // comments
    platform.keys("Plays well.");
    platform.key(keyF10);
    ASSERT_EQ(review(), FormOutcome::finished);
    const ReviewRecord& r = run.record;
    EXPECT_EQ(r.handle, "Zed");
    EXPECT_EQ(r.title, "GAME12.ZIP");
    EXPECT_EQ(run.reportFileName, "GAME12.QC");
    EXPECT_EQ(r.description, "A fine game");
    EXPECT_EQ(r.numberOfDisks, 12);
    EXPECT_EQ(r.rating, 8);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.programType, "GAME");
    EXPECT_TRUE(r.systems[1]);
    EXPECT_TRUE(r.systems[4]);
    // Together with the two checks above, this shows that no other system was marked along the
    // way.
    EXPECT_EQ(std::count(r.systems.begin(), r.systems.end(), true), 2);
    EXPECT_TRUE(r.hardware[6]);
    EXPECT_EQ(std::count(r.hardware.begin(), r.hardware.end(), true), 1);
    EXPECT_EQ(r.commentLine(1), "Plays well.");
    EXPECT_TRUE(platform.scriptDone());
}

TEST_F(ReviewFormTest, ClicksCheckEntries) {
    // The column is that of the entry's opening bracket, as in the opening picture.
    platform.click(10, 14);  // Fail
    platform.click(24, 12);  // GAME
    platform.click(45, 11);  // DOS
    platform.click(60, 16);  // NET
    // Clicks close together can count as a double click; the pause makes the click on OK stand by
    // itself.
    platform.pause(1000);
    platform.click(66, 20);  // OK
    platform.key(keyEnter);  // the failure dialog
    ASSERT_EQ(review(), FormOutcome::finished);
    EXPECT_FALSE(run.record.passed);
    EXPECT_EQ(run.record.programType, "GAME");
    EXPECT_TRUE(run.record.systems[1]);
    // NET is the tenth and last entry of the hardware list.
    EXPECT_TRUE(run.record.hardware[10]);
}

TEST_F(ReviewFormTest, LongDescriptionIsCutTo40) {
    alt('D');
    // The field takes the first 40 and drops the other five; it neither scrolls nor replaces
    // earlier text.
    platform.keys(std::string(45, 'd'));
    platform.key(keyF10);
    ASSERT_EQ(review(), FormOutcome::finished);
    EXPECT_EQ(run.record.description, std::string(40, 'd'));
}

TEST_F(ReviewFormTest, APasteIntoAFullFieldCostsNoMoreThanOneSound) {
    // 340 characters at once into the 40 of Description: 300 refused, then Tab, then a digit
    // that only the next field (Num Disks) takes.
    alt('D');
    std::string pasted;
    // A repeating alphabet shows which part was kept, where one repeated letter would not. The 40
    // characters kept run from a to z and then from a to n.
    for (int i = 0; i < 340; ++i) pasted += static_cast<char>('a' + i % 26);
    platform.keys(pasted);
    platform.key(keyTab);
    // Also shows that Description does not move on by itself when full: if it did, the Tab would
    // lead on to the rating and the 7 would land there.
    platform.keys("7");
    platform.key(keyF10);
    const int64_t start = platform.now;
    ASSERT_EQ(review(), FormOutcome::finished);
    // Measured on the platform's own clock, so the speed of the test machine plays no part. A wait
    // for each of the 300 refused characters would go far beyond the limit.
    EXPECT_LE(platform.now - start, 100) << "at most one beep's wait on the clock";
    EXPECT_EQ(platform.bells, 1);
    EXPECT_EQ(run.record.description, pasted.substr(0, 40));
    EXPECT_EQ(run.record.numberOfDisks, 7) << "Tab was acted on";
}

TEST_F(ReviewFormTest, EveryCharacterKeyEndsTheFirstKeyState) {
    // Back in User Name the first key replaces "abc"; the no-break space (255) is that
    // first key, so the b after it is typed after it rather than replacing it.
    platform.keys("abc");
    platform.key(keyTab);
    platform.key(keyShiftTab);
    platform.key(0xFF);
    platform.keys("b");
    platform.key(keyF10);
    ASSERT_EQ(review(), FormOutcome::finished);
    EXPECT_EQ(run.record.handle,
              "\xFF"
              "b");
}

// ---- F1: the keys

// The screen and the cursor where the script ran out, after the keys given.
struct Picture {
    std::array<std::string, screenRows> rows;
    int cursorColumn, cursorRow, cursorTop, cursorBottom;
    bool operator==(const Picture&) const = default;
};

TEST_F(ReviewFormTest, F1ShowsTheKeysAndLeavesTheFormAsItWas) {
    struct Case {
        const char* name;
        std::vector<KeyCode> toItem;
        const char* itemKey;  // a text only this item's list has
    };
    const Case cases[] = {
        {"User Name", {}, "the first replaces the text"},
        {"Zip Name", {altLetter('Z')}, "as the mask takes them"},
        {"Description", {altLetter('D')}, "the first replaces the text"},
        {"Num Disks", {altLetter('N')}, "a full field moves on"},
        {"Rating", {altLetter('R')}, "a full field moves on"},
        {"Pass/Fail", {altLetter('R'), keyTab}, "move the check"},
        {"PROGRAM TYPE", {altLetter('P'), keyTab}, "move the check"},
        {"SYSTEM", {altLetter('P'), keyTab, keyTab}, "check or uncheck"},
        {"HARDWARE", {altLetter('P'), keyTab, keyTab, keyTab}, "check or uncheck"},
        {"Comments", {altLetter('C')}, "end the paragraph"},
        {"OK", {altLetter('C'), keyTab}, "press the button"},
        {"Abort", {altLetter('C'), keyTab, keyTab}, "press the button"},
    };
    const auto pictureAfter = [&](const std::vector<KeyCode>& keys) {
        restart();
        for (KeyCode key : keys) platform.key(key);
        EXPECT_THROW(review(), ScriptExhausted);
        return Picture{platform.picture, platform.cursorColumn(), platform.cursorRow(),
                       platform.cursorTop(), platform.cursorBottom()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KeyCode> keys = c.toItem;
        for (KeyCode key : {KeyCode{'Z'}, KeyCode{'e'}}) keys.push_back(key);
        const Picture before = pictureAfter(keys);

        keys.push_back(keyF1);
        const Picture shown = pictureAfter(keys);
        const auto shows = [&](const std::string& text) {
            return std::any_of(shown.rows.begin(), shown.rows.end(), [&](const std::string& r) {
                return r.find(text) != std::string::npos;
            });
        };
        EXPECT_TRUE(shows(" Keys ")) << "the box's title";
        EXPECT_TRUE(shows(c.itemKey));
        // And no other kind of item's keys.
        for (const Case& other : cases) {
            if (std::string_view(other.itemKey) != c.itemKey) {
                EXPECT_FALSE(shows(other.itemKey)) << other.itemKey;
            }
        }
        for (const char* formKey :
             {"Tab, Shift-Tab", "Alt + letter", "press OK (finish), Abort (abandon)", "F10", "Esc",
              "F3", "Ctrl-F5"}) {
            EXPECT_TRUE(shows(formKey)) << formKey;
        }
        EXPECT_EQ(shown.rows[24], before.rows[24]) << "the help line keeps its text";

        // Esc closes the box, and so does F1 again: the screen, the cursor and its shape
        // are as they were.
        for (KeyCode close : {keyEsc, keyF1}) {
            std::vector<KeyCode> closed = keys;
            closed.push_back(close);
            EXPECT_EQ(pictureAfter(closed), before) << "closed with " << close;
        }
    }
}

TEST_F(ReviewFormTest, AfterF1TheFieldGoesOnWhereItWas) {
    // Not entered again: the first key state is over, so "d" is typed after "Ze".
    platform.keys("Ze");
    platform.key(keyF1);
    platform.key(keyEsc);
    platform.keys("d");
    platform.key(keyF10);
    ASSERT_EQ(review(), FormOutcome::finished);
    EXPECT_EQ(run.record.handle, "Zed");
    EXPECT_EQ(platform.bells, 0);
}

TEST_F(ReviewFormTest, CommentsAreRewrappedIntoTheRecord) {
    alt('C');
    // The box is 50 columns wide. The words up to "ten " take 49 characters and "eleven" would
    // bring the line to 55, so the break falls before it.
    platform.keys("one two three four five six seven eight nine ten eleven twelve");
    platform.key(keyF10);
    ASSERT_EQ(review(), FormOutcome::finished);
    // Every wrapped line but a paragraph's last keeps the space it was broken at.
    EXPECT_EQ(run.record.commentLine(1), "one two three four five six seven eight nine ten ");
    EXPECT_EQ(run.record.commentLine(2), "eleven twelve");
    EXPECT_EQ(run.record.commentLine(3), "");
}

// ---- the items' state, read and filled in

// A state with something in every item, none of it the starting value.
ReviewFormState filledState() {
    ReviewFormState s;
    s.userName = "Zed";
    s.zipName = "GAME12";
    s.description = "A fine game";
    s.numberOfDisks = "12";
    s.rating = std::string(1, '8');  // not = "8": a GCC 12 -O3 false -Wrestrict alarm
    s.passed = false;
    s.programType = 2;
    s.systems[1] = s.systems[4] = true;
    s.hardware[6] = s.hardware[10] = true;
    s.comments[0] = "Plays well.";
    s.comments[2] = "Third line";
    return s;
}

TEST_F(ReviewFormTest, TheStateReadsWhatWasTyped) {
    platform.keys("Zed");
    alt('N');
    platform.keys("12");
    // Chooses Fail and also moves the focus to that group, so the two Tabs lead past the program
    // type to the systems.
    alt('F');
    platform.key(keyTab);
    platform.key(keyTab);
    platform.key(keySpace);  // DOS
    alt('C');
    platform.keys("Plays well.");  // still on the line being edited
    platform.key(keyEsc);
    ASSERT_EQ(review("dl/game12.zip"), FormOutcome::aborted);
    // The items keep their contents after Esc, although none of them was collected into the
    // record.
    const ReviewFormState s = form->state();
    EXPECT_EQ(s.userName, "Zed");
    EXPECT_EQ(s.zipName, "GAME12");
    EXPECT_EQ(s.description, "");
    EXPECT_EQ(s.numberOfDisks, "12");
    EXPECT_EQ(s.rating, "");  // as it starts: empty, counted as 0
    EXPECT_FALSE(s.passed);
    EXPECT_EQ(s.programType, 6);  // OTHER, as it starts
    EXPECT_TRUE(s.systems[1]);
    EXPECT_EQ(std::count(s.systems.begin(), s.systems.end(), true), 1);
    EXPECT_EQ(std::count(s.hardware.begin(), s.hardware.end(), true), 0);
    EXPECT_EQ(s.failureReason, "");
    EXPECT_EQ(s.comments[0], "Plays well.");
    EXPECT_EQ(s.comments[1], "");
}

TEST_F(ReviewFormTest, AFilledInFormShowsAndReportsTheState) {
    form = std::make_unique<ReviewForm>(std::string("other.zip"));
    form->answers().record.date = "12/25/97";
    form->fillIn(filledState());
    platform.key(keyF10);
    platform.key(keyEnter);  // the failure dialog: the last reason
    ASSERT_EQ(form->run(), FormOutcome::finished);
    ReviewRecord expected;
    expected.handle = "Zed";
    expected.date = "12/25/97";
    expected.title = "GAME12.ZIP";
    expected.description = "A fine game";
    expected.numberOfDisks = 12;
    expected.rating = 8;
    expected.passed = false;
    expected.reason = "JUSTLAME";
    expected.programType = choiceName(programTypeNames, 2);
    expected.systems[1] = expected.systems[4] = true;
    expected.hardware[6] = expected.hardware[10] = true;
    expected.setCommentLine(1, "Plays well.");
    expected.setCommentLine(3, "Third line");
    EXPECT_EQ(form->answers().record, expected);
    EXPECT_TRUE(platform.scriptDone());

    // Read back, the state is what was filled in (the reason now answered).
    ReviewFormState expectedState = filledState();
    expectedState.failureReason = "JUSTLAME";
    expectedState.date = "12/25/97";
    EXPECT_EQ(form->state(), expectedState);
}

TEST_F(ReviewFormTest, TheFilledInFormShowsTheState) {
    form = std::make_unique<ReviewForm>(std::nullopt);
    form->answers().record.date = "12/25/97";
    form->fillIn(filledState());
    // Leaves the picture on the screen for the checks below.
    platform.key(keyEsc);
    ASSERT_EQ(form->run(), FormOutcome::aborted);
    EXPECT_EQ(row(3, 24, 26), "Zed");
    EXPECT_EQ(row(4, 24, 35), "GAME12  .ZIP");
    EXPECT_EQ(row(6, 24, 25), "12");
}

// A reopened review's numbers were never checked: every way of finishing checks them all,
// and the first one out of range takes the focus and refuses to go, as if it were left.
TEST_F(ReviewFormTest, FinishingChecksEveryNumberOfAFilledInForm) {
    enum class Finish { f10, altO, clickOk, enterOnOk };
    struct Case {
        const char* name;
        std::string disks;
        std::string rating;
        Finish finish;
        const char* help;  // of the field that takes the focus
        const char* range;
        int disksAfter, ratingAfter;  // once "5" is typed over the refused text
        bool ratingNext = false;      // refused in its turn, then typed over with "10"
    };
    const char* disksHelp = "- ENTER THE TOTAL NUMBER OF FILES";
    const char* ratingHelp = "- RATE THIS RELEASE ON A SCALE OF 0-10";
    const Case cases[] = {
        {"rating 12, F10", "3", "12", Finish::f10, ratingHelp, "0 - 10", 3, 5},
        {"rating -1, Alt-O", "3", "-1", Finish::altO, ratingHelp, "0 - 10", 3, 5},
        {"no disks, a click on OK", "", "8", Finish::clickOk, disksHelp, "1 - 99", 5, 8},
        {"disks +-, Enter on OK", "+-", "8", Finish::enterOnOk, disksHelp, "1 - 99", 5, 8},
        {"disks -5 before rating 12: the first one", "-5", "12", Finish::f10, disksHelp, "1 - 99",
         5, 10, true},
        {"0 disks, F10", "0", "8", Finish::f10, disksHelp, "1 - 99", 5, 8},
    };
    const auto finish = [&](Finish how) {
        switch (how) {
            case Finish::f10: platform.key(keyF10); break;
            case Finish::altO: alt('O'); break;
            case Finish::clickOk: platform.click(66, 20); break;
            case Finish::enterOnOk:
                platform.key(keyShiftTab);  // Abort
                platform.key(keyShiftTab);  // OK
                platform.key(keyEnter);
                break;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewFormState state = filledState();
        state.passed = true;
        state.numberOfDisks = c.disks;
        state.rating = c.rating;

        // Finishing stops at the box, the field focused beneath it.
        restart();
        form = std::make_unique<ReviewForm>(std::nullopt);
        form->fillIn(state);
        finish(c.finish);
        EXPECT_THROW(form->run(), ScriptExhausted);
        ASSERT_TRUE(platform.waiting);
        std::string picture;
        for (const std::string& r : platform.picture) picture += r + "\n";
        EXPECT_NE(picture.find(" Invalid Input! "), std::string::npos) << picture;
        EXPECT_NE(picture.find(c.range), std::string::npos) << picture;
        EXPECT_EQ(platform.picture[24].find(c.help), 7u) << picture;

        // The box's OK, a number typed over the refused text, and the form finishes.
        restart();
        form = std::make_unique<ReviewForm>(std::nullopt);
        form->fillIn(state);
        finish(c.finish);
        platform.key(keyEnter);
        platform.keys("5");
        if (c.ratingNext) {
            finish(c.finish);
            platform.key(keyEnter);
            platform.keys("10");
        }
        platform.key(keyF10);
        ASSERT_EQ(form->run(), FormOutcome::finished);
        EXPECT_EQ(form->answers().record.numberOfDisks, c.disksAfter);
        EXPECT_EQ(form->answers().record.rating, c.ratingAfter);
        EXPECT_TRUE(platform.scriptDone());
    }
}

// ---- the wheel over what takes no wheel

// One notch of the wheel and what comes after it: Tab, F10 or a click on a field.
struct AfterTheWheel {
    const char* name;
    std::vector<KeyCode> keys;  // keyLeftClick: a click on the Description field
};
const AfterTheWheel afterTheWheel[] = {
    {"Tab", {keyTab, keyF10}},
    {"F10", {keyF10}},
    {"a click", {keyLeftClick, keyF10}},
};

// Scripts the keys; a click lands on the Description field, far from any other click.
void follow(ScriptedPlatform& platform, const std::vector<KeyCode>& keys) {
    for (const KeyCode key : keys) {
        if (key == keyLeftClick) {
            platform.pause(1000);
            platform.click(30, 5);
            platform.pause(1000);
        } else {
            platform.key(key);
        }
    }
}

TEST_F(ReviewFormTest, TheWheelOverAButtonOrAGroupChangesNothingNowOrLater) {
    struct Over {
        const char* name;
        int column;
        int row;
    };
    const Over overs[] = {
        {"OK", 66, 20},     {"Abort", 67, 22},    {"Abort's shadow", 68, 23},
        {"Pass", 10, 13},   {"Fail", 10, 14},     {"PROGRAM TYPE", 24, 12},
        {"SYSTEM", 45, 11}, {"HARDWARE", 60, 16}, {"HARDWARE's title", 60, 6},
    };
    for (const Over& over : overs) {
        for (const AfterTheWheel& after : afterTheWheel) {
            for (const int notches : {1, -1}) {
                SCOPED_TRACE(std::string(over.name) + ", then " + after.name + ", notches " +
                             std::to_string(notches));
                restart();
                platform.keys("Zed");
                platform.pause(1000);  // a waiting turn of the wheel would be read first
                platform.wheel(over.column, over.row, notches);
                follow(platform, after.keys);
                ASSERT_EQ(review("game.zip"), FormOutcome::finished);
                EXPECT_EQ(run.record.handle, "Zed");
                EXPECT_TRUE(run.record.passed);
                EXPECT_EQ(run.record.programType, "OTHER");
                EXPECT_EQ(std::count(run.record.systems.begin(), run.record.systems.end(), true),
                          0);
                EXPECT_EQ(std::count(run.record.hardware.begin(), run.record.hardware.end(), true),
                          0);
                EXPECT_EQ(run.reportFileName, "GAME.QC");
                EXPECT_TRUE(platform.scriptDone());
            }
        }
    }
}

TEST_F(ReviewFormTest, TheWheelOverTheFailureDialogOrTheFormBehindItChangesNothing) {
    struct Over {
        const char* name;
        int column;
        int row;
    };
    const Over overs[] = {
        {"a reason", 14, 8},
        {"the dialog's border", 8, 9},
        {"the form's Abort", 67, 22},
        {"the form's OK", 66, 20},
    };
    for (const Over& over : overs) {
        for (const AfterTheWheel& after : afterTheWheel) {
            SCOPED_TRACE(std::string(over.name) + ", then " + after.name);
            restart();
            platform.keys("Zed");
            alt('F');
            platform.key(keyF10);
            platform.pause(1000);  // the dialog is up
            platform.wheel(over.column, over.row, 1);
            platform.pause(1000);
            // In the dialog Tab and F10 do nothing, a click on FAKE chooses it, Enter ends it.
            const bool clicks = after.keys.front() == keyLeftClick;
            if (clicks) {
                platform.click(14, 7);  // FAKE
                platform.pause(1000);
            } else {
                platform.key(after.keys.front());
            }
            platform.key(keyEnter);
            ASSERT_EQ(review("game.zip"), FormOutcome::finished);
            EXPECT_FALSE(run.record.passed);
            EXPECT_EQ(run.record.reason, clicks ? "FAKE" : "JUSTLAME");
            EXPECT_EQ(run.record.handle, "Zed");
            EXPECT_TRUE(platform.scriptDone());
        }
    }
}

TEST_F(ReviewFormTest, TheWheelOverAMessageBoxChangesNothing) {
    struct Over {
        const char* name;
        int column;
        int row;
    };
    const Over overs[] = {
        {"the box's OK", 38, 14},
        {"the box's text", 30, 9},
        {"the form's Abort beside it", 67, 22},
    };
    for (const Over& over : overs) {
        for (const AfterTheWheel& after : afterTheWheel) {
            SCOPED_TRACE(std::string(over.name) + ", then " + after.name);
            restart();
            alt('R');
            platform.keys("99");  // out of range: the "Invalid Input!" box
            platform.pause(1000);
            platform.wheel(over.column, over.row, 1);
            platform.pause(1000);
            // Tab and F10 leave the box open; so does a click on its text.
            if (after.keys.front() == keyLeftClick) {
                platform.click(30, 9);
                platform.pause(1000);
            } else {
                platform.key(after.keys.front());
            }
            platform.key(keyEnter);  // closes the box; the rating keeps the focus
            platform.key(keyBackspace);
            platform.key(keyBackspace);
            platform.keys("7");
            platform.key(keyF10);
            ASSERT_EQ(review(), FormOutcome::finished);
            EXPECT_EQ(run.record.rating, 7);
            EXPECT_TRUE(platform.scriptDone());
        }
    }
}

// ---- the failure dialog

TEST_F(ReviewFormTest, FailureDialogAnswers) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        std::string reason;
    };
    // The cursor starts on JUSTLAME, the last of six entries. One Down goes round to OLDWAREZ, a
    // second reaches FAKE, and one Up gives FOREIGN. Esc does not cancel the dialog: it accepts
    // the current entry, and the form still finishes.
    const Case cases[] = {
        {"ended at once", {keyEnter}, "JUSTLAME"},
        {"ended at once with Esc", {keyEsc}, "JUSTLAME"},
        {"one Down", {keyDown, keyEnter}, "OLDWAREZ"},
        {"one Up", {keyUp, keyEnter}, "FOREIGN"},
        {"two Down", {keyDown, keyDown, keyEnter}, "FAKE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        platform.key(altLetter('F'));
        platform.key(keyF10);
        for (KeyCode k : c.keys) platform.key(k);
        ASSERT_EQ(review(), FormOutcome::finished);
        EXPECT_FALSE(run.record.passed);
        EXPECT_EQ(run.record.reason, c.reason);
        EXPECT_TRUE(platform.scriptDone());
    }
}

TEST_F(ReviewFormTest, APasteIntoTheFailureDialogOrAMessageBoxIsDropped) {
    // The dialog: a pasted line break ends nothing and a pasted space checks nothing; the
    // Down typed after it still moves.
    platform.key(altLetter('F'));
    platform.key(keyF10);
    platform.paste(" \r\n\t ");
    platform.key(keyDown);
    platform.key(keyEnter);
    ASSERT_EQ(review(), FormOutcome::finished);
    EXPECT_EQ(run.record.reason, "OLDWAREZ");
    EXPECT_EQ(platform.bells, 1);

    // The "Invalid Input!" box: a pasted Enter does not close it, the Enter typed does.
    restart();
    platform.key(altLetter('R'));
    platform.keys("99");  // full, the field moves on: the box says why it cannot
    platform.paste("\r0\r");
    platform.key(keyEnter);
    platform.key(keyBackspace);
    platform.key(keyBackspace);
    platform.keys("7");
    platform.key(keyF10);
    ASSERT_EQ(review(), FormOutcome::finished);
    EXPECT_EQ(run.record.rating, 7);
    EXPECT_TRUE(platform.scriptDone());
}

TEST_F(ReviewFormTest, FailureDialogPicture) {
    alt('F');
    platform.key(keyF10);
    EXPECT_THROW(review(), ScriptExhausted);  // the dialog waits for a key
    ASSERT_TRUE(platform.waiting);
    // Read from the live screen and not from the stored picture: unlike the message box, this
    // dialog is still there after the exception.
    EXPECT_EQ(rows(8, 5, 30, 12), (Rows{
                                      "╔═FAILED WAREZ REPORT═╗",
                                      "║ ( ) OLDWAREZ        ║",
                                      "║ ( ) FAKE            ║",
                                      "║ ( ) INCOMPLETE      ║",
                                      "║ ( ) SHAREWARE       ║",
                                      "║ ( ) FOREIGN         ║",
                                      "║ ( ) JUSTLAME        ║",
                                      "╚═════════════════════╝",
                                  }));
    EXPECT_EQ(row(25, 8, 32), "SELECT REASON FOR FAILURE");
    // The dialog is red on grey with black entries, and the entry under the cursor is white. Its
    // shadow is two columns wide on the right and one row deep below, where it starts two columns
    // in from the box's left edge.
    const Span spans[] = {
        {"top border and title", 8, 30, 5, 0x74},
        {"left border", 8, 9, 6, 0x74},
        {"an entry", 10, 24, 6, 0x70},
        {"right of the entries", 25, 30, 6, 0x74},
        {"the cursor's entry, the last", 10, 24, 11, 0x7F},
        {"bottom border", 8, 30, 12, 0x74},
        {"shadow on the right", 31, 32, 6, 0x07},
        {"shadow below", 10, 32, 13, 0x07},
        {"the form left of the box", 7, 7, 6, 0x1B},
    };
    expectSpans(spans);
}

// ---- Esc

TEST_F(ReviewFormTest, EscLeavesTheFormWithoutReadingAnyItem) {
    platform.keys("Zed");
    alt('F');
    platform.key(keyEsc);
    ASSERT_EQ(review("game.zip"), FormOutcome::aborted);
    EXPECT_EQ(run.record.handle, "");
    EXPECT_EQ(run.record.title, "");
    EXPECT_EQ(run.reportFileName, "");
    EXPECT_FALSE(run.record.passed);
    // With Fail chosen, passed would be false after a finished form too. The empty status text is
    // what shows that nothing was collected, since finishing sets it to PASSED or FAILED.
    EXPECT_EQ(run.statusText, "");
    EXPECT_EQ(row(3, 24, 26), "Zed");  // still on the screen
}

TEST_F(ReviewFormTest, AbortButtonAborts) {
    // The click falls on the button's face, columns 65 to 71 of row 22, and ends the form with no
    // key in the script.
    platform.click(66, 22);
    EXPECT_EQ(review(), FormOutcome::aborted);
}

}  // namespace
