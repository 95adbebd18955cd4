/*
 * Draws progress bars on a scripted platform and compares the screen's text, colours and cursor
 * with what is expected, while barCells and percent are checked from a table without a window. The
 * fixture fills the screen with dots in one colour before each test, so a cell that a window
 * changes or fails to restore stands out.
 */
#include "windows/progress_bar.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/scripted_platform.h"
#include "screen/screen.h"
#include "screen/screen_test_support.h"
#include "windows/window_look.h"
#include "windows/window_test_support.h"

namespace {

// The rows with the full block too, which the shared helper does not know.
Rows cells(Rows rows) {
    // Several bytes in UTF-8 but one byte, DBh, on the screen, so the loop steps over the whole
    // sequence at a match and by single bytes otherwise.
    const std::string block = "█";
    for (std::string& r : rows) {
        std::string out;
        for (std::size_t at = 0; at < r.size();) {
            // Built anew, since GCC 12 Release sees a false overlap in replace().
            if (r.compare(at, block.size(), block) == 0) {
                out += '\xDB';
                at += block.size();
            } else {
                out += r[at++];
            }
        }
        r = out;
    }
    return cp(rows);
}

class ProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        installPlatform(&p);
        startWindowLayers();
        screen->clear(0x1E, '.');
    }
    // Uninstalled while p still exists, since the fixture's members are destroyed only after
    // TearDown.
    void TearDown() override { installPlatform(nullptr); }

    ScriptedPlatform p;
};

TEST_F(ProgressBarTest, ShowsCaptionBarAndDetailInACentredWindow) {
    // The interior is 1 + 20 + 5 + 1 = 27 columns, 29 with the frame, so the left edge is (80 -
    // 29) / 2 + 1 = 26.
    ProgressBar bar(" Testing ", 20);
    bar.show();
    bar.update(3, 8, "GAME2.ZIP", "3 of 8 bytes");
    // 29 columns by 5 rows in the middle of the screen; 3/8 of 20 cells are 7 full ones.
    EXPECT_EQ(p.rows(26, 11, 54, 15),
              cells(Rows{"┌───────── Testing ─────────┐", "│ GAME2.ZIP                 │",
                         "│ ███████░░░░░░░░░░░░░  37% │", "│ 3 of 8 bytes              │",
                         "└───────────────────────────┘"}));
    EXPECT_EQ(p.attrAt(28, 13), windowLook->bodyAttr());
    // The shadow recolours what lies beside and below; nothing here is typed at.
    EXPECT_EQ(p.rowText(16, 26, 56), std::string(31, '.'));
    EXPECT_EQ(p.attrAt(56, 16), 0x07);
    EXPECT_EQ(p.attrAt(25, 16), 0x1E);
    EXPECT_EQ(screen->cursorTop(), 0);

    // Text rows hold 27 - 2 = 25 characters, which cuts the caption after "the"; the empty detail
    // is padded to 25 spaces and so wipes "3 of 8 bytes".
    bar.update(8, 8, "A caption longer than the window is wide", "");
    EXPECT_EQ(p.rows(26, 12, 54, 14),
              cells(Rows{"│ A caption longer than the │", "│ ████████████████████ 100% │",
                         "│                           │"}));
}

TEST_F(ProgressBarTest, RemovedTheScreenIsAsItWas) {
    // The default bar covers columns 16 to 64 and rows 11 to 15, so this text lies wholly beneath
    // it.
    screen->writeAt(30, 12, 0x4F, "under the bar");
    screen->gotoXY(7, 3);
    screen->setCursorShape(13, 14);
    const Rows before = p.rows(1, 1, 80, 25);
    {
        ProgressBar bar(" Listing ");
        bar.show();
        // A second draw would save the bar's own window as the background, and remove would then
        // put that back.
        bar.show();  // once shown, shown
        bar.update(1, 2, "x", "y");
        EXPECT_TRUE(bar.shown());
        bar.remove();
        EXPECT_FALSE(bar.shown());
        EXPECT_EQ(p.rows(1, 1, 80, 25), before);
        EXPECT_EQ(p.attrAt(30, 12), 0x4F);
        EXPECT_EQ(screen->whereX(), 7);
        EXPECT_EQ(screen->cursorTop(), 13);
        bar.show();
    }
    // Going out of scope takes it away as well.
    EXPECT_EQ(p.rows(1, 1, 80, 25), before);
}

TEST_F(ProgressBarTest, FillsInProportionRoundingDown) {
    struct Case {
        int64_t done;
        int64_t total;
        int cells;
        int percent;
    };
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    // A total of 0 must give an empty bar even though done has passed it, and 999 of 1000 fills
    // 9.99 cells, shown as 9.
    const Case cases[] = {
        {0, 0, 0, 0},
        {5, 0, 0, 0},
        {-1, 10, 0, 0},
        {1, 3, 3, 33},
        {5, 10, 5, 50},
        {99, 100, 9, 99},
        {999, 1000, 9, 99},
        {10, 10, 10, 100},
        {11, 10, 10, 100},
        {most / 4, most, 2, 25},
        {most - 1, most, 9, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
        const std::string bar = ProgressBar::barCells(c.done, c.total, 10);
        EXPECT_EQ(bar, std::string(static_cast<std::size_t>(c.cells), '\xDB') +
                           std::string(static_cast<std::size_t>(10 - c.cells), '\xB0'));
        EXPECT_EQ(ProgressBar::percent(c.done, c.total), c.percent);
    }
}

}  // namespace
