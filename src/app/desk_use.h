// The run's use of the desk: where it is, the plain records the run hands it, and what the
// form asks of it, on the desk's thread (desk_worker.h), so that a slow desk never holds up
// the form. Without a desk none of this is made.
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

#include "app/desk_worker.h"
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
