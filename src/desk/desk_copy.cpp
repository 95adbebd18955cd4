/*
 * Copies one desk into another by streaming the source's two listings into the target's add
 * operations. Reviews go first, then files grouped by release, all between beginChanges and
 * endChanges on the target. The target's own releases are noted beforehand, so the files it
 * already has recorded are left alone.
 */
#include "desk/desk_copy.h"

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The releases `desk` holds files of.
DeskResult recordedReleases(Desk& desk, std::unordered_set<std::string>& releases) {
    return desk.listReleaseFiles([&](const std::string& release, const DeskFile&) {
        releases.insert(release);
        return true;
    });
}

// Every step of the copy, inside the target's one transaction.
DeskResult copyInto(Desk& from, Desk& to, DeskCopied& copied) {
    std::unordered_set<std::string> present;
    if (DeskResult r = recordedReleases(to, present); !r) return r;

    DeskResult failure;
    DeskListQuery every;
    every.all = true;
    every.withReports = true;
    every.oldestFirst = true;  // kept in the order they were first kept
    DeskResult listed = from.listReviews(every, [&](const DeskReview& review) {
        DeskAdd outcome = DeskAdd::alreadyKept;
        // The review goes in without files, so `present` still tells what the target held before
        // the copy.
        failure = to.addReview(review, {}, true, &outcome);
        if (failure && outcome == DeskAdd::added) ++copied.reviews;
        return failure.ok;
    });
    // Looked at before `listed`, because a callback that stops the listing need not make the
    // listing itself fail.
    if (!failure) return failure;
    if (!listed) return listed;

    // The source gives a release's files together: one release is held at a time.
    std::string release;
    std::vector<DeskFile> files;
    auto flush = [&]() -> DeskResult {
        // Also covers the first call, when no release has been gathered yet.
        if (files.empty() || present.count(release)) return {};
        DeskResult r = to.addReleaseFiles(release, files);
        if (r) copied.files += static_cast<int64_t>(files.size());
        return r;
    };
    listed = from.listReleaseFiles([&](const std::string& of, const DeskFile& file) {
        if (of != release) {
            // A new release name closes the one before: for A, A, B the two files of A are written
            // when B arrives.
            failure = flush();
            files.clear();
            release = of;
        }
        files.push_back(file);
        return failure.ok;
    });
    if (!failure) return failure;
    if (!listed) return listed;
    // No later name follows the last release to trigger its flush, so it is written here.
    return flush();
}

}  // namespace

DeskResult copyDesk(Desk& from, Desk& to, DeskCopied& copied) {
    copied = {};
    if (DeskResult begun = to.beginChanges(); !begun) return begun;
    DeskResult result = copyInto(from, to, copied);
    if (result) {
        result = to.endChanges(true);
    } else {
        // The outcome of undoing is dropped so that `result` keeps the reason the copy failed.
        to.endChanges(false);
    }
    // A failed commit also ends here, so the counts never name rows that were not kept.
    if (!result) copied = {};
    return result;
}
