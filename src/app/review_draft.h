// A review that is not finished yet, or one taken up again: everything the review form shows,
// kept as text a person can read with cat. A draft (NAME.QC.save) is laid out like the report
// and differs from it only where the report cannot hold what the form holds:
//
//   - its first line reads "-----Quorvandel Quality Control Review draft-----";
//   - the two number lines keep the field's text as typed, also an empty or out-of-range
//     one ("Number of Disks:        " alone, "Rating:                 12"); a rating from
//     0 to 10 is shown as the report's bar;
//   - the rating line is there for a failed release too, and the reason line follows it
//     once a reason has been chosen;
//   - the comment lines are the memo's lines as they stand, before any re-wrap, empty ones
//     too (ten spaces), up to the last one that holds text.
//
// The same reader takes a finished report, as this program writes it.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/locale_text.h"
#include "app/review_form.h"
#include "app/review_record.h"

// What each field of the form holds at most.
inline constexpr std::size_t userNameLength = 40;
inline constexpr std::size_t zipNameLength = 8;
inline constexpr std::size_t descriptionLength = 40;
inline constexpr std::size_t numberFieldWidth = 2;

inline constexpr std::string_view draftHeadingLine =
    "-----Quorvandel Quality Control Review draft-----";
inline constexpr std::string_view draftExtension = ".save";

// The draft's bytes: code page 437, every line ending in CR LF.
std::string draftText(const ReviewFormState& draft);

// The file a review was read from, as it was while open: only that very file is ever
// removed as a finished draft.
struct ReadFile {
    bool regular = false;  // false: nothing read, or not a regular file (a device, a fifo)
    dev_t device = 0;
    ino_t inode = 0;
};

// What was read from a report or a draft.
struct LoadedReview {
    ReviewFormState draft;
    bool isDraft = false;
    ReadFile file;  // set by loadReview
};

// Where and why a file is not a report or draft of this program. Line 0: the file as a
// whole (missing, unreadable).
struct ReviewFileError {
    int line = 0;
    std::string what;
};

// Reads a report or a draft, byte for byte: code page 437, every line ending in CR LF. A
// report's comment lines become memo lines 1, 2, ... in order. False, and the first fault
// in error, when the bytes are neither.
//
// A file as an editor may leave it is taken too: a leading UTF-8 byte-order mark is
// skipped; a file that is well-formed UTF-8 with at least one character beyond ASCII is
// read as UTF-8 into code page 437 (a character the code page lacks is its line's fault);
// a label whose empty value's trailing spaces were trimmed, and an empty comment line
// trimmed of its indent, still count.
bool parseReview(std::string_view bytes, LoadedReview& loaded, ReviewFileError& error,
                 LocaleEncoding encoding = LocaleEncoding::utf8);

// Whether parseReview takes the bytes for UTF-8: every byte beyond ASCII is part of a
// well-formed UTF-8 character, and there is one. The program's own code page 437 files
// almost never are (an accented letter is one byte there, a stray byte in UTF-8); one that
// is (a box-drawing character just before an accented letter, say) reads back differently.
bool readsAsUtf8(std::string_view bytes);

// Reads the file. False, with one line for standard error in message (no line end): the
// file's name, the line and what is wrong.
bool loadReview(const std::string& path, LoadedReview& loaded, std::string& message,
                LocaleEncoding encoding);

// A report leaves out its empty comment lines, so paragraphs that the memo kept apart can
// come back side by side, where a re-wrap would join them. Answers the lines with an empty
// line put back between two neighbours wherever wouldJoin says the memo would pull the
// second into the first, as long as lineCount lines hold them all.
std::vector<std::string> keepParagraphsApart(
    const std::vector<std::string>& lines, int lineCount,
    const std::function<bool(const std::string&, const std::string&)>& wouldJoin);

// Writes the draft to path as the report file is written (a new file, flushed, renamed over
// the old one; never through a link) and answers the one line for standard error that says
// where it went, or why it could not be saved. A failed save leaves any old file as it was.
std::string saveDraft(const ReviewFormState& draft, const std::string& path);
// saveDraft's line for a draft saved at path, and for one that could not be (reason: the
// error's text; empty where none can be had).
std::string draftSavedMessage(const std::string& path);
std::string draftNotSavedMessage(const std::string& path, const std::string& reason);

// The draft's file name for a report file name: "GAME12.QC" gives "GAME12.QC.save".
std::string draftFileName(const std::string& reportFileName);
