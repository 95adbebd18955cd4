// Typing at any speed in the real program: a paste into a short field, a mouse press whose
// release the terminal lost, keys while the too-small notice hides the form, and the exact
// codes of Ctrl-J and alpha. qcreview in a pseudo-terminal, read back through libvterm.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* notice = "Please make the terminal at least 80 × 25";

using AppInputTest = AppTest;

TEST_F(AppInputTest, APasteIntoAShortFieldIsTakenAtOnce) {
    startOnGame();
    session->key("Alt-d");
    ASSERT_TRUE(session->waitForTextAt(8, 25, descriptionHelp)) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    std::string pasted;
    for (int i = 0; i < 2048; ++i) pasted += static_cast<char>('a' + i % 26);
    const int bellsBefore = session->bells();
    session->write(pasted);  // one write: 40 characters fit, 2008 are refused
    session->key("Tab");
    // With a 100 ms wait per refused byte this would take over three minutes.
    ASSERT_TRUE(session->waitForTextAt(8, 25, disksHelp)) << session->screenText();
    const int bells = session->bells() - bellsBefore;
    EXPECT_GE(bells, 1) << "the refusals are still heard";
    EXPECT_LT(bells, 20) << "one bell per burst (or per 100 ms), not one per refused byte";
    EXPECT_EQ(session->rowText(5, 24, 53), pasted.substr(10, 30)) << "the field shows its end";
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_EQ(reportLine("Description:"), "Description:            " + pasted.substr(0, 40));
}

TEST_F(AppInputTest, EscAfterALonePressEndsTheReview) {
    startOnGame();
    // A press on an empty cell of the picture, its release lost on the way.
    session->press(3, 3);
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_EQ(session->standardError(), "Operation Aborted!!\n");
    EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(AppInputTest, KeysTypedDuringALostHoldStillArrive) {
    startOnGame();
    session->press(3, 3);
    session->keys("Zed");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed")) << session->screenText();
    // The button counts as up again: a click on a check box acts once.
    session->click(45, 11);
    ASSERT_TRUE(session->waitForTextAt(45, 11, "[X] DOS")) << session->screenText();
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_EQ(reportLine("Review Completed by:"), "Review Completed by:    Zed");
    EXPECT_EQ(reportLine("Operating Systems:"), "Operating Systems:      DOS  ");
}

TEST_F(AppInputTest, KeysAndClicksDoNothingWhileTheFormIsHidden) {
    startOnGame();
    session->keys("Zed");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    const std::string before = session->screenText();
    const int cursorColumn = session->cursorColumn();
    const int cursorRow = session->cursorRow();

    session->resize(60, 20);
    ASSERT_TRUE(session->waitForText(notice)) << session->screenText();
    const int bellsBefore = session->bells();
    // Text, Tab, a click where Abort would be, Esc and F10: none of it reaches the form.
    session->keys("xyz");
    session->key("Tab");
    session->click(67, 22);
    session->key("Esc");
    session->key("F10");
    ASSERT_TRUE(session->waitUntil([&] { return session->bells() > bellsBefore; }))
        << "dropped input is answered with the bell";
    ASSERT_TRUE(session->waitForQuiet(300ms));
    EXPECT_TRUE(session->running()) << "neither Esc nor F10 acted";
    EXPECT_LE(session->bells() - bellsBefore, 5) << "one bell for each batch at most";

    session->resize(80, 25);
    ASSERT_TRUE(session->waitForTextAt(8, 25, handleHelp)) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->screenText(), before);
    EXPECT_EQ(session->cursorColumn(), cursorColumn);
    EXPECT_EQ(session->cursorRow(), cursorRow);

    session->keys("!");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed!")) << session->screenText();
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_EQ(reportLine("Review Completed by:"), "Review Completed by:    Zed!");
}

TEST_F(AppInputTest, CtrlCStillEndsTheRunWhileTheFormIsHidden) {
    startOnGame();
    session->resize(60, 20);
    ASSERT_TRUE(session->waitForText(notice)) << session->screenText();
    session->write("\x03");
    EXPECT_EQ(session->waitForExit(), 128 + SIGINT);
    EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(AppInputTest, AlphaIsTypedAndCtrlJIsNoEnter) {
    startOnGame();
    // Ctrl-J (LF) is key 10, which a text field leaves alone; as Enter (13) it would have
    // ended the field's edit.
    session->keys("α");
    session->write("\n");
    session->keys("b");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "αb")) << session->screenText();
    EXPECT_EQ(session->rowText(25), std::string("       ") + handleHelp +
                                        std::string(80 - 7 - std::string(handleHelp).size(), ' '));
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_EQ(reportLine("Review Completed by:"),
              "Review Completed by:    \xE0"
              "b");
}

}  // namespace

namespace {

// A mouse report with negative cells is no report, but none of it is typed either.
TEST_F(AppInputTest, AMalformedMouseReportTypesNothing) {
    startOnGame();
    session->write("\x1b[<0;-5;-5M");
    session->keys("Zed");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed ")) << session->screenText();
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_EQ(reportLine("Review Completed by:"), "Review Completed by:    Zed");
}

}  // namespace
