/*
 * Checks that reports and drafts survive writing and reading, and that a faulty file is refused
 * with its line and reason. Seeded random answers go through writeReport or draftText into
 * parseReview and are compared with what went in: drafts as whole form states, reports as records,
 * since a report drops empty comment lines and a failed review's rating. Hand-made cases change
 * one good report through small line helpers, so a refusal can be pinned to the changed line. A
 * fixture with a scratch folder covers loadReview and saveDraft on real files, and the last tests
 * cover paragraph spacing and file names.
 */
#include "app/review_draft.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/choice_tables.h"
#include "app/report_layout.h"
#include "app/review_report.h"
#include "app/test_support.h"
#include "util/strings.h"

namespace {

namespace fs = std::filesystem;

// Random answers of every shape the form can hold, from a fixed seed so a failure repeats.
class Answers : public app_test::RandomAnswers {
public:
    using RandomAnswers::RandomAnswers;

    // Days run up to 31 whatever the month, so a date such as 02/31/07 can come up, and the round
    // trips need the reader to take it.
    std::string date() {
        char text[16];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", between(1, 12), between(1, 31),
                      between(0, 99));
        return text;
    }

    // Memo lines: empty ones anywhere, full ones, spaces at the ends.
    std::array<std::string, commentLineCount> comments() {
        std::array<std::string, commentLineCount> lines;
        // About half the lines are empty, so gaps fall before, between and after lines with text;
        // a draft has to keep the first two kinds, a report drops them.
        for (std::string& line : lines) line = coin() ? std::string() : text(commentLineWidth);
        return lines;
    }

    // Covers states a finished review could not have: numbers stay as the field's text, and the
    // failure reason is drawn apart from the status, so a passed draft may carry one.
    ReviewFormState draft() {
        ReviewFormState d;
        d.date = date();
        d.userName = text(userNameLength);
        // Capitals only, because a name in small letters comes back in capitals and the comparison
        // of states would fail.
        d.zipName = text(zipNameLength, {.upperCaseOnly = true});
        d.description = text(descriptionLength);
        d.numberOfDisks = numberText();
        d.rating = numberText();
        d.passed = coin();
        d.programType = between(1, static_cast<int>(programTypeNames.size()));
        for (int i = 1; i <= systemCount; ++i) d.systems[i] = coin();
        for (int i = 1; i <= hardwareCount; ++i) d.hardware[i] = coin();
        if (coin()) d.failureReason = choiceName(failureReasons, between(1, 6));
        d.comments = comments();
        return d;
    }

    // A finished review as the form collects it: numbers in range, a reason when failed.
    ReviewRun run() {
        ReviewRun run;
        ReviewRecord& r = run.record;
        r.handle = text(userNameLength);
        r.date = date();
        r.title = text(zipNameLength, {.upperCaseOnly = true}) + ".ZIP";
        r.description = text(descriptionLength);
        r.numberOfDisks = static_cast<int16_t>(between(1, 99));
        // Drawn for a failed review too, although its report leaves the rating out; the test that
        // compares records allows for this.
        r.rating = static_cast<int16_t>(between(0, 10));
        r.passed = coin();
        if (!r.passed) r.reason = choiceName(failureReasons, between(1, 6));
        for (int i = 1; i <= systemCount; ++i) r.systems[i] = coin();
        for (int i = 1; i <= hardwareCount; ++i) r.hardware[i] = coin();
        r.programType = choiceName(programTypeNames, between(1, 6));
        const auto lines = comments();
        for (int i = 1; i <= commentLineCount; ++i) r.setCommentLine(i, lines[i - 1]);
        run.statusText = statusText(r.passed);
        return run;
    }
};

std::string reportOf(const ReviewRun& run) {
    StringReportStream stream;
    writeReport(run, stream);
    return stream.text;
}

// The record the form gives for these answers once it is finished (its collection step).
ReviewRun runOf(const ReviewFormState& d) {
    ReviewRun run;
    ReviewRecord& r = run.record;
    r.handle = d.userName;
    r.date = d.date;
    r.title = d.zipName + ".ZIP";
    r.description = d.description;
    r.numberOfDisks = static_cast<int16_t>(strToInt(d.numberOfDisks));
    r.rating = static_cast<int16_t>(strToInt(d.rating));
    r.passed = d.passed;
    // A state can hold a reason while its status is passed; the record takes the reason only for a
    // failed review, or the two would disagree.
    if (!d.passed) r.reason = d.failureReason;
    r.systems = d.systems;
    r.hardware = d.hardware;
    r.programType = choiceName(programTypeNames, d.programType);
    for (int i = 1; i <= commentLineCount; ++i) r.setCommentLine(i, d.comments[i - 1]);
    run.statusText = statusText(r.passed);
    return run;
}

// Order is kept but position is not, so two records give the same list when they differ just in
// where their empty lines lie: "a", "", "b" and "a", "b" are equal here.
std::vector<std::string> nonEmptyLines(const ReviewRecord& r) {
    std::vector<std::string> lines;
    for (int i = 1; i <= commentLineCount; ++i) {
        if (!r.commentLine(i).empty()) lines.push_back(r.commentLine(i));
    }
    return lines;
}

TEST(ReviewFormStateTest, AReportLoadsAsTheSameRecord) {
    Answers answers(14);
    for (int round = 0; round < 3000; ++round) {
        const ReviewRun run = answers.run();
        const std::string report = reportOf(run);
        // Text that happens to be well-formed UTF-8 is read as UTF-8: rows of its own.
        if (readsAsUtf8(report)) continue;
        SCOPED_TRACE(report);
        LoadedReview loaded;
        ReviewFileError error;
        ASSERT_TRUE(parseReview(report, loaded, error)) << error.line << ": " << error.what;
        EXPECT_FALSE(loaded.isDraft);
        const ReviewRun back = runOf(loaded.draft);
        const ReviewRecord& a = run.record;
        const ReviewRecord& b = back.record;
        EXPECT_EQ(b.handle, a.handle);
        EXPECT_EQ(b.date, a.date);
        EXPECT_EQ(b.title, a.title);
        EXPECT_EQ(b.description, a.description);
        EXPECT_EQ(b.numberOfDisks, a.numberOfDisks);
        EXPECT_EQ(b.passed, a.passed);
        EXPECT_EQ(b.reason, a.reason);
        EXPECT_EQ(b.systems, a.systems);
        EXPECT_EQ(b.hardware, a.hardware);
        EXPECT_EQ(b.programType, a.programType);
        // A failed report holds no rating: the field comes back empty, as on a fresh form.
        if (a.passed) {
            EXPECT_EQ(b.rating, a.rating);
        } else {
            EXPECT_EQ(loaded.draft.rating, "");
        }
        // The report leaves out empty comment lines; the others come back in order.
        EXPECT_EQ(nonEmptyLines(b), nonEmptyLines(a));
        // The loaded lines are packed to the front: with three lines of text, indices 3 and 4 must
        // be empty.
        for (std::size_t i = nonEmptyLines(a).size(); i < commentLineCount; ++i)
            EXPECT_EQ(loaded.draft.comments[i], "");
        // Writing the loaded record again must give the same bytes, which also catches a
        // difference that the comparisons of single fields above do not look for.
        EXPECT_EQ(reportOf(back), report);
    }
}

TEST(ReviewFormStateTest, ADraftLoadsAsTheSameFormState) {
    Answers answers(1414);
    for (int round = 0; round < 3000; ++round) {
        const ReviewFormState draft = answers.draft();
        const std::string text = draftText(draft);
        // Text that happens to be well-formed UTF-8 is read as UTF-8: rows of its own.
        if (readsAsUtf8(text)) continue;
        SCOPED_TRACE(text);
        LoadedReview loaded;
        ReviewFileError error;
        ASSERT_TRUE(parseReview(text, loaded, error)) << error.line << ": " << error.what;
        EXPECT_TRUE(loaded.isDraft);
        // The whole state is compared: unfinished numbers, a reason on a passed review and empty
        // comment lines before the last text have to come back as they were.
        EXPECT_EQ(loaded.draft, draft);
    }
}

TEST(ReviewFormStateTest, ADraftReadsLikeTheReport) {
    ReviewFormState d;
    d.date = "12/22/26";
    d.userName = "Zed";
    d.zipName = "GAME12";
    d.description = "A shoot-em-up";
    d.numberOfDisks = "";
    // 12 is out of range for the bar, so the line shows the two characters as typed. The status is
    // FAILED with no reason chosen yet, and the draft then leaves the reason line out, where a
    // report must have it.
    d.rating = "12";
    d.passed = false;
    d.programType = 2;
    d.systems[1] = d.systems[6] = true;
    d.hardware[6] = true;
    // The space at the end of the first line must be written, the empty second line becomes the
    // bare indent, and the two empty lines at the end are left out.
    d.comments = {"Fast and loud, with a ", "", "Runs fine.", "", ""};
    EXPECT_EQ(draftText(d),
              "-----Quorvandel Quality Control Review draft-----\r\n"
              "Review Completed by:    Zed\r\n"
              "Date:                   12/22/26\r\n"
              "Title:                  GAME12.ZIP\r\n"
              "Description:            A shoot-em-up\r\n"
              "Number of Disks:        \r\n"
              "Type of Program:        GAME\r\n"
              "Status:                 FAILED\r\n"
              "Rating:                 12\r\n"
              "Operating Systems:      DOS  ANY  \r\n"
              "Hardware Requirements:  SB   \r\n"
              "Comments:            \r\n"
              "          Fast and loud, with a \r\n"
              "          \r\n"
              "          Runs fine.\r\n");
    // A rating the report can show keeps the report's bar; a chosen reason follows it.
    d.rating = "8";
    d.failureReason = "FAKE";
    const std::string text = draftText(d);
    // Rating and reason are searched for as one piece, so the reason line has to come directly
    // after the rating line. An 8 becomes eight stars and two dashes.
    EXPECT_NE(text.find("Rating:                 [********--] (8 of 10)\r\n"
                        "Reason for Failure:     FAKE\r\n"),
              std::string::npos);
}

// An empty form but for its date: the state of the tests that look at one line of a draft.
ReviewFormState datedState() {
    // The date is filled in because the reader refuses one that is not MM/DD/YY; the defaults of
    // the other fields load as they are, an empty zip name included.
    ReviewFormState d;
    d.date = "01/02/03";
    return d;
}

// The rating line holds the report's bar for exactly the ratings the report can print, and
// the field's text for anything else, so the draft reads back as typed.
TEST(ReviewFormStateTest, TheDraftsRatingLine) {
    struct Case {
        std::string rating;
        std::string line;
    };
    // No bar for +5 or 05, although both mean five: the bar would read back as "5", and the text
    // typed would be lost.
    const Case cases[] = {
        {"0", "Rating:                 [----------] (0 of 10)"},
        {"7", "Rating:                 [*******---] (7 of 10)"},
        {"10", "Rating:                 [**********] (10 of 10)"},
        {"11", "Rating:                 11"},
        {"-1", "Rating:                 -1"},
        {"+5", "Rating:                 +5"},
        {"05", "Rating:                 05"},
        {"", "Rating:                 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        ReviewFormState d = datedState();
        d.rating = c.rating;
        const std::string text = draftText(d);
        // The line ends on both sides make this a match of the whole line. Without the one after
        // it, the empty rating's line, a label and spaces, would be found in front of a 7 or a bar
        // as well.
        EXPECT_NE(text.find("\r\n" + c.line + "\r\n"), std::string::npos) << text;
        LoadedReview loaded;
        ReviewFileError error;
        ASSERT_TRUE(parseReview(text, loaded, error)) << error.what;
        EXPECT_EQ(loaded.draft.rating, c.rating);
    }
}

// The comment lines go up to the last that holds text, empty ones before it as the indent
// alone; with no text at all the draft ends at the Comments: line.
TEST(ReviewFormStateTest, TheDraftsCommentLines) {
    struct Case {
        const char* name;
        std::array<std::string, commentLineCount> comments;
        std::string tail;
    };
    const std::string label = std::string(commentsLabel) + "\r\n";
    const Case cases[] = {
        {"none", {"", "", "", "", ""}, label},
        {"the first", {"a", "", "", "", ""}, label + "          a\r\n"},
        {"an empty one between",
         {"a", "", "b", "", ""},
         label + "          a\r\n          \r\n          b\r\n"},
        {"the last alone",
         {"", "", "", "", "e"},
         label + "          \r\n          \r\n          \r\n          \r\n          e\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviewFormState d = datedState();
        d.comments = c.comments;
        const std::string text = draftText(d);
        // Guards the subtraction below: sizes are unsigned, so a draft shorter than the tail would
        // wrap round to a huge start and make substr throw.
        ASSERT_GE(text.size(), c.tail.size());
        EXPECT_EQ(text.substr(text.size() - c.tail.size()), c.tail);
        // The label's first place in the text must be where the tail begins, so the Comments: line
        // comes once; for "none" the tail is the label itself and the draft ends there.
        EXPECT_EQ(text.find(label), text.size() - c.tail.size());  // nothing more after it
    }
}

TEST(ReviewFormStateTest, TheZipNameIsUpperCasedAsTheFieldDoes) {
    ReviewFormState d = datedState();
    // The state is set directly, past the field that would have upper-cased the name, to show that
    // a draft's round trip gives the same result.
    d.zipName = "game";
    LoadedReview loaded;
    ReviewFileError error;
    ASSERT_TRUE(parseReview(draftText(d), loaded, error)) << error.what;
    EXPECT_EQ(loaded.draft.zipName, "GAME");
}

// A good report to break one line at a time.
const std::vector<std::string> goodReport = {
    "-----Quorvandel Quality Control Review form-----",
    "Review Completed by:    Zed",
    "Date:                   12/25/97",
    "Title:                  GAME12.ZIP",
    "Description:            A small game",
    "Number of Disks:        3",
    "Type of Program:        GAME",
    "Status:                 PASSED",
    "Rating:                 [*******---] (7 of 10)",
    "Operating Systems:      DOS  OS/2  ",
    "Hardware Requirements:  SB   NET   ",
    "Comments:            ",
    "          Plays well.",
};

// The last line gets its CR LF as well, since the reader refuses a last line without one.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

std::string withLine(std::size_t index, const std::string& line) {
    std::vector<std::string> lines = goodReport;
    lines[index] = line;
    return joined(lines);
}

std::string withoutLinesFrom(std::size_t index) {
    return joined(std::vector<std::string>(goodReport.begin(),
                                           goodReport.begin() + static_cast<long>(index)));
}

std::string withComments(int count) {
    std::vector<std::string> lines = goodReport;
    lines.pop_back();
    for (int i = 0; i < count; ++i) lines.push_back("          line");
    return joined(lines);
}

TEST(ReviewFormStateTest, TheGoodReportLoads) {
    LoadedReview loaded;
    ReviewFileError error;
    ASSERT_TRUE(parseReview(joined(goodReport), loaded, error)) << error.what;
    EXPECT_EQ(loaded.draft.userName, "Zed");
    EXPECT_EQ(loaded.draft.rating, "7");
    EXPECT_TRUE(loaded.draft.systems[1] && loaded.draft.systems[4]);
    EXPECT_EQ(loaded.draft.comments[0], "Plays well.");
    ASSERT_TRUE(parseReview(withComments(5), loaded, error)) << error.what;
}

// What an editor may do to a report or draft: save it in UTF-8, put a byte-order mark in
// front, trim trailing spaces. Each is read as the form would hold it, in code page 437.
TEST(ReviewFormStateTest, AFileAsAnEditorLeavesIt) {
    // Turns the report into a draft by its heading alone, for a value left empty as in an
    // unfinished form.
    const auto draftWith = [](std::size_t index, const std::string& line) {
        std::vector<std::string> lines = goodReport;
        lines[0] = std::string(draftHeadingLine);
        lines[index] = line;
        return joined(lines);
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(const ReviewFormState&)> check;
    };
    // Some bytes are chosen with care. A lone 82h is not valid UTF-8, so that name stays code page
    // 437. Forty é take 80 bytes in UTF-8 but are 40 characters, just the field's limit. In the
    // box-drawing case a space parts CDh from B0h; side by side they would form a UTF-8 character
    // when the draft is read again.
    const Case cases[] = {
        {"an accented name in UTF-8", withLine(1, "Review Completed by:    Jos\xC3\xA9"),
         [](const ReviewFormState& d) { EXPECT_EQ(d.userName, "Jos\x82"); }},
        {"box drawing in UTF-8", withLine(12, "          \xE2\x95\x90 \xE2\x96\x91 ok"),
         [](const ReviewFormState& d) { EXPECT_EQ(d.comments[0], "\xCD \xB0 ok"); }},
        {"a field counts characters, not bytes",
         withLine(1, "Review Completed by:    " + repeated("\xC3\xA9", 40)),
         [](const ReviewFormState& d) { EXPECT_EQ(d.userName, std::string(40, '\x82')); }},
        {"code page 437 stays code page 437", withLine(1, "Review Completed by:    Jos\x82"),
         [](const ReviewFormState& d) { EXPECT_EQ(d.userName, "Jos\x82"); }},
        {"a byte-order mark", "\xEF\xBB\xBF" + joined(goodReport),
         [](const ReviewFormState& d) { EXPECT_EQ(d.userName, "Zed"); }},
        {"a byte-order mark and UTF-8",
         "\xEF\xBB\xBF" + withLine(1, "Review Completed by:    Jos\xC3\xA9"),
         [](const ReviewFormState& d) { EXPECT_EQ(d.userName, "Jos\x82"); }},
        {"trimmed labels of empty values", draftWith(5, "Number of Disks:"),
         [](const ReviewFormState& d) { EXPECT_EQ(d.numberOfDisks, ""); }},
        {"a trimmed empty list", withLine(9, "Operating Systems:"),
         [](const ReviewFormState& d) {
             for (const bool system : d.systems) EXPECT_FALSE(system);
         }},
        {"a trimmed Comments: line", withLine(11, "Comments:"),
         [](const ReviewFormState& d) { EXPECT_EQ(d.comments[0], "Plays well."); }},
        {"a trimmed empty comment line",
         joined({goodReport.begin(), goodReport.end()}) + "\r\n     \r\n          End.\r\n",
         [](const ReviewFormState& d) {
             // The blank line and the line of five spaces both lack the full indent of ten, yet
             // each counts as an empty comment line, so "End." lands at index 3.
             EXPECT_EQ(d.comments[0], "Plays well.");
             EXPECT_EQ(d.comments[1], "");
             EXPECT_EQ(d.comments[2], "");
             EXPECT_EQ(d.comments[3], "End.");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedReview loaded;
        ReviewFileError error;
        ASSERT_TRUE(parseReview(c.bytes, loaded, error)) << error.line << ": " << error.what;
        c.check(loaded.draft);
        // Written again, it is code page 437, whatever it was read from.
        LoadedReview again;
        ASSERT_TRUE(parseReview(draftText(loaded.draft), again, error)) << error.what;
        EXPECT_EQ(again.draft, loaded.draft);
    }
}

TEST(ReviewFormStateTest, MalformedFilesNameTheLineAndTheFault) {
    struct Case {
        const char* name;
        std::string bytes;
        int line;
        std::string what;
    };
    const std::string good = joined(goodReport);
    const Case cases[] = {
        {"empty file", "", 1, "the file is empty, not a review report or draft of qcreview"},
        {"wrong first line", withLine(0, "Hello"), 1,
         "not a review report or draft of qcreview (its first line reads \"-----Quorvandel "
         "Quality Control Review form-----\" or \"-----Quorvandel Quality Control Review "
         "draft-----\")"},
        {"lines ending in LF", "-----Quorvandel Quality Control Review form-----\nx\n", 1,
         "the line ends in LF alone (every line ends in CR LF)"},
        {"a CR alone inside a line", withLine(2, "Date:     \r    12/25/97"), 3,
         "a CR inside the line (every line ends in CR LF)"},
        {"no line end at the end", good.substr(0, good.size() - 2), 13,
         "the last line has no line end (every line ends in CR LF)"},
        {"a control character", withLine(4, "Description:            A\x1b[2Jgame"), 5,
         "a control character (1Bh) in the line"},
        {"the highest control character",
         withLine(1,
                  "Review Completed by:    Z\x1f"
                  "ed"),
         2, "a control character (1Fh) in the line"},
        {"a zero byte", withLine(12, std::string("          Plays\0well.", 21)), 13,
         "a control character (00h) in the line"},
        {"a label missing", withLine(2, "Dated:                  12/25/97"), 3,
         "expected the \"Date:\" line, its label and spaces up to column 25"},
        {"user name too long", withLine(1, "Review Completed by:    " + std::string(41, 'x')), 2,
         "the user name is longer than its field (41 characters, at most 40)"},
        {"not a date", withLine(2, "Date:                   13/01/97"), 3,
         "the date \"13/01/97\" is not MM/DD/YY"},
        {"title without .ZIP", withLine(3, "Title:                  GAME12.ARJ"), 4,
         "the title \"GAME12.ARJ\" does not end in .ZIP"},
        {"zip name too long", withLine(3, "Title:                  ABCDEFGHI.ZIP"), 4,
         "the zip name is longer than its field (9 characters, at most 8)"},
        {"description too long", withLine(4, "Description:            " + std::string(41, 'd')), 5,
         "the description is longer than its field (41 characters, at most 40)"},
        {"disks too long", withLine(5, "Number of Disks:        100"), 6,
         "the number of disks is longer than its field (3 characters, at most 2)"},
        {"disks not a number", withLine(5, "Number of Disks:        x"), 6,
         "the number of disks \"x\" is not a number"},
        {"unknown program type", withLine(6, "Type of Program:        GAMES"), 7,
         "unknown program type \"GAMES\""},
        {"unknown status", withLine(7, "Status:                 MAYBE"), 8,
         "unknown status \"MAYBE\""},
        {"a passed report without its bar", withLine(8, "Rating:                 7"), 9,
         "the rating \"7\" is not a bar from 0 to 10"},
        {"a failed report without its reason", withLine(7, "Status:                 FAILED"), 9,
         "expected the \"Reason for Failure:\" line, its label and spaces up to column 25"},
        {"unknown system", withLine(9, "Operating Systems:      DOS  BEOS  "), 10,
         "unknown system name \"BEOS\""},
        {"unknown hardware", withLine(10, "Hardware Requirements:  SB   GPU   "), 11,
         "unknown hardware name \"GPU\""},
        {"text after Comments:", withLine(11, "Comments:            hi"), 12,
         "text after \"Comments:\" (comments go on the lines below)"},
        {"comment without its indent", withLine(12, "Plays well."), 13,
         "the comment line does not start with 10 spaces"},
        {"comment too long", withLine(12, "          " + std::string(51, 'c')), 13,
         "the comment line is longer than the memo's 50 characters"},
        {"more comment lines than the memo holds", withComments(6), 18,
         "more comment lines than the memo holds (5)"},
        {"cut short", withoutLinesFrom(7), 8, "the file ends where the \"Status:\" line should be"},
        {"a UTF-8 character the code page lacks",
         withLine(4, "Description:            Jos\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"), 5,
         "the character U+65E5 is not in the PC character set (code page 437)"},
        {"a UTF-8 name too long",
         withLine(1, "Review Completed by:    " + repeated("\xC3\xA9", 41)), 2,
         "the user name is longer than its field (41 characters, at most 40)"},
        {"a UTF-8 smiley is a control byte of the code page",
         withLine(4, "Description:            \xE2\x98\xBA \xC3\xA9"), 5,
         "a control character (01h) in the line"},
        // The rule has its price: code page 437 bytes that happen to form UTF-8 (a double
        // line just before a shade, CDh B0h, is U+0370) are read as UTF-8.
        {"code page 437 that is also UTF-8", withLine(12, "          \xCD\xB0"), 13,
         "the character U+0370 is not in the PC character set (code page 437)"},
        {"a byte-order mark before another file", "\xEF\xBB\xBFHello\r\n", 1,
         "not a review report or draft of qcreview (its first line reads \"-----Quorvandel "
         "Quality Control Review form-----\" or \"-----Quorvandel Quality Control Review "
         "draft-----\")"},
        {"a byte-order mark alone", "\xEF\xBB\xBF", 1,
         "the file is empty, not a review report or draft of qcreview"},
        {"a label trimmed into another", withLine(5, "Number of Di"), 6,
         "expected the \"Number of Disks:\" line, its label and spaces up to column 25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedReview loaded;
        loaded.draft.userName = "untouched";
        ReviewFileError error;
        EXPECT_FALSE(parseReview(c.bytes, loaded, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.what, c.what);
        EXPECT_EQ(loaded.draft.userName, "untouched");  // nothing taken from a bad file
    }
}

TEST(ReviewFormStateTest, DraftFaultsOfTheirOwn) {
    struct Case {
        const char* name;
        std::string ratingLine;
        std::string what;
    };
    // In a draft the rating may be a bar or plain text, and the message differs between a broken
    // bar and a broken number. [**] has two stars but no dashes for the other eight places, so it
    // is not the bar for 2.
    const Case cases[] = {
        {"a bar that is no bar", "Rating:                 [**] (2 of 10)",
         "the rating \"[**] (2 of 10)\" is not a bar from 0 to 10"},
        {"a rating longer than its field", "Rating:                 100",
         "the rating \"100\" is not a number of up to 2 characters"},
        {"a rating of letters", "Rating:                 ab",
         "the rating \"ab\" is not a number of up to 2 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = goodReport;
        lines[0] = std::string(draftHeadingLine);
        lines[8] = c.ratingLine;
        LoadedReview loaded;
        ReviewFileError error;
        EXPECT_FALSE(parseReview(joined(lines), loaded, error));
        EXPECT_EQ(error.line, 9);
        EXPECT_EQ(error.what, c.what);
    }
    std::vector<std::string> lines = goodReport;
    lines[0] = std::string(draftHeadingLine);
    lines.insert(lines.begin() + 9, "Reason for Failure:     BORING");
    LoadedReview loaded;
    ReviewFileError error;
    EXPECT_FALSE(parseReview(joined(lines), loaded, error));
    EXPECT_EQ(error.line, 10);
    EXPECT_EQ(error.what, "unknown reason for failure \"BORING\"");
}

TEST(ReviewFormStateTest, AQuotedValueIsShownInTheLocalesEncoding) {
    LoadedReview loaded;
    ReviewFileError error;
    // 82h is é in code page 437.
    EXPECT_FALSE(parseReview(withLine(6, "Type of Program:        CAF\x82"), loaded, error,
                             LocaleEncoding::utf8));
    EXPECT_EQ(error.what, "unknown program type \"CAF\xc3\xa9\"");
    EXPECT_FALSE(
        parseReview(withLine(6, "Type of Program:        " + std::string(40, 'G')), loaded, error));
    // A quoted value stops after 30 characters, and the dots come after the closing quote to show
    // the cut; 40 letters go in, 30 come out.
    EXPECT_EQ(error.what, "unknown program type \"" + std::string(30, 'G') + "\"...");
}

class ReviewFileTest : public testing::Test {
protected:
    void SetUp() override {
        // An empty path would make folder / name a path in the current directory; a failed ASSERT
        // in SetUp keeps the test body from running.
        ASSERT_FALSE(scratch.path.empty());
        folder = scratch.path;
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder / name;
        app_test::writeFile(path, bytes);
        return path.string();
    }
    app_test::ScratchFolder scratch{"qcreview-draft"};
    fs::path folder;
};

TEST_F(ReviewFileTest, TheMessageNamesTheFileAndTheLine) {
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    const std::string missing = (folder / "NONE.QC").string();
    const std::string bad = write("BAD.QC", withLine(6, "Type of Program:        GAMES"));
    const std::string dir = folder.string();
    const Case cases[] = {
        {"missing", missing, missing + ": cannot be opened: No such file or directory"},
        {"a directory", dir, dir + ": cannot be read: Is a directory"},
        {"bad line", bad, bad + ":7: unknown program type \"GAMES\""},
        {"endless", "/dev/zero",
         "/dev/zero: too long for a review report or draft (more than 64 KB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedReview loaded;
        std::string message;
        EXPECT_FALSE(loadReview(c.path, loaded, message, LocaleEncoding::utf8));
        EXPECT_EQ(message, c.message);
    }
    LoadedReview loaded;
    std::string message;
    EXPECT_TRUE(
        loadReview(write("GOOD.QC", joined(goodReport)), loaded, message, LocaleEncoding::utf8))
        << message;
    EXPECT_EQ(loaded.draft.zipName, "GAME12");
}

TEST_F(ReviewFileTest, ADraftIsSavedAndSaysWhere) {
    ReviewFormState d;
    d.date = "12/22/26";
    d.userName = "Zed";
    const std::string path = (folder / "GAME12.QC.save").string();
    // An earlier draft under the same name must be replaced whole: the readFile check below
    // compares the full content.
    write("GAME12.QC.save", "older draft");
    EXPECT_EQ(saveDraft(d, path), "qcreview: review saved in " + path + "; qcreview --edit " +
                                      path + " takes it up again.\n");
    EXPECT_EQ(app_test::readFile(path), draftText(d));
    // A directory in the draft's place: reported, and nothing else changes.
    const fs::path blocked = folder / "BLOCKED.QC.save";
    // The directory is empty, so a save that removed what stood in its place could succeed; the
    // checks after it rule that out.
    fs::create_directory(blocked);
    EXPECT_EQ(saveDraft(d, blocked.string()),
              "qcreview: review not saved: " + blocked.string() + ": Is a directory.\n");
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_TRUE(fs::is_empty(blocked));
    // Only the two entries: no new file left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(ReviewFormStateTest, ParagraphsOfAReportAreKeptApart) {
    // Joins when the second line's first word would fit behind the first line (width 10).
    const auto wouldJoin = [](const std::string& a, const std::string& b) {
        // With "ab " and "cd" 3 + 2 is 5, so they join; with "abcdefgh " and "ijk" 9 + 3 is 12, so
        // they do not. A line without a space counts whole, because find gives npos. An empty
        // second line answers true behind a short first one, so keepParagraphsApart itself must
        // leave pairs with an empty line alone.
        return a.size() + b.substr(0, b.find(' ')).size() <= 10;
    };
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int lineCount;
        std::vector<std::string> expected;
    };
    // Breaks are bounded by the line count. Three lines and two breaks just fill five; four lines
    // leave room for one break, which goes to the first pair that would join; five lines leave
    // none and come back unchanged.
    const Case cases[] = {
        {"one paragraph stays", {"abcdefgh ", "ijk"}, 5, {"abcdefgh ", "ijk"}},
        {"two paragraphs come apart", {"ab ", "cd"}, 5, {"ab ", "", "cd"}},
        {"each pair on its own", {"ab ", "cd ", "ef"}, 5, {"ab ", "", "cd ", "", "ef"}},
        {"no room: as they came",
         {"ab ", "cd", "ef", "gh", "ij"},
         5,
         {"ab ", "cd", "ef", "gh", "ij"}},
        {"room for one", {"ab ", "cd ", "ef", "gh"}, 5, {"ab ", "", "cd ", "ef", "gh"}},
        {"empty lines stay", {"ab ", "", "cd"}, 5, {"ab ", "", "cd"}},
        {"nothing", {}, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keepParagraphsApart(c.lines, c.lineCount, wouldJoin), c.expected);
    }
}

TEST(ReviewFormStateTest, TheDraftFileNameFollowsTheReportFile) {
    EXPECT_EQ(draftFileName(reportFileName("GAME12")), "GAME12.QC.save");
    // The slash becomes an underscore, so a slash in the zip name does not send the draft into
    // another directory.
    EXPECT_EQ(draftFileName(reportFileName("A/B")), "A_B.QC.save");
}

}  // namespace
