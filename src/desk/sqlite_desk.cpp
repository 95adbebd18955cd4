// The SQLite store: the desk in one file, shared by the runs on one machine (WAL, so a
// reader never waits for a writer; a busy timeout, so two writers take turns).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "desk/desk.h"
#include "desk/desk_rows.h"
#include "desk/desk_text.h"
#include "desk/sqlite_library.h"
#include "desk/stores.h"

namespace {

// The steps of the schema: schemaSteps[v] brings a desk at version v to v + 1. A new desk is
// made at version 0 (the meta table alone) and brought up like any older one, so every
// desk has taken the same path.
constexpr const char* schemaSteps[] = {
    // 0 -> 1: reviews, release files, leases.
    R"sql(
CREATE TABLE reviews (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    title TEXT NOT NULL,
    reviewer TEXT NOT NULL,
    date TEXT NOT NULL,
    passed INTEGER NOT NULL,
    reason TEXT NOT NULL,
    rating INTEGER NOT NULL,
    disks INTEGER NOT NULL,
    systems TEXT NOT NULL,
    hardware TEXT NOT NULL,
    program_type TEXT NOT NULL,
    description TEXT NOT NULL,
    comments TEXT NOT NULL,
    finished_at INTEGER NOT NULL,
    os_user TEXT NOT NULL,
    host TEXT NOT NULL,
    archive_path TEXT NOT NULL,
    report BLOB NOT NULL
);
CREATE INDEX reviews_by_name ON reviews (name, finished_at);
CREATE INDEX reviews_by_time ON reviews (finished_at);
CREATE INDEX reviews_by_user ON reviews (os_user, finished_at);
CREATE TABLE release_files (
    id INTEGER PRIMARY KEY,
    release TEXT NOT NULL,
    volume INTEGER NOT NULL,
    volume_name TEXT NOT NULL,
    name TEXT NOT NULL,
    size INTEGER NOT NULL,
    time INTEGER NOT NULL,
    crc32 INTEGER
);
CREATE INDEX release_files_by_release ON release_files (release);
CREATE INDEX release_files_by_name_size ON release_files (name, size, release);
CREATE INDEX release_files_by_size_crc ON release_files (size, crc32, release)
    WHERE crc32 IS NOT NULL;
CREATE TABLE leases (
    name TEXT NOT NULL,
    token TEXT NOT NULL,
    os_user TEXT NOT NULL,
    host TEXT NOT NULL,
    handle TEXT NOT NULL,
    since INTEGER NOT NULL,
    renewed INTEGER NOT NULL,
    PRIMARY KEY (name, token)
);
)sql",
};
static_assert(std::size(schemaSteps) == deskSchemaVersion);

constexpr const char* metaTable =
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "INSERT INTO meta (key, value) VALUES ('schema', 0);";

// The store's clock, in seconds since 1970: it decides when a lease has gone.
#define QC_DESK_NOW "CAST(strftime('%s', 'now') AS INTEGER)"

// A prepared statement in use: bound, stepped, and reset for its next use when it goes.
class Query {
public:
    // A null statement (one that could not be prepared) binds nothing and steps to an error.
    Query(const SqliteLibrary& lib, sqlite3_stmt* statement)
        : lib_(lib), statement_(statement), bound_(statement ? SQLITE_OK : SQLITE_ERROR) {}
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query() {
        if (!statement_) return;
        lib_.reset(statement_);
        lib_.clear_bindings(statement_);
    }

    // Desk text (code page 437), stored as UTF-8.
    Query& text(int index, std::string_view codePageText) {
        return utf8(index, storeTextOfDeskText(codePageText));
    }
    Query& utf8(int index, std::string_view text) {
        if (statement_)
            check(lib_.bind_text(statement_, index, text.empty() ? "" : text.data(),
                                 static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Query& bytes(int index, std::string_view data) {
        // A null pointer would bind NULL, not an empty blob.
        if (statement_)
            check(lib_.bind_blob(statement_, index, data.empty() ? "" : data.data(),
                                 static_cast<int>(data.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Query& integer(int index, int64_t value) {
        if (statement_) check(lib_.bind_int64(statement_, index, value));
        return *this;
    }
    Query& null(int index) {
        if (statement_) check(lib_.bind_null(statement_, index));
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE, or the error (a failed binding's first).
    int step() { return bound_ != SQLITE_OK ? bound_ : lib_.step(statement_); }

    bool isNull(int column) const { return lib_.column_type(statement_, column) == SQLITE_NULL; }
    int64_t integerAt(int column) const { return lib_.column_int64(statement_, column); }
    bool flagAt(int column) const { return integerAt(column) != 0; }
    std::string utf8At(int column) const {
        const auto* text = lib_.column_text(statement_, column);
        const int size = lib_.column_bytes(statement_, column);
        return text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
    }
    std::string textAt(int column) const {
        const auto* text = lib_.column_text(statement_, column);
        const int size = lib_.column_bytes(statement_, column);
        if (!text) return {};
        return deskTextOfStoreText(
            {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)});
    }
    std::string bytesAt(int column) const {
        const void* data = lib_.column_blob(statement_, column);
        const int size = lib_.column_bytes(statement_, column);
        return data ? std::string(static_cast<const char*>(data), size) : std::string();
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK && bound_ == SQLITE_OK) bound_ = rc;
    }

    const SqliteLibrary& lib_;
    sqlite3_stmt* statement_;
    int bound_;
};

// Binds ?1, ?2 ... of a query in turn, as desk_rows.h hands a record's parameters.
class InTurn {
public:
    explicit InTurn(Query& q) : q_(q) {}
    InTurn& text(std::string_view codePageText) {
        q_.text(next_++, codePageText);
        return *this;
    }
    InTurn& integer(int64_t value) {
        q_.integer(next_++, value);
        return *this;
    }
    InTurn& flag(bool value) { return integer(value ? 1 : 0); }
    InTurn& bytes(std::string_view data) {
        q_.bytes(next_++, data);
        return *this;
    }

private:
    Query& q_;
    int next_ = 1;
};

// What is known of a release's file before it is recorded again, to keep its CRC-32.
using FileKey = std::tuple<std::string, std::string, int64_t, int64_t>;  // volume, name, size, time

class SqliteDesk final : public Desk {
public:
    SqliteDesk(const SqliteLibrary& lib, sqlite3* db, std::string path)
        : lib_(lib), db_(db), path_(std::move(path)) {}
    ~SqliteDesk() override {
        for (auto& [sql, statement] : statements_) lib_.finalize(statement);
        lib_.close_v2(db_);
    }

    std::string where() const override { return path_; }

    // The steps of opening an existing desk; a failure leaves the desk untouched.
    DeskResult prepareForUse();

    DeskResult addReview(const DeskReview& review, const std::vector<DeskFile>& files,
                         bool onlyIfNew, DeskAdd* outcome) override;
    DeskResult addReleaseFiles(const std::string& release,
                               const std::vector<DeskFile>& files) override;
    DeskResult latestReview(const std::string& name, std::optional<DeskReview>& latest) override;
    DeskResult lastHandle(const std::string& osUser, std::optional<std::string>& handle) override;
    DeskResult seenBefore(const std::string& release, const std::vector<DeskFileQuery>& files,
                          int most, std::vector<std::vector<DeskSighting>>& sightings) override;
    DeskResult listReviews(const DeskListQuery& query,
                           const std::function<bool(const DeskReview&)>& row) override;
    DeskResult listReleaseFiles(
        const std::function<bool(const std::string& release, const DeskFile& file)>& row) override;
    DeskResult holdLease(const DeskLease& lease, std::vector<DeskLease>& others) override;
    DeskResult dropLease(const std::string& name, const std::string& token) override;
    DeskResult beginChanges() override {
        if (inChanges_) return DeskResult::failure("changes already begun");
        DeskResult begun = execute("BEGIN IMMEDIATE");
        inChanges_ = begun.ok;
        return begun;
    }
    DeskResult endChanges(bool keep) override {
        if (!inChanges_) return DeskResult::failure("no changes begun");
        inChanges_ = false;
        if (keep) return execute("COMMIT");
        // A failed change may have ended the transaction already.
        if (!lib_.get_autocommit(db_)) return execute("ROLLBACK");
        return {};
    }

private:
    DeskResult failed() const { return DeskResult::failure(lib_.errmsg(db_)); }
    DeskResult execute(const char* sql) {
        return lib_.exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? DeskResult{}
                                                                           : failed();
    }
    // The statement for `sql`, prepared on first use; null (the reason in errmsg) when it
    // cannot be.
    sqlite3_stmt* statement(const std::string& sql) {
        auto found = statements_.find(sql);
        if (found != statements_.end()) return found->second;
        sqlite3_stmt* prepared = nullptr;
        if (lib_.prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &prepared, nullptr) !=
            SQLITE_OK) {
            return nullptr;
        }
        statements_.emplace(sql, prepared);
        return prepared;
    }
    // Runs `body` in one write transaction: all of it is kept, or none.
    template <typename Body>
    DeskResult change(Body&& body) {
        if (inChanges_) return body();  // the caller's transaction: its end decides
        if (DeskResult begun = execute("BEGIN IMMEDIATE"); !begun) return begun;
        DeskResult result = body();
        if (result) result = execute("COMMIT");
        if (!result && !lib_.get_autocommit(db_)) execute("ROLLBACK");
        return result;
    }
    // Runs `body` in one read transaction: every query in it sees the same desk.
    template <typename Body>
    DeskResult read(Body&& body) {
        if (inChanges_) return body();
        if (DeskResult begun = execute("BEGIN"); !begun) return begun;
        DeskResult result = body();
        if (result) result = execute("COMMIT");
        if (!result && !lib_.get_autocommit(db_)) execute("ROLLBACK");
        return result;
    }
    // A statement that gives no rows, run to its end.
    DeskResult finish(Query& q) { return q.step() == SQLITE_DONE ? DeskResult{} : failed(); }

    DeskResult schemaVersion(int& version);
    DeskResult upgradeSchema();
    DeskResult recordFiles(const std::string& release, const std::vector<DeskFile>& files);
    DeskResult latestOf(const std::string& name, bool withReport,
                        std::optional<DeskReview>& latest);

    const SqliteLibrary& lib_;
    sqlite3* db_;
    std::string path_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    bool inChanges_ = false;
};

DeskResult SqliteDesk::schemaVersion(int& version) {
    sqlite3_stmt* s = statement("SELECT value FROM meta WHERE key = 'schema'");
    if (!s) {
        if (lib_.errcode(db_) == SQLITE_NOTADB) return failed();
        if (lib_.errcode(db_) == SQLITE_ERROR) {
            return DeskResult::failure("not a desk (it has no desk schema)");
        }
        return failed();
    }
    Query q(lib_, s);
    const int rc = q.step();
    if (rc == SQLITE_DONE) return DeskResult::failure("not a desk (it has no schema version)");
    if (rc != SQLITE_ROW) return failed();
    version = static_cast<int>(q.integerAt(0));
    return {};
}

DeskResult SqliteDesk::upgradeSchema() {
    return change([&]() -> DeskResult {
        // Another run may have brought it up meanwhile.
        int version = 0;
        if (DeskResult r = schemaVersion(version); !r) return r;
        for (; version < deskSchemaVersion; ++version) {
            if (version < 0) return DeskResult::failure("desk schema version is unknown");
            if (DeskResult r = execute(schemaSteps[version]); !r) return r;
        }
        Query q(lib_, statement("UPDATE meta SET value = ?1 WHERE key = 'schema'"));
        q.integer(1, deskSchemaVersion);
        return finish(q);
    });
}

DeskResult SqliteDesk::prepareForUse() {
    lib_.extended_result_codes(db_, 0);
    int version = 0;
    if (DeskResult r = schemaVersion(version); !r) return r;
    if (version > deskSchemaVersion) {
        return DeskResult::failure(newerSchemaReason(version));
    }
    const bool readOnly = lib_.db_readonly(db_, "main") == 1;
    if (!readOnly) {
        // A desk copied in by another tool may not be in WAL mode yet.
        if (DeskResult r = execute("PRAGMA journal_mode = WAL"); !r) return r;
    }
    if (DeskResult r = execute("PRAGMA synchronous = FULL"); !r) return r;
    if (version < deskSchemaVersion) {
        if (readOnly) {
            return DeskResult::failure("read-only, and its schema version " +
                                       std::to_string(version) + " needs bringing up to " +
                                       std::to_string(deskSchemaVersion));
        }
        if (DeskResult r = upgradeSchema(); !r) return r;
    }
    return {};
}

DeskResult SqliteDesk::addReview(const DeskReview& review, const std::vector<DeskFile>& files,
                                 bool onlyIfNew, DeskAdd* outcome) {
    DeskAdd added = DeskAdd::added;
    DeskResult result = change([&]() -> DeskResult {
        if (onlyIfNew) {
            Query kept(lib_,
                       statement("SELECT 1 FROM reviews WHERE name = ?1 AND report = ?2 LIMIT 1"));
            kept.text(1, review.name).bytes(2, review.report);
            const int rc = kept.step();
            if (rc == SQLITE_ROW)
                added = DeskAdd::alreadyKept;
            else if (rc != SQLITE_DONE)
                return failed();
        }
        if (added == DeskAdd::added) {
            Query q(lib_, statement("INSERT INTO reviews (" QC_REVIEW_COLUMNS ", report) VALUES "
                                    "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                                    "?14, ?15, ?16, ?17, ?18)"));
            InTurn params(q);
            deskReviewParams(params, review);
            if (DeskResult r = finish(q); !r) return r;
            deskStep("review");
        }
        if (files.empty()) return {};
        return recordFiles(review.name, files);
    });
    if (result && outcome) *outcome = added;
    return result;
}

DeskResult SqliteDesk::addReleaseFiles(const std::string& release,
                                       const std::vector<DeskFile>& files) {
    return change([&] { return recordFiles(release, files); });
}

DeskResult SqliteDesk::recordFiles(const std::string& release, const std::vector<DeskFile>& files) {
    const std::string storedRelease = storeTextOfDeskText(release);
    // The CRC-32s known of this release: a listing alone (no test) must not forget them.
    std::map<FileKey, int64_t> knownCrcs;
    {
        Query q(lib_, statement("SELECT volume_name, name, size, time, crc32 FROM release_files "
                                "WHERE release = ?1 AND crc32 IS NOT NULL"));
        q.utf8(1, storedRelease);
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) {
            knownCrcs.emplace(FileKey{q.utf8At(0), q.utf8At(1), q.integerAt(2), q.integerAt(3)},
                              q.integerAt(4));
        }
        if (rc != SQLITE_DONE) return failed();
    }
    {
        Query q(lib_, statement("DELETE FROM release_files WHERE release = ?1"));
        q.utf8(1, storedRelease);
        if (DeskResult r = finish(q); !r) return r;
    }
    for (const DeskFile& file : files) {
        const std::string volumeName = storeTextOfDeskText(file.volumeName);
        const std::string name = storeTextOfDeskText(file.name);
        Query q(lib_, statement("INSERT INTO release_files "
                                "(release, volume, volume_name, name, size, time, crc32) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        q.utf8(1, storedRelease)
            .integer(2, file.volume)
            .utf8(3, volumeName)
            .utf8(4, name)
            .integer(5, file.size)
            .integer(6, file.time);
        if (file.crc32) {
            q.integer(7, *file.crc32);
        } else if (auto known = knownCrcs.find(FileKey{volumeName, name, file.size, file.time});
                   known != knownCrcs.end()) {
            q.integer(7, known->second);
        } else {
            q.null(7);
        }
        if (DeskResult r = finish(q); !r) return r;
        deskStep("file");
    }
    return {};
}

DeskResult SqliteDesk::latestOf(const std::string& name, bool withReport,
                                std::optional<DeskReview>& latest) {
    latest.reset();
    Query q(lib_, statement(withReport ? "SELECT " QC_REVIEW_COLUMNS ", report FROM reviews "
                                         "WHERE name = ?1 ORDER BY finished_at DESC, id DESC "
                                         "LIMIT 1"
                                       : "SELECT " QC_REVIEW_COLUMNS " FROM reviews "
                                         "WHERE name = ?1 ORDER BY finished_at DESC, id DESC "
                                         "LIMIT 1"));
    q.text(1, name);
    const int rc = q.step();
    if (rc == SQLITE_ROW) {
        latest = deskReviewOfRow(q, withReport);
        return {};
    }
    return rc == SQLITE_DONE ? DeskResult{} : failed();
}

DeskResult SqliteDesk::latestReview(const std::string& name, std::optional<DeskReview>& latest) {
    return latestOf(name, false, latest);
}

DeskResult SqliteDesk::lastHandle(const std::string& osUser, std::optional<std::string>& handle) {
    handle.reset();
    Query q(lib_, statement("SELECT reviewer FROM reviews WHERE os_user = ?1 AND reviewer <> '' "
                            "ORDER BY finished_at DESC, id DESC LIMIT 1"));
    q.text(1, osUser);
    const int rc = q.step();
    if (rc == SQLITE_ROW) handle = q.textAt(0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? DeskResult{} : failed();
}

DeskResult SqliteDesk::seenBefore(const std::string& release,
                                  const std::vector<DeskFileQuery>& files, int most,
                                  std::vector<std::vector<DeskSighting>>& sightings) {
    sightings.assign(files.size(), {});
    if (most <= 0 || files.empty()) return {};
    const std::string storedRelease = storeTextOfDeskText(release);
    DeskResult result = read([&]() -> DeskResult {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const DeskFileQuery& file = files[i];
            Query q(lib_,
                    statement(file.crc32
                                  ? "SELECT DISTINCT release FROM release_files WHERE size = ?1 "
                                    "AND crc32 = ?2 AND release <> ?3 ORDER BY release LIMIT ?4"
                                  : "SELECT DISTINCT release FROM release_files WHERE name = ?2 "
                                    "AND size = ?1 AND release <> ?3 ORDER BY release LIMIT ?4"));
            q.integer(1, file.size);
            if (file.crc32) {
                q.integer(2, *file.crc32);
            } else {
                q.text(2, file.name);
            }
            q.utf8(3, storedRelease).integer(4, most);
            int rc;
            while ((rc = q.step()) == SQLITE_ROW) {
                DeskSighting sighting;
                sighting.release = q.textAt(0);
                sightings[i].push_back(std::move(sighting));
            }
            if (rc != SQLITE_DONE) return failed();
        }
        std::unordered_map<std::string, DeskReview> latestOfRelease;
        for (const std::string& sighted : releasesSighted(sightings)) {
            std::optional<DeskReview> latest;
            if (DeskResult r = latestOf(sighted, false, latest); !r) return r;
            if (latest) latestOfRelease.emplace(sighted, std::move(*latest));
        }
        attachLatestReviews(sightings, latestOfRelease);
        return {};
    });
    if (!result) sightings.assign(files.size(), {});
    return result;
}

DeskResult SqliteDesk::listReviews(const DeskListQuery& query,
                                   const std::function<bool(const DeskReview&)>& row) {
    // Straight off the index on finished_at: rows come as they are read, none gathered or
    // sorted. The latest of a name is the one no later review of it follows.
    Query q(lib_, statement(listQuery(query, "(?1 IS NULL OR r.name GLOB ?1)",
                                      "r.id = (SELECT l.id FROM reviews AS l WHERE l.name = "
                                      "r.name ORDER BY l.finished_at DESC, l.id DESC LIMIT 1)")));
    if (query.pattern) {
        q.text(1, *query.pattern);
    } else {
        q.null(1);
    }
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
        if (!row(deskReviewOfRow(q, query.withReports))) return {};
    }
    return rc == SQLITE_DONE ? DeskResult{} : failed();
}

DeskResult SqliteDesk::listReleaseFiles(
    const std::function<bool(const std::string& release, const DeskFile& file)>& row) {
    Query q(lib_, statement("SELECT release, volume, volume_name, name, size, time, crc32 "
                            "FROM release_files ORDER BY release, id"));
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
        if (!row(q.textAt(0), deskFileOfRow(q))) return {};
    }
    return rc == SQLITE_DONE ? DeskResult{} : failed();
}

DeskResult SqliteDesk::holdLease(const DeskLease& lease, std::vector<DeskLease>& others) {
    others.clear();
    DeskResult result = change([&]() -> DeskResult {
        {
            // Leases nobody renewed in time have gone, whoever held them.
            Query q(lib_, statement("DELETE FROM leases WHERE renewed + ?1 <= " QC_DESK_NOW));
            q.integer(1, deskLeaseSeconds);
            if (DeskResult r = finish(q); !r) return r;
        }
        {
            Query q(lib_, statement("INSERT INTO leases "
                                    "(name, token, os_user, host, handle, since, renewed) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, " QC_DESK_NOW ", " QC_DESK_NOW
                                    ") ON CONFLICT (name, token) DO UPDATE SET "
                                    "os_user = excluded.os_user, host = excluded.host, "
                                    "handle = excluded.handle, renewed = excluded.renewed"));
            InTurn params(q);
            deskLeaseParams(params, lease);
            if (DeskResult r = finish(q); !r) return r;
        }
        Query q(lib_, statement("SELECT name, token, os_user, host, handle, since FROM leases "
                                "WHERE name = ?1 AND token <> ?2 ORDER BY since, token"));
        q.text(1, lease.name).text(2, lease.token);
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) others.push_back(deskLeaseOfRow(q));
        return rc == SQLITE_DONE ? DeskResult{} : failed();
    });
    if (!result) others.clear();
    return result;
}

DeskResult SqliteDesk::dropLease(const std::string& name, const std::string& token) {
    return change([&]() -> DeskResult {
        Query q(lib_, statement("DELETE FROM leases WHERE name = ?1 AND token = ?2"));
        q.text(1, name).text(2, token);
        return finish(q);
    });
}

// A path SQLite reads as the file's name whatever its URI setting: "file:x" is a URI to it.
std::string plainPath(const std::string& path) {
    return path.rfind("file:", 0) == 0 ? "./" + path : path;
}

// Opens the file as SQLite; null with the reason when it cannot.
sqlite3* openFile(const SqliteLibrary& lib, const std::string& path, int busyTimeoutMs,
                  DeskResult& result) {
    sqlite3* db = nullptr;
    const int rc = lib.open_v2(plainPath(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        result = DeskResult::failure(db ? lib.errmsg(db) : lib.errstr(rc));
        lib.close_v2(db);
        return nullptr;
    }
    lib.busy_timeout(db, busyTimeoutMs);
    return db;
}

// The file as a read-only URI that takes no lock and needs no shared memory.
sqlite3* openImmutable(const SqliteLibrary& lib, const std::string& path, DeskResult& result) {
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::strchr("/._-~", c)) {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    const int rc = lib.open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        result = DeskResult::failure(db ? lib.errmsg(db) : lib.errstr(rc));
        lib.close_v2(db);
        return nullptr;
    }
    return db;
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The reason for errno, in the lower case the desk's other reasons have.
DeskResult systemFailure(int error) {
    std::string why = std::strerror(error);
    if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = static_cast<char>(why[0] + 32);
    return DeskResult::failure(why);
}

// Makes the schema in the fresh file at `path`, in WAL mode.
DeskResult makeSchema(const SqliteLibrary& lib, const std::string& path) {
    DeskResult result;
    sqlite3* db = openFile(lib, path, deskBusyTimeoutMs, result);
    if (!db) return result;
    auto run = [&](const char* sql) {
        if (!result) return;
        if (lib.exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            result = DeskResult::failure(lib.errmsg(db));
        }
    };
    run("PRAGMA journal_mode = WAL");
    run("BEGIN IMMEDIATE");
    run(metaTable);
    run("COMMIT");
    lib.close_v2(db);
    if (!result) return result;
    // Brought up from version 0 the way an older desk is.
    std::unique_ptr<Desk> desk = openSqliteDesk(path, result);
    return result;
}

}  // namespace

std::unique_ptr<Desk> openSqliteDesk(const std::string& path, DeskResult& result,
                                     const SqliteDeskOptions& options) {
    result = {};
    const SqliteLibrary* lib = loadSqliteLibrary();
    if (!lib) {
        result = DeskResult::failure(sqliteLibraryProblem());
        return nullptr;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        result = systemFailure(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        result = DeskResult::failure("not a file");
        return nullptr;
    }
    sqlite3* db = openFile(*lib, path, options.busyTimeoutMs, result);
    if (!db) return nullptr;
    auto desk = std::make_unique<SqliteDesk>(*lib, db, path);
    result = desk->prepareForUse();
    if (!result && lib->errcode(db) == SQLITE_READONLY && access(path.c_str(), W_OK) != 0) {
        // A reader of a WAL desk needs its shared-memory file; where this user may not make
        // it, the desk can still be read as a file nobody here can change.
        desk.reset();
        db = openImmutable(*lib, path, result);
        if (!db) return nullptr;
        desk = std::make_unique<SqliteDesk>(*lib, db, path);
        result = desk->prepareForUse();
    }
    if (!result) return nullptr;
    return desk;
}

DeskResult initSqliteDesk(const std::string& path) {
    const SqliteLibrary* lib = loadSqliteLibrary();
    if (!lib) return DeskResult::failure(sqliteLibraryProblem());
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) return DeskResult::failure("already exists");
    if (errno != ENOENT) return systemFailure(errno);
    // Made whole beside it and then linked into place, which fails if anything came to be
    // there meanwhile: a desk is never made over a file, and never seen half made.
    const std::string fresh = path + ".new-" + std::to_string(getpid());
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return systemFailure(errno);
    close(fd);
    DeskResult result = makeSchema(*lib, fresh);
    if (result && link(fresh.c_str(), path.c_str()) != 0) {
        result = errno == EEXIST ? DeskResult::failure("already exists") : systemFailure(errno);
    }
    unlink(fresh.c_str());
    for (const char* suffix : {"-wal", "-shm"}) unlink((fresh + suffix).c_str());
    if (result) {
        const int dir = open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return result;
}
