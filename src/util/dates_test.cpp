/*
 * Checks that month, day and year turn into day numbers and back, and that each layout code prints
 * a date as expected. SetUp gives every test a scripted platform and new settings, because the
 * separator and the names are global state that some tests change. The tables are walked in loops
 * that name each row with SCOPED_TRACE, so that a failure tells which row it came from. The layout
 * tests build on day numbers pinned by the first test, such as 2450808 for 25 December 1997.
 */
#include "util/dates.h"

#include <gtest/gtest.h>

#include "platform/scripted_platform.h"

namespace {

const std::string dots = "\xF9\xF9";

class DatesTest : public testing::Test {
protected:
    void SetUp() override {
        installPlatform(&platform_);
        // Undoes what an earlier test did to the shared settings, such as the "-" separator;
        // without it the "/" expected elsewhere would depend on the order of the tests.
        startDates();
    }
    ScriptedPlatform platform_;
};

// The fields stand in the argument order of dateToJulian, so {3, 5, 2001} means 5 March.
struct Ymd {
    int32_t month;
    int32_t day;
    int32_t year;
};

TEST_F(DatesTest, DayNumbersBothWays) {
    struct Case {
        const char* name;
        Ymd date;
        int32_t julian;
    };
    // The rows can be checked against each other: 29 February 2000 is 31 + 28 = 59 days after 1
    // January, 2451545 + 59 = 2451604, and 28 February and 1 March 1900 are neighbours because
    // 1900 had no leap day.
    const Case cases[] = {
        {"1 January 2000", {1, 1, 2000}, 2451545},
        {"25 December 1997", {12, 25, 1997}, 2450808},
        {"29 February 2000 (leap)", {2, 29, 2000}, 2451604},
        {"1 March 1900", {3, 1, 1900}, 2415080},
        {"28 February 1900", {2, 28, 1900}, 2415079},
        {"1 January of year 1", {1, 1, 1}, 1721426},
        {"31 December 9999", {12, 31, 9999}, 5373484},
        {"15 October 1582", {10, 15, 1582}, 2299161},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dateToJulian(c.date.month, c.date.day, c.date.year), c.julian);
        // No row holds -1, so a part that julianToDate left unwritten would show up as a mismatch.
        Ymd back{-1, -1, -1};
        julianToDate(c.julian, back.month, back.day, back.year);
        EXPECT_EQ(back.month, c.date.month);
        EXPECT_EQ(back.day, c.date.day);
        EXPECT_EQ(back.year, c.date.year);
    }
}

TEST_F(DatesTest, OutOfRangePartsRollOver) {
    struct Case {
        const char* name;
        Ymd given;
        Ymd same;
    };
    const Case cases[] = {
        {"29 February 1900 is 1 March (no leap year)", {2, 29, 1900}, {3, 1, 1900}},
        {"30 February 1997 is 2 March", {2, 30, 1997}, {3, 2, 1997}},
        {"month 13 is January of the next year", {13, 1, 1997}, {1, 1, 1998}},
        {"month 0 is December of the year before", {0, 1, 1997}, {12, 1, 1996}},
        {"day 0 is the last of the month before", {3, 0, 2000}, {2, 29, 2000}},
    };
    // Both spellings must give one day number. 29 February 1900, for example, must give 2415080,
    // the number of 1 March.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dateToJulian(c.given.month, c.given.day, c.given.year),
                  dateToJulian(c.same.month, c.same.day, c.same.year));
    }
}

TEST_F(DatesTest, EveryDateOfFourCenturiesGoesBothWays) {
    int32_t month = 0, day = 0, year = 0;
    const int32_t first = dateToJulian(1, 1, 1900);
    const int32_t last = dateToJulian(12, 31, 2299);
    // As if the day before were the last of a December.
    int32_t expectedMonth = 12, expectedDay = 31, expectedYear = 1899;
    for (int32_t j = first; j <= last; ++j) {
        julianToDate(j, month, day, year);
        // Within a month the day must grow by one; day 1 must open the next month, with January
        // following December. ASSERT stops at the first bad day, where EXPECT could report up to
        // 146097 of them. The year is held by the round trip below.
        if (day != 1) {
            ASSERT_EQ(day, expectedDay + 1) << j;
            ASSERT_EQ(month, expectedMonth) << j;
        } else {
            ASSERT_TRUE(month == expectedMonth + 1 || (month == 1 && expectedMonth == 12)) << j;
        }
        ASSERT_EQ(dateToJulian(month, day, year), j);
        expectedMonth = month;
        expectedDay = day;
        expectedYear = year;
    }
    EXPECT_EQ(expectedYear, 2299);
    // 97 leap days in four centuries.
    EXPECT_EQ(last - first + 1, 400 * 365 + 97);
}

TEST_F(DatesTest, DayZeroIsNoDate) {
    // Start away from zero, so that the zeros checked below must have been written by the call.
    int32_t month = 9, day = 9, year = 9;
    julianToDate(0, month, day, year);
    EXPECT_EQ(month, 0);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(year, 0);
    EXPECT_EQ(julianToString(0, dateMonthDayYear2), dots + "/" + dots + "/" + dots);
    // The placeholder is two characters also where the year would have four.
    EXPECT_EQ(julianToString(0, dateMonthDayYear4), dots + "/" + dots + "/" + dots);
}

TEST_F(DatesTest, EveryLayout) {
    struct Case {
        uint8_t format;
        std::string christmas97;
        std::string march2001;
    };
    // 5 March 2001 tells swapped parts apart and needs a leading zero in month, day and two-digit
    // year; in 25 December 1997 nothing is padded.
    const Case cases[] = {
        {0, "12/25/97", "03/05/01"}, {1, "12/25/1997", "03/05/2001"},
        {2, "12/97", "03/01"},       {3, "12/1997", "03/2001"},
        {4, "25/12/97", "05/03/01"}, {5, "25/12/1997", "05/03/2001"},
        {6, "97/12/25", "01/03/05"}, {7, "1997/12/25", "2001/03/05"},
    };
    for (const auto& c : cases) {
        // Cast because a uint8_t would be streamed as a character, and codes 0 to 7 are not
        // printable.
        SCOPED_TRACE(static_cast<int>(c.format));
        EXPECT_EQ(dateToString(12, 25, 1997, c.format), c.christmas97);
        EXPECT_EQ(dateToString(3, 5, 2001, c.format), c.march2001);
        EXPECT_EQ(julianToString(2450808, c.format), c.christmas97);
    }
}

// One date rendered in one layout.
struct LayoutCase {
    const char* name;
    Ymd date;
    uint8_t format;
    std::string expected;
};

// Only parts below 10 get a leading zero: a 10 in any part stands as it is.
TEST_F(DatesTest, ATenInAnyPartIsNotPadded) {
    const LayoutCase cases[] = {
        {"10 October: the month", {10, 25, 1997}, dateMonthDayYear2, "10/25/97"},
        {"day 10", {12, 10, 1997}, dateMonthDayYear2, "12/10/97"},
        {"the two-digit year of 2010", {12, 25, 2010}, dateMonthDayYear2, "12/25/10"},
        {"the two-digit year of 1910", {12, 25, 1910}, dateDayMonthYear2, "25/12/10"},
        {"the year 10 in full", {12, 25, 10}, dateMonthDayYear4, "12/25/10"},
        {"10 October 2010, layout 0", {10, 10, 2010}, 0, "10/10/10"},
        {"10 October 2010, layout 1", {10, 10, 2010}, 1, "10/10/2010"},
        {"10 October 2010, layout 2", {10, 10, 2010}, 2, "10/10"},
        {"10 October 2010, layout 3", {10, 10, 2010}, 3, "10/2010"},
        {"10 October 2010, layout 4", {10, 10, 2010}, 4, "10/10/10"},
        {"10 October 2010, layout 5", {10, 10, 2010}, 5, "10/10/2010"},
        {"10 October 2010, layout 6", {10, 10, 2010}, 6, "10/10/10"},
        {"10 October 2010, layout 7", {10, 10, 2010}, 7, "2010/10/10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dateToString(c.date.month, c.date.day, c.date.year, c.format), c.expected);
        // The same text must come out by way of the day number, which works here because each row
        // is a real date.
        const int32_t julian = dateToJulian(c.date.month, c.date.day, c.date.year);
        EXPECT_EQ(julianToString(julian, c.format), c.expected);
    }
}

TEST_F(DatesTest, PartsAndPlaceholders) {
    const LayoutCase cases[] = {
        {"day 0", {12, 0, 1997}, 0, "12/" + dots + "/97"},
        {"negative day", {12, -3, 1997}, 0, "12/" + dots + "/97"},
        {"month 0", {0, 25, 1997}, 1, dots + "/25/1997"},
        {"year 0", {12, 25, 0}, 1, "12/25/" + dots},
        {"day 100 shows its first two digits", {12, 100, 1997}, 0, "12/10/97"},
        {"1999 two-digit", {1, 2, 1999}, 0, "01/02/99"},
        {"2001 two-digit", {1, 2, 2001}, 0, "01/02/01"},
        {"1999 full", {1, 2, 1999}, 1, "01/02/1999"},
        {"12345 full is cut", {1, 2, 12345}, 1, "01/02/1234"},
        {"year 5 full", {1, 2, 5}, 1, "01/02/05"},
        {"year 5 two-digit", {1, 2, 5}, 0, "01/02/05"},
        {"year 99 kept", {1, 2, 99}, 0, "01/02/99"},
        // A year ending in 00 reads as 00, not as a missing year.
        {"2000 two-digit", {12, 25, 2000}, 0, "12/25/00"},
        {"2100 two-digit", {12, 25, 2100}, 6, "00/12/25"},
        {"1900 month-year", {12, 25, 1900}, 2, "12/00"},
        {"2000 full", {12, 25, 2000}, 1, "12/25/2000"},
        {"negative year keeps its sign", {1, 2, -1997}, 0, "01/02/0-97"},
        {"format 8 is empty", {12, 25, 1997}, 8, ""},
        {"format 255 is empty", {12, 25, 1997}, 255, ""},
    };
    // Only dateToString is asked here, since a day number would not keep such parts: dateToJulian
    // would roll day 100 of December 1997 over to 10 March 1998.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dateToString(c.date.month, c.date.day, c.date.year, c.format), c.expected);
    }
}

TEST_F(DatesTest, SeparatorStandsBetweenEveryTwoParts) {
    dateSettings->setSeparator('-');
    // Indexed by layout code, so the order must follow codes 0 to 7, and the loop below must stop
    // before 8.
    const std::string expected[] = {"12-25-97", "12-25-1997", "12-97",    "12-1997",
                                    "25-12-97", "25-12-1997", "97-12-25", "1997-12-25"};
    for (uint8_t format = 0; format < 8; ++format) {
        SCOPED_TRACE(static_cast<int>(format));
        EXPECT_EQ(dateToString(12, 25, 1997, format), expected[format]);
    }
}

TEST_F(DatesTest, SettingsHoldTheNamesCutTo20) {
    ASSERT_NE(dateSettings, nullptr);
    EXPECT_EQ(dateSettings->separator(), '/');
    EXPECT_EQ(dateSettings->monthNames()[0], "January");
    EXPECT_EQ(dateSettings->monthNames()[11], "December");
    EXPECT_EQ(dateSettings->dayNames()[0], "Sunday");
    EXPECT_EQ(dateSettings->dayNames()[6], "Saturday");
    // Only the last name is over the limit: 30 letters go in and the first 20 stay.
    std::array<std::string, 7> days{"a", "b", "c", "d", "e", "f", std::string(30, 'g')};
    dateSettings->setDayNames(days);
    EXPECT_EQ(dateSettings->dayNames()[6], std::string(20, 'g'));
    startDates();  // made afresh
    EXPECT_EQ(dateSettings->dayNames()[6], "Saturday");
}

TEST_F(DatesTest, TodayComesFromThePlatform) {
    // Year, month, day, unlike Ymd. 29 February 2000 is the day number 2451604 of the first test,
    // and its year prints as 00.
    platform_.setToday({2000, 2, 29});
    EXPECT_EQ(todayJulian(), 2451604);
    EXPECT_EQ(julianToString(todayJulian(), dateMonthDayYear2), "02/29/00");
}

}  // namespace
