// The mouse on the whole review form in a real terminal: qcreview in a pseudo-terminal, SGR
// mouse reports sent as xterm sends them, the screen read back through libvterm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"

namespace {

using AppMouseTest = AppTest;

// A button acts on the press: the form ends at once, then waits for the button to come up
// wherever that is, and only then finishes.
TEST_F(AppMouseTest, APressOnAButtonReleasedOutsideItStillPressesIt) {
    struct Case {
        const char* name;
        int column, row;  // on the button's face
        bool finished;    // OK: the report; Abort: nothing written
    };
    const Case cases[] = {
        {"OK", 67, 20, true},
        {"Abort", 67, 22, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start({std::string(c.name) + ".zip"}));
        session->keys("Zed");
        ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed")) << session->screenText();
        session->press(c.column, c.row);
        ASSERT_TRUE(session->waitForQuiet());
        EXPECT_TRUE(session->running());  // held: the program waits for the release
        // Dragged off the button, over the user-name field, and let go there.
        session->write(harness::sgrMouseDrag(30, 3));
        session->release(30, 3);
        EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
        if (c.finished) {
            EXPECT_NE(session->standardOutput().find("Review Completed by:    Zed\r\n"),
                      std::string::npos)
                << session->standardOutput();
            EXPECT_EQ(readFile(directory / "OK.QC"), session->standardOutput());
            EXPECT_EQ(session->standardError(), "");
        } else {
            EXPECT_EQ(session->standardOutput(), "");
            EXPECT_EQ(session->standardError(), "Operation Aborted!!\n");
            EXPECT_FALSE(fs::exists(directory / "ABORT.QC"));
        }
        session.reset();
    }
}

// A field's label answers clicks from two columns left of its first letter (its reach counts
// the label's "~" markers) up to the field; one column further left is nothing.
TEST_F(AppMouseTest, AClickOnALabelFocusesItsFieldAndOneJustPastItsReachDoesNot) {
    struct Case {
        const char* name;
        int row;
        int reach;   // the leftmost column that still focuses the field
        int letter;  // the label's first visible letter
        const char* help;
        // Where the focus waits meanwhile: a string field on another row, its hot key.
        const char* homeKey;
        int homeRow;
        const char* homeHelp;
    };
    const Case cases[] = {
        {"User Name", 3, 7, 9, handleHelp, "Alt-d", 5, descriptionHelp},
        {"Zip Name", 4, 7, 9, zipHelp, "Alt-u", 3, handleHelp},
        {"Description", 5, 8, 10, descriptionHelp, "Alt-u", 3, handleHelp},
        {"Num Disks", 6, 10, 12, disksHelp, "Alt-u", 3, handleHelp},
        {"Rating", 7, 12, 14, "- RATE THIS RELEASE ON A SCALE OF 0-10", "Alt-u", 3, handleHelp},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    char probe = 'a';  // a new letter each time, so that each shows when it has been read
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int column : {c.reach, c.letter}) {
            SCOPED_TRACE("column " + std::to_string(column));
            toItem(c.homeKey, c.homeHelp);
            // Just past the reach: nothing happens, so a letter typed next still lands in the
            // field that has the focus (the first one typed replaces its text).
            session->click(c.reach - 1, c.row);
            session->keys(std::string(1, probe));
            ASSERT_TRUE(session->waitForTextAt(24, c.homeRow, std::string(1, probe) + " "))
                << session->screenText();
            ++probe;
            EXPECT_EQ(session->rowText(25, 8, 7 + static_cast<int>(std::string(c.homeHelp).size())),
                      c.homeHelp);
            session->click(column, c.row);
            ASSERT_TRUE(session->waitForTextAt(8, 25, c.help)) << session->screenText();
            EXPECT_EQ(session->cursorRow(), c.row);
        }
    }
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0);
}

// Every entry of the four groups, clicked one after another: a radio group's check follows
// each click, a check box is ticked by it, and the report holds the last state.
TEST_F(AppMouseTest, AClickOnEveryEntryOfEveryGroup) {
    struct Entry {
        int column, row;
        const char* shown;  // what the entry reads from its mark on, once clicked
        int uncheckedRow;   // a radio group: the entry that lost its check (0: none)
    };
    struct Group {
        const char* name;
        int markColumn;  // the first column of the entries' marks
        std::vector<Entry> entries;
    };
    const Group groups[] = {
        {"pass/fail", 10, {{12, 14, "(∙) Fail", 13}, {12, 13, "(∙) Pass", 14}}},
        {"program type",
         24,
         {{28, 12, "(∙) GAME", 16},
          {28, 13, "(∙) UTILITY", 12},
          {28, 14, "(∙) ADD-ON", 13},
          {28, 15, "(∙) DATA/TEXT", 14},
          {28, 16, "(∙) OTHER", 15},
          {28, 11, "(∙) APPLICATION", 16}}},
        {"operating systems",
         45,
         {{49, 11, "[X] DOS", 0},
          {49, 12, "[X] WINDOWS", 0},
          {49, 13, "[X] NT", 0},
          {49, 14, "[X] OS/2", 0},
          {49, 15, "[X] CONSOLE", 0},
          {49, 16, "[X] ANY", 0}}},
        {"hardware",
         60,
         {{64, 7, "[X] 486", 0},
          {64, 8, "[X] 386", 0},
          {64, 9, "[X] NPU", 0},
          {64, 10, "[X] 8MB", 0},
          {64, 11, "[X] 4MB", 0},
          {64, 12, "[X] SB", 0},
          {64, 13, "[X] MIDI", 0},
          {64, 14, "[X] CDROM", 0},
          {64, 15, "[X] TAPE", 0},
          {64, 16, "[X] NET", 0}}},
    };
    ASSERT_NO_FATAL_FAILURE(start({"groups.zip"}));
    for (const Group& g : groups) {
        SCOPED_TRACE(g.name);
        for (const Entry& e : g.entries) {
            SCOPED_TRACE(e.shown);
            session->click(e.column, e.row);
            ASSERT_TRUE(session->waitForTextAt(g.markColumn, e.row, e.shown))
                << session->screenText();
            if (e.uncheckedRow != 0) {
                EXPECT_EQ(session->rowText(e.uncheckedRow, g.markColumn, g.markColumn + 2), "( )");
            }
            EXPECT_EQ(session->cursorRow(), e.row);
            EXPECT_EQ(session->cursorColumn(), g.markColumn + 1);
        }
    }
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0) << session->screenText();
    const std::string output = session->standardOutput();
    EXPECT_NE(output.find("Type of Program:        APPLICATION\r\n"
                          "Status:                 PASSED\r\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Operating Systems:      DOS  WINDOWS  NT  OS/2  CONSOLE  ANY  \r\n"
                          "Hardware Requirements:  486   386   NPU   8MB   4MB   SB   MIDI   "
                          "CDROM   TAPE   NET   \r\n"),
              std::string::npos)
        << output;
}

}  // namespace
