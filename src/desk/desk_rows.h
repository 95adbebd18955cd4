// What the two stores do alike around their own SQL: the rows their queries give turned into
// the desk's records, the shape of the listing's statement, and the latest reviews handed to
// a lookup's sightings. Each store keeps its statements, in its own dialect, in its own file.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "desk/desk.h"

// A review's columns in the order deskReviewOfRow takes them; the report comes last, so a
// query that leaves it out selects the same list without it.
#define QC_REVIEW_COLUMNS                                                             \
    "name, title, reviewer, date, passed, reason, rating, disks, systems, hardware, " \
    "program_type, description, comments, finished_at, os_user, host, archive_path"
inline constexpr int reviewColumnCount = 17;

// A Row is one row of a store's result, read by column: textAt (desk text, code page 437),
// integerAt, flagAt (a boolean), isNull and bytesAt (a report's bytes, unconverted).

// The review of a row of QC_REVIEW_COLUMNS (and the report after them, withReport).
template <typename Row>
DeskReview deskReviewOfRow(const Row& row, bool withReport) {
    DeskReview r;
    r.name = row.textAt(0);
    r.title = row.textAt(1);
    r.reviewer = row.textAt(2);
    r.date = row.textAt(3);
    r.passed = row.flagAt(4);
    r.reason = row.textAt(5);
    r.rating = static_cast<int>(row.integerAt(6));
    r.disks = static_cast<int>(row.integerAt(7));
    r.systems = row.textAt(8);
    r.hardware = row.textAt(9);
    r.programType = row.textAt(10);
    r.description = row.textAt(11);
    r.comments = row.textAt(12);
    r.finishedAt = row.integerAt(13);
    r.osUser = row.textAt(14);
    r.host = row.textAt(15);
    r.archivePath = row.textAt(16);
    if (withReport) r.report = row.bytesAt(reviewColumnCount);
    return r;
}

// The file of a row of "release, volume, volume_name, name, size, time, crc32" (the release
// is the caller's: column 0).
template <typename Row>
DeskFile deskFileOfRow(const Row& row) {
    DeskFile file;
    file.volume = static_cast<int>(row.integerAt(1));
    file.volumeName = row.textAt(2);
    file.name = row.textAt(3);
    file.size = row.integerAt(4);
    file.time = row.integerAt(5);
    if (!row.isNull(6)) file.crc32 = static_cast<uint32_t>(row.integerAt(6));
    return file;
}

// The lease of a row of "name, token, os_user, host, handle, since".
template <typename Row>
DeskLease deskLeaseOfRow(const Row& row) {
    DeskLease lease;
    lease.name = row.textAt(0);
    lease.token = row.textAt(1);
    lease.osUser = row.textAt(2);
    lease.host = row.textAt(3);
    lease.handle = row.textAt(4);
    lease.since = row.integerAt(5);
    return lease;
}

// Params, the other way: a statement's parameters, added in turn by text (desk text),
// integer, flag and bytes, each store sending them its own way.

// A review's parameters, in the order of QC_REVIEW_COLUMNS, and its report after them.
template <typename Params>
Params& deskReviewParams(Params& params, const DeskReview& review) {
    params.text(review.name)
        .text(review.title)
        .text(review.reviewer)
        .text(review.date)
        .flag(review.passed)
        .text(review.reason)
        .integer(review.rating)
        .integer(review.disks)
        .text(review.systems)
        .text(review.hardware)
        .text(review.programType)
        .text(review.description)
        .text(review.comments)
        .integer(review.finishedAt)
        .text(review.osUser)
        .text(review.host)
        .text(review.archivePath)
        .bytes(review.report);
    return params;
}

// A lease's parameters: name, token, os_user, host, handle (its time is the store's clock).
template <typename Params>
Params& deskLeaseParams(Params& params, const DeskLease& lease) {
    params.text(lease.name)
        .text(lease.token)
        .text(lease.osUser)
        .text(lease.host)
        .text(lease.handle);
    return params;
}

// The listing's statement: QC_REVIEW_COLUMNS (and the report, when asked) of the reviews
// "r" that `patternTest` lets through and, unless every review is asked for, that
// `latestTest` finds the latest of their name; by finishedAt, then the order kept, in the
// order asked. The two tests are the store's own SQL.
std::string listQuery(const DeskListQuery& query, const char* patternTest, const char* latestTest);

// The releases the sightings name, each once, in the order first met: each release's latest
// review is looked up once however many files it holds.
std::vector<std::string> releasesSighted(const std::vector<std::vector<DeskSighting>>& sightings);

// Gives each sighting the latest review of its release, where `latest` holds one.
void attachLatestReviews(std::vector<std::vector<DeskSighting>>& sightings,
                         const std::unordered_map<std::string, DeskReview>& latest);

// Why a desk whose schema is `version`, newer than this program's, is not used.
std::string newerSchemaReason(int version);
