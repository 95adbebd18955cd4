#include "app/desk_use.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "app/choice_tables.h"
#include "desk/postgres_uri.h"
#include "release/release.h"
#include "screen/boxes.h"
#include "util/message_box.h"

namespace {

// The widest line the start box is given: the message box takes up to 76, this reads better.
constexpr std::size_t startBoxWidth = 60;

// The names of the checked entries, as the report lists them, one space apart.
template <std::size_t N, std::size_t M>
std::string checkedNames(const std::array<bool, M>& checked,
                         const std::array<std::string_view, N>& names) {
    std::string text;
    for (std::size_t i = 1; i <= N; ++i) {
        if (!checked[i]) continue;
        if (!text.empty()) text += ' ';
        text += names[i - 1];
    }
    return text;
}

std::string commentText(const std::array<std::string, commentLineCount>& lines) {
    std::string text;
    std::size_t kept = lines.size();
    while (kept > 0 && lines[kept - 1].empty()) --kept;
    for (std::size_t i = 0; i < kept; ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

int numberOr(const std::string& text, int fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0' ? static_cast<int>(value) : fallback;
}

int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

std::string timeOfDay(int64_t seconds) {
    const auto when = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&when, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

// The words of a paragraph in lines of at most `width` (a longer word gets a line of its
// own, cut by the box as it is shown).
void wrapInto(std::vector<std::string>& lines, const std::string& paragraph, std::size_t width) {
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
        std::size_t end = paragraph.find(' ', at);
        if (end == std::string::npos) end = paragraph.size();
        const std::string word = paragraph.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(" " + line + " ");
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(" " + line + " ");
}

std::string leaseToken() {
    return hostName() + ":" + std::to_string(::getpid()) + ":" + std::to_string(now());
}

}  // namespace

std::string deskShownName(const std::string& location) {
    // postgresql://user:secret@host/db?password=secret: neither secret is ever shown, read
    // as libpq reads the URI (a "?" or "/" inside the password, a key spelt with %XX).
    return isServerDesk(location) ? deskUriWithoutPassword(location) : location;
}

std::string osUserName() {
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_name != nullptr)
        return user->pw_name;
    return std::to_string(::geteuid());
}

std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return std::string();
    return name;
}

DeskReview deskReviewOf(const ReviewRun& run, std::string report) {
    const ReviewRecord& r = run.record;
    DeskReview review;
    review.title = r.title;
    review.name = r.title.size() > 4 && r.title.ends_with(".ZIP")
                      ? r.title.substr(0, r.title.size() - 4)
                      : r.title;
    review.reviewer = r.handle;
    review.date = r.date;
    review.passed = r.passed;
    review.reason = r.passed ? std::string() : r.reason;
    review.rating = r.rating;
    review.disks = r.numberOfDisks;
    review.systems = checkedNames(r.systems, systemNames);
    review.hardware = checkedNames(r.hardware, hardwareNames);
    review.programType = r.programType;
    review.description = r.description;
    std::array<std::string, commentLineCount> lines;
    for (int i = 1; i <= commentLineCount; ++i)
        lines[static_cast<std::size_t>(i - 1)] = r.commentLine(i);
    review.comments = commentText(lines);
    review.report = std::move(report);
    review.finishedAt = now();
    review.osUser = osUserName();
    review.host = hostName();
    return review;
}

DeskReview deskReviewOf(const ReviewFormState& state, std::string report) {
    DeskReview review;
    review.name = state.zipName;
    review.title = state.zipName + ".ZIP";
    review.reviewer = state.userName;
    review.date = state.date;
    review.passed = state.passed;
    review.reason = state.passed ? std::string() : state.failureReason;
    review.rating = numberOr(state.rating, 0);
    review.disks = numberOr(state.numberOfDisks, 0);
    review.systems = checkedNames(state.systems, systemNames);
    review.hardware = checkedNames(state.hardware, hardwareNames);
    review.programType = choiceName(programTypeNames, state.programType);
    review.description = state.description;
    review.comments = commentText(state.comments);
    review.report = std::move(report);
    review.finishedAt = now();
    review.osUser = osUserName();
    review.host = hostName();
    return review;
}

std::vector<DeskFile> deskFilesOf(const ReleaseView& source) {
    std::vector<DeskFile> files;
    const std::vector<ReleaseVolume>& volumes = source.volumes();
    const ReleaseEntries& entries = source.entries();
    files.reserve(entries.count());
    for (std::size_t i = 0; i < entries.count(); ++i) {
        const ReleaseEntry entry = entries[i];
        DeskFile file;
        file.volume = entry.volume;
        if (entry.volume >= 0 && static_cast<std::size_t>(entry.volume) < volumes.size())
            file.volumeName = volumes[static_cast<std::size_t>(entry.volume)].name;
        file.name = entry.name;
        file.size = entry.size;
        file.time = entry.time;
        file.crc32 = entry.crc32;
        files.push_back(std::move(file));
    }
    return files;
}

std::optional<std::vector<DeskFile>> listReleaseFiles(const std::string& path,
                                                      std::chrono::milliseconds limit) {
    const auto source = std::make_unique<Release>(path);
    if (!source->problem().empty()) return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + limit;
    // The listing alone: a solid 7-Zip's FILE_ID.DIZ, read after it, is nothing the desk
    // keeps, and reading it can mean unpacking the whole block.
    while (!source->listed() && source->step(std::chrono::milliseconds(50))) {
        if (std::chrono::steady_clock::now() >= end) {
            source->cancel();
            return std::nullopt;
        }
    }
    if (source->listCancelled()) return std::nullopt;
    return deskFilesOf(*source);
}
// ---- the run's desk

std::vector<std::string> startBoxLines(const std::string& name, const DeskStart& start) {
    std::vector<std::string> lines;
    if (const std::optional<DeskReview>& latest = start.latest) {
        std::string verdict =
            latest->passed
                ? "PASS, rating " + std::to_string(latest->rating)
                : "FAIL" + (latest->reason.empty() ? std::string() : " (" + latest->reason + ")");
        // A sentence a line, each wrapped where it is too long.
        wrapInto(lines,
                 name + " was reviewed " + latest->date + " by " + latest->reviewer + ": " +
                     verdict + ".",
                 startBoxWidth);
        wrapInto(lines, "F10 replaces " + reportFileName(name) + "; the desk keeps both.",
                 startBoxWidth);
    }
    for (const DeskLease& other : start.others) {
        if (!lines.empty()) lines.emplace_back();
        const std::string who = other.handle.empty() ? other.osUser : other.handle;
        wrapInto(lines,
                 name + " is being reviewed by " + who + " on " + other.host + " since " +
                     timeOfDay(other.since) + ".",
                 startBoxWidth);
    }
    return lines;
}

ReviewDesk::ReviewDesk(std::string location) : worker_(std::move(location)) {}

void ReviewDesk::formOpens(const std::string& name) {
    name_ = name;
    startShown_ = false;
    leaseHandle_.clear();
    start_ = std::make_shared<DeskAnswer<DeskStart>>();
    auto others = std::make_shared<DeskAnswer<std::vector<DeskLease>>>();
    if (!name.empty()) {
        token_ = leaseToken();
        DeskLease lease;
        lease.name = name;
        lease.token = token_;
        lease.osUser = osUserName();
        lease.host = hostName();
        lease.since = now();
        worker_.holdLease(lease, others);
    } else {
        others->set({});
    }
    worker_.post([start = start_, others, name](Desk* desk, const DeskResult& opened) {
        DeskStart answer;
        if (desk == nullptr) {
            answer.result = opened;
        } else {
            if (!name.empty()) answer.result = desk->latestReview(name, answer.latest);
            std::optional<std::string> handle;
            if (desk->lastHandle(osUserName(), handle)) answer.handle = handle;
        }
        others->wait();
        answer.others = others->value();
        start->set(std::move(answer));
    });
}

void ReviewDesk::showStart(ReviewForm& form, const DeskStart& start, bool beforeTyping) {
    startShown_ = true;
    if (beforeTyping && start.handle) form.offerUserName(*start.handle);
    const std::vector<std::string> lines = startBoxLines(name_, start);
    if (lines.empty()) return;
    MessageBox box(singleLineStyle, " Desk ");
    for (const std::string& line : lines) box.addLine(line);
    box.showAndWait();
}

void ReviewDesk::beforeFirstKey(ReviewForm& form) {
    if (start_ && start_->waitFor(startWait)) showStart(form, start_->value(), true);
}

void ReviewDesk::beforeKey(ReviewForm& form) {
    if (!startShown_ && start_ && start_->ready()) showStart(form, start_->value(), false);
    const std::string handle = form.userName();
    if (handle != leaseHandle_) {
        leaseHandle_ = handle;
        worker_.setLeaseHandle(handle);
    }
}

void ReviewDesk::formEnds() { worker_.dropLease(); }

DeskResult ReviewDesk::keep(const ReviewRun& run, const std::string& report,
                            const std::optional<std::string>& archivePath,
                            const std::optional<std::vector<DeskFile>>& files) {
    DeskReview review = deskReviewOf(run, report);
    if (archivePath) review.archivePath = *archivePath;
    auto answer = std::make_shared<DeskAnswer<DeskResult>>();
    worker_.post([answer, review = std::move(review), files](Desk* desk, const DeskResult& opened) {
        if (desk == nullptr) {
            answer->set(opened);
            return;
        }
        answer->set(desk->addReview(review, files.value_or(std::vector<DeskFile>()), false));
    });
    answer->wait();
    return answer->value();
}

std::string ReviewDesk::failureLine(const DeskResult& result, const std::string& reportFile) const {
    return "qcreview: desk " + deskShownName(worker_.location()) + ": " + result.reason +
           "; add the review later with qcreview --add-to-desk " + reportFile + "\n";
}
