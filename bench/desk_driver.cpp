// qc_desk_driver: the desk layer alone, for the benchmark's desk rows.
//
//   qc_desk_driver make PATH REVIEWS FILES   a new desk of that many reviews and files
//   qc_desk_driver seen PATH                 seen-before of a 10 000-file release, twice
//                                            (by name and size, then by size and CRC-32):
//                                            the milliseconds of each on standard output
//   qc_desk_driver list PATH [all]           the latest review of each name (or every
//                                            review), newest first, one a line (the
//                                            columns --list shows)
//   qc_desk_driver query [all]               the SQL `list` runs, for the sqlite3 command
//
// `make` writes the rows straight into the store's tables in one transaction: a desk of a
// million files is made in seconds, not by a million of the store's own transactions.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "desk/sqlite_library.h"

namespace {

constexpr int releaseFiles = 10000;
// Names reviewed more than once: every seventh review is of a name reviewed before.
constexpr int repeatEvery = 7;
constexpr int64_t firstFinish = 1600000000;

// The statements `list` runs through the store, written out for the sqlite3 command.
constexpr const char* listLatestQuery =
    "SELECT finished_at, name, reviewer, passed, reason, rating, disks, description "
    "FROM reviews AS r WHERE r.id = (SELECT l.id FROM reviews AS l WHERE l.name = r.name "
    "ORDER BY l.finished_at DESC, l.id DESC LIMIT 1) ORDER BY r.finished_at DESC, r.id DESC";
constexpr const char* listAllQuery =
    "SELECT finished_at, name, reviewer, passed, reason, rating, disks, description "
    "FROM reviews AS r ORDER BY r.finished_at DESC, r.id DESC";

std::string releaseName(int64_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "R%07" PRId64, i);
    return name;
}

// A file of the generated desk: a few names every release has (the common files), the rest
// its own; sizes and CRCs follow from the number, so `seen` can ask for ones that exist.
struct GeneratedFile {
    std::string name;
    int64_t size;
    uint32_t crc;
};
GeneratedFile generatedFile(int64_t release, int64_t index) {
    static const char* const common[] = {"FILE_ID.DIZ", "README.TXT", "BBS.AD"};
    if (index < 3) return {common[index], 100 + index, static_cast<uint32_t>(0xC0000000u + index)};
    const int64_t n = release * 100 + index;
    char name[32];
    std::snprintf(name, sizeof name, "F%09" PRId64 ".DAT", n);
    return {name, 1000 + n % 5000000, static_cast<uint32_t>(n * 2654435761u)};
}

bool check(const SqliteLibrary& lib, sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    std::fprintf(stderr, "%s: %s\n", what, lib.errmsg(db));
    return false;
}

int make(const std::string& path, int64_t reviews, int64_t files) {
    if (DeskResult made = initDesk(path); !made) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), made.reason.c_str());
        return 1;
    }
    const SqliteLibrary& lib = *loadSqliteLibrary();
    sqlite3* db = nullptr;
    if (lib.open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
    lib.exec(db, "PRAGMA synchronous = OFF; PRAGMA cache_size = -200000; BEGIN", nullptr, nullptr,
             nullptr);
    sqlite3_stmt* review = nullptr;
    sqlite3_stmt* file = nullptr;
    lib.prepare_v2(db,
                   "INSERT INTO reviews (name, title, reviewer, date, passed, reason, rating, "
                   "disks, systems, hardware, program_type, description, comments, finished_at, "
                   "os_user, host, archive_path, report) VALUES (?1, ?1 || '.ZIP', ?2, "
                   "'01/03/27', ?3, ?4, ?5, 1, 'DOS', 'VGA', 'GAME', ?6, 'Fine.', ?7, 'zed', "
                   "'desk1', ?1 || '.ZIP', ?8)",
                   -1, &review, nullptr);
    lib.prepare_v2(db,
                   "INSERT INTO release_files (release, volume, volume_name, name, size, time, "
                   "crc32) VALUES (?1, 0, ?1 || '.ZIP', ?2, ?3, 1600000000, ?4)",
                   -1, &file, nullptr);
    const std::string report(900, 'r');
    const char* const reviewers[] = {"Zed", "Amy", "Bob", "Cat"};
    const int64_t names = reviews - reviews / repeatEvery;
    for (int64_t i = 0; i < reviews; ++i) {
        const int64_t n = i % repeatEvery == repeatEvery - 1 ? (i * 7919) % names : i;
        const std::string name = releaseName(n % names);
        const bool passed = i % 5 != 0;
        const std::string description = "Generated release number " + std::to_string(i);
        lib.bind_text(review, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        lib.bind_text(review, 2, reviewers[i % 4], -1, SQLITE_STATIC);
        lib.bind_int64(review, 3, passed ? 1 : 0);
        lib.bind_text(review, 4, passed ? "" : "Virus", -1, SQLITE_STATIC);
        lib.bind_int64(review, 5, i % 10);
        lib.bind_text(review, 6, description.c_str(), -1, SQLITE_TRANSIENT);
        lib.bind_int64(review, 7, firstFinish + i * 60);
        lib.bind_blob(review, 8, report.data(), static_cast<int>(report.size()), SQLITE_STATIC);
        if (!check(lib, db, lib.step(review), "review")) return 1;
        lib.reset(review);
    }
    const int64_t perRelease = std::max<int64_t>(1, files / std::max<int64_t>(1, names));
    for (int64_t i = 0; i < files; ++i) {
        const int64_t release = i / perRelease;
        const GeneratedFile f = generatedFile(release, i % perRelease);
        const std::string name = releaseName(release);
        lib.bind_text(file, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        lib.bind_text(file, 2, f.name.c_str(), -1, SQLITE_TRANSIENT);
        lib.bind_int64(file, 3, f.size);
        lib.bind_int64(file, 4, f.crc);
        if (!check(lib, db, lib.step(file), "file")) return 1;
        lib.reset(file);
    }
    lib.finalize(review);
    lib.finalize(file);
    const bool ok = check(
        lib, db, lib.exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
        "commit");
    lib.close_v2(db);
    return ok ? 0 : 1;
}

// A release of 10 000 files: half of them files of other releases (the common ones among
// them), half new.
std::vector<DeskFileQuery> newRelease(bool byCrc) {
    std::vector<DeskFileQuery> queries;
    for (int i = 0; i < releaseFiles; ++i) {
        GeneratedFile f = i % 2 == 0 ? generatedFile((i * 13 + 1) % 80000, i % 10)
                                     : GeneratedFile{"NEW" + std::to_string(i), i, uint32_t(i)};
        DeskFileQuery q{f.name, f.size, std::nullopt};
        if (byCrc) q.crc32 = f.crc;
        queries.push_back(q);
    }
    return queries;
}

int seen(const std::string& path) {
    DeskResult result;
    std::unique_ptr<Desk> desk = openDesk(path, result);
    if (!desk) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), result.reason.c_str());
        return 1;
    }
    for (bool byCrc : {false, true}) {
        const std::vector<DeskFileQuery> queries = newRelease(byCrc);
        std::vector<std::vector<DeskSighting>> sightings;
        const auto start = std::chrono::steady_clock::now();
        result = desk->seenBefore("NEWRELEASE", queries, 6, sightings);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (!result) {
            std::fprintf(stderr, "%s\n", result.reason.c_str());
            return 1;
        }
        std::size_t found = 0;
        for (const auto& s : sightings) found += s.empty() ? 0 : 1;
        std::printf("%.2f %zu\n", ms, found);
    }
    return 0;
}

int list(const std::string& path, bool all) {
    DeskResult result;
    std::unique_ptr<Desk> desk = openDesk(path, result);
    if (!desk) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), result.reason.c_str());
        return 1;
    }
    DeskListQuery query;
    query.all = all;
    result = desk->listReviews(query, [](const DeskReview& r) {
        std::printf("%" PRId64 "|%s|%s|%d|%s|%d|%d|%s\n", r.finishedAt, r.name.c_str(),
                    r.reviewer.c_str(), r.passed ? 1 : 0, r.reason.c_str(), r.rating, r.disks,
                    r.description.c_str());
        return true;
    });
    if (!result) std::fprintf(stderr, "%s\n", result.reason.c_str());
    return result ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 5) {
        return make(argv[2], std::atoll(argv[3]), std::atoll(argv[4]));
    }
    if (command == "seen" && argc == 3) return seen(argv[2]);
    const bool all = argc > 2 && std::string(argv[argc - 1]) == "all";
    if (command == "list" && (argc == 3 || (argc == 4 && all))) return list(argv[2], all);
    if (command == "query" && (argc == 2 || (argc == 3 && all))) {
        std::printf("%s\n", all ? listAllQuery : listLatestQuery);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: qc_desk_driver make PATH REVIEWS FILES | seen PATH | list PATH [all] | "
                 "query [all]\n");
    return 2;
}
