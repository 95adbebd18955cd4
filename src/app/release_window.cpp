#include "app/release_window.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <utility>

#include "app/desk_seen_before.h"
#include "app/report_output.h"
#include "app/review_record.h"
#include "fields/line_field.h"
#include "form/form.h"
#include "form/key_items.h"
#include "form/list_view.h"
#include "input/key_codes.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "platform/platform.h"
#include "release/release.h"
#include "screen/screen.h"
#include "util/dates.h"
#include "util/message_box.h"
#include "util/strings.h"
#include "windows/progress_bar.h"
#include "windows/sounds.h"
#include "windows/window.h"

namespace {

// The window over the form, frame included: as large as the screen leaves room for with
// its shadow. The rows below are the interior's.
constexpr int windowLeft = 1;
constexpr int windowTop = 1;
constexpr int windowRight = 78;
constexpr int windowBottom = 24;
constexpr int interiorWidth = windowRight - windowLeft - 1;
// One column of each list is its scroll bar.
constexpr int textWidth = interiorWidth - 1;

constexpr int volumesHeadingRow = 1;
constexpr int volumesRow = 2;
// The rows below the volumes. With a desk the lists give up a row each, for the
// seen-before line and the S key's line in the legend.
struct Layout {
    int volumesRows;
    int filesHeadingRow;
    int filesRow;
    int filesRows;
    int summaryRow;
    int seenRow;  // 0: none
    int dizRow;
    int noticeRow() const { return dizRow + 3; }
    int legendRow() const { return dizRow + 4; }
};
constexpr Layout withoutDesk{3, 5, 6, 6, 12, 0, 13};
constexpr Layout withDesk{2, 4, 5, 5, 10, 11, 12};
constexpr int panelColumn = fileIdMaxColumns + 3;
constexpr int panelWidth = interiorWidth - panelColumn + 1;

// The columns of a volume's row and of a file's.
constexpr int volumeNameWidth = 14;
constexpr int volumeSizeWidth = 12;
constexpr int filesWidth = 7;
constexpr int sizeWidth = 13;
constexpr int dateWidth = 10;
constexpr int fileIndent = 2;
constexpr int fileNameWidth = textWidth - fileIndent - sizeWidth - 2 - dateWidth;

constexpr const char* windowTitle = " RELEASE ";
constexpr const char* noArchiveLine = "No archive was named on the command line";

constexpr const char* keyLegend[] = {
    "T    test every volume", "D    DIZ line to Description", "N    volumes to Num Disks",
    "Tab  volumes / files",   "^F5  move the window",         "Esc  close (F3 too)",
};
constexpr const char* seenKeyLegend = "S    where seen before";

// S's box over the window, and its list's text columns (its last one is the scroll bar).
constexpr int seenBoxLeft = 4;
constexpr int seenBoxTop = 3;
constexpr int seenBoxRight = 75;
constexpr int seenBoxBottom = 22;
constexpr int seenBoxWidth = seenBoxRight - seenBoxLeft - 1;
constexpr int seenBoxRows = seenBoxBottom - seenBoxTop - 1;

std::string padded(std::string text, int width) { return padRight(std::move(text), width, ' '); }

std::string rightAligned(std::string text, int width) {
    return justify(justifyRight, std::move(text), width, ' ');
}

// A number in a column of `width`: right-aligned, one blank at least before it.
std::string numberColumn(int64_t n, int width) {
    return rightAligned(release_rows::fittedNumber(n, width - 1), width);
}

std::string plural(int64_t n, const char* one, const char* many) {
    return release_rows::groupDigits(n) + " " + (n == 1 ? one : many);
}

// The DIZ panel's word for a file it has not read yet (code page 437 has no ellipsis).
constexpr const char* readingMark = "...";

// ---- the work ----

void showProgress(ProgressBar& bar, const ReleaseView& source, bool testing) {
    constexpr const char* cancelHint = "   Esc cancels";
    if (testing) {
        const TestProgress p = source.testProgress();
        bar.update(p.bytesRead, p.bytesTotal, p.volumeName,
                   release_rows::groupDigits(p.bytesRead) + " of " +
                       plural(p.bytesTotal, "byte", "bytes") + cancelHint);
        return;
    }
    const ListProgress p = source.listProgress();
    const auto& volumes = source.volumes();
    const std::string name = p.volume >= 0 && p.volume < static_cast<int>(volumes.size())
                                 ? volumes[static_cast<std::size_t>(p.volume)].name
                                 : std::string();
    bar.update(p.bytesRead, p.bytesTotal, name,
               plural(p.entries, "entry", "entries") + " listed" + cancelHint);
}

// ---- the window ----

class ReleaseWindow {
public:
    ReleaseWindow(ReleaseView& source, ReleaseAnswers& answers, SeenBefore* seen,
                  DeskWorker* worker);
    void run();

private:
    FormAction onKey(KeyCode& key);
    void drawStatic();
    void drawSummary();
    void drawFileId();
    void drawNotice(const std::string& text);
    void refreshVolumes();
    void test();
    void copyDescription();
    void copyDisks();
    void takeWork();
    void lookUpSeen(bool byCrc);
    void takeSeen();
    void drawSeen();
    void showWhereSeen();

    ReleaseView& source_;
    ReleaseAnswers& answers_;
    SeenBefore* seen_;
    DeskWorker* worker_;
    const Layout& layout_;
    WindowedForm form_;
    ControlKeys keys_;
    release_rows::FileRows fileRows_;
    ListView files_;
    ListView volumes_;
    bool fileIdShownKnown_ = false;
};

ReleaseWindow::ReleaseWindow(ReleaseView& source, ReleaseAnswers& answers, SeenBefore* seen,
                             DeskWorker* worker)
    : source_(source),
      answers_(answers),
      seen_(worker != nullptr ? seen : nullptr),
      worker_(seen_ != nullptr ? worker : nullptr),
      layout_(seen_ != nullptr ? withDesk : withoutDesk),
      fileRows_(source.volumes(), source.entries(), seen_),
      files_(1, static_cast<uint8_t>(layout_.filesRow), interiorWidth,
             static_cast<uint8_t>(layout_.filesRows), ""),
      volumes_(1, volumesRow, interiorWidth, static_cast<uint8_t>(layout_.volumesRows), "") {
    Window& window = form_.window();
    window.setPosition(windowLeft, windowTop, windowRight, windowBottom, singleLineStyle);
    window.setTitle(windowTitle);
    // F10 finishes the review, not this window: nothing here takes it.
    keys_.setKeys(keyTab, keyShiftTab, keyNone, keyEsc);
    form_.addItem(&keys_);
    form_.addItem(&files_);
    form_.addItem(&volumes_);
    form_.setKeyHook([this](KeyCode& key, uint8_t&, uint8_t&, ItemId&) { return onKey(key); });

    std::vector<std::string> rows;
    for (const ReleaseVolume& v : source_.volumes())
        rows.push_back(release_rows::volumeRow(v, textWidth));
    volumes_.setLines(std::move(rows));
    files_.setLines(fileRows_.count(), [this](int i) { return fileRows_.row(i); });
}

FormAction ReleaseWindow::onKey(KeyCode& key) {
    switch (key) {
        case releaseKey: return actionEscape;
        case keyWake: takeWork(); break;
        case 't':
        case 'T': test(); break;
        case 'd':
        case 'D': copyDescription(); break;
        case 'n':
        case 'N': copyDisks(); break;
        case 's':
        case 'S':
            if (seen_ == nullptr) return actionNone;
            showWhereSeen();
            break;
        default: return actionNone;
    }
    // Taken here: the list beneath sees no key.
    key = keyNone;
    return actionNone;
}

void ReleaseWindow::run() {
    form_.drawWindow();
    if (seen_ != nullptr) {
        // The desk's answer wakes the window's wait, as the release's worker does.
        Platform* waiting = &platform();
        seen_->setWake([waiting] { waiting->wake(); });
        seen_->take();
        if (seen_->asked() == SeenBefore::Asked::nothing && !source_.listCancelled())
            lookUpSeen(false);
    }
    drawStatic();
    form_.run();
    if (seen_ != nullptr) seen_->setWake(nullptr);
}

// The DIZ read after the listing (a solid 7-Zip's) fills its panel when it is there; the
// desk's answer fills the mark column and the seen-before line.
void ReleaseWindow::takeWork() {
    source_.step(std::chrono::milliseconds(0));
    if (source_.fileIdKnown() != fileIdShownKnown_) drawFileId();
    takeSeen();
}

void ReleaseWindow::lookUpSeen(bool byCrc) { seen_->lookUp(*worker_, source_.entries(), byCrc); }

void ReleaseWindow::takeSeen() {
    if (seen_ == nullptr || !seen_->take()) return;
    const bool focused = form_.currentItem() == &files_;
    files_.drawBody(focused ? DrawState::focused : DrawState::normal);
    drawSeen();
}

void ReleaseWindow::drawSeen() {
    if (seen_ == nullptr) return;
    std::string line = seen_->summaryLine(interiorWidth);
    if (seen_->asked() == SeenBefore::Asked::nothing && source_.listCancelled())
        line = "Seen before: not looked up, the listing was stopped";
    screen->writeAt(1, layout_.seenRow, form_.window().titleAttr(),
                    padded(release_rows::cutWithMark(line, interiorWidth), interiorWidth));
}

// S: each file seen before and where, in a box of its own; Esc, Enter or S closes it.
void ReleaseWindow::showWhereSeen() {
    takeSeen();
    if (seen_->state() != SeenBefore::State::known || seen_->seenCount() == 0) {
        beep();
        const SeenBefore::State state = seen_->state();
        drawNotice(state == SeenBefore::State::known    ? "No file seen before"
                   : state == SeenBefore::State::failed ? "No answer from the desk"
                                                        : "Seen before not known yet");
        return;
    }
    WindowedForm box;
    box.window().setPosition(seenBoxLeft, seenBoxTop, seenBoxRight, seenBoxBottom, singleLineStyle);
    box.window().setTitle(" Seen before ");
    ControlKeys keys;
    keys.setKeys(keyNone, keyNone, keyNone, keyEsc);
    ListView list(1, 1, seenBoxWidth, seenBoxRows, "");
    list.setLines(seen_->whereLines(source_.entries(), seenBoxWidth - 1));
    box.addItem(&keys);
    box.addItem(&list);
    box.setKeyHook([](KeyCode& key, uint8_t&, uint8_t&, ItemId&) {
        return key == keyEnter || key == 's' || key == 'S' ? actionEscape : actionNone;
    });
    box.drawWindow();
    box.run();
}

void ReleaseWindow::drawStatic() {
    const Window& window = form_.window();
    const Attr heading = window.titleAttr();
    screen->writeAt(
        1, volumesHeadingRow, heading,
        padded(padded("Volume", volumeNameWidth) + rightAligned("Size", volumeSizeWidth) +
                   rightAligned("Files", filesWidth) + "  " + padded("Newest", dateWidth) +
                   "  Test",
               interiorWidth));
    screen->writeAt(1, layout_.filesHeadingRow, heading,
                    padded(padded("File", fileIndent + fileNameWidth) +
                               rightAligned("Size", sizeWidth) + "  Date",
                           interiorWidth));
    drawSummary();
    drawSeen();
    drawFileId();
    if (source_.listCancelled()) drawNotice("Listing stopped by Esc");
    const Attr body = window.bodyAttr();
    int row = layout_.legendRow();
    for (const char* line : keyLegend) screen->writeAt(panelColumn, row++, body, line);
    if (seen_ != nullptr) screen->writeAt(panelColumn, row, body, seenKeyLegend);
}

void ReleaseWindow::drawSummary() {
    screen->writeAt(1, layout_.summaryRow, form_.window().titleAttr(),
                    padded(release_rows::summaryRow(source_), interiorWidth));
}

void ReleaseWindow::drawFileId() {
    const Attr body = form_.window().bodyAttr();
    const Attr heading = form_.window().titleAttr();
    const int dizRow = layout_.dizRow;
    const bool known = source_.fileIdKnown();
    fileIdShownKnown_ = known;
    const FileId& fileId = source_.fileId();
    std::vector<std::string> lines = known ? fileId.lines : std::vector<std::string>{};
    if (!known) {
        lines = {std::string("reading FILE_ID.DIZ") + readingMark};
    } else if (fileId.encrypted) {
        const std::size_t slash = fileId.entryName.find_last_of("/\\");
        lines = {fileId.entryName.substr(slash == std::string::npos ? 0 : slash + 1) +
                 " is encrypted"};
    }
    for (int i = 0; i < fileIdMaxLines; ++i) {
        const std::string line =
            i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)] : "";
        screen->writeAt(1, dizRow + i, body, padded(line, fileIdMaxColumns));
    }
    for (int row = dizRow; row < dizRow + 3; ++row)
        screen->writeAt(panelColumn, row, body, padded("", panelWidth));
    if (!known) return;
    if (!fileId.present()) {
        screen->writeAt(panelColumn, dizRow, heading, padded("No FILE_ID.DIZ", panelWidth));
        return;
    }
    screen->writeAt(panelColumn, dizRow, heading,
                    padded(release_rows::cutWithMark(fileId.entryName, panelWidth), panelWidth));
    screen->writeAt(
        panelColumn, dizRow + 1, body,
        padded(release_rows::cutWithMark("in " + fileId.volumeName, panelWidth), panelWidth));
    // The convention's size, and a mark when the file was bigger.
    if (fileId.cut) {
        screen->writeAt(panelColumn, dizRow + 2, heading,
                        padded("cut to " + std::to_string(fileIdMaxLines) + " lines of " +
                                   std::to_string(fileIdMaxColumns),
                               panelWidth));
    }
}

void ReleaseWindow::drawNotice(const std::string& text) {
    screen->writeAt(panelColumn, layout_.noticeRow(), form_.window().titleAttr(),
                    padded(text, panelWidth));
}

void ReleaseWindow::refreshVolumes() {
    std::vector<std::string> rows;
    for (const ReleaseVolume& v : source_.volumes())
        rows.push_back(release_rows::volumeRow(v, textWidth));
    const int top = volumes_.topLine();
    volumes_.setLines(std::move(rows));
    volumes_.scrollTo(top);
    const bool focused = form_.currentItem() == &volumes_;
    volumes_.drawBody(focused ? DrawState::focused : DrawState::normal);
    drawSummary();
}

void ReleaseWindow::test() {
    source_.startTest();
    const bool finished = runWithProgress(source_, true);
    refreshVolumes();
    drawNotice(finished ? "Test done" : "Test cancelled");
    // A DIZ still to be read goes on after the test.
    source_.step(std::chrono::milliseconds(0));
    // The files now by their data: what the test read of each.
    if (finished && seen_ != nullptr) {
        lookUpSeen(true);
        drawSeen();
    }
}

void ReleaseWindow::copyDescription() {
    const std::string text =
        cutAtWord(source_.description(), static_cast<int>(maxDescriptionLength));
    if (text.empty()) {
        beep();
        drawNotice("No DIZ line for Description");
        return;
    }
    answers_.takeDescription(text);
    drawNotice("Description taken");
}

void ReleaseWindow::copyDisks() {
    const int found = source_.volumesFound();
    // The field takes 1 to 99.
    if (found < 1 || found > 99) {
        beep();
        drawNotice("Num Disks takes 1 to 99");
        return;
    }
    answers_.takeNumberOfDisks(found);
    drawNotice("Num Disks set to " + std::to_string(found));
}

// The box's widest line: the screen less its frame, shadow and the blank on either side.
constexpr int problemWidth = screenColumns - 6;

void showProblem(const std::string& line) {
    MessageBox box(singleLineStyle, windowTitle);
    std::string text(1, ' ');
    text.append(release_rows::cutWithMark(line, problemWidth)).push_back(' ');
    box.addLine(text);
    box.showAndWait();
}

// The release of the archive F3 showed last, kept for the run while the file stays the
// same: F3 again shows at once what was read. (Destroyed at the program's end, which stops
// and waits for its worker; none runs while the window is closed.)
struct KeptRelease {
    std::string path;
    struct stat identity {};
    std::unique_ptr<Release> release;
    // What the desk said of its files, for the release name it was asked under.
    std::unique_ptr<SeenBefore> seen;
};
// Made on first use, so it goes before what its release uses at the program's end.
KeptRelease& kept() {
    static KeptRelease release;
    return release;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool keptIsCurrent(const std::string& path) {
    struct stat now {};
    return kept().release && kept().path == path && stat(path.c_str(), &now) == 0 &&
           sameFile(kept().identity, now);
}

Release& keptRelease(const std::string& path) {
    if (!keptIsCurrent(path)) {
        kept().seen.reset();
        kept().release.reset();  // its worker stopped first
        kept().release = std::make_unique<Release>(path);
        kept().path = path;
        stat(path.c_str(), &kept().identity);
    }
    return *kept().release;
}

SeenBefore* keptSeen(const ReleaseDesk& desk) {
    if (desk.worker == nullptr) return nullptr;
    if (!kept().seen || kept().seen->release() != desk.release)
        kept().seen = std::make_unique<SeenBefore>(desk.release, desk.deskName);
    return kept().seen.get();
}

}  // namespace

// ---- the texts ----

namespace release_rows {

std::string groupDigits(int64_t n) {
    const bool negative = n < 0;
    // Through the unsigned value, so the most negative number has its digits too.
    uint64_t u = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    std::string digits;
    int count = 0;
    do {
        if (count > 0 && count % 3 == 0) digits.insert(digits.begin(), ',');
        digits.insert(digits.begin(), static_cast<char>('0' + u % 10));
        u /= 10;
        ++count;
    } while (u != 0);
    return negative ? "-" + digits : digits;
}

std::string dayText(int32_t day) {
    if (day == noDate) return std::string(dateWidth, ' ');
    return julianToString(day, dateMonthDayYear4);
}

std::string fittedNumber(int64_t n, int width) {
    std::string text = groupDigits(n);
    // Shortened by thousands while it is too wide: 1,234,567 as 1,235k, then 1M ...
    constexpr const char* units = "kMGTPE";
    for (int unit = 0; static_cast<int>(text.size()) > width && units[unit]; ++unit) {
        n = n / 1000 + (n % 1000 >= 500 ? 1 : 0);
        text = groupDigits(n) + units[unit];
    }
    return text;
}

std::string cutWithMark(const std::string& text, int width) {
    if (width <= 0) return {};
    if (static_cast<int>(text.size()) <= width) return text;
    return text.substr(0, static_cast<std::size_t>(width - 1)) + "\xAF";
}

std::string volumeRow(const ReleaseVolume& volume, int width) {
    if (volume.missing) return cutWithMark(volume.name + " missing", width);
    std::string row = padded(volume.name, volumeNameWidth);
    // A name longer than its column still shows whole: the rest moves along.
    if (volume.name.size() >= static_cast<std::size_t>(volumeNameWidth)) {
        row = volume.name + " ";
    }
    row += numberColumn(volume.size, volumeSizeWidth);
    row += numberColumn(volume.files, filesWidth);
    row += "  " + dayText(volume.newestDay) + "  ";
    row += !volume.testText.empty() ? volume.testText : volume.error;
    return cutWithMark(row, width);
}

FileRows::FileRows(const std::vector<ReleaseVolume>& volumes, const ReleaseEntries& entries,
                   const SeenBefore* seen)
    : volumes_(volumes), entries_(entries), seen_(seen) {
    // Entries come volume by volume; sorted here all the same (a stable counting sort by
    // volume, in place in the one index), so a file always stands under its own volume.
    const std::size_t count = std::min<std::size_t>(
        entries.count(), std::numeric_limits<int32_t>::max() - volumes.size());
    const auto shown = [&](std::size_t e) {
        const int v = entries.volume(e);
        return v >= 0 && v < static_cast<int>(volumes.size());
    };
    std::vector<std::size_t> starts(volumes.size() + 1, 0);
    for (std::size_t e = 0; e < count; ++e)
        if (shown(e)) ++starts[static_cast<std::size_t>(entries.volume(e)) + 1];
    for (std::size_t v = 0; v < volumes.size(); ++v) starts[v + 1] += starts[v] + 1;
    rows_.assign(starts.back(), 0);
    std::vector<std::size_t> next(volumes.size());
    for (std::size_t v = 0; v < volumes.size(); ++v) {
        // The volume's own row, then its files.
        const std::size_t at = v == 0 ? 0 : starts[v];
        rows_[at] = -1 - static_cast<int32_t>(v);
        next[v] = at + 1;
    }
    for (std::size_t e = 0; e < count; ++e)
        if (shown(e))
            rows_[next[static_cast<std::size_t>(entries.volume(e))]++] = static_cast<int32_t>(e);
}

std::string FileRows::row(int i) const {
    if (i < 1 || i > count()) return std::string();
    const int64_t at = rows_[static_cast<std::size_t>(i - 1)];
    if (at < 0) {
        const ReleaseVolume& volume = volumes_[static_cast<std::size_t>(-1 - at)];
        return volume.missing ? volume.name + " missing" : volume.name;
    }
    const auto e = static_cast<std::size_t>(at);
    std::string name(entries_.name(e));
    // A name too long for its column shows its end, where the file's own name is.
    if (name.size() > static_cast<std::size_t>(fileNameWidth)) {
        name = "\xAF" + name.substr(name.size() - (fileNameWidth - 1));
    }
    std::string text(fileIndent, ' ');
    if (seen_ != nullptr) text[0] = seen_->mark(e);
    text += padded(name, fileNameWidth);
    text += numberColumn(entries_.size(e), sizeWidth);
    text += "  ";
    text += dayText(entries_.day(e));
    return text;
}

std::string summaryRow(const ReleaseView& source) {
    const ReleaseSummary s = source.summary();
    std::string row =
        plural(s.files, "file", "files") + "  " + plural(s.totalSize, "byte", "bytes");
    if (s.oldestDay != noDate) row += "  " + dayText(s.oldestDay) + " to " + dayText(s.newestDay);
    const auto& volumes = source.volumes();
    const auto missing = std::count_if(volumes.begin(), volumes.end(),
                                       [](const ReleaseVolume& v) { return v.missing; });
    if (missing > 0) row += "  " + plural(missing, "volume", "volumes") + " missing";
    return row;
}

}  // namespace release_rows

// ---- the entry points ----

namespace {

// Input that came up to the moment the work ended came while it ran: read through the one
// input path and dropped, up to the wake this puts behind it.
void dropWaitingInput() {
    platform().wake();
    do {
        keyboard->getKey();
    } while (keyboard->lastKey() != keyWake);
}

}  // namespace

bool runWithProgress(ReleaseView& release, bool testing) {
    const int64_t start = platform().milliseconds();
    std::unique_ptr<ProgressBar> bar;
    for (bool waited = false;; waited = true) {
        const bool more = release.step(std::chrono::milliseconds(0));
        if (!more || (testing ? !release.testing() : release.listed())) {
            // Work already done (a release read before) leaves what is typed to the window.
            if (waited) dropWaitingInput();
            return true;
        }
        const int64_t elapsed = platform().milliseconds() - start;
        if (!bar && elapsed >= progressDelayMs) {
            // Wide enough for "1,234,567,890 of 1,234,567,890 bytes   Esc cancels".
            bar = std::make_unique<ProgressBar>(testing ? " Testing " : " Listing ", 50);
            bar->show();
        }
        if (bar) {
            showProgress(*bar, release, testing);
        } else {
            // Until the bar is due: input, the worker's wake, or the time for the bar.
            platform().waitForInput(static_cast<int>(progressDelayMs - elapsed));
            if (platform().milliseconds() - start >= progressDelayMs) continue;
        }
        // The one input path; what it reads other than Esc is dropped.
        keyboard->getKey();
        if (keyboard->lastKey() == keyEsc) {
            release.cancel();
            return false;
        }
    }
}

std::string cutAtWord(const std::string& line, int width) {
    const auto limit = static_cast<std::size_t>(std::max(width, 0));
    if (line.size() <= limit) return line;
    // Cut at the last blank that keeps the text within the width; a single word longer
    // than the width is cut at the width.
    const std::size_t blank = line.rfind(' ', limit);
    std::string cut = line.substr(0, blank == std::string::npos || blank == 0 ? limit : blank);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut;
}

void showTakenValue(LineField& field, bool focused) {
    if (!focused) {
        field.drawBody(DrawState::normal);
        return;
    }
    field.takeTyped(field.value(), true);
}

void showReleaseWindow(ReleaseView& release, ReleaseAnswers& answers, SeenBefore* seen,
                       DeskWorker* worker) {
    if (const std::string& problem = release.problem(); !problem.empty()) {
        showProblem(problem);
        return;
    }
    release.setWake([] { platform().wake(); });
    // A listing stopped by Esc shows what was read.
    runWithProgress(release, false);
    {
        ReleaseWindow window(release, answers, seen, worker);
        window.run();
    }
    // The worker is stopped and waited for before the form goes on; a wake it left is
    // nothing to the form.
    release.stop();
    release.setWake(nullptr);
    (void)platform().takeWake();
    answers.showTaken();
}

void showReleaseWindow(const std::optional<std::string>& archivePath, ReleaseAnswers& answers,
                       const ReleaseDesk& desk) {
    if (!archivePath) {
        showProblem(noArchiveLine);
        return;
    }
    Release& release = keptRelease(*archivePath);
    showReleaseWindow(release, answers, keptSeen(desk), desk.worker);
}

const ReleaseView* keptListing(const std::string& archivePath) {
    if (!keptIsCurrent(archivePath)) return nullptr;
    const Release& release = *kept().release;
    if (!release.problem().empty() || !release.listed() || release.listCancelled()) return nullptr;
    return &release;
}
