#include "app/report_output.h"

#include <unistd.h>

#include <algorithm>

bool reportShowsOnTerminal(int fd) { return ::isatty(fd) == 1; }

std::string fileSystemName(const std::string& name, LocaleEncoding encoding) {
    std::string converted = localeTextOfCodePage(name, encoding);
    // A C file name ends at the first zero byte.
    std::replace(converted.begin(), converted.end(), '\0', '_');
    return converted;
}
