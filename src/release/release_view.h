// What the RELEASE window reads and drives of a release: the Release on the disk
// (release.h) implements it, and so does the window test's release in memory.
//
// Work (the listing, then the FILE_ID.DIZ where it lies apart from the headers, then a test
// that was asked for) runs on one worker at a time. The window never waits for it: it
// waits for input on the platform, which the worker's wake (setWake) interrupts when it has
// something new, and step() takes that. Everything shown changes only in step(), cancel()
// and stop(), on the window's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "release/file_id.h"
#include "release/release_entries.h"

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

struct ReleaseSummary {
    int64_t files = 0;
    int64_t totalSize = 0;
    int32_t oldestDay = 0;  // Julian days; 0 when no entry has a date
    int32_t newestDay = 0;
};

struct ListProgress {
    int volume = 0;       // the volume being listed (index into volumes())
    int64_t entries = 0;  // entries listed so far
    // The archives' bytes read so far (the library's place in the compressed stream), of
    // the present volumes' size on disk.
    int64_t bytesRead = 0;
    int64_t bytesTotal = 0;
};

struct TestProgress {
    int64_t bytesRead = 0;  // data bytes read so far (volumes that ended early count whole)
    // The listed sizes of the files the test reads: the encrypted ones, skipped, not counted.
    int64_t bytesTotal = 0;
    std::string volumeName;  // the volume being read
};

class ReleaseView {
public:
    virtual ~ReleaseView() = default;

    // Why there is no archive to show, as one line naming the file as it was given
    // ("dl/GAME12.ZIP: not found"); empty when there is one.
    virtual const std::string& problem() const = 0;
    virtual const std::vector<ReleaseVolume>& volumes() const = 0;
    // The volumes present (missing ones not counted): what N puts into Num Disks.
    virtual int volumesFound() const = 0;
    // Volume by volume, in the order of each directory; folders are not listed.
    virtual const ReleaseEntries& entries() const = 0;
    virtual ReleaseSummary summary() const = 0;
    // The FILE_ID.DIZ (or DESC.SDI) of the first volume that holds one: one in the root of
    // a volume wins over one in its folders, a readable one over an encrypted one.
    virtual const FileId& fileId() const = 0;
    // False while the FILE_ID.DIZ found is still being read (a solid 7-Zip's lies behind
    // the data of the files before it): the window says so meanwhile.
    virtual bool fileIdKnown() const = 0;
    // What D copies into Description (fileIdDescription); empty when there is no DIZ.
    virtual std::string description() const = 0;

    // Called from the worker, on its thread, whenever it has something new (at most about
    // once a frame) and when its work ends.
    virtual void setWake(std::function<void()> wake) = 0;
    // Takes what the worker found; false once no work is left (none in hand or asked for).
    // Starts the work asked for, and waits at most `budget` (0: not at all) for it.
    virtual bool step(std::chrono::milliseconds budget) = 0;
    // True once the files are listed (the DIZ may still be read after).
    virtual bool listed() const = 0;
    virtual ListProgress listProgress() const = 0;
    // Asks for the test of every volume: it follows the work in hand. A second call starts
    // the test afresh.
    virtual void startTest() = 0;
    // Stops the work in hand at once, without waiting for the library: a listing ends with
    // what was read (listed() turns true, listCancelled() tells), a DIZ not yet read stays
    // to be read by the next step(), a test leaves the volumes not yet finished notTested.
    // The worker ends by itself at its next entry or buffer.
    virtual void cancel() = 0;
    // cancel(), and waits until the worker has ended: when the window closes.
    virtual void stop() = 0;
    virtual bool listCancelled() const = 0;
    virtual bool testing() const = 0;
    virtual bool testCancelled() const = 0;
    virtual TestProgress testProgress() const = 0;
};
