// F3's RELEASE window over the review form: the release's volumes, its files volume by
// volume, a summary, its FILE_ID.DIZ, and the test of every volume. D and N hand what the
// archives say to the form beneath. The archives are read only while the window is asked
// for, on the release's worker; the window waits for input or the worker's wake, so the
// terminal stays drawn and Esc is answered throughout.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "app/locale_text.h"
#include "input/key_codes.h"
#include "release/release_view.h"

class DeskWorker;
class LineField;
class SeenBefore;

// F3: free in every key table of the form and its items.
inline constexpr KeyCode releaseKey = keyF1 + 2;

// Where the form beneath takes D's and N's values. The values go in at once (a draft made
// on a hang-up holds them); showTaken draws them once the window is off the screen.
class ReleaseAnswers {
public:
    virtual ~ReleaseAnswers() = default;
    virtual void takeDescription(const std::string& text) = 0;
    virtual void takeNumberOfDisks(int disks) = 0;
    virtual void showTaken() = 0;
};

// A field's value put in while the form was covered, drawn now: the focused field gets it
// as though typed (LineField::takeTyped: the next key goes on from it instead of replacing
// it), any other is drawn as it stands.
void showTakenValue(LineField& field, bool focused);

// The archive F3 shows: the path given on the command line; after --edit (no path) the
// title's NAME.ZIP in the current directory, found as the volumes are (any case: sfall1.zip
// for SFALL1.ZIP), named as the report file is (a "/" as "_", in the locale's encoding);
// nothing without either.
std::optional<std::string> releaseArchivePath(const std::optional<std::string>& argument,
                                              const std::optional<std::string>& reopenedZipName,
                                              LocaleEncoding encoding);

// F3: lists the release (the progress bar after 100 ms; Esc stops the listing and shows what
// was read) and shows the window until Esc, F3 or its close mark; the screen beneath is
// then as it was, apart from what D and N put into the form. With nothing to show, a
// message box says why in one line. The release of a path is kept for the run: F3 again on
// the same archive shows what was read at once.
//
// With a desk, the files are looked up in it once listed (by name and size) and once tested
// (by size and CRC-32) on its thread: the file list marks each file seen in another release,
// a line sums it up and S lists where each was seen. Without one none of it shows.
struct ReleaseDesk {
    DeskWorker* worker = nullptr;  // none: no desk
    std::string release;           // the name the desk keeps this release under
    std::string deskName;          // the desk as messages name it
};
void showReleaseWindow(const std::optional<std::string>& archivePath, ReleaseAnswers& answers,
                       const ReleaseDesk& desk = {});
void showReleaseWindow(ReleaseView& release, ReleaseAnswers& answers, SeenBefore* seen = nullptr,
                       DeskWorker* worker = nullptr);

// The release F3 listed whole for this archive, while the file is as it was then (its files
// with the CRC-32 of each that T read); none when F3 did not list it to its end.
const ReleaseView* keptListing(const std::string& archivePath);

// The work in hand (the listing, or the test when `testing`) until it ends. Once it has
// taken progressDelayMs, a progress bar shows how far it is; meanwhile the window waits for
// input or the worker's wake, and Esc cancels the work (other keys and clicks are read and
// dropped, those still waiting when it ends too, so nothing typed meanwhile acts on the
// window afterwards). False when it was cancelled.
bool runWithProgress(ReleaseView& release, bool testing);
inline constexpr int progressDelayMs = 100;

// D's line cut to the Description field: at the last blank that keeps it within `width`
// (a word longer than the width is cut at the width).
std::string cutAtWord(const std::string& line, int width);

// The texts of the window, apart from the screen.
namespace release_rows {
// 1234567 as "1,234,567".
std::string groupDigits(int64_t n);
// The number as it fits `width` columns: grouped, or else shortened (1,234k, 100k, 12M …).
std::string fittedNumber(int64_t n, int width);
// A Julian day as MM/DD/YYYY; blanks for none.
std::string dayText(int32_t day);
// One row of the volumes' list, at most `width` characters (a long message cut with »); a
// missing one as "GAME3.ZIP missing".
std::string volumeRow(const ReleaseVolume& volume, int width);
// The files' list: each volume's name, then its files indented beneath it. A row's text is
// made when it is asked for, so 100 000 files cost an index of rows, not their text. The
// volumes and entries must outlive it.
class FileRows {
public:
    // With `seen`, each file's row starts with its seen-before mark.
    FileRows(const std::vector<ReleaseVolume>& volumes, const ReleaseEntries& entries,
             const SeenBefore* seen = nullptr);
    int count() const { return static_cast<int>(rows_.size()); }
    // Row i, from 1.
    std::string row(int i) const;

private:
    const std::vector<ReleaseVolume>& volumes_;
    const ReleaseEntries& entries_;
    const SeenBefore* seen_;
    // Per row: the entry's index, or -1 - the volume's index for a volume's own row.
    std::vector<int32_t> rows_;
};
// Files, total size, oldest and newest date, and the volumes missing.
std::string summaryRow(const ReleaseView& release);
// `text` in at most `width` characters: a longer one cut, its last character the mark ».
std::string cutWithMark(const std::string& text, int width);
}  // namespace release_rows
