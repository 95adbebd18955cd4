/*
 * Converts between calendar dates and Julian day numbers, and writes dates as text in a choice of
 * layouts. julianToString chains the two: the number becomes month, day and year, and dateToString
 * joins those with the separator. A zero part counts as missing and shows as dots, which is how
 * noDate appears as text. The names and the separator live in a shared settings object that
 * startDates creates.
 */
#include "util/dates.h"

#include <algorithm>

#include "platform/platform.h"

// Null until startDates runs; dateToString uses '/' as the separator meanwhile.
GlobalObject<DateSettings> dateSettings;

namespace {

constexpr std::size_t maxNameLength = 20;

constexpr std::array<const char*, 12> defaultMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> defaultDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Two small centred dots (code page 437 F9h) stand for a missing part, whatever its width.
const std::string placeholder = "\xF9\xF9";

std::string cut(std::string text, std::size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}

// 7 becomes 07, 0 becomes the dots, and 123 is cut to 12.
std::string dayOrMonthText(int32_t value) {
    if (value < 1) return placeholder;
    std::string text = cut(std::to_string(value), 2);
    if (value < 10) text = cut("0" + text, 2);
    return text;
}

// A two-digit year that ends in 00 shows as 00: a reader of 12/25/00 expects the year
// 2000, whereas the dots would read as a missing year.
std::string yearText(int32_t year, bool twoDigits) {
    if (year == 0) return placeholder;
    // 1905 leaves 5, which the padding below turns into 05. Years from -99 to 99 are taken as
    // already short.
    if (twoDigits && (year < -99 || year > 99)) {
        year %= 100;
        if (year == 0) return "00";
    }
    std::string text = cut(std::to_string(year), 4);
    if (year < 10) text = cut("0" + text, 4);
    return text;
}

}  // namespace

DateSettings::DateSettings() {
    std::copy(defaultMonthNames.begin(), defaultMonthNames.end(), monthNames_.begin());
    std::copy(defaultDayNames.begin(), defaultDayNames.end(), dayNames_.begin());
}

void DateSettings::setMonthNames(const std::array<std::string, 12>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) monthNames_[i] = cut(names[i], maxNameLength);
}

void DateSettings::setDayNames(const std::array<std::string, 7>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) dayNames_[i] = cut(names[i], maxNameLength);
}

void startDates() { dateSettings.make(); }

// The Fliegel-Van Flandern formulas. Divisions truncate toward zero as in 32-bit integer
// arithmetic; 64-bit intermediates keep absurd arguments from overflowing.
int32_t dateToJulian(int32_t month, int32_t day, int32_t year) {
    // January and February count as the last months of the year before, so a leap day ends its
    // year. 1/1/2000 gives a -1, t1 2483334, t2 336 and t3 51, hence 2451545. The day is added
    // without a range check: 2/30/2000 gives the same number as 3/1/2000.
    const int64_t m = month, d = day, y = year;
    const int64_t a = m < 3 ? -1 : 0;
    const int64_t t1 = (1461 * (y + 4800 + a)) / 4;
    const int64_t t2 = (367 * (m - 2 - 12 * a)) / 12;
    const int64_t t3 = (3 * ((y + 4900 + a) / 100)) / 4;
    return static_cast<int32_t>(t1 + t2 - t3 + d - 32075);
}

void julianToDate(int32_t julian, int32_t& month, int32_t& day, int32_t& year) {
    if (julian == noDate) {
        month = day = year = 0;
        return;
    }
    int64_t l = int64_t{julian} + 68569;
    const int64_t n = (4 * l) / 146097;
    l = l - (146097 * n + 3) / 4;
    const int64_t i = (4000 * (l + 1)) / 1461001;
    l = l - (1461 * i) / 4 + 31;
    const int64_t k = (80 * l) / 2447;
    day = static_cast<int32_t>(l - (2447 * k) / 80);
    // From here l is 1 for January and February and 0 otherwise, carrying them into the next year;
    // day had to be computed first. For 2451545, k is 11, so the month is 1 and the year 1900 + 99
    // + 1.
    l = k / 11;
    month = static_cast<int32_t>(k + 2 - 12 * l);
    year = static_cast<int32_t>(100 * (n - 49) + i + l);
}

std::string dateToString(int32_t month, int32_t day, int32_t year, uint8_t format) {
    if (format > dateYear4MonthDay) return std::string();
    const char separator = dateSettings != nullptr ? dateSettings->separator() : '/';
    const std::string d = dayOrMonthText(day);
    const std::string m = dayOrMonthText(month);
    // Even format codes ask for the two-digit year, so the numbering of the formats matters here.
    const std::string y = yearText(year, format % 2 == 0);
    const std::string s(1, separator);
    switch (format) {
        case dateMonthDayYear2:
        case dateMonthDayYear4: return m + s + d + s + y;
        case dateMonthYear2:
        case dateMonthYear4: return m + s + y;
        case dateDayMonthYear2:
        case dateDayMonthYear4: return d + s + m + s + y;
        default: return y + s + m + s + d;
    }
}

std::string julianToString(int32_t julian, uint8_t format) {
    int32_t month = 0, day = 0, year = 0;
    julianToDate(julian, month, day, year);
    return dateToString(month, day, year, format);
}

int32_t todayJulian() {
    const CalendarDate today = platform().today();
    return dateToJulian(today.month, today.day, today.year);
}
