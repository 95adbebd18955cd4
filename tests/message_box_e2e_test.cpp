// The out-of-range message box end to end: keyview draws its picture, a key opens the box
// over it, and the terminal (read back through libvterm) must show the box centred with its
// shadow, follow it when it is dragged by its top border or moved by the keyboard, and show
// the picture again, cell for cell, once the box is dismissed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "keyview_layout.h"

namespace {

using harness::Cell;
using harness::Colour;
using harness::PtySession;
using harness::SessionOptions;

constexpr int screenColumns = keyviewPicture::columns;
constexpr int screenRows = keyviewPicture::rows;

// The box: 44 columns by 10 rows, centred on the 80 x 25 screen.
constexpr int boxLeft = 18;
constexpr int boxTop = 7;
constexpr int boxWidth = 44;
constexpr int boxHeight = 10;
// The shadow lies two columns to the right and one row below.
constexpr int shadowWidth = 2;
constexpr int shadowDepth = 1;

// Palette indexes as libvterm reports them (ANSI order: red is 1, cyan 6).
constexpr Colour black{0};
constexpr Colour red{1};
constexpr Colour cyan{6};
constexpr Colour grey{7};
constexpr Colour brightRed{9};
constexpr Colour yellow{11};
constexpr Colour white{15};

struct Place {
    int left;
    int top;
    int right() const { return left + boxWidth - 1; }
    int bottom() const { return top + boxHeight - 1; }
    bool inBox(int column, int row) const {
        return column >= left && column <= right() && row >= top && row <= bottom();
    }
    bool inShadow(int column, int row) const {
        const bool rightStrip = column > right() && column <= right() + shadowWidth &&
                                row >= top + shadowDepth && row <= bottom();
        const bool bottomStrip = row > bottom() && row <= bottom() + shadowDepth &&
                                 column >= left + shadowWidth && column <= right() + shadowWidth;
        return rightStrip || bottomStrip;
    }
};

constexpr Place centred{boxLeft, boxTop};

std::string where(int column, int row) {
    return std::to_string(column) + "," + std::to_string(row);
}

std::string describe(const std::vector<std::string>& wrong) {
    std::string text = std::to_string(wrong.size()) + " cells differ:";
    for (std::size_t i = 0; i < wrong.size() && i < 10; ++i) text += " " + wrong[i];
    return text;
}

bool sameCell(const Cell& a, const Cell& b) {
    return a.character == b.character && a.foreground == b.foreground &&
           a.background == b.background && a.bold == b.bold && a.underline == b.underline &&
           a.blink == b.blink && a.reverse == b.reverse;
}

class MessageBoxTest : public ::testing::Test {
protected:
    // keyview draws its picture and waits; the picture is kept, then a key opens the box.
    void openBox() {
        picture.clear();
        SessionOptions options;
        options.program = KEYVIEW_PATH;
        options.arguments = {"--message-box"};
        session = std::make_unique<PtySession>(options);
        ASSERT_TRUE(session->waitForText(keyviewPicture::typedLabel)) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                picture.push_back(session->cell(column, row));
            }
        }
        cursorColumn = session->cursorColumn();
        cursorRow = session->cursorRow();

        session->keys("m");
        ASSERT_TRUE(session->waitUntil([&] {
            return session->rowText(boxTop).find("Invalid Input!") != std::string::npos;
        })) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
    }

    const Cell& pictureAt(int column, int row) const {
        return picture[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)];
    }

    // Every cell outside the box must be the picture's, those of the shadow with the
    // picture's character in grey on black; a description of each one that is not.
    std::vector<std::string> wrongOutside(const Place& box) {
        std::vector<std::string> wrong;
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                if (box.inBox(column, row)) continue;
                const Cell now = session->cell(column, row);
                Cell expected = pictureAt(column, row);
                if (box.inShadow(column, row)) {
                    expected.foreground = grey;
                    expected.background = black;
                    expected.bold = expected.blink = expected.underline = expected.reverse = false;
                }
                if (!sameCell(now, expected)) wrong.push_back(where(column, row));
            }
        }
        return wrong;
    }

    // The whole screen as it was before the box.
    std::vector<std::string> wrongAnywhere() {
        std::vector<std::string> wrong;
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                if (!sameCell(session->cell(column, row), pictureAt(column, row))) {
                    wrong.push_back(where(column, row));
                }
            }
        }
        return wrong;
    }

    // The frame, close mark, title, text and button of the box at its place, in the
    // window's colours, and everything around it as the picture with the shadow over it.
    void expectBoxAt(const Place& box) {
        SCOPED_TRACE("box at " + where(box.left, box.top));
        struct Corner {
            int column;
            int row;
            char32_t character;
        };
        const Corner corners[] = {
            {box.left, box.top, U'╔'},          {box.right(), box.top, U'╗'},
            {box.left, box.bottom(), U'╚'},     {box.right(), box.bottom(), U'╝'},
            {box.left + 1, box.bottom(), U'═'}, {box.left, box.top + 1, U'║'},
        };
        for (const Corner& c : corners) {
            SCOPED_TRACE(where(c.column, c.row));
            const Cell cell = session->cell(c.column, c.row);
            EXPECT_EQ(cell.character, c.character);
            EXPECT_EQ(cell.foreground, brightRed);
            EXPECT_EQ(cell.background, red);
        }

        EXPECT_EQ(session->rowText(box.top, box.left + 2, box.left + 4), "[■]");
        const Cell mark = session->cell(box.left + 3, box.top);
        EXPECT_EQ(mark.foreground, cyan);
        EXPECT_EQ(mark.background, red);
        EXPECT_EQ(session->cell(box.left + 2, box.top).foreground, brightRed);

        // The title, centred between the close mark and the right corner, in yellow on red.
        EXPECT_EQ(session->rowText(box.top, box.left + 14, box.left + 29), " Invalid Input! ");
        const Cell title = session->cell(box.left + 15, box.top);
        EXPECT_EQ(title.character, U'I');
        EXPECT_EQ(title.foreground, yellow);
        EXPECT_EQ(title.background, red);

        struct TextRow {
            int row;
            std::string text;
        };
        // The message lines start with two blanks: the text's own and the one the field puts
        // before each line; the range has only the latter.
        const TextRow texts[] = {
            {box.top + 1, std::string(boxWidth - 2, ' ')},
            {box.top + 2, "  The number you entered is out of range. "},
            {box.top + 3, "  Enter a number in the following range: "},
            {box.top + 4, std::string(boxWidth - 2, ' ')},
            {box.top + 5, " 1 - 99 "},
            {box.top + 6, std::string(boxWidth - 2, ' ')},
        };
        for (const TextRow& t : texts) {
            SCOPED_TRACE("row " + std::to_string(t.row));
            EXPECT_EQ(
                session->rowText(t.row, box.left + 1, box.left + static_cast<int>(t.text.size())),
                t.text);
            const Cell first = session->cell(box.left + 3, t.row);
            EXPECT_EQ(first.foreground, white);
            EXPECT_EQ(first.background, red);
        }
        // The button: interior column 18 of interior row 7, its hot key letter in the middle.
        EXPECT_EQ(session->rowText(box.top + 7, box.left + 18, box.left + 23), "  OK  ");

        const std::vector<std::string> wrong = wrongOutside(box);
        EXPECT_TRUE(wrong.empty()) << describe(wrong) << "\n" << session->screenText();
    }

    // After the box is dismissed: the picture comes back cell for cell, the cursor where
    // it was, and the program goes on to end on F10.
    void expectPictureBack() {
        EXPECT_TRUE(session->waitUntil([&] { return wrongAnywhere().empty(); }))
            << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        const std::vector<std::string> wrong = wrongAnywhere();
        EXPECT_TRUE(wrong.empty()) << describe(wrong);
        EXPECT_EQ(session->cursorColumn(), cursorColumn);
        EXPECT_EQ(session->cursorRow(), cursorRow);
        session->key("F10");
        EXPECT_EQ(session->waitForExit(), 0);
    }

    std::unique_ptr<PtySession> session;
    std::vector<Cell> picture;
    int cursorColumn = 0;
    int cursorRow = 0;
};

TEST_F(MessageBoxTest, AppearsCentredWithItsShadowFollowsADragAndLeavesThePictureOnO) {
    ASSERT_NO_FATAL_FAILURE(openBox());
    expectBoxAt(centred);

    // Dragged by its top border, five columns right and two rows down.
    session->press(40, boxTop);
    ASSERT_TRUE(session->waitForQuiet());
    session->write(harness::sgrMouseDrag(45, boxTop + 2));
    const Place dragged{boxLeft + 5, boxTop + 2};
    ASSERT_TRUE(session->waitUntil([&] {
        return session->cell(dragged.left, dragged.top).character == U'╔';
    })) << session->screenText();
    session->release(45, boxTop + 2);
    ASSERT_TRUE(session->waitForQuiet());
    expectBoxAt(dragged);

    // Then up and left in two steps of one drag, to the top left of the picture, where the
    // shadow falls on the colour table and the style-4 box.
    session->press(50, dragged.top);
    ASSERT_TRUE(session->waitForQuiet());
    session->write(harness::sgrMouseDrag(40, dragged.top - 3));
    ASSERT_TRUE(session->waitForQuiet());
    session->write(harness::sgrMouseDrag(28, dragged.top - 6));
    const Place topLeft{1, 3};
    ASSERT_TRUE(session->waitUntil([&] {
        return session->cell(topLeft.left, topLeft.top).character == U'╔';
    })) << session->screenText();
    session->release(28, dragged.top - 6);
    ASSERT_TRUE(session->waitForQuiet());
    int colouredUnderShadow = 0;
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& under = pictureAt(column, row);
            if (topLeft.inShadow(column, row) && !(under.background == black)) {
                ++colouredUnderShadow;
            }
        }
    }
    EXPECT_GE(colouredUnderShadow, 30);
    expectBoxAt(topLeft);

    session->keys("o");
    expectPictureBack();
}

TEST_F(MessageBoxTest, CtrlF5AndThreeRightsMoveItThreeColumnsAndEscClosesIt) {
    ASSERT_NO_FATAL_FAILURE(openBox());
    session->key("Ctrl-F5");
    for (int i = 0; i < 3; ++i) session->key("Right");
    session->key("Enter");
    const Place moved{boxLeft + 3, boxTop};
    ASSERT_TRUE(session->waitUntil([&] {
        return session->cell(moved.left, moved.top).character == U'╔';
    })) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    expectBoxAt(moved);
    // Enter ended the move; the box is still up.
    EXPECT_NE(session->rowText(boxTop).find("Invalid Input!"), std::string::npos);

    session->key("Esc");
    expectPictureBack();
}

TEST_F(MessageBoxTest, EveryWayOfDismissingItLeavesThePicture) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"Enter on the button", harness::xtermKey("Enter")},
        {"the hot key in upper case", "O"},
        {"a click on the close mark", harness::sgrMousePress(boxLeft + 3, boxTop) +
                                          harness::sgrMouseRelease(boxLeft + 3, boxTop)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openBox());
        expectBoxAt(centred);
        session->write(c.bytes);
        expectPictureBack();
    }
}

}  // namespace
