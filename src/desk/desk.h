// The desk: every finished review kept, the files of every release reviewed, and who is
// reviewing what now, in a database several runs share. One interface, two stores behind
// it: SQLite (a file; the default) and PostgreSQL (a server, for a desk on several
// machines). The desk knows no screen and no form: the program hands it plain records.
//
// Text in the records is in the PC character set (code page 437), as the program holds it;
// a store keeps it as UTF-8 text, so the database reads well in its own tools. A report's
// bytes are kept exactly as written.
//
// Nothing here throws: each operation answers a DeskResult, and a failed one leaves the
// desk as it was (every change is one transaction). A Desk is used from one thread at a
// time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The schema this program writes; an older desk is brought up to it, a newer one refused.
inline constexpr int deskSchemaVersion = 1;

// A file in the current directory that is a desk when QCREVIEW_DESK names none.
inline constexpr const char* defaultDeskFileName = "QCDESK.DB";

struct DeskResult {
    bool ok = true;
    // One line without a line end, naming no password: "database is locked", "desk schema
    // version 3 is newer than this program's 1", ...
    std::string reason;

    static DeskResult failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

// One finished review, as the report says it and as the run knew it.
struct DeskReview {
    std::string name;      // the Zip Name ("GAME12"): what reviews are kept by
    std::string title;     // "GAME12.ZIP"
    std::string reviewer;  // the User Name (handle)
    std::string date;      // the form's date, as the report prints it ("01/03/27")
    bool passed = false;
    std::string reason;  // a failure's reason; empty when passed
    int rating = 0;
    int disks = 0;
    std::string systems;   // the checked SYSTEM entries as the report lists them
    std::string hardware;  // the checked HARDWARE entries as the report lists them
    std::string programType;
    std::string description;
    std::string comments;     // the comment paragraphs as the report gives them
    std::string report;       // the report's bytes (code page 437), exactly as written
    int64_t finishedAt = 0;   // seconds since 1970 (UTC) when NAME.QC was committed
    std::string osUser;       // the operating-system user who finished it
    std::string host;         // the machine it was finished on
    std::string archivePath;  // the archive argument as given; empty when none
};

// One file of a release's archives.
struct DeskFile {
    int volume = 0;                 // 0 for the first archive of the set
    std::string volumeName;         // "GAME12.ZIP", "GAME12.Z01" ...
    std::string name;               // the entry's name as the release shows it
    int64_t size = 0;               // uncompressed bytes
    int64_t time = 0;               // modification time, seconds since 1970; 0 = none
    std::optional<uint32_t> crc32;  // of its data, where the test read it
};

// What a lookup of one file asks: by name and size, or (crc32 given) by size and CRC-32.
struct DeskFileQuery {
    std::string name;
    int64_t size = 0;
    std::optional<uint32_t> crc32;
};

// Another release holding a file that matched, with its latest review, if it has one.
struct DeskSighting {
    std::string release;
    std::optional<DeskReview> latest;  // without its report bytes
};

// Someone reviewing a name now. A lease lives while it is renewed; one not renewed for
// deskLeaseSeconds has gone (a killed run blocks nobody). The store's clock decides.
inline constexpr int deskLeaseSeconds = 120;
struct DeskLease {
    std::string name;
    std::string token;  // this run's own ("host:pid:start"), to renew and drop it by
    std::string osUser;
    std::string host;
    std::string handle;  // the User Name once typed; empty before
    int64_t since = 0;   // seconds since 1970 when it was first taken
};

struct DeskListQuery {
    // Shell-style, on the name, as SQLite's GLOB has it: "*", "?", "[A-C]", "[^X]"; case
    // counts. None: every name.
    std::optional<std::string> pattern;
    bool all = false;          // every review kept, not only the latest of a name
    bool withReports = false;  // the report bytes too (to copy a desk)
    bool oldestFirst = false;  // oldest first (to copy a desk in the order it was kept)
};

enum class DeskAdd { added, alreadyKept };

class Desk {
public:
    virtual ~Desk() = default;

    // The desk as messages name it: the file's path, or the URI without its password.
    virtual std::string where() const = 0;

    // Keeps a finished review and the files of its release (none: those recorded before stay
    // as they were), in one transaction. With
    // onlyIfNew, a review whose name and report bytes equal a kept one is not kept again
    // (adding the same report twice adds it once); a finished run always adds.
    virtual DeskResult addReview(const DeskReview& review, const std::vector<DeskFile>& files,
                                 bool onlyIfNew, DeskAdd* outcome = nullptr) = 0;
    // Records the files of a release without a review (an archive added from the command
    // line), replacing what was recorded of that release before. Recording a release again
    // keeps a CRC-32 known of a file (same volume name, name, size and time) that the new
    // record lacks: a listing without a test forgets no test.
    virtual DeskResult addReleaseFiles(const std::string& release,
                                       const std::vector<DeskFile>& files) = 0;

    // The latest kept review of the name (without its report bytes), if any.
    virtual DeskResult latestReview(const std::string& name, std::optional<DeskReview>& latest) = 0;
    // The handle this OS user last finished a review with at this desk, if any.
    virtual DeskResult lastHandle(const std::string& osUser,
                                  std::optional<std::string>& handle) = 0;

    // For each query, in order, the releases other than `release` that hold such a file:
    // at most `most` of them (a caller that calls a file common past some count asks for
    // one more than that count), in the order of their names. A query with a CRC-32
    // matches size and CRC-32 (any name), one without matches name and size exactly.
    // Indexed: a 10 000-file release is one batch.
    virtual DeskResult seenBefore(const std::string& release,
                                  const std::vector<DeskFileQuery>& files, int most,
                                  std::vector<std::vector<DeskSighting>>& sightings) = 0;

    // The kept reviews, newest first (by finishedAt; of two kept at the same second, the
    // one kept later first), streamed: `row` is called for each (report bytes left out
    // unless asked for) and may answer false to stop.
    virtual DeskResult listReviews(const DeskListQuery& query,
                                   const std::function<bool(const DeskReview&)>& row) = 0;
    // Every recorded file, streamed release by release (each in the order it was recorded);
    // `row` may answer false to stop.
    virtual DeskResult listReleaseFiles(
        const std::function<bool(const std::string& release, const DeskFile& file)>& row) = 0;

    // Takes or renews this run's lease on lease.name (its handle, user and host as given;
    // `since` is the store's clock when first taken) and answers the other live leases on
    // the same name, oldest first.
    virtual DeskResult holdLease(const DeskLease& lease, std::vector<DeskLease>& others) = 0;
    virtual DeskResult dropLease(const std::string& name, const std::string& token) = 0;

    // Makes every change from here to endChanges one transaction (a whole desk copied in
    // is kept whole or not at all): each change in between joins it instead of keeping
    // itself. endChanges(true) keeps them; endChanges(false) keeps none, and is what
    // follows a change that failed in between. Not nested.
    virtual DeskResult beginChanges() = 0;
    virtual DeskResult endChanges(bool keep) = 0;
};

// Whether `where` names a PostgreSQL desk (a postgresql:// or postgres:// URI) rather
// than an SQLite file.
bool isServerDesk(const std::string& where);

// Opens the desk at `where` (an SQLite file's path or a PostgreSQL URI), bringing an older
// schema up to date; answers null with the reason when it cannot be used (no such file,
// a newer schema, the store's library not installed, ...). Creates nothing.
std::unique_ptr<Desk> openDesk(const std::string& where, DeskResult& result);
// Creates a new desk at `where`: refuses a file that exists; on a server, creates the
// schema where there is none (run again, it changes nothing).
DeskResult initDesk(const std::string& where);
