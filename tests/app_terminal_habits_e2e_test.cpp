// What a reviewer in a terminal of today brings along, in the real program: pastes the
// terminal brackets, the mouse wheel, F1 for the keys, and NO_COLOR. qcreview in a
// pseudo-terminal, read back through libvterm.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app_fixture.h"

namespace {

using harness::PtySession;

// In full this is 54 characters, which is why the paste test below reads columns 8 to 61 of row 25
// for it.
constexpr const char* systemsHelp = "- MARK ALL OPERATING SYSTEMS SUPPORTED BY THIS RELEASE";
// This stops at PROGRAM, although the line on screen goes on with DOES., so it suits a match on
// the beginning of the line and not on the whole of it.
constexpr const char* commentsHelp = "- PLEASE ENTER A FEW LINES THAT DESCRIBE WHAT THIS PROGRAM";

// Bells are counted over the whole session, so a test notes session->bells() before it acts and
// hands that number to bellsSince.
class TerminalHabitsTest : public AppTest {
protected:
    // Waits until a bell came after `before` and the program has gone quiet; answers how
    // many came.
    int bellsSince(int before) {
        // The result of this wait is dropped on purpose: when no bell comes, the method returns 0
        // and the caller's comparison fails with that number. The wait for quiet that follows
        // gives a second bell time to arrive, so two bells are not taken for one.
        session->waitUntil([&] { return session->bells() > before; });
        EXPECT_TRUE(session->waitForQuiet());
        return session->bells() - before;
    }
};

// Both kinds of line break are tried: "\r\n" must give one space, not two, and a lone "\n" one as
// well. The blank at the end of the awaited text shows that nothing trails the last word.
TEST_F(TerminalHabitsTest, ThreeLinesPastedIntoTheDescriptionBecomeOneLine) {
    startOnGame();
    EXPECT_TRUE(session->bracketedPaste());
    toItem("Alt-d", descriptionHelp);
    session->paste("A shoot-em-up\r\nwith 40\nlevels");
    ASSERT_TRUE(session->waitForTextAt(24, 5, "A shoot-em-up with 40 levels "))
        << session->screenText();
    // The next two checks look for things that must not happen, so they wait until the program has
    // finished drawing; read earlier, they could pass before a stray move of the focus showed.
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->rowText(25, 8, 42), descriptionHelp) << "the focus stays";
    EXPECT_EQ(session->rowText(6, 24, 26), "1  ") << "nothing reached Num Disks";
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_EQ(reportLine("Description:"), "Description:            A shoot-em-up with 40 levels");
    EXPECT_FALSE(session->bracketedPaste()) << "switched off on the way out";
}

// A pasted Tab and a typed one are the same byte, and the brackets around the paste are what tells
// them apart. The test therefore sends both: the pasted one becomes a space, the typed one moves
// to Zip Name.
TEST_F(TerminalHabitsTest, ATabInAPasteIsASpaceAndTheFocusStays) {
    startOnGame();
    session->paste("Zed\tof QC");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed of QC ")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->rowText(25, 8, 36), handleHelp);
    EXPECT_EQ(session->rowText(4, 24, 35), "GAME    .ZIP") << "nothing spread into Zip Name";
    toItem("Tab", zipHelp);  // a Tab typed still moves on
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
}

// On screen a pasted line break leaves an empty row between the paragraphs: the text stands on
// rows 19 and 21 with row 20 blank. In the report the two paragraphs follow each other directly,
// each indented by ten spaces.
TEST_F(TerminalHabitsTest, APasteIntoTheCommentsKeepsItsParagraphs) {
    startOnGame();
    toItem("Alt-c", commentsHelp);
    session->paste("Fast and loud.\r\nRuns\tfine.");
    ASSERT_TRUE(session->waitForTextAt(10, 21, "Runs fine. ")) << session->screenText();
    EXPECT_EQ(session->rowText(19, 10, 24), "Fast and loud. ");
    EXPECT_EQ(session->rowText(20, 10, 24), std::string(15, ' '));
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    const std::string report = readFile(directory / "GAME.QC");
    EXPECT_NE(report.find("\r\n          Fast and loud.\r\n          Runs fine.\r\n"),
              std::string::npos)
        << report;
}

TEST_F(TerminalHabitsTest, APasteIntoAGroupIsDroppedWithOneBell) {
    startOnGame();
    toItem("Alt-p", "- SPECIFY WHETHER THIS RELEASE PASSES OR FAILS");
    toItem("Tab", "- CHOOSE ONE ONLY");
    toItem("Tab", systemsHelp);
    // Moving through the groups must be over before the bells are counted, or a late one would be
    // put down to the paste.
    ASSERT_TRUE(session->waitForQuiet());
    const int before = session->bells();
    // Spaces would check entries, the line break and the Tab would move on.
    session->paste(" x \r\n \t ");
    // The paste is eight characters long, so a bell for each refused character would give more
    // than one here.
    EXPECT_EQ(bellsSince(before), 1);
    EXPECT_EQ(session->rowText(11, 45, 51), "[ ] DOS");
    EXPECT_EQ(session->rowText(25, 8, 61), systemsHelp);
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
}

TEST_F(TerminalHabitsTest, BracketedPasteGoesOffWhileSuspended) {
    startOnGame();
    ASSERT_TRUE(session->bracketedPaste());
    // Start-up has already switched bracketed paste on, so the search covers just the bytes sent
    // after this point.
    const std::size_t before = session->bytesFromProgram();
    session->write("\x1a");  // Ctrl-Z; no shell stops the program, so it resumes at once
    // The "on" sequence is looked for from the position of the "off" one, so the wait ends after a
    // full suspend and resume and not halfway through.
    ASSERT_TRUE(session->waitUntil([&] {
        const std::string sent = session->terminalOutput().substr(before);
        const auto off = sent.find("\x1b[?2004l");
        return off != std::string::npos && sent.find("\x1b[?2004h", off) != std::string::npos;
    })) << harness::visibleBytes(session->terminalOutput().substr(before));
    const std::string sent = session->terminalOutput().substr(before);
    // The second sequence leaves the alternate screen. Paste mode has to be off before that, or
    // the shell would be handed a terminal that still brackets pastes.
    EXPECT_LT(sent.find("\x1b[?2004l"), sent.find("\x1b[?1049l")) << "off before the shell's turn";
    ASSERT_TRUE(session->waitForText(formReady));
    session->paste("Zed\r\n");
    ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed ")) << session->screenText();
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_FALSE(session->bracketedPaste());
}

// The wheel as xterm reports it, in the SGR form (64 up, 65 down) and in the older form.
std::string sgrWheel(int column, int row, bool down) {
    // Column and row count from 1 and are sent as decimal text: sgrWheel(30, 20, false) gives ESC
    // [ < 64 ; 30 ; 20 M, without the spaces.
    return "\x1b[<" + std::to_string(down ? 65 : 64) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + "M";
}
std::string x10Wheel(int column, int row, bool down) {
    // Here each value is a single byte with 32 added: x10Wheel(30, 20, true) sends 97, 62 and 52
    // after ESC [ M. A byte ends at 255, so this form reaches no further than column or row 223.
    return std::string("\x1b[M") + static_cast<char>(32 + (down ? 65 : 64)) +
           static_cast<char>(32 + column) + static_cast<char>(32 + row);
}

TEST_F(TerminalHabitsTest, TheWheelScrollsTheCommentsAndNothingElse) {
    startOnGame();
    toItem("Alt-c", commentsHelp);
    // Three paragraphs fill the five lines; the box shows four, from the second.
    session->paste("first\rsecond\rthird");
    // The text is first, blank, second, blank, third, and the box covers rows 19 to 22. Showing
    // lines two to five puts "second" on row 20 and "third" on row 22, where the cursor is.
    ASSERT_TRUE(session->waitForTextAt(10, 22, "third ")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->rowText(20, 10, 16), "second ");
    // One notch moves the text by one line: "first" comes in on row 19, "second" drops to row 21,
    // and the fifth line leaves the box.
    session->write(sgrWheel(30, 20, false));
    ASSERT_TRUE(session->waitForTextAt(10, 19, "first ")) << session->screenText();
    EXPECT_EQ(session->rowText(21, 10, 16), "second ");
    ASSERT_TRUE(session->waitForQuiet());
    // The cursor's line went out of view: it is on the nearest one, the box's last row.
    EXPECT_EQ(session->cursorRow(), 22);
    // The older form is used for the way back, so both encodings are seen to scroll.
    session->write(x10Wheel(30, 20, true));
    ASSERT_TRUE(session->waitForTextAt(10, 22, "third ")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    EXPECT_EQ(session->cursorRow(), 21) << "still on its line, now one row up";
    // Over anything else the wheel does nothing.
    session->write(sgrWheel(30, 3, true) + x10Wheel(45, 12, false) + sgrWheel(2, 2, true));
    // Typing shows where the focus is after the three notches. The X must land on the fourth line,
    // now row 21, and not in User Name, which the first notch was over.
    session->keys("X");
    ASSERT_TRUE(session->waitForTextAt(10, 21, "X")) << session->screenText();
    EXPECT_EQ(session->rowText(3, 24, 30), "       ");
    EXPECT_EQ(session->rowText(12, 45, 53), "[ ] WINDO");
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
}

// A notch of the wheel over Abort presses nothing: the next Tab, F10 or click acts as it
// always does, and the review is written.
TEST_F(TerminalHabitsTest, TheWheelOverAbortPressesNothingLater) {
    struct Case {
        const char* name;
        std::string wheel;
        std::vector<std::string> keys;  // "click": a click on the Description field
    };
    // The cases vary the encoding, the direction and what follows, since a press left pending by
    // the wheel could come to light at the next key or at the next click.
    const Case cases[] = {
        {"SGR, then Tab", sgrWheel(67, 22, true), {"Tab", "F10"}},
        {"SGR, then F10", sgrWheel(67, 22, true), {"F10"}},
        {"SGR up, then a click", sgrWheel(67, 22, false), {"click", "F10"}},
        {"X10, then Tab", x10Wheel(67, 22, true), {"Tab", "F10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The directory is shared by the cases, so the previous report is removed; otherwise a
        // case that wrote nothing could pass on the old file.
        fs::remove(directory / "GAME.QC");
        startOnGame();
        session->keys("Zed");
        ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed ")) << session->screenText();
        session->write(c.wheel);
        ASSERT_TRUE(session->waitForQuiet());
        for (const std::string& key : c.keys) {
            if (key == "click") {
                // The help line must change before the next key goes out, so that F10 is not sent
                // while the click is still being handled.
                session->click(30, 5);
                ASSERT_TRUE(session->waitForTextAt(8, 25, descriptionHelp))
                    << session->screenText();
            } else {
                session->key(key);
            }
        }
        EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
        // The exit status cannot tell the two endings apart, as aborting with Esc also returns 0;
        // the message on standard error and the written report do.
        EXPECT_EQ(session->standardError().find("Aborted"), std::string::npos)
            << session->standardError();
        EXPECT_EQ(reportLine("Review Completed by:"), "Review Completed by:    Zed");
    }
}

TEST_F(TerminalHabitsTest, F1ShowsTheKeysAndEscPutsTheScreenBack) {
    startOnGame();
    toItem("Alt-d", descriptionHelp);
    session->keys("Fast");
    ASSERT_TRUE(session->waitForTextAt(24, 5, "Fast ")) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    const std::string before = session->screenText();
    const int column = session->cursorColumn();
    const int row = session->cursorRow();
    // F1 both opens and closes the list, so the second round presses the same key twice.
    for (const char* close : {"Esc", "F1"}) {
        SCOPED_TRACE(close);
        session->key("F1");
        ASSERT_TRUE(session->waitForText(" Keys ")) << session->screenText();
        EXPECT_TRUE(session->waitForText("typed at the cursor")) << session->screenText();
        EXPECT_TRUE(session->waitForText("Ctrl-F5")) << session->screenText();
        // The bottom line still describes the field beneath while the list is open.
        EXPECT_EQ(session->rowText(25, 8, 42), descriptionHelp);
        session->key(close);
        ASSERT_TRUE(session->waitForGone(" Keys ")) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        EXPECT_EQ(session->screenText(), before);
        EXPECT_EQ(session->cursorColumn(), column);
        EXPECT_EQ(session->cursorRow(), row);
    }
    // Text typed now must continue after "Fast", which shows that the field kept its focus,
    // contents and insertion point through both rounds.
    session->keys(" and loud");
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    EXPECT_EQ(reportLine("Description:"), "Description:            Fast and loud");
}

// The colour parameters (30-49, 90-107) of the SGR sequences in the bytes, as text.
std::string colourParameters(std::string_view bytes) {
    std::string found;
    for (auto at = bytes.find("\x1b["); at != std::string_view::npos;
         at = bytes.find("\x1b[", at + 2)) {
        const auto end = bytes.find_first_not_of("0123456789;", at + 2);
        // Sequences that do not end in m directly after digits and semicolons are passed over. ESC
        // [?2004h is one: the search stops at its question mark.
        if (end == std::string_view::npos || bytes[end] != 'm') continue;
        std::string_view parameters = bytes.substr(at + 2, end - at - 2);
        while (!parameters.empty()) {
            const auto cut = parameters.find(';');
            const std::string number(parameters.substr(0, cut));
            // After the last number there is no semicolon left, and emptying the view is what ends
            // the loop.
            parameters = cut == std::string_view::npos ? "" : parameters.substr(cut + 1);
            // An omitted parameter means 0 in SGR, and std::stoi would throw on an empty string.
            const int n = number.empty() ? 0 : std::stoi(number);
            if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) found += number + " ";
        }
    }
    return found;
}

TEST_F(TerminalHabitsTest, NoColorGivesTheMonochromeLook) {
    for (const bool noColour : {true, false}) {
        SCOPED_TRACE(noColour ? "NO_COLOR=1" : "NO_COLOR empty");
        harness::SessionOptions o = options({"game.zip"});
        // The variable is set in both rounds, but an empty value must count as not set.
        o.environment = {{"NO_COLOR", noColour ? "1" : ""}};
        session = std::make_unique<PtySession>(o);
        ASSERT_TRUE(session->waitForTextAt(8, 25, handleHelp)) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        // This is everything sent since the start, not the final picture, so a colour that was set
        // and later painted over is found as well.
        const std::string frame = session->terminalOutput();
        if (noColour) {
            EXPECT_EQ(colourParameters(frame), "") << harness::visibleBytes(frame);
            // The frame and the labels bright, the fields too, all in the terminal's colours.
            const harness::Cell label = session->cell(8, 3);
            EXPECT_TRUE(label.foreground.isDefault());
            EXPECT_TRUE(label.background.isDefault());
            EXPECT_TRUE(label.bold);
        } else {
            EXPECT_NE(colourParameters(frame), "") << "an empty NO_COLOR keeps the colours";
        }
        session->key("Esc");
        EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    }
}

// The terminals the README names as known to work: each description is taken, the form
// shows in full with its box lines, a paste arrives as one, and F10 finishes.
TEST_F(TerminalHabitsTest, TheTerminalsKnownToWork) {
    for (const char* term :
         {"xterm", "xterm-256color", "screen", "screen-256color", "tmux", "tmux-256color", "linux",
          "rxvt", "rxvt-unicode-256color", "vt100", "vt220"}) {
        SCOPED_TRACE(term);
        harness::SessionOptions o = options({"game.zip"});
        o.term = term;
        session = std::make_unique<PtySession>(o);
        ASSERT_TRUE(session->waitForTextAt(8, 25, handleHelp)) << session->screenText();
        EXPECT_EQ(session->rowText(24, 5, 5), "╘");
        EXPECT_TRUE(session->bracketedPaste());
        EXPECT_TRUE(session->mouseReporting());
        // The Tab makes this a test of the brackets: taken as a key it would move the focus, and
        // "QC" would miss the User Name field.
        session->paste("Zed\tQC");
        ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed QC ")) << session->screenText();
        session->key("F10");
        EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
        // Both modes are read after the exit, so they must have been switched off under this
        // terminal name too.
        EXPECT_FALSE(session->bracketedPaste());
        EXPECT_FALSE(session->mouseReporting());
    }
}

}  // namespace
