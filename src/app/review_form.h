// The screen the reviewer fills in, and the small dialog that asks why a release failed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/review_record.h"

enum class FormOutcome { finished, aborted };

class Form;
struct ReviewItems;

// What the items hold at a moment, in their own terms: field texts as typed (code page
// 437; the number fields' too, also empty or out of range), the radio groups' checked
// entries and the check boxes counted from 1, the comment lines as the memo holds them,
// and the date the form shows. A draft of an unfinished review is made of this. The
// defaults are those of a fresh form.
struct ReviewFormState {
    std::string date;
    std::string userName;
    std::string zipName;
    std::string description;
    std::string numberOfDisks = "1";
    std::string rating;
    bool passed = true;
    int programType = 6;  // 1 .. the number of program types; OTHER to start with
    std::array<bool, systemCount + 1> systems{};
    std::array<bool, hardwareCount + 1> hardware{};
    // Empty until a reason is chosen: in the failure dialog (also while it is still open),
    // or in a file taken up again.
    std::string failureReason;
    std::array<std::string, commentLineCount> comments;

    bool operator==(const ReviewFormState&) const = default;
};

// One review form: it owns the record the answers go into, the thirteen items (and F1's
// help key) and the form that runs them, and destroys them together, the form first (it
// points at the items), then the items in the reverse order of their building, then the
// record (the memo edits the record's comments in place). Only one exists at a time:
// building one sets the form look's global colours and flags.
class ReviewForm {
public:
    // Makes the form look's settings and builds the items; the archive argument's name part,
    // upper-cased, starts in the zip field.
    explicit ReviewForm(const std::optional<std::string>& argument);
    ~ReviewForm();
    ReviewForm(const ReviewForm&) = delete;
    ReviewForm& operator=(const ReviewForm&) = delete;

    // The answers. The caller stamps the date before run(); the rest is filled in by a
    // finished run.
    ReviewRun& answers() { return run_; }
    const ReviewRun& answers() const { return run_; }

    // Draws the frame and runs the form. Finished: every answer is in answers() (all but
    // the date), the reason of a failed release asked for, and the screen cleared to white
    // on black. Aborted: the form stays on the screen and nothing is read.
    FormOutcome run();

    // Every item's state now, whether the form runs, has ended or has not started.
    ReviewFormState state() const;
    // Puts the state into the items before run() (afterwards it has no effect on a form
    // already built). Field texts are taken as they stand, without the fields' rules.
    void fillIn(const ReviewFormState& state);

    // The running form, for checks from outside; null before run().
    const Form* form() const { return form_.get(); }

    // The first archive of the release that F3 shows beside the running form (in the file
    // system's encoding); none: F3 says there is no archive.
    void setReleaseArchive(std::optional<std::string> path) { releaseArchive_ = std::move(path); }

    // Called once the form is drawn and shown, before it reads its first key (a box shown
    // from here covers the form, which comes back as it was).
    void setStartHook(std::function<void()> hook) { startHook_ = std::move(hook); }
    // Called before each key or click the form acts on.
    void setKeyObserver(std::function<void()> hook) { keyObserver_ = std::move(hook); }
    // A remembered handle for User Name, taken only while the field is empty and nothing has
    // been typed: the first character typed replaces it, as a field's first key replaces
    // its value; a cursor key first (End, an arrow) keeps it to be edited.
    void offerUserName(const std::string& handle);
    // Whether any key or click has reached the form yet.
    bool keyTaken() const { return keyTaken_; }
    std::string userName() const;

private:
    // F3: the RELEASE window over the form.
    void showRelease();

    ReviewRun run_;
    std::unique_ptr<ReviewItems> items_;
    std::unique_ptr<Form> form_;
    std::optional<std::string> releaseArchive_;
    std::function<void()> startHook_;
    std::function<void()> keyObserver_;
    bool keyTaken_ = false;
};

class ReasonGroup;
// Shows the failure dialog and answers the chosen reason. The dialog opens with
// chosenBefore checked (none when it is empty), so Enter keeps it; while it runs, *shown
// (when given) points at its list of reasons.
std::string runFailureDialog(const std::string& chosenBefore = std::string(),
                             const ReasonGroup** shown = nullptr);
