/*
 * Drives the update manager frame by frame with objects that count their updates. Additions and
 * removals are queued and take effect after a frame's pass, so a change shows one frame later.
 */
#include <gtest/gtest.h>

#include "game/core/BgrUpdateManager.h"

using namespace zumbra::game;

namespace {
struct Counting : IBgrUpdate {
    int updates = 0;
    bool resting = false;
    void BgrUpdate() override { ++updates; }
    bool CancelBgrUpdate() override { return resting; }
};
}  // namespace

TEST(BgrUpdateManager, AdditionsWaitAFrameAndRestingObjectsGetOneLastStep) {
    BgrUpdateManager m;
    Counting a, b;
    b.resting = true;
    m.Add(&a);
    m.Add(&b);
    EXPECT_EQ(a.updates, 0);
    m.FrameUpdate();  // joined at the end of this frame
    EXPECT_EQ(a.updates, 0);
    m.FrameUpdate();
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1) << "already resting, still advanced once";
    m.FrameUpdate();
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(m.objectsToUpdate.size(), 1u);
    m.Remove(&a);
    m.FrameUpdate();  // removal applies after this frame's pass
    EXPECT_EQ(a.updates, 3);
    m.FrameUpdate();
    EXPECT_EQ(a.updates, 3);
    EXPECT_TRUE(m.objectsToUpdate.empty());
}

TEST(BgrUpdateManager, DuplicatesAreKeptAndRemovedOneAtATime) {
    BgrUpdateManager m;
    Counting a;
    m.Add(&a);
    m.Add(&a);
    m.FrameUpdate();
    m.FrameUpdate();
    EXPECT_EQ(a.updates, 2);
    m.Remove(&a);
    m.FrameUpdate();
    m.FrameUpdate();
    // Two entries give two updates per frame: 2, then 4 in the frame that drops one entry after
    // its pass, then 5.
    EXPECT_EQ(a.updates, 5);
}
