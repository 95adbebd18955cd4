// The terminal given back and the program ended in the hard cases: a crash, a terminal that
// goes away under a program that ignores SIGHUP, terminals it cannot drive, a terminal
// without UTF-8, and Ctrl-C while the report waits on a stopped output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "harness/pty_session.h"
#include "keyview_layout.h"

namespace {

using harness::OutputTerminal;
using harness::PtySession;
using harness::SessionOptions;
using harness::TemporaryFolder;

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// keyview's style-4 box (double lines) and qcreview's frame, top left corners.
constexpr int keyviewCornerColumn = keyviewPicture::styleBox(4).left;
constexpr int keyviewCornerRow = keyviewPicture::styleBox(4).top;
constexpr int formCornerColumn = 5;
constexpr int formCornerRow = 1;

constexpr const char* keyviewReady = keyviewPicture::headerEnd;
constexpr char formReady[] = "Press Tab to change Fields";

SessionOptions keyview(std::vector<std::string> arguments = {}) {
    SessionOptions options;
    options.program = KEYVIEW_PATH;
    options.arguments = std::move(arguments);
    return options;
}

SessionOptions qcreview(const fs::path& directory) {
    SessionOptions options;
    options.program = QCREVIEW_PATH;
    options.workingDirectory = directory.string();
    return options;
}

// Whether the process has the signal ignored (the SigIgn mask of /proc/PID/status).
bool ignores(const PtySession& session, int signalNumber) {
    const std::string status = session.processFile("status");
    const std::size_t at = status.find("SigIgn:");
    if (at == std::string::npos) return false;
    const unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
    return ((mask >> (signalNumber - 1)) & 1u) != 0;
}

// The modes a terminal has before any program touches it: those of a fresh one.
termios freshModes() {
    OutputTerminal fresh;
    termios modes{};
    tcgetattr(fresh.slave(), &modes);
    return modes;
}

TEST(TerminalRobustness, ACrashPutsTheTerminalModesBackAsTheyWere) {
    const termios start = freshModes();
    ASSERT_NE(start.c_lflag & ECHO, 0u);
    ASSERT_NE(start.c_lflag & ICANON, 0u);
    ASSERT_NE(start.c_iflag & ICRNL, 0u);

    PtySession session(keyview({"--abort-key"}));
    ASSERT_TRUE(session.waitForText(keyviewReady)) << session.screenText();
    ASSERT_TRUE(session.waitForText(keyviewPicture::typedLabel)) << session.screenText();
    termios running{};
    ASSERT_TRUE(session.terminalModes(running));
    // Raw while it runs, so that the check below sees them put back.
    EXPECT_EQ(running.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(running.c_iflag & ICRNL, 0u);

    session.keys("!");
    EXPECT_EQ(session.waitForExit(), 128 + SIGABRT);
    termios after{};
    ASSERT_TRUE(session.terminalModes(after));
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_iflag & ICRNL, 0u);
    EXPECT_EQ(after.c_lflag, start.c_lflag);
    EXPECT_EQ(after.c_iflag, start.c_iflag);
    EXPECT_EQ(after.c_oflag, start.c_oflag);
    EXPECT_FALSE(session.altScreen());
    EXPECT_TRUE(session.cursorVisible());
    EXPECT_FALSE(session.mouseReporting());
    EXPECT_FALSE(session.bracketedPaste());
}

TEST(TerminalRobustness, AClosedTerminalEndsAProgramThatIgnoresSighup) {
    TemporaryFolder folder("qc-robust");  // qcreview writes its report where it runs
    ASSERT_FALSE(folder.path.empty());
    struct Case {
        const char* name;
        SessionOptions options;
        const char* ready;
    };
    const Case cases[] = {
        {"keyview", keyview(), keyviewReady},
        {"qcreview", qcreview(folder.path), formReady},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOptions options = c.options;
        options.ignoredSignals = {SIGHUP};
        PtySession session(options);
        ASSERT_TRUE(session.waitForText(c.ready)) << session.screenText();
        ASSERT_TRUE(session.waitForQuiet());
        // Still ignored with the program running: only the terminal can tell it.
        ASSERT_TRUE(ignores(session, SIGHUP));
        const long ticksBefore = session.cpuTicks();
        ASSERT_GE(ticksBefore, 0);

        session.closeTerminal();
        ASSERT_TRUE(session.waitForEnd(milliseconds(5000)));
        // Read while it is not reaped yet: the time it spent after the hang-up, a small part
        // of a second unless it spun on the dead terminal.
        const long ticksAfter = session.cpuTicks();
        ASSERT_GE(ticksAfter, ticksBefore);
        EXPECT_LT(ticksAfter - ticksBefore, 50);
        // Ended by the program itself, with the hang-up status, not by a signal.
        EXPECT_EQ(session.waitForExit(milliseconds(1000)), 128 + SIGHUP);
        EXPECT_EQ(session.endingSignal(), 0);
        EXPECT_EQ(session.standardOutput(), "");
    }
}

TEST(TerminalRobustness, ATerminalItCannotDriveIsRefusedWithoutTouchingIt) {
    TemporaryFolder folder("qc-robust");
    ASSERT_FALSE(folder.path.empty());
    struct Case {
        std::string term;  // empty: TERM not set
        std::string error;
    };
    const std::string advice = ": run it in a terminal that can (e.g. TERM=xterm)";
    const Case cases[] = {
        {"dumb", "qcreview: TERM=dumb cannot move the cursor" + advice + "\n"},
        {"vt52", "qcreview: TERM=vt52 does not take ANSI cursor moves" + advice + "\n"},
        {"no-such-terminal",
         "qcreview: no terminfo description for TERM=no-such-terminal: set TERM to the "
         "terminal in use (e.g. TERM=xterm)\n"},
        {"",
         "qcreview: TERM is not set: tell the program which terminal this is (e.g. "
         "TERM=xterm)\n"},
    };
    const termios start = freshModes();
    for (const Case& c : cases) {
        SCOPED_TRACE("TERM=" + c.term);
        SessionOptions options = qcreview(folder.path);
        options.term = c.term;
        PtySession session(options);
        EXPECT_EQ(session.waitForExit(), 2);
        EXPECT_EQ(session.standardError(), c.error);
        EXPECT_EQ(session.bytesFromProgram(), 0u) << session.terminalOutput();
        EXPECT_FALSE(session.altScreen());
        termios after{};
        ASSERT_TRUE(session.terminalModes(after));
        EXPECT_EQ(after.c_lflag, start.c_lflag);
        EXPECT_EQ(after.c_iflag, start.c_iflag);
        EXPECT_FALSE(fs::exists(folder.path / ".QC"));
    }
}

TEST(TerminalRobustness, WithoutUtf8ScreenShowsFramesInItsLineDrawingSet) {
    TemporaryFolder folder("qc-robust");
    ASSERT_FALSE(folder.path.empty());
    struct Case {
        const char* name;
        SessionOptions options;
        const char* ready;
        int column;
        int row;
    };
    const Case cases[] = {
        {"keyview", keyview(), keyviewReady, keyviewCornerColumn, keyviewCornerRow},
        {"qcreview", qcreview(folder.path), formReady, formCornerColumn, formCornerRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOptions options = c.options;
        options.term = "screen";
        options.environment = {{"LANG", "C"}, {"LC_ALL", "C"}};
        options.utf8Terminal = false;
        PtySession session(options);
        ASSERT_TRUE(session.waitForText(c.ready)) << session.screenText();
        ASSERT_TRUE(session.waitForQuiet());
        // Double lines fall back to the single ones the line-drawing set has.
        EXPECT_EQ(session.cell(c.column, c.row).character, U'┌') << session.screenText();
        EXPECT_EQ(session.cell(c.column + 1, c.row).character, U'─') << session.screenText();
        EXPECT_EQ(session.cell(c.column, c.row + 1).character, U'│') << session.screenText();
        // And the text after a frame is plain text again, not line-drawing.
        EXPECT_NE(session.screenText().find(c.ready), std::string::npos);
    }
}

TEST(TerminalRobustness, CtrlCEndsTheRunWhileTheReportWaitsOnAStoppedOutput) {
    TemporaryFolder folder("qc-robust");
    ASSERT_FALSE(folder.path.empty());
    OutputTerminal output;
    ASSERT_TRUE(output.suspendOutput());
    SessionOptions options = qcreview(folder.path);
    options.standardOutputFd = output.slave();
    PtySession session(options);
    ASSERT_TRUE(session.waitForText(formReady)) << session.screenText();

    session.key("F10");
    // The terminal is given back before the report is written...
    ASSERT_TRUE(session.waitUntil([&] { return !session.altScreen(); })) << session.screenText();
    // ...and then the first write to standard output blocks.
    const std::string blockedWrite = std::to_string(SYS_write) + " 0x1 ";
    const bool seen =
        session.waitUntil([&] { return session.processFile("syscall").starts_with(blockedWrite); },
                          PtySession::defaultTimeout, milliseconds(20));
    if (!seen) {
        // Without /proc/PID/syscall to look at, quiet on the terminal has to do.
        ASSERT_EQ(session.processFile("syscall"), "") << "never blocked on its output";
        ASSERT_TRUE(session.waitForQuiet());
    }
    EXPECT_TRUE(session.running());
    EXPECT_EQ(output.readAvailable(), "");

    session.key("Ctrl-c");
    EXPECT_EQ(session.waitForExit(milliseconds(5000)), 128 + SIGINT);
    // Ended before the report was done: no report file.
    EXPECT_FALSE(fs::exists(folder.path / ".QC"));
    EXPECT_TRUE(session.cursorVisible());
}

}  // namespace
