/*
 * Checks that the global reads as null both while its old instance is destroyed and while a new
 * one is made. Probe looks at the global that owns it from its own constructor and destructor, and
 * the tests compare what it saw.
 */
#include "platform/global_object.h"

#include <gtest/gtest.h>

namespace {

// Records what the global showed while an instance was made and while one was destroyed.
struct Probe {
    explicit Probe(int value);
    ~Probe();
    int value;
    const Probe* seenWhileMade;
};

GlobalObject<Probe> probe;
const Probe* seenWhileDestroyed = nullptr;

Probe::Probe(int value) : value(value), seenWhileMade(probe.get()) {}
// unique_ptr clears its pointer before it deletes the object, so a release shows null here. The
// result is kept outside the instance, which is about to be gone.
Probe::~Probe() { seenWhileDestroyed = probe.get(); }

class GlobalObjectTest : public ::testing::Test {
protected:
    void SetUp() override { probe.release(); }
    void TearDown() override { probe.release(); }
};

TEST_F(GlobalObjectTest, ReadsLikeAPointerToTheInstanceItMade) {
    EXPECT_EQ(probe.get(), nullptr);
    EXPECT_FALSE(probe);
    Probe& made = probe.make(7);
    const Probe* pointer = probe;
    EXPECT_EQ(pointer, &made);
    EXPECT_EQ(probe.get(), &made);
    EXPECT_EQ(probe->value, 7);
    EXPECT_EQ((*probe).value, 7);
    EXPECT_TRUE(probe);
}

TEST_F(GlobalObjectTest, TheOldInstanceGoesBeforeTheNewOneIsMade) {
    probe.make(1);
    // Sets a non-null value first, so that the null found later can only come from the destructor.
    seenWhileDestroyed = probe.get();
    probe.make(2);
    EXPECT_EQ(seenWhileDestroyed, nullptr);
    EXPECT_EQ(probe->seenWhileMade, nullptr);
    EXPECT_EQ(probe->value, 2);
}

TEST_F(GlobalObjectTest, ReleaseLeavesNoInstance) {
    probe.make(3);
    seenWhileDestroyed = probe.get();
    probe.release();
    EXPECT_EQ(seenWhileDestroyed, nullptr);
    EXPECT_EQ(probe.get(), nullptr);
}

}  // namespace
