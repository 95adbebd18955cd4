// Today's date from the local clock and time zone.
#pragma once

#include "platform/platform.h"

CalendarDate localToday();
