/*
 * Asks the desk which releases hold the files of the one under review, and turns the answer into
 * marks, a summary line and a full list. lookUp posts the query to the desk's worker, which leaves
 * its answer in Pending and calls the wake; take then moves the answer into the object, and the
 * display methods read it from there. Pending is the part shared with the worker's job and is
 * guarded by its mutex. The other fields have no lock, so they belong to the thread that calls
 * lookUp and take.
 */
#include "app/desk_seen_before.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "app/desk_worker.h"
#include "release/release_entries.h"
#include "util/strings.h"

// Held by a shared pointer that the posted job copies, so it outlives the SeenBefore object if a
// query is still running. The wake is called with the mutex held, so it must not call take or
// setWake itself: the mutex is not recursive.
struct SeenBefore::Pending {
    std::mutex mutex;
    std::function<void()> wake;
    // Counts the lookups; an answer carrying an older number is thrown away.
    int generation = 0;
    std::optional<Answer> answer;
};

namespace {

bool isCommon(const std::vector<DeskSighting>& found) {
    return static_cast<int>(found.size()) > commonAfterReleases;
}

std::string padded(std::string text, int width) { return padRight(std::move(text), width, ' '); }

// 1234567 as "1,234,567", as the RELEASE window writes its numbers.
std::string grouped(uint64_t n) {
    std::string digits = std::to_string(n);
    // For 1234567 the commas go in at 4 and then at 1, and -2 ends the loop. The position is
    // signed because a number of one or two digits starts below zero.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

// At most `width` characters: a longer text cut, its last character the mark ».
std::string cut(const std::string& text, int width) {
    // Also keeps width - 1 from going negative and becoming a huge length in the conversion below.
    // ABCDEFG cut to 5 gives ABCD and the mark.
    if (width <= 0) return {};
    if (static_cast<int>(text.size()) <= width) return text;
    return text.substr(0, static_cast<std::size_t>(width - 1)) + "\xAF";
}

// The release holding the most of the files seen (common ones left out); of two holding as
// many, the one reviewed last, then the first by name.
const DeskSighting* releaseHoldingMost(const std::vector<std::vector<DeskSighting>>& sightings,
                                       std::size_t& count) {
    // Ordered by release name, and a later entry has to be strictly better to win, which is how
    // the first name takes a full tie. The pointers lead into sightings, so the result is valid
    // only as long as that is unchanged.
    std::map<std::string, std::pair<std::size_t, const DeskSighting*>> held;
    for (const std::vector<DeskSighting>& found : sightings) {
        if (isCommon(found)) continue;
        for (const DeskSighting& s : found) {
            auto& entry = held[s.release];
            ++entry.first;
            entry.second = &s;
        }
    }
    const DeskSighting* most = nullptr;
    count = 0;
    const auto finished = [](const DeskSighting* s) {
        // A release without a review counts as -1, so on equal counts one finished at any time
        // from 0 on wins over it.
        return s->latest ? s->latest->finishedAt : int64_t{-1};
    };
    for (const auto& [name, entry] : held) {
        if (most == nullptr || entry.first > count ||
            (entry.first == count && finished(entry.second) > finished(most))) {
            most = entry.second;
            count = entry.first;
        }
    }
    return most;
}

}  // namespace

std::string sightingVerdict(const DeskSighting& sighting) {
    if (!sighting.latest) return "not reviewed";
    const DeskReview& r = *sighting.latest;
    std::string text = std::string(r.passed ? "PASS" : "FAIL") + " " + r.date;
    if (!r.reviewer.empty()) text += ", " + r.reviewer;
    return text;
}

SeenBefore::SeenBefore(std::string release, std::string deskName)
    : release_(std::move(release)),
      deskName_(std::move(deskName)),
      pending_(std::make_shared<Pending>()) {}

void SeenBefore::lookUp(DeskWorker& worker, const ReleaseEntries& entries, bool byCrc) {
    // One query for each entry in the same order, because the answer is matched to the files by
    // index. The names are copied, so the job does not depend on entries staying alive.
    std::vector<DeskFileQuery> queries;
    queries.reserve(entries.count());
    for (std::size_t i = 0; i < entries.count(); ++i) {
        DeskFileQuery query;
        query.name = std::string(entries.name(i));
        query.size = entries.size(i);
        if (byCrc) query.crc32 = entries.crc32(i);
        queries.push_back(std::move(query));
    }
    int generation = 0;
    {
        // The new number and the removal of an untaken answer happen under one lock, so take
        // cannot pick up the old answer as the new one.
        const std::lock_guard<std::mutex> lock(pending_->mutex);
        generation = ++pending_->generation;
        pending_->answer.reset();
    }
    asked_ = byCrc ? Asked::byCrc : Asked::byName;
    state_ = State::asking;
    files_ = entries.count();
    // The job captures copies and moved values but not this object, so it can run after the object
    // is gone.
    worker.post([pending = pending_, generation, release = release_, queries = std::move(queries)](
                    Desk* desk, const DeskResult& opened) {
        Answer answer;
        if (desk == nullptr) {
            // Without a desk, the failure of opening it becomes the answer and is shown like a
            // failed query.
            answer.result = opened;
        } else {
            // One more than the common count: a file found in that many is common.
            answer.result =
                desk->seenBefore(release, queries, commonAfterReleases + 1, answer.sightings);
        }
        // Under the lock: the window clears the wake before its platform goes.
        const std::lock_guard<std::mutex> lock(pending->mutex);
        // The query ran without the lock, so another lookUp may have begun meanwhile; its own job
        // will bring the answer.
        if (generation != pending->generation) return;
        pending->answer = std::move(answer);
        if (pending->wake) pending->wake();
    });
}

// The worker calls the wake under the same lock, so once this returns the earlier function is
// neither running nor called again. An empty function turns waking off.
void SeenBefore::setWake(std::function<void()> wake) {
    const std::lock_guard<std::mutex> lock(pending_->mutex);
    pending_->wake = std::move(wake);
}

// Holds the lock just for the swap and sorts out the answer afterwards. It answers false when
// nothing new has arrived, leaving the state as it was.
bool SeenBefore::take() {
    std::optional<Answer> answer;
    {
        const std::lock_guard<std::mutex> lock(pending_->mutex);
        answer.swap(pending_->answer);
    }
    if (!answer) return false;
    if (answer->result) {
        state_ = State::known;
        sightings_ = std::move(answer->sightings);
        // Makes the list as long as the files asked about, so a file without an entry in the
        // answer counts as not seen.
        sightings_.resize(files_);
    } else {
        state_ = State::failed;
        failure_ = answer->result;
        sightings_.clear();
    }
    return true;
}

// Blank until an answer is known, even if sightings of an earlier lookup are still held.
char SeenBefore::mark(std::size_t entry) const {
    if (state_ != State::known || entry >= sightings_.size() || sightings_[entry].empty())
        return ' ';
    return isCommon(sightings_[entry]) ? commonMark : seenMark;
}

// Includes the common files, which is why summaryLine subtracts them again.
std::size_t SeenBefore::seenCount() const {
    std::size_t n = 0;
    for (const auto& found : sightings_) n += found.empty() ? 0 : 1;
    return n;
}

std::size_t SeenBefore::commonCount() const {
    std::size_t n = 0;
    for (const auto& found : sightings_) n += isCommon(found) ? 1 : 0;
    return n;
}

std::string SeenBefore::summaryLine(int width) const {
    const std::string files = grouped(files_) + (files_ == 1 ? " file" : " files");
    switch (state_) {
        case State::notAsked: return std::string();
        case State::asking: return "Seen before: looking up " + files + " in the desk...";
        case State::failed: return "Seen before: desk " + deskName_ + ": " + failure_.reason;
        case State::known: break;
    }
    const std::size_t seen = seenCount();
    if (seen == 0) return "Seen before: none of " + files;
    const auto count = [](std::size_t n) { return grouped(n); };
    const std::size_t common = commonCount();
    const std::string commonPart = common > 0 ? "; " + count(common) + " common" : "";
    std::string line = "Seen before: " + count(seen) + " of " + files;
    std::size_t most = 0;
    const DeskSighting* top = releaseHoldingMost(sightings_, most);
    // Nothing is left to name when every file seen is a common one.
    if (top == nullptr) return line + commonPart;
    line += "; " + count(most) + " in " + top->release + " (" + sightingVerdict(*top) + ")";
    // The files in other releases, where the line has room for them (S lists them all).
    const std::size_t elsewhere = seen - common - most;
    const std::string elsewherePart = elsewhere > 0 ? ", " + count(elsewhere) + " elsewhere" : "";
    // The width decides only whether this part is added; the line is not cut to it here.
    if (static_cast<int>(line.size() + elsewherePart.size() + commonPart.size()) <= width)
        line += elsewherePart;
    return line + commonPart;
}

std::vector<std::string> SeenBefore::whereLines(const ReleaseEntries& entries, int width) const {
    constexpr int sizeWidth = 13;
    constexpr int releaseIndent = 4;
    constexpr int releaseWidth = 14;
    const int nameWidth = width - sizeWidth;
    std::vector<std::string> lines;
    if (state_ != State::known) return lines;
    // Bounded by both lengths, since the entries passed in need not be the ones the lookup was
    // made with.
    for (std::size_t i = 0; i < sightings_.size() && i < entries.count(); ++i) {
        const std::vector<DeskSighting>& found = sightings_[i];
        if (found.empty()) continue;
        std::string name(entries.name(i));
        // The desk was asked for no more than this many releases, so the true number may be
        // higher. The note is part of the name and can be cut with it.
        if (isCommon(found))
            name +=
                " (common: in " + std::to_string(commonAfterReleases + 1) + " releases or more)";
        // Cutting to one less than the column leaves a space before the size. At a width of 80 the
        // column is 67 and a name keeps up to 66 characters.
        std::string line = padded(cut(name, nameWidth - 1), nameWidth);
        // A negative size is shown as 0; converted to unsigned it would print as an enormous
        // number.
        line += justify(justifyRight,
                        grouped(static_cast<uint64_t>(std::max<int64_t>(entries.size(i), 0))),
                        sizeWidth, ' ');
        lines.push_back(cut(line, width));
        for (const DeskSighting& where : found) {
            // The verdicts line up after 18 characters: 4 of indent, 13 for the release and a
            // space. A longer release name is not shortened and moves its verdict to the right.
            lines.push_back(cut(std::string(releaseIndent, ' ') +
                                    padded(where.release, releaseWidth - 1) + " " +
                                    sightingVerdict(where),
                                width));
        }
    }
    return lines;
}
