#include "app/release_window.h"

#include <algorithm>
#include <utility>

#include "app/report_output.h"
#include "fields/line_field.h"
#include "form/form.h"
#include "form/key_items.h"
#include "form/list_view.h"
#include "input/key_codes.h"
#include "input/mouse.h"
#include "platform/platform.h"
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
constexpr int volumesRows = 3;
constexpr int filesHeadingRow = 5;
constexpr int filesRow = 6;
constexpr int filesRows = 6;
constexpr int summaryRow = 12;
constexpr int dizRow = 13;
constexpr int panelColumn = fileIdMaxColumns + 3;
constexpr int panelWidth = interiorWidth - panelColumn + 1;
constexpr int noticeRow = dizRow + 3;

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

std::string padded(std::string text, int width) {
    text.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return text;
}

std::string rightAligned(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text;
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string plural(int64_t n, const char* one, const char* many) {
    return release_text::groupDigits(n) + " " + (n == 1 ? one : many);
}

// ---- the release on the disk ----

class ReleaseOnDisk : public ReleaseSource {
public:
    explicit ReleaseOnDisk(const std::string& path) : release_(path) {}

    std::string problem() const override { return release_.problem(); }
    const std::vector<ReleaseVolume>& volumes() const override { return release_.volumes(); }
    int volumesFound() const override { return release_.volumesFound(); }
    const std::vector<ReleaseEntry>& entries() const override { return release_.entries(); }
    ReleaseSummary summary() const override { return release_.summary(); }
    const FileId& fileId() const override { return release_.fileId(); }
    std::string description() const override { return release_.description(); }
    bool step(std::chrono::milliseconds budget) override { return release_.step(budget); }
    void startTest() override { release_.startTest(); }
    void cancel() override { release_.cancel(); }
    bool testing() const override { return release_.testing(); }
    bool listCancelled() const override { return release_.listCancelled(); }
    bool testCancelled() const override { return release_.testCancelled(); }
    ListProgress listProgress() const override { return release_.listProgress(); }
    TestProgress testProgress() const override { return release_.testProgress(); }

private:
    Release release_;
};

// ---- the work in steps ----

// Keeps the terminal up between two steps of work: what changed is drawn, a resize taken,
// the terminal's input read. Answers whether Esc was among the keys; every other key and
// every click is dropped, so nothing typed meanwhile acts on the window afterwards.
bool escapeWhileWorking() {
    platform().waitForInput(0);
    // Each status poll applies one queued press or release, so this ends with the queue.
    while (mouse->status().fresh) {
    }
    bool escape = false;
    while (platform().keyWaiting()) {
        if (platform().readKey().character == keyEsc) escape = true;
    }
    return escape;
}

void showProgress(ProgressBar& bar, const ReleaseSource& source, bool testing) {
    constexpr const char* cancelHint = "   Esc cancels";
    if (testing) {
        const TestProgress p = source.testProgress();
        bar.update(p.bytesRead, p.bytesTotal, p.volumeName,
                   release_text::groupDigits(p.bytesRead) + " of " +
                       plural(p.bytesTotal, "byte", "bytes") + cancelHint);
        return;
    }
    const ListProgress p = source.listProgress();
    const auto& volumes = source.volumes();
    const std::string name = p.volume >= 0 && p.volume < static_cast<int>(volumes.size())
                                 ? volumes[static_cast<std::size_t>(p.volume)].name
                                 : std::string();
    bar.update(p.volume, static_cast<int64_t>(volumes.size()), name,
               plural(p.entries, "entry", "entries") + " listed" + cancelHint);
}

// ---- the window ----

class ReleaseWindow {
public:
    ReleaseWindow(ReleaseSource& source, ReleaseAnswers& answers);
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

    ReleaseSource& source_;
    ReleaseAnswers& answers_;
    WindowedForm form_;
    ControlKeys keys_;
    release_text::FileRows fileRows_;
    ListView files_;
    ListView volumes_;
};

ReleaseWindow::ReleaseWindow(ReleaseSource& source, ReleaseAnswers& answers)
    : source_(source),
      answers_(answers),
      fileRows_(source.volumes(), source.entries()),
      files_(1, filesRow, interiorWidth, filesRows, ""),
      volumes_(1, volumesRow, interiorWidth, volumesRows, "") {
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
    for (const ReleaseVolume& v : source_.volumes()) rows.push_back(release_text::volumeRow(v));
    volumes_.setLines(std::move(rows));
    files_.setLines(fileRows_.count(), [this](int i) { return fileRows_.row(i); });
}

FormAction ReleaseWindow::onKey(KeyCode& key) {
    switch (key) {
        case releaseKey: return actionEscape;
        case 't':
        case 'T': test(); break;
        case 'd':
        case 'D': copyDescription(); break;
        case 'n':
        case 'N': copyDisks(); break;
        default: return actionNone;
    }
    // Taken here: the list beneath sees no key.
    key = keyNone;
    return actionNone;
}

void ReleaseWindow::run() {
    form_.drawWindow();
    drawStatic();
    form_.run();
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
    screen->writeAt(1, filesHeadingRow, heading,
                    padded(padded("File", fileIndent + fileNameWidth) +
                               rightAligned("Size", sizeWidth) + "  Date",
                           interiorWidth));
    drawSummary();
    drawFileId();
    if (source_.listCancelled()) drawNotice("Listing stopped by Esc");
    const Attr body = window.bodyAttr();
    int row = dizRow + 4;
    for (const char* line : keyLegend) screen->writeAt(panelColumn, row++, body, line);
}

void ReleaseWindow::drawSummary() {
    screen->writeAt(1, summaryRow, form_.window().titleAttr(),
                    padded(release_text::summaryRow(source_), interiorWidth));
}

void ReleaseWindow::drawFileId() {
    const Attr body = form_.window().bodyAttr();
    const FileId& fileId = source_.fileId();
    for (int i = 0; i < fileIdMaxLines; ++i) {
        const std::string line = i < static_cast<int>(fileId.lines.size())
                                     ? fileId.lines[static_cast<std::size_t>(i)]
                                     : std::string();
        screen->writeAt(1, dizRow + i, body, padded(line, fileIdMaxColumns));
    }
    const Attr heading = form_.window().titleAttr();
    if (!fileId.present()) {
        screen->writeAt(panelColumn, dizRow, heading, padded("No FILE_ID.DIZ", panelWidth));
        return;
    }
    screen->writeAt(panelColumn, dizRow, heading, padded(fileId.entryName, panelWidth));
    screen->writeAt(panelColumn, dizRow + 1, body, padded("in " + fileId.volumeName, panelWidth));
    // The convention's size, and a mark when the file was bigger.
    if (fileId.cut) {
        screen->writeAt(panelColumn, dizRow + 2, heading,
                        padded("cut to 10 lines of 45", panelWidth));
    }
}

void ReleaseWindow::drawNotice(const std::string& text) {
    screen->writeAt(panelColumn, noticeRow, form_.window().titleAttr(), padded(text, panelWidth));
}

void ReleaseWindow::refreshVolumes() {
    std::vector<std::string> rows;
    for (const ReleaseVolume& v : source_.volumes()) rows.push_back(release_text::volumeRow(v));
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
}

void ReleaseWindow::copyDescription() {
    const std::string text = source_.description();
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

void showProblem(const std::string& line) {
    MessageBox box(singleLineStyle, windowTitle);
    box.addLine(" " + line + " ");
    box.showAndWait();
}

}  // namespace

// ---- the texts ----

namespace release_text {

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

std::string volumeRow(const ReleaseVolume& volume) {
    if (volume.missing) return volume.name + " missing";
    std::string row = padded(volume.name, volumeNameWidth);
    // A name longer than its column still shows whole: the rest moves along.
    if (volume.name.size() >= static_cast<std::size_t>(volumeNameWidth)) {
        row = volume.name + " ";
    }
    row += rightAligned(groupDigits(volume.size), volumeSizeWidth);
    row += rightAligned(groupDigits(volume.files), filesWidth);
    row += "  " + dayText(volume.newestDay) + "  ";
    row += !volume.testText.empty() ? volume.testText : volume.error;
    return row;
}

FileRows::FileRows(const std::vector<ReleaseVolume>& volumes,
                   const std::vector<ReleaseEntry>& entries)
    : volumes_(volumes), entries_(entries) {
    // Entries come volume by volume; grouped here all the same, so a file always stands
    // under its own volume.
    std::vector<std::vector<int64_t>> byVolume(volumes.size());
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const int v = entries[e].volume;
        if (v >= 0 && v < static_cast<int>(volumes.size()))
            byVolume[static_cast<std::size_t>(v)].push_back(static_cast<int64_t>(e));
    }
    rows_.reserve(entries.size() + volumes.size());
    for (std::size_t v = 0; v < volumes.size(); ++v) {
        rows_.push_back(-1 - static_cast<int64_t>(v));
        rows_.insert(rows_.end(), byVolume[v].begin(), byVolume[v].end());
    }
}

std::string FileRows::row(int i) const {
    if (i < 1 || i > count()) return std::string();
    const int64_t at = rows_[static_cast<std::size_t>(i - 1)];
    if (at < 0) {
        const ReleaseVolume& volume = volumes_[static_cast<std::size_t>(-1 - at)];
        return volume.missing ? volume.name + " missing" : volume.name;
    }
    const ReleaseEntry& e = entries_[static_cast<std::size_t>(at)];
    std::string name = e.name;
    // A name too long for its column shows its end, where the file's own name is.
    if (name.size() > static_cast<std::size_t>(fileNameWidth)) {
        name = "\xAF" + name.substr(name.size() - (fileNameWidth - 1));
    }
    std::string text(fileIndent, ' ');
    text += padded(name, fileNameWidth);
    text += rightAligned(groupDigits(e.size), sizeWidth);
    text += "  ";
    text += dayText(e.day);
    return text;
}

std::string summaryRow(const ReleaseSource& source) {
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

}  // namespace release_text

// ---- the entry points ----

std::unique_ptr<ReleaseSource> openRelease(const std::string& path) {
    return std::make_unique<ReleaseOnDisk>(path);
}

bool runWithProgress(ReleaseSource& source, bool testing) {
    const int64_t start = platform().milliseconds();
    std::unique_ptr<ProgressBar> bar;
    while (source.step(workStep)) {
        if (escapeWhileWorking()) {
            source.cancel();
            return false;
        }
        if (!bar && platform().milliseconds() - start > progressDelayMs) {
            // Wide enough for "1,234,567,890 of 1,234,567,890 bytes   Esc cancels".
            bar = std::make_unique<ProgressBar>(testing ? " Testing " : " Listing ", 50);
            bar->show();
        }
        if (bar) showProgress(*bar, source, testing);
    }
    return true;
}

void showTakenValue(LineField& field, bool focused) {
    if (!focused) {
        field.drawBody(DrawState::normal);
        return;
    }
    // Typed afresh over an emptied field, as the reviewer would type it.
    const std::string text = field.value();
    field.handleEvent(altLetter('D'), 0, 0);
    for (const char c : text) field.handleEvent(static_cast<uint8_t>(c), 0, 0);
}

std::optional<std::string> releaseArchivePath(const std::optional<std::string>& argument,
                                              const std::optional<std::string>& reopenedZipName,
                                              LocaleEncoding encoding) {
    if (argument) return argument;
    if (!reopenedZipName) return std::nullopt;
    std::string name = stripChar('R', ' ', *reopenedZipName);
    if (name.empty()) return std::nullopt;
    std::replace(name.begin(), name.end(), '/', '_');
    return fileSystemName(name + ".ZIP", encoding);
}

void showReleaseWindow(ReleaseSource& source, ReleaseAnswers& answers) {
    if (const std::string problem = source.problem(); !problem.empty()) {
        showProblem(problem);
        return;
    }
    // A listing stopped by Esc shows what was read.
    runWithProgress(source, false);
    {
        ReleaseWindow window(source, answers);
        window.run();
    }
    answers.showTaken();
}

void showReleaseWindow(const std::optional<std::string>& archivePath, ReleaseAnswers& answers) {
    if (!archivePath) {
        showProblem(noArchiveLine);
        return;
    }
    const std::unique_ptr<ReleaseSource> source = openRelease(*archivePath);
    showReleaseWindow(*source, answers);
}
