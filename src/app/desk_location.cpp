// Where the desk is: asked by every run, so it lies apart from the rest of the desk's use,
// which a run without a desk never calls (the program's link keeps that code away from the
// code every run goes through: cold_text.ld).
#include <sys/stat.h>

#include <cstdlib>

#include "app/desk_use.h"

namespace {

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::optional<std::string> deskLocation() {
    const char* named = std::getenv("QCREVIEW_DESK");
    if (named != nullptr && *named != '\0') return std::string(named);
    if (exists(defaultDeskFileName)) return std::string(defaultDeskFileName);
    return std::nullopt;
}

std::string newDeskLocation() {
    const char* named = std::getenv("QCREVIEW_DESK");
    if (named != nullptr && *named != '\0') return std::string(named);
    return defaultDeskFileName;
}
