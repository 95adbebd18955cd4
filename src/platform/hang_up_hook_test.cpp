// The hang-up hook on the scripted platform, the way the terminal backend runs it: once,
// before the display is given back, for every ending signal but Ctrl-C.
#include <gtest/gtest.h>

#include <csignal>
#include <initializer_list>
#include <string>

#include "platform/scripted_platform.h"

namespace {

struct Ending {
    int status = -1;
    int hookRuns = 0;
    bool screenLeftDuringHook = false;
    std::string console;
};

// Types one key, then waits for more than the script holds; the signals come in that
// order while it waits.
Ending endAfterOneKey(std::initializer_list<int> signals, bool withHook = true) {
    ScriptedPlatform p;
    p.key('a');
    for (const int signalNumber : signals) p.signalAtEnd(signalNumber);
    Ending ending;
    if (withHook) {
        p.setHangUpHook([&] {
            ++ending.hookRuns;
            ending.screenLeftDuringHook = p.screenLeft;
            p.consoleWrite("saved\n");
        });
    }
    EXPECT_EQ(p.readKey().character, 'a');
    try {
        p.waitForInput(-1);
        ADD_FAILURE() << "the wait came back";
    } catch (const ProgramEnded& ended) {
        ending.status = ended.status;
    } catch (const ScriptExhausted&) {
        ending.status = -2;
    }
    EXPECT_TRUE(p.screenLeft || ending.status == -2);
    ending.console = p.consoleText;
    return ending;
}

TEST(HangUpHookTest, EndingSignalsRunTheHookBeforeTheScreenIsLeft) {
    struct Case {
        const char* name;
        std::initializer_list<int> signals;
        int status;
        int hookRuns;
        std::string console;
    };
    const Case cases[] = {
        {"hang-up (or a lost terminal)", {SIGHUP}, 129, 1, "saved\n"},
        {"kill", {SIGTERM}, 143, 1, "saved\n"},
        {"Ctrl-C: the user's own choice", {SIGINT}, 130, 0, ""},
        {"hang-up, then Ctrl-C at once: the first is acted on",
         {SIGHUP, SIGINT},
         129,
         1,
         "saved\n"},
        {"Ctrl-C, then kill", {SIGINT, SIGTERM}, 130, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ending ending = endAfterOneKey(c.signals);
        EXPECT_EQ(ending.status, c.status);
        EXPECT_EQ(ending.hookRuns, c.hookRuns);
        EXPECT_FALSE(ending.screenLeftDuringHook);
        EXPECT_EQ(ending.console, c.console);
    }
}

TEST(HangUpHookTest, WithoutAHookTheSignalStillEndsTheProgram) {
    EXPECT_EQ(endAfterOneKey({SIGHUP}, false).status, 129);
}

TEST(HangUpHookTest, AScriptThatJustRunsOutRunsNoHook) {
    const Ending ending = endAfterOneKey({});
    EXPECT_EQ(ending.status, -2);
    EXPECT_EQ(ending.hookRuns, 0);
}

TEST(HangUpHookTest, ReadingAKeyPastTheScriptEndsTheSameWay) {
    ScriptedPlatform p;
    p.signalAtEnd(SIGTERM);
    int runs = 0;
    p.setHangUpHook([&] { ++runs; });
    try {
        p.readKey();
        ADD_FAILURE() << "a key came";
    } catch (const ProgramEnded& ended) {
        EXPECT_EQ(ended.status, 143);
    }
    EXPECT_EQ(runs, 1);
}

// A backend that notices the hang-up again while the hook runs (the hook draws, and the
// drawing looks at the signals) must not run the hook a second time.
class RepeatingPlatform : public ScriptedPlatform {
public:
    void hangUpNow() { runHangUpHook(); }
};

TEST(HangUpHookTest, TheHookRunsOnceEvenWhenTheHangUpIsNoticedAgain) {
    RepeatingPlatform p;
    int runs = 0;
    p.setHangUpHook([&] {
        ++runs;
        p.hangUpNow();
    });
    p.hangUpNow();
    p.hangUpNow();
    EXPECT_EQ(runs, 1);
}

}  // namespace
