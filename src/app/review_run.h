// One run of the program is one review: start every layer, let the reviewer fill in the
// form, then write the report or say that the review was aborted.
#pragma once

#include <optional>
#include <string>

#include "app/locale_text.h"

struct ReopenedReview;
class ReviewDesk;

// What a run of the form came to, for a queue of reviews to go on or stop.
struct ReviewOutcome {
    bool finished = false;  // F10: the report was written (or its failure said)
    std::string userName;   // the User Name the form ended with, for the next review
};

// Brings the layers up bottom first on the installed platform, creating their global
// objects afresh.
void startUp();

// The whole review, the archive argument in the locale's encoding (its control bytes shown
// as "_"). The report goes to the file descriptor standardOutput and to the report file in
// the current directory, which it replaces only once complete. Answers the run's status,
// for the program to end with: 0 after a written report or an aborted review, 1 when the
// report file cannot be created, the error number of a failed report write (of standard
// output when that failed, the file still written); nothing more is done after a failed
// write of the file. With a reopened review the
// form starts filled in from it, and a draft is removed once its report file is written.
// SIGHUP, SIGTERM and a lost terminal save the form's state as NAME.QC.save before the
// program ends.
//
// With a desk, the form may open with a box about the name (an earlier review, a reviewer
// on it now) and User Name may start with the remembered handle; once NAME.QC is committed
// the review goes into the desk, and a desk that fails says so in one line on standard
// error, changing nothing else. userName (when not empty) starts in User Name, as the
// review before it in a queue ended.
int runReview(const std::optional<std::string>& argument, int standardOutput,
              LocaleEncoding encoding, const ReopenedReview* reopened = nullptr,
              ReviewDesk* desk = nullptr, ReviewOutcome* outcome = nullptr,
              const std::string& userName = std::string());
// The same in the encoding of the locale in force.
int runReview(const std::optional<std::string>& argument, int standardOutput);
