/*
 * Copies one desk into another and reports the outcome. Both desks are opened before any copying,
 * so a wrong target name is found before copyDesk runs, and each of the three failures prints its
 * own line and answers the same status.
 */
#include "app/desk_copy_command.h"

#include <cstdio>
#include <memory>

#include "app/desk_use.h"
#include "desk/desk.h"
#include "desk/desk_copy.h"
#include "desk/postgres_uri.h"

namespace {

constexpr int errorStatus = 2;

std::string plural(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Takes the password out and compares: a server address that changes held one. A file desk answers
// false at once.
bool deskNameHoldsPassword(const std::string& location) {
    return isServerDesk(location) && deskUriWithoutPassword(location) != location;
}

int copyDeskCommand(const std::string& from, const std::string& to) {
    // Reused by all three steps, so it holds the reason of the latest one.
    DeskResult result;
    std::unique_ptr<Desk> source = openDesk(from, result);
    if (!source) {
        std::fprintf(stderr, "qcreview: desk %s: %s\n", deskShownName(from).c_str(),
                     result.reason.c_str());
        return errorStatus;
    }
    std::unique_ptr<Desk> target = openDesk(to, result);
    if (!target) {
        std::fprintf(stderr, "qcreview: desk %s: %s\n", deskShownName(to).c_str(),
                     result.reason.c_str());
        return errorStatus;
    }
    DeskCopied copied;
    result = copyDesk(*source, *target, copied);
    if (!result) {
        std::fprintf(stderr, "qcreview: copying desk %s to %s: %s; nothing copied\n",
                     source->where().c_str(), target->where().c_str(), result.reason.c_str());
        return errorStatus;
    }
    // The row total is the sum of both counts: 1 review and 3 files print as "4 rows (1 review and
    // 3 files)".
    std::printf("copied %s (%s and %s) from %s to %s\n",
                plural(copied.reviews + copied.files, "row", "rows").c_str(),
                plural(copied.reviews, "review", "reviews").c_str(),
                plural(copied.files, "file", "files").c_str(), source->where().c_str(),
                target->where().c_str());
    return std::fflush(stdout) == 0 ? 0 : errorStatus;
}
