// Drafts in the run: the form filled in from a reopened file, the draft saved when the
// terminal is lost, and the draft removed once its report is written.
#pragma once

#include <string>

#include "app/locale_text.h"
#include "app/review_draft.h"
#include "app/review_form.h"

// A report or draft given with --edit, and its path as given.
struct ReopenedReview {
    LoadedReview loaded;
    std::string path;
};

// Fills the form in before it runs. A report's comment lines get an empty line back
// between two of them wherever the memo's re-wrap would join them.
void fillInReopened(ReviewForm& form, const LoadedReview& loaded);

// The hang-up hook's work: the form's state now, saved as NAME.QC.save in the current
// directory (NAME from the zip field, as for the report file), and one line on the console
// that says where it went or why it could not be saved.
void saveDraftOfForm(const ReviewForm& form, LocaleEncoding encoding);
// The idle hook's work: the form's draft as saveDraftOfForm would save it, kept ready for a
// crash to write (platform/draft_on_crash.h).
void keepDraftReady(const ReviewForm& form, LocaleEncoding encoding);

// After the report file is written from a draft: the draft has done its work, and is
// removed when the path still names the very file that was read (the same device and
// inode, reached without a link), a regular file that still starts as a draft. Anything
// else is left alone: a link (/dev/stdin), a device, a file put in its place, a draft
// renamed to NAME.QC and finished (the report has replaced it), a report.
void removeFinishedDraft(const ReopenedReview& reopened);
