// Calendar dates as Julian Day Numbers of the proleptic Gregorian calendar
// (1 January 2000 is day 2451545) and their text in eight fixed layouts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/global_object.h"

class DateSettings {
public:
    // The separator "/" and the English month and day names.
    DateSettings();

    char separator() const { return separator_; }
    void setSeparator(char separator) { separator_ = separator; }

    // Each name is cut to its first 20 characters. Months January first, days Sunday first.
    void setMonthNames(const std::array<std::string, 12>& names);
    void setDayNames(const std::array<std::string, 7>& names);
    const std::array<std::string, 12>& monthNames() const { return monthNames_; }
    const std::array<std::string, 7>& dayNames() const { return dayNames_; }

private:
    char separator_ = '/';
    std::array<std::string, 12> monthNames_;
    std::array<std::string, 7> dayNames_;
};

extern GlobalObject<DateSettings> dateSettings;
// (Re)creates dateSettings.
void startDates();

// Day number 0 means "no date".
inline constexpr int32_t noDate = 0;

// Layout codes of dateToString: even codes have a two-digit year, the next odd code is the
// same layout with the full year. Codes 8 and above give an empty text.
inline constexpr uint8_t dateMonthDayYear2 = 0;  // 12/25/97
inline constexpr uint8_t dateMonthDayYear4 = 1;  // 12/25/1997
inline constexpr uint8_t dateMonthYear2 = 2;     // 12/97
inline constexpr uint8_t dateMonthYear4 = 3;     // 12/1997
inline constexpr uint8_t dateDayMonthYear2 = 4;  // 25/12/97
inline constexpr uint8_t dateDayMonthYear4 = 5;  // 25/12/1997
inline constexpr uint8_t dateYear2MonthDay = 6;  // 97/12/25
inline constexpr uint8_t dateYear4MonthDay = 7;  // 1997/12/25

// No argument is checked: a day or month out of range rolls over into the next month/year.
int32_t dateToJulian(int32_t month, int32_t day, int32_t year);
// Day 0 gives 0, 0, 0.
void julianToDate(int32_t julian, int32_t& month, int32_t& day, int32_t& year);
// A missing (below 1) day or month, or a year of 0, shows as two F9h dots.
std::string dateToString(int32_t month, int32_t day, int32_t year, uint8_t format);
std::string julianToString(int32_t julian, uint8_t format);
// Today's local date, from the installed platform.
int32_t todayJulian();
