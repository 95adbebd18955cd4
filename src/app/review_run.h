// One run of the program is one review: start every layer, let the reviewer fill in the
// form, then write the report or say that the review was aborted.
#pragma once

#include <optional>
#include <string>

#include "app/locale_text.h"

struct ReopenedReview;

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
int runReview(const std::optional<std::string>& argument, int standardOutput,
              LocaleEncoding encoding, const ReopenedReview* reopened = nullptr);
// The same in the encoding of the locale in force.
int runReview(const std::optional<std::string>& argument, int standardOutput);
