// Seen before: the files of the release on screen looked up in the desk, among the files of
// every release recorded before (by name and size once listed, by size and CRC-32 once
// tested), for the RELEASE window's mark column, its summary line and S's box. The desk is
// asked on its own thread; the answer comes back through a wake, so the window never waits
// for it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desk/desk.h"

class DeskWorker;
class ReleaseEntries;

// A file in more releases than this (besides the one on screen) is common: an ad file, a
// runtime library. It is counted apart and not called a duplicate.
inline constexpr int commonAfterReleases = 5;

// The mark column of the file list.
inline constexpr char seenMark = '*';
inline constexpr char commonMark = 'c';

// What the desk said of one release's files, for as long as that release is shown.
class SeenBefore {
public:
    enum class Asked { nothing, byName, byCrc };
    enum class State { notAsked, asking, known, failed };

    // `release`: the name the release is kept under in the desk (its Zip Name), so it is
    // not found in itself; `deskName`: the desk as messages name it.
    SeenBefore(std::string release, std::string deskName);
    SeenBefore(const SeenBefore&) = delete;
    SeenBefore& operator=(const SeenBefore&) = delete;

    const std::string& release() const { return release_; }
    Asked asked() const { return asked_; }
    State state() const { return state_; }

    // Asks the desk, on its thread, for every entry: by name and size, or (byCrc) by size
    // and CRC-32 where the test found one. An earlier question's answer still to come is
    // dropped.
    void lookUp(DeskWorker& worker, const ReleaseEntries& entries, bool byCrc);
    // Called on the desk's thread once an answer is in (the window's wake); none: nobody
    // is told. Set and cleared on the window's thread.
    void setWake(std::function<void()> wake);
    // On the window's thread: takes an answer that came; true when what is shown changed.
    bool take();

    // Entry i's mark: seenMark, commonMark, or a blank.
    char mark(std::size_t entry) const;
    // The files seen before (common ones included), and the common ones alone.
    std::size_t seenCount() const;
    std::size_t commonCount() const;
    // "Seen before: 4 of 7 files; 3 in GAME11 (PASS 01/03/27, Zed); 1 common", or what is
    // happening meanwhile ("Seen before: looking up 7 files in the desk..."). The files
    // in releases other than the one named are counted (", 1 elsewhere") where `width`
    // leaves room.
    std::string summaryLine(int width) const;
    // S's box: each file seen before, then each release it is in with its latest review,
    // in lines of at most `width`.
    std::vector<std::string> whereLines(const ReleaseEntries& entries, int width) const;

private:
    struct Answer {
        DeskResult result;
        std::vector<std::vector<DeskSighting>> sightings;
    };
    // Shared with the desk's thread.
    struct Pending;

    std::string release_;
    std::string deskName_;
    Asked asked_ = Asked::nothing;
    State state_ = State::notAsked;
    std::size_t files_ = 0;
    DeskResult failure_;
    std::vector<std::vector<DeskSighting>> sightings_;
    std::shared_ptr<Pending> pending_;
};

// A review's verdict as the seen-before texts give it: "PASS 01/03/27, Zed", "FAIL 01/03/27,
// Amy"; "not reviewed" for a release recorded without a review.
std::string sightingVerdict(const DeskSighting& sighting);
