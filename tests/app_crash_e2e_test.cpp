// A crash does not lose the review: a fault in the archive library (on the thread that
// reads the archive) or on the main thread gives the terminal back, saves the draft with
// what was typed, and the program dies of the signal. qcreview in a pseudo-terminal, read
// back through libvterm.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>

#include "app_fixture.h"

namespace {

using harness::PtySession;

class CrashTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The program is meant to die here: no core file for it.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        std::ofstream(directory / "game.zip") << "PK\x03\x04 never read: the library faults first";
    }

    // Starts qcreview on game.zip with these options, types a name and waits until the
    // program has taken it and is idle.
    void startAndType(harness::SessionOptions o) {
        session = std::make_unique<PtySession>(o);
        ASSERT_TRUE(session->waitForText(formReady)) << session->screenText();
        session->keys("Zed");
        ASSERT_TRUE(session->waitForTextAt(24, 3, "Zed ")) << session->screenText();
        ASSERT_TRUE(session->waitForQuiet());
        ASSERT_TRUE(session->altScreen());
        ASSERT_TRUE(session->mouseReporting());
    }

    // The program died of SIGSEGV with the terminal given back and the draft saved.
    void expectDiedWithTheDraftSaved() {
        EXPECT_EQ(session->waitForExit(), 128 + SIGSEGV) << session->screenText();
        EXPECT_EQ(session->endingSignal(), SIGSEGV);
        EXPECT_FALSE(session->altScreen()) << "the alternate screen is left";
        EXPECT_FALSE(session->mouseReporting()) << "mouse reporting is off";
        EXPECT_FALSE(session->bracketedPaste());
        EXPECT_TRUE(session->cursorVisible());
        termios modes{};
        ASSERT_TRUE(session->terminalModes(modes));
        EXPECT_NE(modes.c_lflag & ECHO, 0u) << "the terminal's own modes are back";
        EXPECT_NE(modes.c_lflag & ICANON, 0u);
        const std::string draft = readFile(directory / "GAME.QC.save");
        EXPECT_NE(draft.find("Zed"), std::string::npos) << draft;
        EXPECT_NE(session->standardError().find("review saved in GAME.QC.save"), std::string::npos)
            << session->standardError();
        for (const auto& entry : fs::directory_iterator(directory)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "game.zip" || name == "GAME.QC.save") << "left behind: " << name;
        }
    }
};

TEST_F(CrashTest, AFaultInTheArchiveLibrarySavesTheDraftAndGivesTheTerminalBack) {
    harness::SessionOptions o = options({"game.zip"});
    o.environment.emplace_back("LD_LIBRARY_PATH", QC_FAKE_ARCHIVE_DIR);
    startAndType(o);
    session->key("F3");  // the listing's thread reads the first header, and faults
    expectDiedWithTheDraftSaved();
}

TEST_F(CrashTest, AFaultOnTheMainThreadSavesTheDraftAndGivesTheTerminalBack) {
    // F12 does nothing in the form; here the read that brings it faults.
    startAndType(
        withFileShim(options({"game.zip"}), {{"QC_SHIM_FAULT_ON_READ", harness::xtermKey("F12")}}));
    session->key("F12");
    expectDiedWithTheDraftSaved();
}

}  // namespace
