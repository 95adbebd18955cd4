// F3's RELEASE window over the review form: the release's volumes, its files volume by
// volume, a summary, its FILE_ID.DIZ, and the test of every volume. D and N hand what the
// archives say to the form beneath. The archives are read only while the window is asked
// for, in bounded steps, so the terminal stays drawn and Esc is answered throughout.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/locale_text.h"
#include "input/key_codes.h"
#include "release/file_id.h"
#include "release/release.h"

class LineField;

// F3: free in every key table of the form and its items.
inline constexpr KeyCode releaseKey = keyF1 + 2;

// What the window reads and drives: the release layer's Release on the disk, or a stand-in
// in the tests.
class ReleaseSource {
public:
    virtual ~ReleaseSource() = default;

    // Why there is nothing to show (one line naming the file); empty when there is.
    virtual std::string problem() const = 0;
    virtual const std::vector<ReleaseVolume>& volumes() const = 0;
    virtual int volumesFound() const = 0;
    virtual const std::vector<ReleaseEntry>& entries() const = 0;
    virtual ReleaseSummary summary() const = 0;
    virtual const FileId& fileId() const = 0;
    // What D copies into Description; empty when there is no DIZ.
    virtual std::string description() const = 0;

    // About `budget` of the work in hand; false once none is left.
    virtual bool step(std::chrono::milliseconds budget) = 0;
    virtual void startTest() = 0;
    virtual void cancel() = 0;
    virtual bool testing() const = 0;
    virtual bool listCancelled() const = 0;
    virtual bool testCancelled() const = 0;
    virtual ListProgress listProgress() const = 0;
    virtual TestProgress testProgress() const = 0;
};

// The release whose first archive is at `path` (in the file system's encoding).
std::unique_ptr<ReleaseSource> openRelease(const std::string& path);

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
// as though typed (the next key goes on from it instead of replacing it), any other is
// drawn as it stands.
void showTakenValue(LineField& field, bool focused);

// The archive F3 shows: the path given on the command line; after --edit (no path) the
// title's NAME.ZIP in the current directory, named as the report file is (a "/" as "_", in
// the locale's encoding); nothing without either.
std::optional<std::string> releaseArchivePath(const std::optional<std::string>& argument,
                                              const std::optional<std::string>& reopenedZipName,
                                              LocaleEncoding encoding);

// F3: lists the release (the progress bar after 100 ms; Esc stops the listing and shows what
// was read) and shows the window until Esc, F3 or its close mark; the screen beneath is
// then as it was, apart from what D and N put into the form. With nothing to show, a
// message box says why in one line.
void showReleaseWindow(const std::optional<std::string>& archivePath, ReleaseAnswers& answers);
void showReleaseWindow(ReleaseSource& source, ReleaseAnswers& answers);

// The work in hand (the listing, or the test when `testing`), done in steps of workStep.
// Once it has taken longer than progressDelayMs, a progress bar shows how far it is;
// between steps the terminal is drawn and resized, and Esc cancels the work (other keys
// and clicks meanwhile are dropped). False when it was cancelled.
bool runWithProgress(ReleaseSource& source, bool testing);
inline constexpr int progressDelayMs = 100;
inline constexpr std::chrono::milliseconds workStep{20};

// The texts of the window, apart from the screen.
namespace release_text {
// 1234567 as "1,234,567".
std::string groupDigits(int64_t n);
// A Julian day as MM/DD/YYYY; blanks for none.
std::string dayText(int32_t day);
// One row of the volumes' list; a missing one as "GAME3.ZIP missing".
std::string volumeRow(const ReleaseVolume& volume);
// The files' list: each volume's name, then its files indented beneath it. A row's text is
// made when it is asked for, so 100 000 files cost an index of rows, not their text. The
// volumes and entries must outlive it.
class FileRows {
public:
    FileRows(const std::vector<ReleaseVolume>& volumes, const std::vector<ReleaseEntry>& entries);
    int count() const { return static_cast<int>(rows_.size()); }
    // Row i, from 1.
    std::string row(int i) const;

private:
    const std::vector<ReleaseVolume>& volumes_;
    const std::vector<ReleaseEntry>& entries_;
    // Per row: the entry's index, or -1 - the volume's index for a volume's own row.
    std::vector<int64_t> rows_;
};
// Files, total size, oldest and newest date, and the volumes missing.
std::string summaryRow(const ReleaseSource& source);
}  // namespace release_text
