#include "windows/progress_bar.h"

#include <algorithm>

#include "platform/platform.h"
#include "screen/display.h"
#include "screen/screen.h"

namespace {

constexpr char fullBlock = static_cast<char>(0xDB);
constexpr char shadedTrack = static_cast<char>(0xB0);
// A space and "100%" after the bar.
constexpr int percentColumns = 5;
// Caption, bar and detail.
constexpr int interiorRows = 3;

std::string fitted(std::string_view text, int width) {
    std::string out(text.substr(0, static_cast<std::size_t>(std::max(width, 0))));
    out.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return out;
}

}  // namespace

ProgressBar::ProgressBar(std::string_view title, int barWidth)
    : barWidth_(std::clamp(barWidth, 10, 60)) {
    // Centred on the screen, a margin of one cell inside the frame.
    const int width = interiorWidth() + 2;
    const int height = interiorRows + 2;
    const int columns = display != nullptr ? display->width() : screenColumns;
    const int rows = display != nullptr ? display->depth() : screenRows;
    const int left = (columns - width) / 2 + 1;
    const int top = (rows - height) / 2 + 1;
    window_.setPosition(left, top, left + width - 1, top + height - 1, singleLineStyle);
    window_.setTitle(title);
    // Nothing to click: the work is cancelled by its key, which the detail line names.
    window_.setClosable(false);
    window_.setMovable(false);
}

ProgressBar::~ProgressBar() { remove(); }

int ProgressBar::interiorWidth() const { return 1 + barWidth_ + percentColumns + 1; }

namespace {

// done / total x scale, rounded down, for 0 < done < total: in floating point, as done x
// scale could pass 64 bits, and never the whole scale, which means all of it.
int64_t share(int64_t done, int64_t total, int scale) {
    const auto part = static_cast<int64_t>(static_cast<double>(done) / static_cast<double>(total) *
                                           static_cast<double>(scale));
    return std::clamp<int64_t>(part, 0, std::max(scale - 1, 0));
}

}  // namespace

int ProgressBar::percent(int64_t done, int64_t total) {
    if (total <= 0 || done <= 0) return 0;
    if (done >= total) return 100;
    return static_cast<int>(share(done, total, 100));
}

std::string ProgressBar::barCells(int64_t done, int64_t total, int width) {
    width = std::max(width, 0);
    int64_t filled = 0;
    if (total > 0 && done >= total) {
        filled = width;
    } else if (total > 0 && done > 0) {
        filled = share(done, total, width);
    }
    std::string cells(static_cast<std::size_t>(filled), fullBlock);
    cells.append(static_cast<std::size_t>(width - filled), shadedTrack);
    return cells;
}

void ProgressBar::show() {
    if (window_.shown()) return;
    window_.draw();
    // Nothing here is typed at.
    screen->cursorOff();
    update(0, 0, "", "");
}

void ProgressBar::update(int64_t done, int64_t total, std::string_view caption,
                         std::string_view detail) {
    if (!window_.shown()) return;
    const Attr attr = window_.bodyAttr();
    const int inner = interiorWidth() - 2;
    std::string percentText = std::to_string(percent(done, total)) + "%";
    percentText.insert(0, static_cast<std::size_t>(percentColumns) - percentText.size(), ' ');
    screen->writeAt(2, 1, attr, fitted(caption, inner));
    screen->writeAt(2, 2, attr, barCells(done, total, barWidth_) + percentText);
    screen->writeAt(2, 3, attr, fitted(detail, inner));
}

void ProgressBar::remove() { window_.remove(); }
