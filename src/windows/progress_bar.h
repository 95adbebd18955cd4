// A small window in the middle of the screen that shows how far a long piece of work has
// come: a caption (what is being worked on), a bar filling from the left with its
// percentage, and a line of detail. It draws only; the caller does the work in steps and
// updates the bar between them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "windows/window.h"

class ProgressBar {
public:
    // A bar of barWidth cells (at least 10, at most 60) under a window titled `title`.
    explicit ProgressBar(std::string_view title, int barWidth = 40);
    // Takes the window off the screen if it is still shown.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Shows the window (what lies beneath is kept) with an empty bar.
    void show();
    // Redraws the three rows: done of total (total 0 or less: an empty bar at 0%).
    void update(int64_t done, int64_t total, std::string_view caption, std::string_view detail);
    // Takes the window off the screen; everything beneath is back as it was.
    void remove();

    bool shown() const { return window_.shown(); }
    const Window& window() const { return window_; }
    int barWidth() const { return barWidth_; }

    // The bar's cells for done of total: full blocks, then the shaded track.
    static std::string barCells(int64_t done, int64_t total, int width);
    // 0 .. 100, rounded down, so 100% means all of it.
    static int percent(int64_t done, int64_t total);

private:
    int interiorWidth() const;

    Window window_;
    int barWidth_;
};
