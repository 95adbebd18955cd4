/*
 * Pins down the empty start of a review record, the byte layout behind its comment lines, and the
 * way a typed zip name becomes a report file name.
 */
#include "app/review_record.h"

#include <gtest/gtest.h>

#include "platform/test_case.h"

namespace {

TEST(ReviewRecordTest, StartsEmpty) {
    const ReviewRecord r;
    EXPECT_EQ(r.handle, "");
    EXPECT_EQ(r.numberOfDisks, 0);
    EXPECT_EQ(r.rating, 0);
    EXPECT_FALSE(r.passed);
    for (bool b : r.systems) EXPECT_FALSE(b);
    for (bool b : r.hardware) EXPECT_FALSE(b);
    for (uint8_t b : r.comments) EXPECT_EQ(b, 0);
    for (int i = 1; i <= commentLineCount; ++i) EXPECT_EQ(r.commentLine(i), "");
}

TEST(ReviewRecordTest, CommentLinesAreLengthPrefixedRecords) {
    ReviewRecord r;
    r.setCommentLine(2, "hello");
    EXPECT_EQ(r.comments[51], 5);
    EXPECT_EQ(r.comments[52], 'h');
    EXPECT_EQ(r.commentLine(2), "hello");
    r.setCommentLine(5, std::string(60, 'x'));
    EXPECT_EQ(r.commentLine(5), std::string(50, 'x'));
    EXPECT_EQ(r.commentLine(0), "");
    EXPECT_EQ(r.commentLine(6), "");
    r.setCommentLine(6, "ignored");  // outside: nothing written past the array
    // A corrupt length byte never reads past its record.
    r.comments[0] = 200;
    EXPECT_EQ(r.commentLine(1).size(), 50u);
}

TEST(ReviewRecordTest, ReportFileName) {
    using Case = TestCase<std::string, std::string>;
    const Case cases[] = {
        {"plain", "GAME12", "GAME12.QC"},
        {"nothing typed", "", ".QC"},
        {"a slash stays in the current directory", "A/B", "A_B.QC"},
        {"every slash", "/A//", "_A__.QC"},
        {"backslash kept", "A\\B", "A\\B.QC"},
    };
    expectResultsMatch(cases, reportFileName);
}

}  // namespace
