/*
 * Converts the system clock to a local calendar date, giving 1 January 1970 when the conversion
 * fails.
 */
#include "platform/local_date.h"

#include <ctime>

CalendarDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return CalendarDate{};
    return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}
