// The run's use of the desk: where it is, the plain records the run hands it, and the
// thread every desk call is made on, so that a slow desk (a server still connecting, a
// file locked by another run) never holds up the form. Without a desk none of this is made.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/review_form.h"
#include "app/review_record.h"
#include "desk/desk.h"

// Where this run's desk is: QCREVIEW_DESK when it is set and not empty, else QCDESK.DB in
// the current directory when that exists; none: the run has no desk.
std::optional<std::string> deskLocation();
// What --init-desk creates: QCREVIEW_DESK when set, else QCDESK.DB here.
std::string newDeskLocation();
// The desk as a message names it: a file's path as given, a URI without its password.
std::string deskShownName(const std::string& location);

// The operating-system user running the program, and the machine's name.
std::string osUserName();
std::string hostName();

// The review as the desk keeps it: the finished run's answers and its report's bytes.
DeskReview deskReviewOf(const ReviewRun& run, std::string report);
// A report read back (--add-to-desk): its fields as the form would hold them.
DeskReview deskReviewOf(const ReviewFormState& state, std::string report);

class ReleaseView;
// The files of the release as the desk records them; where the test read them, with the
// CRC-32 of each.
std::vector<DeskFile> deskFilesOf(const ReleaseView& source);
// Lists the release whose first archive is at path, for at most `limit`; none when it cannot
// be listed (no archive there, the library missing) or the listing did not end in time.
std::optional<std::vector<DeskFile>> listReleaseFiles(const std::string& path,
                                                      std::chrono::milliseconds limit);

// One answer from the worker, waited for with a bound.
template <typename T>
class DeskAnswer {
public:
    void set(T value) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            value_ = std::move(value);
        }
        ready_.notify_all();
    }
    // True once the answer is there, waiting at most `limit` for it.
    bool waitFor(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        return ready_.wait_for(lock, limit, [this] { return value_.has_value(); });
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return value_.has_value(); });
    }
    bool ready() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return value_.has_value();
    }
    // The answer (once ready).
    T value() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return *value_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::optional<T> value_;
};

// The run's desk thread. The desk is opened there by the first job (and again by a later
// one while it cannot be opened: a server that comes back is used). Jobs run in the order
// posted. While a lease is held, the thread renews it every leaseRenewal on its own, however
// long the form waits for a key.
class DeskWorker {
public:
    using Job = std::function<void(Desk* desk, const DeskResult& opened)>;
    static constexpr std::chrono::seconds leaseRenewal{30};

    explicit DeskWorker(std::string location);
    // Does the jobs posted, drops a lease still held and ends the thread.
    ~DeskWorker();
    DeskWorker(const DeskWorker&) = delete;
    DeskWorker& operator=(const DeskWorker&) = delete;

    const std::string& location() const { return location_; }
    void post(Job job);
    // Takes the lease (at once, answering the others on the name) and keeps it renewed.
    void holdLease(DeskLease lease, std::shared_ptr<DeskAnswer<std::vector<DeskLease>>> others);
    // The handle once typed, given with the next renewal.
    void setLeaseHandle(const std::string& handle);
    void dropLease();

private:
    void loop();
    Desk* openedDesk(DeskResult& opened);
    void renewLease(Desk* desk);

    std::string location_;
    std::unique_ptr<Desk> desk_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool ending_ = false;
    std::optional<DeskLease> lease_;
    std::chrono::steady_clock::time_point renewAt_{};
    std::thread thread_;
};

// What the desk says when a form opens on a name.
struct DeskStart {
    DeskResult result;
    std::optional<DeskReview> latest;
    std::vector<DeskLease> others;
    std::optional<std::string> handle;
};

// The start box's lines (wrapped to fit the message box); none when there is nothing to say.
std::vector<std::string> startBoxLines(const std::string& name, const DeskStart& start);

// The desk's part in a run of reviews: the start box, the remembered handle and the lease
// while a form is open, and the finished review kept afterwards.
class ReviewDesk {
public:
    explicit ReviewDesk(std::string location);

    // How long the form, once drawn, waits for the desk's answer before it takes keys: an
    // SQLite desk answers well within it; a server still connecting answers later, and its
    // box then comes with the next key.
    static constexpr std::chrono::milliseconds startWait{200};

    // The form is about to open on `name` (empty: no name yet): asks the desk, off the
    // terminal's way, and takes the lease.
    void formOpens(const std::string& name);
    // Once the form is drawn, before its first key.
    void beforeFirstKey(ReviewForm& form);
    // Before each key the form reads: a late answer's box, the lease's handle.
    void beforeKey(ReviewForm& form);
    // The form has ended: its lease goes.
    void formEnds();
    // After NAME.QC is committed: keeps the review and the release's files. Answers the
    // desk's result; its failure line is the caller's to print.
    DeskResult keep(const ReviewRun& run, const std::string& report,
                    const std::optional<std::string>& archivePath,
                    const std::optional<std::vector<DeskFile>>& files);
    // "qcreview: desk QCDESK.DB: REASON; add the review later with qcreview --add-to-desk F"
    std::string failureLine(const DeskResult& result, const std::string& reportFile) const;

    DeskWorker& worker() { return worker_; }

private:
    void showStart(ReviewForm& form, const DeskStart& start, bool beforeTyping);

    DeskWorker worker_;
    std::string name_;
    std::string token_;
    std::shared_ptr<DeskAnswer<DeskStart>> start_;
    bool startShown_ = false;
    std::string leaseHandle_;
};
