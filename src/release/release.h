// The release beside the form: the volumes of its set, every entry in them, its
// FILE_ID.DIZ, and the test of every file's data, read through libarchive, which the first
// Release loads (archive_library.h). Nothing is ever extracted, written or followed; entry
// names are only shown.
//
// The work is done in bounded steps so that a caller with a screen stays responsive: the
// constructor only finds the volumes and opens the first archive (cheap; no thread yet).
// The listing, and then a test, run on a thread of their own, since a single library call
// can be long (a zip's whole directory is read at once). Each call of step(budget) waits at
// most `budget` for that thread (in the kernel, no polling), takes what it has found into
// this object and returns; the caller redraws, answers Esc (cancel()) and handles resizes
// between steps. Everything this object shows changes only inside step() and cancel(), on
// the caller's thread. step() returns false once no work is left. A fixed buffer carries
// the data, so a zip bomb costs time, never memory.
//
//   Release release(path);
//   if (!release.problem().empty()) { show release.problem(); return; }
//   while (release.step(std::chrono::milliseconds(50))) { redraw; poll keys; }
//   release.startTest();
//   while (release.step(std::chrono::milliseconds(50))) { draw release.testProgress(); }
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "release/file_id.h"

// How the test of one volume ended.
enum class VolumeTest {
    notTested,  // not yet (or the test was cancelled first)
    ok,
    badCrc,     // a file's data does not match its checksum
    encrypted,  // it holds encrypted files, which cannot be tested without the password
    failed,     // the library's error: a truncated volume, an unreadable entry ...
};

struct ReleaseVolume {
    std::string name;  // the file's name, cleaned for showing
    std::string path;  // where it is read from (empty when missing)
    bool missing = false;
    int64_t size = 0;       // bytes on disk
    int64_t files = 0;      // entries that are not folders
    int32_t newestDay = 0;  // Julian day of its newest file (local time); 0 = none
    // The listing's one-line error when the directory could not be read whole (what could
    // be read is listed); "not an archive the library reads" for a volume it does not know.
    std::string error;
    VolumeTest test = VolumeTest::notTested;
    // "OK", "bad CRC: NAME", "encrypted: not tested", or the library's one-line error;
    // empty while not tested.
    std::string testText;
};

struct ReleaseEntry {
    int volume = 0;    // index into volumes()
    std::string name;  // the entry's path, cleaned for showing (code page 437)
    int64_t size = 0;  // uncompressed bytes, as the directory says (0 when unknown)
    int64_t time = 0;  // modification time, seconds since 1970 (0 = none)
    int32_t day = 0;   // its Julian day (local time); 0 = none
    bool encrypted = false;
};

struct ReleaseSummary {
    int64_t files = 0;
    int64_t totalSize = 0;
    int32_t oldestDay = 0;  // Julian days; 0 when no entry has a date
    int32_t newestDay = 0;
};

struct ListProgress {
    int volume = 0;       // the volume being listed (index into volumes())
    int64_t entries = 0;  // entries listed so far
};

struct TestProgress {
    int64_t bytesRead = 0;  // data bytes read so far (volumes that ended early count whole)
    // The listed sizes of the files the test reads: the encrypted ones, skipped, not counted.
    int64_t bytesTotal = 0;
    std::string volumeName;  // the volume being read
};

class Release {
public:
    // Finds the set's volumes beside `firstPath` and opens the first archive; a first
    // archive that cannot be shown gives problem(). No listing is done yet.
    explicit Release(const std::string& firstPath);
    ~Release();
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;

    // Why there is no archive to show, as one line naming the file ("GAME12.ZIP: not
    // found", "...: not readable", "...: not an archive the library reads", "...: the
    // archive library (libarchive.so.13) is not installed"); empty when there is one.
    const std::string& problem() const;

    const std::vector<ReleaseVolume>& volumes() const;
    // The volumes present (missing ones not counted): what N puts into Num Disks.
    int volumesFound() const;
    // Volume by volume, in the order of each directory; folders are not listed.
    const std::vector<ReleaseEntry>& entries() const;
    ReleaseSummary summary() const;
    // The FILE_ID.DIZ (or DESC.SDI) of the first volume that holds one: one in the root of
    // a volume wins over one in its folders. Known once listed() is true.
    const FileId& fileId() const;
    // What D copies into Description (see fileIdDescription); empty when there is no DIZ.
    std::string description() const;

    // Lets the pending work (the listing, then a test that was asked for) run for at most
    // `budget`, takes what it found, and returns whether any work is left. It returns as
    // soon as the work ends; a zero budget only takes what is there.
    bool step(std::chrono::milliseconds budget);
    bool listed() const;
    ListProgress listProgress() const;

    // Asks for the test of every volume; it runs in the following steps (after the
    // listing, when that is not finished). A second call starts the test afresh.
    void startTest();
    // Stops the work in hand at once, without waiting for the library: a listing ends with
    // what was read (listed() turns true, listCancelled() tells), a test leaves the volumes
    // not yet finished notTested. The thread ends by itself at its next entry or buffer.
    void cancel();
    bool listCancelled() const;
    bool testing() const;
    bool tested() const;  // a test ran to its end
    bool testCancelled() const;
    TestProgress testProgress() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
