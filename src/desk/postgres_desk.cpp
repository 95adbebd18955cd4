// The PostgreSQL store: one desk for reviewers on several machines, on a server reached
// through libpq. Every statement is sent with bound parameters; a release's files go as
// arrays, so recording or looking up 10 000 files is one round trip, not 10 000.
//
// The server's clock decides a lease's age, so machines whose clocks differ agree on it.
// The reviewer's role needs no more than SELECT, INSERT and UPDATE on the tables: nothing is
// ever deleted (a release recorded again overwrites its rows and marks those left over as
// gone; a dropped or expired lease's row is taken over by the next lease).
#include <time.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "desk/desk.h"
#include "desk/desk_rows.h"
#include "desk/desk_text.h"
#include "desk/postgres_uri.h"
#include "desk/pq_library.h"
#include "desk/stores.h"

namespace {

// The steps of the schema: schemaSteps[v] brings a desk at version v to v + 1, as in the
// SQLite store. Text that is compared or sorted is in the "C" collation: names sort by their
// bytes, as SQLite sorts them, whatever the database's locale.
constexpr const char* schemaSteps[] = {
    // 0 -> 1: reviews, release files, leases.
    R"sql(
CREATE TABLE reviews (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    name text COLLATE "C" NOT NULL,
    title text NOT NULL,
    reviewer text COLLATE "C" NOT NULL,
    date text NOT NULL,
    passed boolean NOT NULL,
    reason text NOT NULL,
    rating integer NOT NULL,
    disks integer NOT NULL,
    systems text NOT NULL,
    hardware text NOT NULL,
    program_type text NOT NULL,
    description text NOT NULL,
    comments text NOT NULL,
    finished_at bigint NOT NULL,
    os_user text COLLATE "C" NOT NULL,
    host text NOT NULL,
    archive_path text NOT NULL,
    report bytea NOT NULL
);
CREATE INDEX reviews_by_name ON reviews (name, finished_at DESC, id DESC);
CREATE INDEX reviews_by_time ON reviews (finished_at DESC, id DESC);
CREATE INDEX reviews_by_user ON reviews (os_user, finished_at DESC, id DESC);
CREATE TABLE release_files (
    release text COLLATE "C" NOT NULL,
    ordinal integer NOT NULL,
    volume integer NOT NULL,
    volume_name text COLLATE "C" NOT NULL,
    name text COLLATE "C" NOT NULL,
    size bigint NOT NULL,
    time bigint NOT NULL,
    crc32 bigint,
    present boolean NOT NULL,
    PRIMARY KEY (release, ordinal)
);
CREATE INDEX release_files_by_name_size ON release_files (name, size, release) WHERE present;
CREATE INDEX release_files_by_size_crc ON release_files (size, crc32, release)
    WHERE present AND crc32 IS NOT NULL;
CREATE TABLE leases (
    name text COLLATE "C" NOT NULL,
    token text COLLATE "C" NOT NULL,
    os_user text NOT NULL,
    host text NOT NULL,
    handle text NOT NULL,
    since bigint NOT NULL,
    renewed bigint NOT NULL,
    PRIMARY KEY (name, token)
);
)sql",
};
static_assert(std::size(schemaSteps) == deskSchemaVersion);

constexpr const char* metaTable =
    "CREATE TABLE IF NOT EXISTS meta (key text PRIMARY KEY, value integer NOT NULL)";
constexpr const char* metaRow =
    "INSERT INTO meta (key, value) VALUES ('schema', 0) ON CONFLICT (key) DO NOTHING";

// Serialises the schema's creation and upgrades between runs (advisory locks need no
// privilege), and keeps two runs adding the same report apart: the class of the desk's
// advisory locks, the second key being a hash of the name.
constexpr const char* schemaLock = "SELECT pg_advisory_xact_lock(5139, 0)";
constexpr const char* nameLock = "SELECT pg_advisory_xact_lock(5140, hashtext($1::text))";

// The server's clock, in whole seconds since 1970, as the SQLite store keeps its leases.
#define QC_PG_NOW "floor(extract(epoch FROM now()))::bigint"

// The SQLSTATEs after which a change is tried again: it was rolled back whole.
constexpr const char* serializationFailure = "40001";
constexpr const char* deadlockDetected = "40P01";
constexpr int changeAttempts = 8;

// How many rows a listing takes from the server at a time: the memory it holds is bounded.
constexpr int fetchRows = 2000;

// The connection's parameters that the URI (or a PG* variable) may set otherwise: never
// holding the form up for long, and noticing a server that went away without a word.
constexpr const char* defaultKeywords[] = {"connect_timeout",     "keepalives_idle",
                                           "keepalives_interval", "keepalives_count",
                                           "tcp_user_timeout",    "fallback_application_name"};
constexpr const char* defaultValues[] = {"2", "10", "3", "3", "10000", "qcreview"};

// One result, cleared when it goes.
class Result {
public:
    Result(const PqLibrary& lib, PGresult* result) : lib_(lib), result_(result) {}
    Result(Result&& other) noexcept : lib_(other.lib_), result_(other.result_) {
        other.result_ = nullptr;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { lib_.clear(result_); }

    PGresult* get() const { return result_; }
    ExecStatusType status() const { return lib_.resultStatus(result_); }
    bool ok() const {
        const ExecStatusType s = status();
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    int rows() const { return lib_.ntuples(result_); }
    bool isNull(int row, int column) const { return lib_.getisnull(result_, row, column) != 0; }
    std::string_view utf8At(int row, int column) const {
        return {lib_.getvalue(result_, row, column),
                static_cast<std::size_t>(lib_.getlength(result_, row, column))};
    }
    std::string textAt(int row, int column) const {
        return deskTextOfStoreText(utf8At(row, column));
    }
    int64_t integerAt(int row, int column) const {
        return std::strtoll(lib_.getvalue(result_, row, column), nullptr, 10);
    }
    bool booleanAt(int row, int column) const { return utf8At(row, column) == "t"; }
    std::string bytesAt(int row, int column) const {
        std::size_t size = 0;
        unsigned char* bytes = lib_.unescapeBytea(
            reinterpret_cast<const unsigned char*>(lib_.getvalue(result_, row, column)), &size);
        if (!bytes) return {};
        std::string data(reinterpret_cast<const char*>(bytes), size);
        lib_.freemem(bytes);
        return data;
    }
    // The SQLSTATE of a failure ("40001"), empty when the server gave none.
    std::string state() const {
        const char* code = lib_.resultErrorField(result_, PG_DIAG_SQLSTATE);
        return code ? code : "";
    }

private:
    const PqLibrary& lib_;
    PGresult* result_;
};

// One row of a result, read by column as desk_rows.h reads a row.
struct ResultRow {
    const Result& result;
    int row;

    std::string textAt(int column) const { return result.textAt(row, column); }
    int64_t integerAt(int column) const { return result.integerAt(row, column); }
    bool flagAt(int column) const { return result.booleanAt(row, column); }
    bool isNull(int column) const { return result.isNull(row, column); }
    std::string bytesAt(int column) const { return result.bytesAt(row, column); }
};

// A statement's parameters, each sent as text but the report's bytes (binary).
class Params {
public:
    // Desk text (code page 437), sent as UTF-8.
    Params& text(std::string_view codePageText) { return utf8(storeTextOfDeskText(codePageText)); }
    Params& utf8(std::string value) { return add(std::move(value), false, 0); }
    Params& integer(int64_t value) { return add(std::to_string(value), false, 0); }
    Params& flag(bool value) { return add(value ? "t" : "f", false, 0); }
    Params& bytes(std::string_view data) { return add(std::string(data), false, 1); }
    Params& null() { return add({}, true, 0); }

    // The arrays of PQexecParams, valid while this lives and is not changed.
    int count() const { return static_cast<int>(values_.size()); }
    const char* const* values() {
        pointers_.clear();
        for (std::size_t i = 0; i < values_.size(); ++i) {
            pointers_.push_back(nulls_[i] ? nullptr : values_[i].c_str());
        }
        return pointers_.data();
    }
    const int* lengths() {
        lengths_.clear();
        for (const std::string& v : values_) lengths_.push_back(static_cast<int>(v.size()));
        return lengths_.data();
    }
    const int* formats() const { return formats_.data(); }

private:
    Params& add(std::string value, bool null, int format) {
        values_.push_back(std::move(value));
        nulls_.push_back(null);
        formats_.push_back(format);
        return *this;
    }

    std::vector<std::string> values_;
    std::vector<bool> nulls_;
    std::vector<int> formats_;
    std::vector<const char*> pointers_;
    std::vector<int> lengths_;
};

// An array literal ({"a","b"}) of UTF-8 texts, each quoted, so no text can end it early.
std::string textArray(const std::vector<std::string>& texts) {
    std::string out = "{";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (const char c : texts[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// An array literal of integers, a missing one NULL.
std::string integerArray(const std::vector<std::optional<int64_t>>& values) {
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += values[i] ? std::to_string(*values[i]) : "NULL";
    }
    return out + "}";
}

// One UTF-8 character of `text` from `at`, and its code point.
std::string_view characterAt(std::string_view text, std::size_t at, uint32_t& codePoint) {
    const auto lead = static_cast<uint8_t>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > text.size()) length = text.size() - at;
    codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        codePoint = (codePoint << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3F);
    }
    return text.substr(at, length);
}

// A character as a member of a bracket expression of PostgreSQL's regular expressions.
std::string bracketMember(std::string_view character) {
    if (character.size() == 1 && std::strchr("\\]^-[", character[0])) {
        return "\\" + std::string(character);
    }
    return std::string(character);
}

// The shell-style pattern on the name (UTF-8), read as SQLite's GLOB reads it, as an
// anchored regular expression for the server's "~". False when nothing can match it (an
// unclosed "[", a set with no member).
bool regexOfGlob(std::string_view glob, std::string& regex) {
    regex = "^";
    std::size_t i = 0;
    while (i < glob.size()) {
        uint32_t code = 0;
        const std::string_view c = characterAt(glob, i, code);
        i += c.size();
        if (c == "*") {
            regex += ".*";
        } else if (c == "?") {
            regex += ".";
        } else if (c == "[") {
            // Read as SQLite reads a set: a "]" first is itself; "x-y" is x, and the range
            // from x to y (nothing more when y comes before x); a "-" with no x before it is
            // itself.
            std::string members;
            bool negated = false;
            if (i < glob.size() && glob[i] == '^') {
                negated = true;
                ++i;
            }
            if (i < glob.size() && glob[i] == ']') {
                members += "\\]";
                ++i;
            }
            bool closed = false;
            uint32_t prior = 0;
            std::string_view priorCharacter;
            while (i < glob.size()) {
                uint32_t member = 0;
                const std::string_view m = characterAt(glob, i, member);
                if (m == "]") {
                    ++i;
                    closed = true;
                    break;
                }
                if (m == "-" && prior > 0 && i + 1 < glob.size() && glob[i + 1] != ']') {
                    uint32_t high = 0;
                    const std::string_view h = characterAt(glob, i + 1, high);
                    i += 1 + h.size();
                    if (prior <= high) {
                        members += bracketMember(priorCharacter) + "-" + bracketMember(h);
                    }
                    prior = 0;
                    continue;
                }
                i += m.size();
                members += bracketMember(m);
                prior = member;
                priorCharacter = m;
            }
            if (!closed) return false;
            if (members.empty()) {
                if (!negated) return false;
                regex += ".";
            } else {
                regex += (negated ? "[^" : "[") + members + "]";
            }
        } else if (c.size() == 1 && std::strchr("\\^$.|?*+()[]{}", c[0])) {
            regex += "\\" + std::string(c);
        } else {
            regex += c;
        }
    }
    regex += "$";
    return true;
}

// The first line of a message of the library or the server, without its line end.
std::string firstLine(const char* message) {
    std::string line = message ? message : "";
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line.empty() ? "the server gave no reason" : line;
}

void ignoreNotice(void*, const char*) {}

void pause(int attempt) {
    // A little longer each time, and not in step with the run it collided with.
    static thread_local std::minstd_rand random{std::random_device{}()};
    const long ms = 5L * (attempt + 1) + static_cast<long>(random() % 20);
    timespec wait{0, ms * 1000000L};
    while (nanosleep(&wait, &wait) != 0) {
    }
}

class PostgresDesk final : public Desk {
public:
    PostgresDesk(const PqLibrary& lib, std::string uri)
        : lib_(lib), uri_(std::move(uri)), where_(deskUriWithoutPassword(uri_)) {}
    ~PostgresDesk() override { disconnect(); }

    std::string where() const override { return where_; }

    // Connects and brings an older schema up to date; with `create`, first makes the schema
    // where there is none.
    DeskResult prepareForUse(bool create);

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
    DeskResult beginChanges() override;
    DeskResult endChanges(bool keep) override;

private:
    DeskResult failure(const std::string& why) const {
        return DeskResult::failure(withoutPasswordsOf(uri_, why));
    }
    DeskResult failed(const Result& r) const {
        const char* primary = lib_.resultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY);
        return failure(firstLine(primary ? primary : lib_.errorMessage(conn_)));
    }
    bool lost() const { return !conn_ || lib_.status(conn_) == CONNECTION_BAD; }

    DeskResult connect();
    void disconnect() {
        if (conn_) lib_.finish(conn_);
        conn_ = nullptr;
    }

    // Runs one statement; a failure keeps its SQLSTATE for the retry.
    Result run(const char* sql, Params params = {}) {
        ++statements_;
        Result r(lib_, lib_.execParams(conn_, sql, params.count(), nullptr, params.values(),
                                       params.lengths(), params.formats(), 0));
        if (!r.ok()) state_ = r.state();
        return r;
    }
    DeskResult finish(const char* sql, Params params = {}) {
        Result r = run(sql, std::move(params));
        return r.ok() ? DeskResult{} : failed(r);
    }

    // Runs `body` on a live connection; with `change`, in one transaction, all of it kept or
    // none. Tried again when the server rolled it back whole (a serialization failure, a
    // deadlock), and once on a new connection when the old one turned out dead before
    // anything of this call was done (the server restarted since the last call).
    template <typename Body>
    DeskResult attempt(bool change, Body&& body) {
        if (inChanges_) return body();  // the caller's transaction: its end decides
        DeskResult result;
        bool reconnected = false;
        for (int attempt = 0; attempt < changeAttempts; ++attempt) {
            if (lost()) {
                if (DeskResult c = connect(); !c) return c;
                reconnected = true;
            }
            statements_ = 0;
            delivered_ = false;
            state_.clear();
            result = change ? transaction(body) : body();
            if (result) return result;
            if (lost()) {
                if (statements_ <= 1 && !delivered_ && !reconnected) continue;
                return result;
            }
            if (state_ != serializationFailure && state_ != deadlockDetected) return result;
            pause(attempt);
        }
        return result;
    }
    template <typename Body>
    DeskResult transaction(Body& body) {
        if (DeskResult begun = finish("BEGIN"); !begun) return begun;
        DeskResult result = body();
        if (result) result = finish("COMMIT");
        if (!result && !lost() && lib_.transactionStatus(conn_) != PQTRANS_IDLE) {
            const std::string state = state_;
            finish("ROLLBACK");
            state_ = state;
        }
        return result;
    }

    // Runs a query through a cursor, `fetchRows` rows at a time, calling `row` for each
    // until it answers false. In a transaction of its own unless one is open.
    DeskResult stream(const char* sql, Params params,
                      const std::function<bool(const Result&, int)>& row);

    // A schema step's statements, one at a time (a statement with parameters is one
    // statement): they end each with ";" at a line's end.
    DeskResult runScript(std::string_view script) {
        while (!script.empty()) {
            std::size_t end = script.find(";\n");
            if (end == std::string_view::npos) end = script.size();
            const std::string statement(script.substr(0, end));
            script.remove_prefix(std::min(script.size(), end + 2));
            if (statement.find_first_not_of(" \n") == std::string::npos) continue;
            if (DeskResult r = finish(statement.c_str()); !r) return r;
        }
        return {};
    }
    DeskResult schemaVersion(int& version);
    DeskResult createSchema();
    DeskResult upgradeSchema();
    DeskResult recordFiles(const std::string& release, const std::vector<DeskFile>& files);
    DeskResult latestOf(const std::vector<std::string>& names,
                        std::unordered_map<std::string, DeskReview>& latest);

    const PqLibrary& lib_;
    std::string uri_;
    std::string where_;
    PGconn* conn_ = nullptr;
    // Of the call under way: the statements sent, whether a row went to the caller, the
    // SQLSTATE of the last failure.
    int statements_ = 0;
    bool delivered_ = false;
    std::string state_;
    bool inChanges_ = false;
};

DeskResult PostgresDesk::connect() {
    disconnect();
    // Ours first, the URI's over them, and the text's encoding last: the store sends and
    // reads UTF-8 whatever the URI asks.
    std::vector<const char*> keywords(std::begin(defaultKeywords), std::end(defaultKeywords));
    std::vector<const char*> values(std::begin(defaultValues), std::end(defaultValues));
    keywords.push_back("dbname");
    values.push_back(uri_.c_str());
    keywords.push_back("client_encoding");
    values.push_back("UTF8");
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = lib_.connectdbParams(keywords.data(), values.data(), 1);
    if (!conn_) return failure("out of memory");
    if (lib_.status(conn_) != CONNECTION_OK) {
        DeskResult why = failure(firstLine(lib_.errorMessage(conn_)));
        disconnect();
        return why;
    }
    // A server's notices would land on the form's screen.
    lib_.setNoticeProcessor(conn_, ignoreNotice, nullptr);
    const char* encoding = lib_.parameterStatus(conn_, "server_encoding");
    if (!encoding || std::strcmp(encoding, "UTF8") != 0) {
        DeskResult why = failure(std::string("the database's encoding is ") +
                                 (encoding ? encoding : "unknown") + "; a desk needs UTF8");
        disconnect();
        return why;
    }
    return {};
}

DeskResult PostgresDesk::schemaVersion(int& version) {
    Result r = run("SELECT value FROM meta WHERE key = 'schema'");
    if (!r.ok()) {
        if (r.state() == "42P01") return failure("not a desk (it has no desk schema)");
        return failed(r);
    }
    if (r.rows() == 0) return failure("not a desk (it has no schema version)");
    version = static_cast<int>(r.integerAt(0, 0));
    return {};
}

DeskResult PostgresDesk::createSchema() {
    return attempt(true, [&]() -> DeskResult {
        if (DeskResult r = finish(schemaLock); !r) return r;
        if (DeskResult r = finish(metaTable); !r) return r;
        return finish(metaRow);
    });
}

DeskResult PostgresDesk::upgradeSchema() {
    return attempt(true, [&]() -> DeskResult {
        if (DeskResult r = finish(schemaLock); !r) return r;
        // Another run may have brought it up meanwhile.
        int version = 0;
        if (DeskResult r = schemaVersion(version); !r) return r;
        if (version < 0) return failure("desk schema version is unknown");
        for (; version < deskSchemaVersion; ++version) {
            if (DeskResult r = runScript(schemaSteps[version]); !r) return r;
        }
        return finish("UPDATE meta SET value = $1::integer WHERE key = 'schema'",
                      Params().integer(deskSchemaVersion));
    });
}

DeskResult PostgresDesk::prepareForUse(bool create) {
    if (DeskResult c = connect(); !c) return c;
    if (create) {
        if (DeskResult r = createSchema(); !r) return r;
    }
    int version = 0;
    if (DeskResult r = attempt(false, [&] { return schemaVersion(version); }); !r) return r;
    if (version > deskSchemaVersion) {
        return failure(newerSchemaReason(version));
    }
    if (version < deskSchemaVersion) return upgradeSchema();
    return {};
}

DeskResult PostgresDesk::addReview(const DeskReview& review, const std::vector<DeskFile>& files,
                                   bool onlyIfNew, DeskAdd* outcome) {
    DeskAdd added = DeskAdd::added;
    DeskResult result = attempt(true, [&]() -> DeskResult {
        added = DeskAdd::added;
        if (onlyIfNew) {
            // Two runs adding the same report at once: the second waits, then finds it. (Not
            // in a desk copied in whole: a lock for each of its names would be held to its
            // end, more than the server's lock table holds.)
            if (!inChanges_) {
                if (DeskResult r = finish(nameLock, Params().text(review.name)); !r) return r;
            }
            Result kept =
                run("SELECT 1 FROM reviews WHERE name = $1::text AND report = $2::bytea "
                    "LIMIT 1",
                    Params().text(review.name).bytes(review.report));
            if (!kept.ok()) return failed(kept);
            if (kept.rows() > 0) added = DeskAdd::alreadyKept;
        }
        if (added == DeskAdd::added) {
            Params params;
            deskReviewParams(params, review);
            DeskResult r = finish(
                "INSERT INTO reviews (" QC_REVIEW_COLUMNS
                ", report) VALUES ($1::text, "
                "$2::text, $3::text, $4::text, $5::boolean, $6::text, $7::integer, $8::integer, "
                "$9::text, $10::text, $11::text, $12::text, $13::text, $14::bigint, $15::text, "
                "$16::text, $17::text, $18::bytea)",
                std::move(params));
            if (!r) return r;
            deskStep("review");
        }
        if (files.empty()) return {};
        return recordFiles(review.name, files);
    });
    if (result && outcome) *outcome = added;
    return result;
}

DeskResult PostgresDesk::addReleaseFiles(const std::string& release,
                                         const std::vector<DeskFile>& files) {
    return attempt(true, [&] { return recordFiles(release, files); });
}

DeskResult PostgresDesk::recordFiles(const std::string& release,
                                     const std::vector<DeskFile>& files) {
    std::vector<std::optional<int64_t>> volumes, sizes, times, crcs;
    std::vector<std::string> volumeNames, names;
    for (const DeskFile& f : files) {
        volumes.emplace_back(f.volume);
        volumeNames.push_back(storeTextOfDeskText(f.volumeName));
        names.push_back(storeTextOfDeskText(f.name));
        sizes.emplace_back(f.size);
        times.emplace_back(f.time);
        crcs.push_back(f.crc32 ? std::optional<int64_t>(*f.crc32) : std::nullopt);
    }
    // The release's rows are overwritten in order; a CRC-32 known of the same file (volume
    // name, name, size, time) and missing from the new record is kept: a listing without a
    // test forgets no test.
    DeskResult written = finish(
        "INSERT INTO release_files AS f "
        "(release, ordinal, volume, volume_name, name, size, time, crc32, present) "
        "SELECT $1::text, n.ordinal - 1, n.volume, n.volume_name, n.name, n.size, n.time, "
        "coalesce(n.crc32, k.crc32), true "
        "FROM unnest($2::integer[], $3::text[], $4::text[], $5::bigint[], $6::bigint[], "
        "$7::bigint[]) WITH ORDINALITY AS n (volume, volume_name, name, size, time, crc32, "
        "ordinal) "
        "LEFT JOIN (SELECT volume_name, name, size, time, max(crc32) AS crc32 "
        "FROM release_files WHERE release = $1::text AND present AND crc32 IS NOT NULL "
        "GROUP BY volume_name, name, size, time) AS k "
        "ON k.volume_name = n.volume_name AND k.name = n.name AND k.size = n.size "
        "AND k.time = n.time "
        "ORDER BY n.ordinal "
        "ON CONFLICT (release, ordinal) DO UPDATE SET volume = excluded.volume, "
        "volume_name = excluded.volume_name, name = excluded.name, size = excluded.size, "
        "time = excluded.time, crc32 = excluded.crc32, present = true",
        Params()
            .text(release)
            .utf8(integerArray(volumes))
            .utf8(textArray(volumeNames))
            .utf8(textArray(names))
            .utf8(integerArray(sizes))
            .utf8(integerArray(times))
            .utf8(integerArray(crcs)));
    if (!written) return written;
    // One statement wrote them all; each file's step still comes, for the tests that stop
    // the process inside the transaction.
    for (std::size_t i = 0; i < files.size(); ++i) deskStep("file");
    return finish(
        "UPDATE release_files SET present = false "
        "WHERE release = $1::text AND ordinal >= $2::integer AND present",
        Params().text(release).integer(static_cast<int64_t>(files.size())));
}

// The latest review (without its report) of each of the names, in one query.
DeskResult PostgresDesk::latestOf(const std::vector<std::string>& names,
                                  std::unordered_map<std::string, DeskReview>& latest) {
    std::vector<std::string> stored;
    for (const std::string& name : names) stored.push_back(storeTextOfDeskText(name));
    Result r =
        run("SELECT r.* FROM unnest($1::text[]) AS w (name) CROSS JOIN LATERAL "
            "(SELECT " QC_REVIEW_COLUMNS
            " FROM reviews WHERE name = w.name "
            "ORDER BY finished_at DESC, id DESC LIMIT 1) AS r",
            Params().utf8(textArray(stored)));
    if (!r.ok()) return failed(r);
    for (int row = 0; row < r.rows(); ++row) {
        DeskReview review = deskReviewOfRow(ResultRow{r, row}, false);
        std::string name = review.name;
        latest.emplace(std::move(name), std::move(review));
    }
    return {};
}

DeskResult PostgresDesk::latestReview(const std::string& name, std::optional<DeskReview>& latest) {
    latest.reset();
    return attempt(false, [&]() -> DeskResult {
        std::unordered_map<std::string, DeskReview> found;
        if (DeskResult r = latestOf({name}, found); !r) return r;
        if (auto it = found.find(name); it != found.end()) latest = std::move(it->second);
        return {};
    });
}

DeskResult PostgresDesk::lastHandle(const std::string& osUser, std::optional<std::string>& handle) {
    handle.reset();
    return attempt(false, [&]() -> DeskResult {
        Result r =
            run("SELECT reviewer FROM reviews WHERE os_user = $1::text AND reviewer <> '' "
                "ORDER BY finished_at DESC, id DESC LIMIT 1",
                Params().text(osUser));
        if (!r.ok()) return failed(r);
        if (r.rows() > 0) handle = r.textAt(0, 0);
        return {};
    });
}

DeskResult PostgresDesk::seenBefore(const std::string& release,
                                    const std::vector<DeskFileQuery>& files, int most,
                                    std::vector<std::vector<DeskSighting>>& sightings) {
    sightings.assign(files.size(), {});
    if (most <= 0 || files.empty()) return {};
    std::vector<std::string> names;
    std::vector<std::optional<int64_t>> sizes, crcs;
    for (const DeskFileQuery& f : files) {
        names.push_back(storeTextOfDeskText(f.name));
        sizes.emplace_back(f.size);
        crcs.push_back(f.crc32 ? std::optional<int64_t>(*f.crc32) : std::nullopt);
    }
    Params params;
    params.utf8(textArray(names))
        .utf8(integerArray(sizes))
        .utf8(integerArray(crcs))
        .text(release)
        .integer(most);
    DeskResult result = attempt(false, [&]() -> DeskResult {
        sightings.assign(files.size(), {});
        // Every file in one query: each looks through the index its kind of lookup has.
        Result r =
            run("SELECT q.i, s.release FROM unnest($1::text[], $2::bigint[], $3::bigint[]) "
                "WITH ORDINALITY AS q (name, size, crc32, i) CROSS JOIN LATERAL ("
                "(SELECT DISTINCT f.release FROM release_files AS f WHERE q.crc32 IS NULL "
                "AND f.present AND f.name = q.name AND f.size = q.size AND f.release <> $4::text "
                "ORDER BY f.release LIMIT $5::integer) UNION ALL "
                "(SELECT DISTINCT f.release FROM release_files AS f WHERE q.crc32 IS NOT NULL "
                "AND f.present AND f.size = q.size AND f.crc32 = q.crc32 "
                "AND f.crc32 IS NOT NULL AND f.release <> $4::text "
                "ORDER BY f.release LIMIT $5::integer)) AS s ORDER BY q.i, s.release",
                params);
        if (!r.ok()) return failed(r);
        for (int row = 0; row < r.rows(); ++row) {
            const auto i = static_cast<std::size_t>(r.integerAt(row, 0) - 1);
            if (i >= files.size()) continue;
            DeskSighting sighting;
            sighting.release = r.textAt(row, 1);
            sightings[i].push_back(std::move(sighting));
        }
        const std::vector<std::string> releases = releasesSighted(sightings);
        if (releases.empty()) return {};
        std::unordered_map<std::string, DeskReview> latest;
        if (DeskResult l = latestOf(releases, latest); !l) return l;
        attachLatestReviews(sightings, latest);
        return {};
    });
    if (!result) sightings.assign(files.size(), {});
    return result;
}

DeskResult PostgresDesk::stream(const char* sql, Params params,
                                const std::function<bool(const Result&, int)>& row) {
    auto body = [&]() -> DeskResult {
        if (DeskResult r = finish(
                (std::string("DECLARE listing NO SCROLL CURSOR FOR ") + sql).c_str(), params);
            !r) {
            return r;
        }
        const std::string fetch = "FETCH " + std::to_string(fetchRows) + " FROM listing";
        bool more = true;
        while (more) {
            Result r = run(fetch.c_str());
            if (!r.ok()) return failed(r);
            for (int i = 0; i < r.rows() && more; ++i) {
                delivered_ = true;
                more = row(r, i);
            }
            if (r.rows() < fetchRows) break;
        }
        return finish("CLOSE listing");
    };
    return attempt(true, body);
}

DeskResult PostgresDesk::listReviews(const DeskListQuery& query,
                                     const std::function<bool(const DeskReview&)>& row) {
    Params params;
    if (query.pattern) {
        std::string regex;
        if (!regexOfGlob(storeTextOfDeskText(*query.pattern), regex)) return {};
        params.utf8(regex);
    } else {
        params.null();
    }
    // The latest of a name is the one no later review of it follows.
    const std::string sql =
        listQuery(query, "($1::text IS NULL OR r.name ~ $1::text)",
                  "NOT EXISTS (SELECT 1 FROM reviews AS l WHERE l.name = r.name AND "
                  "(l.finished_at, l.id) > (r.finished_at, r.id))");
    return stream(sql.c_str(), std::move(params), [&](const Result& r, int i) {
        return row(deskReviewOfRow(ResultRow{r, i}, query.withReports));
    });
}

DeskResult PostgresDesk::listReleaseFiles(
    const std::function<bool(const std::string& release, const DeskFile& file)>& row) {
    return stream(
        "SELECT release, volume, volume_name, name, size, time, crc32 "
        "FROM release_files WHERE present ORDER BY release, ordinal",
        {}, [&](const Result& r, int i) {
            return row(r.textAt(i, 0), deskFileOfRow(ResultRow{r, i}));
        });
}

DeskResult PostgresDesk::holdLease(const DeskLease& lease, std::vector<DeskLease>& others) {
    others.clear();
    Params params;
    deskLeaseParams(params, lease).integer(deskLeaseSeconds);
    DeskResult result = attempt(true, [&]() -> DeskResult {
        others.clear();
        // This run's live lease renewed; else a gone one's row taken over (this run's own
        // first), else a row of its own: none is ever deleted.
        Result renewed =
            run("UPDATE leases SET os_user = $3::text, host = $4::text, "
                "handle = $5::text, renewed = " QC_PG_NOW
                " WHERE name = $1::text AND token = $2::text "
                "AND renewed + $6::integer > " QC_PG_NOW,
                params);
        if (!renewed.ok()) return failed(renewed);
        if (std::strcmp(lib_.cmdTuples(renewed.get()), "0") == 0) {
            Result taken = run(
                "UPDATE leases SET name = $1::text, token = $2::text, os_user = $3::text, "
                "host = $4::text, handle = $5::text, since = " QC_PG_NOW ", renewed = " QC_PG_NOW
                " WHERE (name, token) = (SELECT name, token FROM leases "
                "WHERE renewed + $6::integer <= " QC_PG_NOW
                " ORDER BY (name = $1::text AND token = $2::text) DESC "
                "LIMIT 1 FOR UPDATE SKIP LOCKED)",
                params);
            if (!taken.ok()) return failed(taken);
            if (std::strcmp(lib_.cmdTuples(taken.get()), "0") == 0) {
                Params inserting;
                deskLeaseParams(inserting, lease);
                Result inserted =
                    run("INSERT INTO leases (name, token, os_user, host, handle, since, renewed) "
                        "SELECT $1::text, $2::text, $3::text, $4::text, $5::text, " QC_PG_NOW
                        ", " QC_PG_NOW
                        " ON CONFLICT (name, token) DO UPDATE SET os_user = excluded.os_user, "
                        "host = excluded.host, handle = excluded.handle, since = excluded.since, "
                        "renewed = excluded.renewed",
                        std::move(inserting));
                if (!inserted.ok()) return failed(inserted);
            }
        }
        Result r =
            run("SELECT name, token, os_user, host, handle, since FROM leases "
                "WHERE name = $1::text AND token <> $2::text "
                "AND renewed + $3::integer > " QC_PG_NOW " ORDER BY since, token",
                Params().text(lease.name).text(lease.token).integer(deskLeaseSeconds));
        if (!r.ok()) return failed(r);
        for (int i = 0; i < r.rows(); ++i) others.push_back(deskLeaseOfRow(ResultRow{r, i}));
        return {};
    });
    if (!result) others.clear();
    return result;
}

DeskResult PostgresDesk::dropLease(const std::string& name, const std::string& token) {
    // Gone at once: its row waits for the next lease to take it over.
    return attempt(true, [&] {
        return finish("UPDATE leases SET renewed = 0 WHERE name = $1::text AND token = $2::text",
                      Params().text(name).text(token));
    });
}

DeskResult PostgresDesk::beginChanges() {
    if (inChanges_) return failure("changes already begun");
    if (lost()) {
        if (DeskResult c = connect(); !c) return c;
    }
    if (DeskResult r = finish("BEGIN"); !r) return r;
    inChanges_ = true;
    return {};
}

DeskResult PostgresDesk::endChanges(bool keep) {
    if (!inChanges_) return failure("no changes begun");
    inChanges_ = false;
    if (lost()) return failure(firstLine(lib_.errorMessage(conn_)));
    return finish(keep ? "COMMIT" : "ROLLBACK");
}

std::unique_ptr<PostgresDesk> openOn(const std::string& uri, bool create, DeskResult& result) {
    result = {};
    const PqLibrary* lib = loadPqLibrary();
    if (!lib) {
        result = DeskResult::failure(pqLibraryProblem());
        return nullptr;
    }
    auto desk = std::make_unique<PostgresDesk>(*lib, uri);
    result = desk->prepareForUse(create);
    if (!result) return nullptr;
    return desk;
}

}  // namespace

std::unique_ptr<Desk> openPostgresDesk(const std::string& uri, DeskResult& result) {
    return openOn(uri, false, result);
}

DeskResult initPostgresDesk(const std::string& uri) {
    DeskResult result;
    openOn(uri, true, result);
    return result;
}
