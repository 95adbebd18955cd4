// The release beside the form: the volumes of its set, every entry in them, its
// FILE_ID.DIZ, and the test of every file's data, read through libarchive, which the first
// Release loads (archive_library.h). Nothing is ever extracted, written or followed; entry
// names are only shown.
//
// The work is done so that a caller with a screen stays responsive: the constructor only
// finds the volumes and opens the first archive (cheap; no thread yet). The listing, the
// FILE_ID.DIZ where it lies apart from the headers (a solid 7-Zip's), and then a test, run
// on one worker thread at a time, since a single library call can be long (a zip's whole
// directory is read at once). A cancelled worker ends at its next entry or buffer and is
// joined before the next one starts, by stop(), and by the destructor: no thread outlives
// its Release. The worker calls the wake (setWake) when it has something new; step(budget)
// takes it into this object, waiting at most `budget`. Everything this object shows changes
// only inside step(), cancel() and stop(), on the caller's thread. A fixed buffer carries
// the data, so a zip bomb costs time, never memory.
//
//   Release release(path);
//   if (!release.problem().empty()) { show release.problem(); return; }
//   release.setWake([] { platform().wake(); });
//   while (release.step(0ms)) { redraw; wait for input or the wake; handle keys; }
//   release.startTest();
//   while (release.step(0ms)) { draw release.testProgress(); wait ...; }
//   release.stop();
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "release/file_id.h"
#include "release/release_entries.h"
#include "release/release_view.h"

class Release : public ReleaseView {
public:
    // Finds the set's volumes beside `firstPath` and opens the first archive; a first
    // archive that cannot be shown gives problem(). No listing is done yet.
    explicit Release(const std::string& firstPath);
    ~Release() override;
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;

    // Why there is no archive to show, as one line naming the file as it was given
    // ("dl/GAME12.ZIP: not found", "...: not readable", "...: not an archive the library
    // reads", "...: the archive library (libarchive.so.13) is not installed"); empty when
    // there is one.
    const std::string& problem() const override;

    const std::vector<ReleaseVolume>& volumes() const override;
    int volumesFound() const override;
    const ReleaseEntries& entries() const override;
    ReleaseSummary summary() const override;
    // Known once fileIdKnown() is true.
    const FileId& fileId() const override;
    bool fileIdKnown() const override;
    std::string description() const override;

    void setWake(std::function<void()> wake) override;
    // Lets the pending work (the listing, the DIZ, then a test that was asked for) run for
    // at most `budget`, takes what it found, and returns whether any work is left. It
    // returns as soon as the work ends; a zero budget only takes what is there.
    bool step(std::chrono::milliseconds budget) override;
    bool listed() const override;
    ListProgress listProgress() const override;

    void startTest() override;
    void cancel() override;
    void stop() override;
    bool listCancelled() const override;
    bool testing() const override;
    bool tested() const;  // a test ran to its end
    bool testCancelled() const override;
    TestProgress testProgress() const override;

private:
    struct State;
    std::unique_ptr<State> state_;
};
