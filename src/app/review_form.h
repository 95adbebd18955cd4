// The screen the reviewer fills in, and the small dialog that asks why a release failed.
#pragma once

#include <optional>
#include <string>

#include "app/review_record.h"

enum class FormOutcome { finished, aborted };

// Makes the form look's settings and builds the thirteen items; the archive argument's name
// part, upper-cased, starts in the zip field. Items left over from an earlier build are
// destroyed first.
void buildReviewForm(ReviewRecord& record, const std::optional<std::string>& argument);
// Draws the frame and runs the form. Finished: every answer is in the run (all but the
// date), the reason of a failed release asked for, and the screen cleared to white on
// black. Aborted: the form stays on the screen and nothing is read.
FormOutcome runReviewForm(ReviewRun& run);
void destroyReviewForm();
// Shows the failure dialog and answers the chosen reason.
std::string runFailureDialog();

class Form;
// The review form while it runs (null before the first run), for checks from outside.
const Form* currentReviewForm();
