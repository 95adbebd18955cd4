// The terminal platform end to end: keyview in a pseudo-terminal, its output read back
// through libvterm, keys and mouse reports written as xterm sends them.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "keyview_layout.h"

namespace {

using harness::Cell;
using harness::Colour;
using harness::PtySession;
using harness::SessionOptions;

// keyview's picture: the style-4 box (double lines across, single down) and the line that
// shows the newest event.
constexpr keyviewPicture::BoxPlace styleFour = keyviewPicture::styleBox(4);
// Rows and columns count from 1 at the picture's corner. This is also the terminal's own row only
// while the picture has no margin, as at 80 x 25; in a 100 x 31 terminal the line lies 3 rows
// lower.
constexpr int eventRow = keyviewPicture::eventRow;

// Sets the program and the terminal type and leaves the other options at their defaults. Tests
// change the returned copy (size, environment, arguments) before the session is built from it.
SessionOptions keyview(std::string term = "xterm-256color") {
    SessionOptions options;
    options.program = KEYVIEW_PATH;
    options.term = std::move(term);
    return options;
}

// The space at the end closes the number, so a code cannot pass as the beginning of a longer one:
// eventLine(3, 1) is "Event 3: key 1 ", which does not match "Event 3: key 13 ".
std::string eventLine(int number, unsigned code) {
    return "Event " + std::to_string(number) + ": key " + std::to_string(code) + " ";
}

// Holds one keyview session and the number of the newest event expected from it. start() brings
// the session up, then expectEvent() sends keys one at a time, each confirmed on the screen before
// the next is sent. A test that sends a key past expectEvent() has to bring the count into step
// itself before it uses expectEvent() again.
class KeyviewTest : public ::testing::Test {
protected:
    // Returns once both the end of the header and the typed-text label show, so keys sent
    // afterwards find the picture drawn. A second call replaces the session but leaves the event
    // count alone. A failed ASSERT here returns from start() only; the test that called it goes
    // on.
    void start(const SessionOptions& options = keyview()) {
        session = std::make_unique<PtySession>(options);
        ASSERT_TRUE(session->waitForText(keyviewPicture::headerEnd)) << session->screenText();
        ASSERT_TRUE(session->waitForText(keyviewPicture::typedLabel)) << session->screenText();
    }
    // Sends the bytes and waits for the next event line, which must show the code.
    void expectEvent(const std::string& bytes, unsigned code) {
        // Counted before sending, because keyview numbers its events from 1: the first call waits
        // for "Event 1:".
        ++events;
        session->write(bytes);
        const std::string expected = eventLine(events, code);
        // Waits for the number alone and leaves the code to the comparison below. A wrong code
        // then fails at once with the line shown, where waiting for the full text would run into
        // the timeout.
        EXPECT_TRUE(session->waitForText("Event " + std::to_string(events) + ":"))
            << session->screenText();
        // Compares just the beginning of the line, so whatever follows the code does not matter.
        // The text is taken from column 1 of eventRow, which fits a terminal without a margin
        // around the picture.
        EXPECT_EQ(session->rowText(eventRow).substr(0, expected.size()), expected)
            << session->rowText(eventRow);
    }

    std::unique_ptr<PtySession> session;
    // The number of the last event waited for; it must match keyview's own count, which starts
    // again with each new session.
    int events = 0;
};

TEST_F(KeyviewTest, NamedKeysArriveWithTheirCodes) {
    start();
    struct Case {
        const char* name;
        std::string bytes;
        unsigned code;
    };
    // Several byte forms may lead to one code: DEL and BS both give 8, three forms of Home give
    // 327, and Alt gives 278 for u in either case. The two UTF-8 bytes of é arrive as one event,
    // 130, its place in code page 437.
    const Case cases[] = {
        {"Shift-Tab", harness::xtermKey("Shift-Tab"), 271},
        {"Ctrl-F5", harness::xtermKey("Ctrl-F5"), 354},
        {"Alt-U", harness::xtermKey("Alt-U"), 278},
        {"Alt-u", harness::xtermKey("Alt-u"), 278},
        {"Ctrl-PgUp", harness::xtermKey("Ctrl-PgUp"), 388},
        {"Ctrl-PgDn", harness::xtermKey("Ctrl-PgDn"), 374},
        {"Shift-Up", harness::xtermKey("Shift-Up"), 428},
        {"Alt-Home", harness::xtermKey("Alt-Home"), 407},
        {"Del", harness::xtermKey("Del"), 339},
        {"Backspace (DEL)", harness::xtermKey("Backspace"), 8},
        {"Backspace (BS)", "\x08", 8},
        {"Enter", harness::xtermKey("Enter"), 13},
        {"Tab", harness::xtermKey("Tab"), 9},
        {"F1", harness::xtermKey("F1"), 315},
        {"F5", harness::xtermKey("F5"), 319},
        {"F11", harness::xtermKey("F11"), 389},
        {"F12", harness::xtermKey("F12"), 390},
        {"Shift-F1", harness::xtermKey("Shift-F1"), 340},
        {"Alt-F1", harness::xtermKey("Alt-F1"), 360},
        {"Up, normal form", harness::xtermKey("Up"), 328},
        {"Up, application form", "\x1bOA", 328},
        {"Home, normal form", harness::xtermKey("Home"), 327},
        {"Home, application form", "\x1bOH", 327},
        {"Home, VT220 form", "\x1b[1~", 327},
        {"End", harness::xtermKey("End"), 335},
        {"Ins", harness::xtermKey("Ins"), 338},
        {"Ctrl-Left", harness::xtermKey("Ctrl-Left"), 371},
        {"Ctrl-Home", harness::xtermKey("Ctrl-Home"), 375},
        {"Ctrl-a", harness::xtermKey("Ctrl-a"), 1},
        {"Alt-1", harness::xtermKey("Alt-1"), 376},
        {"a letter", "q", 'q'},
        {"e acute typed in UTF-8", "\xC3\xA9", 130},
    };
    // The whole table runs in one session, so the event numbers climb from case to case. A case
    // that yields no event leaves each later one waiting for a number that is one too high.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectEvent(c.bytes, c.code);
    }
    // F10 ends keyview; the event list it prints afterwards ends with it.
    session->key("F10");
    // The list is printed after F10 has ended the picture, so the output is read once the program
    // has exited.
    EXPECT_EQ(session->waitForExit(), 0);
    const std::string output = session->standardOutput();
    // The newline and the space pin 324 to a whole number at the start of a line; 1324 or 3240
    // would not match.
    EXPECT_NE(output.find("\n324 "), std::string::npos) << output;
}

TEST_F(KeyviewTest, KeysTypedBeforeThePictureAreKept) {
    // Built without start(), which would wait for the picture first. Here the key has to be on its
    // way before the header shows.
    session = std::make_unique<PtySession>(keyview());
    session->key("Ctrl-F5");
    ASSERT_TRUE(session->waitForText(keyviewPicture::headerEnd)) << session->screenText();
    EXPECT_TRUE(session->waitForText("Event 1: key 354 ")) << session->screenText();
}

TEST_F(KeyviewTest, TheTerminalsOwnKeyStringsAreKnown) {
    // The terminal type decides which strings count as keys: F1 gives 315 here from ESC [ [ A,
    // while the xterm tests get the same code from ESC O P.
    start(keyview("linux"));
    expectEvent("\x1b[[A", 315);  // F1 on the Linux console
    expectEvent("\x1b[[E", 319);  // F5
    expectEvent("\x1b[1~", 327);  // Home
    expectEvent("\x1b[4~", 335);  // End
}

TEST_F(KeyviewTest, BlankCellsKeepTheirBackground) {
    start();
    expectEvent("q", 'q');
    // The event line is white on blue to its end, also where the writer erased the blanks.
    for (int column : {40, 79, 80}) {
        SCOPED_TRACE(column);
        const Cell cell = session->cell(column, eventRow);
        EXPECT_EQ(cell.character, U' ');
        EXPECT_EQ(cell.background, Colour{4});
    }
}

TEST_F(KeyviewTest, ALeftClickGives513AtTheClickedCell) {
    start();
    session->press(10, 12);
    // The press is read before the release is written.
    ASSERT_TRUE(session->waitForQuiet());
    session->release(10, 12);
    EXPECT_TRUE(session->waitForText("Event 1: key 513 at 10,12 ")) << session->screenText();
}

TEST_F(KeyviewTest, AClickWhosePressAndReleaseArriveTogetherIsSeen) {
    start();
    // Both reports are sent together, so the button is already up again by the time the press is
    // handled. The click still has to give its event.
    session->click(33, 7, 0, true);
    EXPECT_TRUE(session->waitForText("Event 1: key 513 at 33,7 ")) << session->screenText();
}

TEST_F(KeyviewTest, ClickReleaseClickOnTheSameCellIsADoubleClick) {
    start();
    session->click(20, 15);
    // Waiting for the first event keeps the two clicks apart, so the second is judged against a
    // click already reported. It then gives 523 in place of 513.
    ASSERT_TRUE(session->waitForText("Event 1: key 513 at 20,15 ")) << session->screenText();
    session->click(20, 15);
    EXPECT_TRUE(session->waitForText("Event 2: key 523 at 20,15 ")) << session->screenText();
}

TEST_F(KeyviewTest, AStyleFourBoxShowsItsLinesInItsColours) {
    start();
    struct Case {
        int column;
        int row;
        char32_t character;
    };
    // All four corners and one cell from each side, so that a swapped corner or a side drawn with
    // the wrong kind of line shows up.
    const Case cases[] = {
        {styleFour.left, styleFour.top, U'╒'},        {styleFour.left + 1, styleFour.top, U'═'},
        {styleFour.right, styleFour.top, U'╕'},       {styleFour.left, styleFour.top + 1, U'│'},
        {styleFour.right, styleFour.top + 2, U'│'},   {styleFour.left, styleFour.bottom, U'╘'},
        {styleFour.left + 4, styleFour.bottom, U'═'}, {styleFour.right, styleFour.bottom, U'╛'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        const Cell cell = session->cell(c.column, c.row);
        EXPECT_EQ(cell.character, c.character);
        // Yellow on blue (attribute 1Eh): bright yellow is ANSI colour 11, blue ANSI 4.
        EXPECT_EQ(cell.foreground, Colour{11});
        EXPECT_EQ(cell.background, Colour{4});
        // With enough colours, brightness is carried by the colour number 11 itself. Bold belongs
        // to the eight-colour case below.
        EXPECT_FALSE(cell.bold);
    }
    // Both end columns are included: left + 2 to left + 8 is seven cells, the length of "style 4".
    EXPECT_EQ(session->rowText(styleFour.top + 1, styleFour.left + 2, styleFour.left + 8),
              "style 4");
}

TEST_F(KeyviewTest, EightColourTerminalsShowBrightAsBold) {
    start(keyview("xterm"));
    const Cell corner = session->cell(styleFour.left, styleFour.top);
    EXPECT_EQ(corner.character, U'╒');
    // Eight colours are numbered 0 to 7, so bright yellow, 11 = 3 + 8, is sent as colour 3 with
    // bold standing in for the 8. Blue is 4 either way.
    EXPECT_EQ(corner.foreground, Colour{3});
    EXPECT_EQ(corner.background, Colour{4});
    EXPECT_TRUE(corner.bold);
}

TEST_F(KeyviewTest, ATooSmallTerminalShowsTheNoticeAndTheWholePictureComesBack) {
    start();
    session->key("x");
    ASSERT_TRUE(session->waitForText("Event 1: key 120")) << session->screenText();
    // The snapshot is taken after the output has gone quiet; a cell still to be drawn would
    // otherwise count as a difference later.
    ASSERT_TRUE(session->waitForQuiet());
    std::vector<Cell> before;
    for (int row = 1; row <= keyviewPicture::rows; ++row) {
        // Stored row by row, so column c of row r is at (r - 1) * columns + c - 1. The comparison
        // below walks the cells in the same order with a running index.
        for (int column = 1; column <= keyviewPicture::columns; ++column) {
            before.push_back(session->cell(column, row));
        }
    }
    const std::string textBefore = session->screenText();

    session->resize(60, 20);
    EXPECT_TRUE(session->waitForText("Please make the terminal at least 80 × 25"))
        << session->screenText();
    // The notice has to take the picture's place, not just appear over part of it.
    EXPECT_TRUE(session->waitForGone(keyviewPicture::headerEnd));

    session->resize(keyviewPicture::columns, keyviewPicture::rows);
    ASSERT_TRUE(session->waitForText(keyviewPicture::headerEnd)) << session->screenText();
    ASSERT_TRUE(session->waitForQuiet());
    // The text comes first because a mismatch prints readably; the cell loop then covers the
    // colours and bold, which text does not show.
    EXPECT_EQ(session->screenText(), textBefore);
    std::size_t index = 0;
    // Counted and checked once at the end, so a shifted picture gives one failure and not one for
    // each cell.
    int differing = 0;
    for (int row = 1; row <= keyviewPicture::rows; ++row) {
        for (int column = 1; column <= keyviewPicture::columns; ++column, ++index) {
            const Cell now = session->cell(column, row);
            const Cell& was = before[index];
            if (now.character != was.character || !(now.foreground == was.foreground) ||
                !(now.background == was.background) || now.bold != was.bold) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // Still taking keys afterwards.
    events = 1;
    expectEvent("y", 'y');
}

TEST_F(KeyviewTest, TheZeroCellOfALargerTerminalIsWhereThePictureIsCentred) {
    SessionOptions options = keyview();
    options.columns = 100;
    options.rows = 31;
    start(options);
    // 10 columns and 3 rows of margin: the header starts at column 11, row 4.
    EXPECT_EQ(session->rowText(4, 11, 17), "keyview");
    // Column 10 is the last one of the left margin.
    EXPECT_EQ(session->cell(10, 4).character, U' ');
    // Mouse places are reported relative to the picture: the click at terminal cell 20,15 has to
    // show as 10,12.
    session->click(10 + 10, 12 + 3, 0, true);
    EXPECT_TRUE(session->waitForText("Event 1: key 513 at 10,12 ")) << session->screenText();
}

TEST_F(KeyviewTest, APressInThePicturesLastColumnReachesTheMouseDriver) {
    // Column 80 is the picture's own, filling the terminal or centred in a larger one; the
    // cell right of it is beside the picture, and a press there touches nothing.
    struct Case {
        const char* name;
        int columns, rows;
        int left, top;  // the margin before the picture
    };
    const Case cases[] = {
        {"the picture fills the terminal", 80, 25, 0, 0},
        {"centred in 100 x 31", 100, 31, 10, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOptions options = keyview();
        options.columns = c.columns;
        options.rows = c.rows;
        // Each case starts a fresh keyview, so the numbers written out below begin at 1 again.
        start(options);
        // Column 81 exists only in the larger terminal: 0 + 81 is past 80, while 10 + 81 = 91 fits
        // in 100. This press goes first, so if it counted it would take event number 1 and the
        // check below would fail.
        if (c.left + 81 <= c.columns) session->click(c.left + 81, c.top + 12, 0, true);
        session->click(c.left + 80, c.top + 12, 0, true);
        EXPECT_TRUE(session->waitForText("Event 1: key 513 at 80,12 ")) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        // Searched after the quiet, when a second event would have had time to show.
        EXPECT_EQ(session->screenText().find("Event 2:"), std::string::npos)
            << "one press only: " << session->screenText();
    }
}

TEST_F(KeyviewTest, SigtermLeavesTheAlternateScreenWithTheCursorShown) {
    start();
    // Both modes are seen on first, so finding them off after the signal means they were switched
    // back and not merely never set.
    EXPECT_TRUE(session->altScreen());
    EXPECT_TRUE(session->mouseReporting());
    session->signal(SIGTERM);
    // 128 plus the signal number, as shells report it: SIGTERM is 15.
    EXPECT_EQ(session->waitForExit(), 143);
    EXPECT_FALSE(session->altScreen());
    EXPECT_TRUE(session->cursorVisible());
    EXPECT_FALSE(session->mouseReporting());
    // No event list: the program was ended, not finished.
    EXPECT_EQ(session->standardOutput(), "");
}

TEST_F(KeyviewTest, SighupAndSigintAlsoRestoreTheTerminal) {
    for (int signalNumber : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        start();
        session->signal(signalNumber);
        EXPECT_EQ(session->waitForExit(), 128 + signalNumber);
        EXPECT_FALSE(session->altScreen());
        EXPECT_TRUE(session->cursorVisible());
    }
}

TEST_F(KeyviewTest, EscEscEndsAndTheTerminalIsGivenBack) {
    start();
    session->key("Esc");
    // The first Esc has to be reported before the second is sent. Bytes arriving together could be
    // read as the beginning of a longer key string, since those start with ESC too.
    ASSERT_TRUE(session->waitForText("Event 1: key 27 ")) << session->screenText();
    session->key("Esc");
    EXPECT_EQ(session->waitForExit(), 0);
    EXPECT_FALSE(session->altScreen());
    EXPECT_TRUE(session->cursorVisible());
    EXPECT_FALSE(session->mouseReporting());
    EXPECT_NE(session->standardOutput().find("27 "), std::string::npos);
}

TEST_F(KeyviewTest, CtrlZGivesTheTerminalBackAndTheResumeRedrawsIt) {
    start();
    // Marks where the output stands now, so the switch to the alternate screen made at the start
    // is not taken for the one after the resume.
    const std::size_t before = session->bytesFromProgram();
    session->write("\x1a");  // the terminal turns Ctrl-Z into SIGTSTP
    // The program's group has no shell to stop it for, so it goes on at once and sets the
    // terminal up again, as on SIGCONT.
    ASSERT_TRUE(session->waitUntil([&] {
        const std::string sent = session->terminalOutput().substr(before);
        const auto left = sent.find("\x1b[?1049l");
        // The search for the switch back starts at the place where the alternate screen was left,
        // which makes the order part of the check.
        return left != std::string::npos && sent.find("\x1b[?1049h", left) != std::string::npos;
    }));
    ASSERT_TRUE(session->waitForText(keyviewPicture::headerEnd));
    EXPECT_TRUE(session->altScreen());
    // Expected as event 1, so Ctrl-Z itself must not have been counted as a key.
    expectEvent("z", 'z');
}

TEST_F(KeyviewTest, CtrlZUnderAShellStopsAndFgRedrawsEverything) {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash for job control";
    SessionOptions shell;
    shell.program = "/bin/bash";
    // The interactive shell gives job control and a prompt; without its startup files, nothing
    // replaces the PS1 set below.
    shell.arguments = {"--norc", "--noprofile", "-i"};
    shell.environment = {{"PS1", "READY$ "}};
    shell.standardErrorToTerminal = true;  // the prompt and the job messages
    session = std::make_unique<PtySession>(shell);
    ASSERT_TRUE(session->waitForText("READY$")) << session->screenText();
    session->keys(std::string(KEYVIEW_PATH) + "\r");
    ASSERT_TRUE(session->waitForText(keyviewPicture::headerEnd)) << session->screenText();
    expectEvent("x", 'x');

    session->write("\x1a");
    ASSERT_TRUE(session->waitForText("Stopped")) << session->screenText();
    // The modes are checked while keyview is stopped: they have to be given back before the stop,
    // as the shell is using the terminal by now.
    EXPECT_FALSE(session->altScreen());
    EXPECT_TRUE(session->cursorVisible());
    EXPECT_FALSE(session->mouseReporting());

    session->keys("fg\r");
    ASSERT_TRUE(session->waitForText(keyviewPicture::headerEnd)) << session->screenText();
    // The event from before the stop is on the screen again, so the picture is redrawn from what
    // keyview kept, and the next key is number 2.
    EXPECT_TRUE(session->waitForText("Event 1: key 120")) << session->screenText();
    EXPECT_TRUE(session->altScreen());
    expectEvent("y", 'y');

    session->key("F10");
    // The session's program is the shell, which outlives keyview, so the end of keyview is seen by
    // the alternate screen being left.
    ASSERT_TRUE(session->waitUntil([&] { return !session->altScreen(); }));
    // On its way out keyview may throw away input, so the next command is typed only after the
    // output has settled.
    ASSERT_TRUE(session->waitForQuiet());
    session->keys("exit\r");
    // A plain exit passes on the status of the shell's last command, so 0 also says that keyview
    // ended well.
    EXPECT_EQ(session->waitForExit(), 0);
}

TEST_F(KeyviewTest, ATerminalWithoutColoursGivesAMonochromeDisplay) {
    start(keyview("vt100"));
    EXPECT_TRUE(session->waitForText("display: monochrome")) << session->screenText();
    for (int column : {styleFour.left, 5, 20}) {
        const Cell cell = session->cell(column, styleFour.top);
        EXPECT_TRUE(cell.foreground.isDefault());
        EXPECT_TRUE(cell.background.isDefault());
    }
    // Black on light grey (the style-0 box, 70h) is reverse video.
    constexpr keyviewPicture::BoxPlace styleZero = keyviewPicture::styleBox(0);
    // Without colours, reverse is what still sets this box apart. The cell is where the box's text
    // begins, inside the frame.
    EXPECT_TRUE(session->cell(styleZero.left + 2, styleZero.top + 1).reverse);
    expectEvent(harness::xtermKey("F1"), 315);
}

TEST_F(KeyviewTest, WithoutAUtf8LocaleBoxesUseTheLineDrawingSet) {
    SessionOptions options = keyview();
    // LC_ALL outranks the other locale settings, so a UTF-8 locale inherited from the test's
    // surroundings cannot come through.
    options.environment = {{"LANG", "C"}, {"LC_ALL", "C"}};
    start(options);
    // Double lines fall back to single ones in the terminal's line-drawing set.
    EXPECT_EQ(session->cell(styleFour.left, styleFour.top).character, U'┌');
    EXPECT_EQ(session->cell(styleFour.left + 1, styleFour.top).character, U'─');
    EXPECT_EQ(session->cell(styleFour.left, styleFour.top + 1).character, U'│');
    EXPECT_EQ(session->cell(styleFour.right, styleFour.bottom).character, U'┘');
}

TEST_F(KeyviewTest, EachSoundRingsTheBellOnceAndUntypableTextRingsIt) {
    start();
    const int before = session->bells();
    expectEvent(harness::xtermKey("Ctrl-b"), 2);  // the beep
    // The bell may reach the terminal after the event line, so it is waited for and not read at
    // once.
    EXPECT_TRUE(session->waitUntil([&] { return session->bells() == before + 1; }));
    // A key that came while the beep still sounded would cut it short and keep the next
    // sound silent (one bell for a burst of keys): let it end first.
    EXPECT_TRUE(session->waitForQuiet(std::chrono::milliseconds(300)));
    expectEvent(harness::xtermKey("Ctrl-n"), 14);  // the bleep: two tones, one bell
    EXPECT_TRUE(session->waitUntil([&] { return session->bells() == before + 2; }));
    // The euro sign has no code page 437 form: refused with the bell, no event.
    session->write("\xE2\x82\xAC");
    EXPECT_TRUE(session->waitUntil([&] { return session->bells() == before + 3; }));
    // Ctrl-b and Ctrl-n were events 1 and 2. The q coming as 3 shows that the refused euro sign
    // took no number, and the bell count after it that q rings nothing.
    expectEvent("q", 'q');
    EXPECT_EQ(session->bells(), before + 3);
}

TEST_F(KeyviewTest, ConsoleTextShowsOnStandardErrorAfterTheTerminalIsBack) {
    start();
    session->key("F10");
    EXPECT_EQ(session->waitForExit(), 0);
    // The one event is the F10 that ended the program.
    EXPECT_EQ(session->standardError(), "keyview: 1 events\n");
    EXPECT_EQ(session->screenText().find("keyview: 1 events"), std::string::npos);
}

TEST_F(KeyviewTest, ACrashStillGivesTheTerminalBack) {
    SessionOptions options = keyview();
    options.arguments = {"--abort-key"};
    start(options);
    session->keys("!");
    EXPECT_EQ(session->waitForExit(), 128 + SIGABRT);
    EXPECT_FALSE(session->altScreen());
    EXPECT_TRUE(session->cursorVisible());
    EXPECT_FALSE(session->mouseReporting());
    EXPECT_FALSE(session->bracketedPaste());
}

TEST_F(KeyviewTest, AContinueAfterAStopFromOutsideRedrawsEverything) {
    start();
    session->signal(SIGSTOP);
    const std::size_t before = session->bytesFromProgram();
    session->signal(SIGCONT);
    ASSERT_TRUE(session->waitUntil([&] {
        // Searches the bytes sent since the stop, not the screen. SIGSTOP cannot be caught, so the
        // old picture is still on the terminal and waiting for its text would succeed without any
        // redraw.
        return session->terminalOutput().find(keyviewPicture::headerEnd, before) !=
               std::string::npos;
    })) << session->screenText();
    EXPECT_TRUE(session->altScreen());
    expectEvent("k", 'k');
}

TEST(KeyviewWithoutTerminal, SaysSoAndFails) {
    SessionOptions options = keyview();
    // Without a controlling terminal /dev/tty cannot be opened, and the message has to name it.
    options.withTerminal = false;
    PtySession session(options);
    EXPECT_EQ(session.waitForExit(), 1);
    EXPECT_NE(session.standardError().find("/dev/tty"), std::string::npos)
        << session.standardError();
}

TEST(XtermKey, NamesGiveTheBytesXtermSends) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The tests above rely on these strings. A modified key carries 1 plus Shift 1, Alt 2 and Ctrl
    // 4: Shift-Ctrl-Right has 1 + 1 + 4 = 6 and Alt-Home 1 + 2 = 3. F1 changes from ESC O P to the
    // bracket form once a modifier has to fit in.
    const Case cases[] = {
        {"F10", "\x1b[21~"},
        {"Shift-Tab", "\x1b[Z"},
        {"Ctrl-F5", "\x1b[15;5~"},
        {"Alt-u", "\x1bu"},
        {"Alt-U", "\x1bU"},
        {"Ctrl-PgUp", "\x1b[5;5~"},
        {"Shift-Up", "\x1b[1;2A"},
        {"Alt-Home", "\x1b[1;3H"},
        {"F1", "\x1bOP"},
        {"Ctrl-F1", "\x1b[1;5P"},
        {"Ctrl-a", "\x01"},
        {"Backspace", "\x7f"},
        {"Shift-Ctrl-Right", "\x1b[1;6C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(harness::xtermKey(c.name), c.bytes);
    }
    // An unknown name throws, so a misspelt key in a test fails there and does not send nothing
    // unnoticed.
    EXPECT_THROW(harness::xtermKey("Hyper-Q"), std::invalid_argument);
    // Button, column, row; the final letter tells a press (M) from a release (m). The button is 0
    // unless given.
    EXPECT_EQ(harness::sgrMousePress(10, 12), "\x1b[<0;10;12M");
    EXPECT_EQ(harness::sgrMouseRelease(10, 12, 2), "\x1b[<2;10;12m");
}

}  // namespace
