#include "windows/sounds.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/scripted_platform.h"

namespace {

using Tones = std::vector<std::pair<int64_t, int>>;

class SoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        installPlatform(&p);
        resetSounds();
    }
    void TearDown() override { installPlatform(nullptr); }

    // Tones relative to the start.
    Tones tonesSince(int64_t from) const {
        Tones result;
        for (const auto& [at, hertz] : p.tones) result.emplace_back(at - from, hertz);
        return result;
    }

    ScriptedPlatform p;
};

TEST_F(SoundsTest, NoSoundMakesInputWait) {
    enum class Input { none, keyWaiting, clickWaiting, keyLater };
    struct Case {
        const char* name;
        void (*sound)();
        Input input;
        int laterMs;  // Input::keyLater: when the key comes
        int64_t tookMs;
        Tones tones;
    };
    const Case cases[] = {
        {"beep with nothing waiting: its 100 ms", beep, Input::none, 0, 100, {{0, 2000}, {100, 0}}},
        {"bleep with nothing waiting: its 250 ms",
         bleep,
         Input::none,
         0,
         250,
         {{0, 800}, {150, 600}, {250, 0}}},
        {"beep with a key waiting rings and goes on",
         beep,
         Input::keyWaiting,
         0,
         0,
         {{0, 2000}, {0, 0}}},
        {"bleep with a key waiting", bleep, Input::keyWaiting, 0, 0, {{0, 800}, {0, 600}, {0, 0}}},
        {"beep with a click waiting", beep, Input::clickWaiting, 0, 0, {{0, 2000}, {0, 0}}},
        {"a key during the beep ends it", beep, Input::keyLater, 30, 30, {{0, 2000}, {30, 0}}},
        {"a key during the bleep's first tone",
         bleep,
         Input::keyLater,
         60,
         60,
         {{0, 800}, {60, 600}, {60, 0}}},
        {"a key during the bleep's second tone",
         bleep,
         Input::keyLater,
         200,
         200,
         {{0, 800}, {150, 600}, {200, 0}}},
        {"a key after the beep waits for nothing",
         beep,
         Input::keyLater,
         300,
         100,
         {{0, 2000}, {100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p = ScriptedPlatform();
        resetSounds();
        switch (c.input) {
            case Input::none: break;
            case Input::keyWaiting: p.key('x'); break;
            case Input::clickWaiting: p.click(5, 5); break;
            case Input::keyLater:
                p.pause(c.laterMs);
                p.key('x');
                break;
        }
        const int64_t start = p.now;
        c.sound();
        EXPECT_EQ(p.now - start, c.tookMs);
        EXPECT_EQ(tonesSince(start), c.tones);
    }
}

TEST_F(SoundsTest, OneBellForABurstOfRefusedKeys) {
    // A paste: the keys are all there, and each one is refused with the beep.
    p.keys(std::string(300, 'x'));
    const int64_t start = p.now;
    for (int i = 0; i < 300; ++i) beep();
    EXPECT_EQ(p.bells, 1);
    EXPECT_EQ(p.now, start) << "nothing waited";

    // Within 100 ms of the cut-short beep even one with nothing waiting stays silent (the
    // last key of the paste); from 100 ms on the beep rings again, and lasts its length.
    p = ScriptedPlatform();
    resetSounds();
    p.key('x');
    beep();
    p.now += 99;
    beep();
    EXPECT_EQ(p.bells, 1);
    p.now += 1;
    beep();
    EXPECT_EQ(p.bells, 2);
    (void)p.readKey();
    beep();
    EXPECT_EQ(p.bells, 2) << "the key still waited for the last one: it was cut short too";
    p.now += 100;
    const int64_t later = p.now;
    beep();
    EXPECT_EQ(p.bells, 3);
    EXPECT_EQ(p.now, later + 100) << "nothing waiting: the whole 100 ms";
}

TEST_F(SoundsTest, SoundsHeldToTheirEndLeaveTheNextOneAlone) {
    beep();
    p.key('x');
    beep();  // at once after a whole beep, with a key waiting: it rings
    EXPECT_EQ(p.bells, 2);
    beep();  // but this one comes within 100 ms of the cut one
    EXPECT_EQ(p.bells, 2);
}

TEST_F(SoundsTest, AFreshStartForgetsTheCutSound) {
    p.key('x');
    beep();
    resetSounds();
    beep();
    EXPECT_EQ(p.bells, 2);
}

}  // namespace
