/*
 * Builds the listing statement both stores run and joins latest reviews to sightings. For a
 * lookup, releasesSighted gives the names to fetch, the store fills a map by name, and
 * attachLatestReviews spreads it over the sightings.
 */
#include "desk/desk_rows.h"

#include <unordered_set>

std::string listQuery(const DeskListQuery& query, const char* patternTest, const char* latestTest) {
    // One direction serves both sort keys, so oldest first is the exact reverse of newest first,
    // ties included.
    const char* order = query.oldestFirst ? "ASC" : "DESC";
    std::string sql = "SELECT " QC_REVIEW_COLUMNS;
    if (query.withReports) sql += ", report";
    // WHERE is written unconditionally, so `patternTest` must be a condition even when no pattern
    // was given.
    sql += std::string(" FROM reviews AS r WHERE ") + patternTest;
    if (!query.all) sql += std::string(" AND ") + latestTest;
    return sql + " ORDER BY r.finished_at " + order + ", r.id " + order;
}

std::vector<std::string> releasesSighted(const std::vector<std::vector<DeskSighting>>& sightings) {
    std::vector<std::string> releases;
    std::unordered_set<std::string> met;
    for (const std::vector<DeskSighting>& found : sightings) {
        for (const DeskSighting& sighting : found) {
            // insert reports true only at the first meeting, which keeps first-met order without
            // duplicates.
            if (met.insert(sighting.release).second) releases.push_back(sighting.release);
        }
    }
    return releases;
}

void attachLatestReviews(std::vector<std::vector<DeskSighting>>& sightings,
                         const std::unordered_map<std::string, DeskReview>& latest) {
    for (std::vector<DeskSighting>& found : sightings) {
        for (DeskSighting& sighting : found) {
            // A release without an entry in the map keeps `latest` as it was.
            if (auto it = latest.find(sighting.release); it != latest.end()) {
                sighting.latest = it->second;
            }
        }
    }
}

std::string newerSchemaReason(int version) {
    return "desk schema version " + std::to_string(version) + " is newer than this program's " +
           std::to_string(deskSchemaVersion);
}
