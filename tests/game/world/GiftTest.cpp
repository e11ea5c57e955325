// The gift an island drops when it has risen (content/templates/Gift.json): it falls from 50,
// bounces to rest at 2, and opens for a bee within √120 once it has lain a second, counting its
// value into the bee's money; a gift nobody comes for is gone after 20 s.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/bee/Bee.h"
#include "game/currency/AutoCounterLabel.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/main/GameManager.h"
#include "game/world/Gift.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

// Drops one gift at a time into a started world and follows it frame by frame until it is removed,
// comparing the bee's money before and after. Drop adds the gift through the GameManager and finds
// it in the scene, and a Ref tells the tests when it is gone. Times are counted in frames, 60 to
// the second.
class GiftDrop : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<GameFixture>(app::SessionOptions{}, "IslandWorld");
        ASSERT_TRUE(f->Start()) << f->lastError;
        f->session->Frames(2);
    }
    Gift* Drop(glm::vec3 at, int value) {
        GameManager::instance->AddGift(at, value);
        f->session->Frames(1);
        return f->session->engine().scene().FindFirst<Gift>();
    }
    int Money() { return Bee::instance->vault->money.realValue; }

    std::unique_ptr<GameFixture> f;
};

TEST_F(GiftDrop, FallsBouncesToRestAndOpensForTheBeeASecondAfterLanding) {
    Gift* gift = Drop({6, 0, 0}, 7);  // six units from the bee
    ASSERT_NE(gift, nullptr) << "the Gift template makes one";
    Ref<Gift> alive(gift);
    // Drop passes y = 0, so the height comes from the gift's own fall, one frame of which has
    // already run.
    EXPECT_GT(gift->object().position().y, 45.0f);
    EXPECT_TRUE(gift->coverL && gift->coverR && gift->shadow);
    const int before = Money();

    int frame = 0, landed = -1, opened = -1;
    float lowest = 100.0f, shadowAlphaAtStart = gift->shadowColor.a;
    for (; frame < 600 && alive; ++frame) {
        f->session->Frames(1);
        // The gift can be removed during the frame just run, so the Ref is tested again before the
        // raw pointer is used.
        if (!alive) break;
        lowest = std::min(lowest, gift->object().position().y);
        if (landed < 0 && !gift->falling) landed = frame;
        if (opened < 0 && gift->open) opened = frame;
    }
    ASSERT_GE(landed, 0);
    ASSERT_GE(opened, 0);
    // Equality checks both ways: a gift that stopped above 2 would fail as well as one that sank
    // below it.
    EXPECT_FLOAT_EQ(lowest, 2.0f) << "it never sinks below its resting height";
    EXPECT_LT(landed, 120) << "about a second of falling and bouncing";
    EXPECT_GE(opened - landed, 59) << "it lies a second before it opens";
    EXPECT_LE(opened - landed, 62);
    EXPECT_LT(shadowAlphaAtStart, 0.05f) << "high up, its shadow is faint";
    EXPECT_FALSE(alive) << "removed 2.3 s after opening";
    // 2.3 * 60 is 138 frames, so removal may come 136 to 140 frames after opening.
    EXPECT_NEAR(frame - opened, 2.3 * 60, 2);
    // The money is compared only after two more seconds, which leaves the label time to finish
    // counting.
    f->session->Frames(120);
    EXPECT_EQ(Money() - before, 7) << "the label counted the gift's value into the bee";
}

TEST_F(GiftDrop, AGiftNobodyComesForIsGoneAfterTwentySeconds) {
    // 300 units away is far beyond √120, about 11, so the bee cannot open it.
    Gift* gift = Drop({0, 0, 300}, 5);
    ASSERT_NE(gift, nullptr);
    Ref<Gift> alive(gift);
    const int before = Money();
    f->session->Frames(19 * 60);
    ASSERT_TRUE(alive);
    EXPECT_FALSE(gift->falling);
    EXPECT_FALSE(gift->open);
    EXPECT_FLOAT_EQ(gift->shadowColor.a, 0.6f) << "resting on the ground, full shadow";
    // Drop ran 1 frame and the wait above 1140, so the gift was still there at 1141; these 61
    // bring it to 1202, just past the 1200 of twenty seconds.
    f->session->Frames(61);
    EXPECT_FALSE(alive);
    EXPECT_EQ(Money(), before);
    EXPECT_EQ(f->session->engine().scene().FindFirst<AutoCounterLabel>(true), nullptr);
}

}  // namespace
}  // namespace zumbra::game
