// The stored count of flowers the player ate up towards the next interstitial, and the app service
// that resets it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/Clock.h"
#include "engine/storage/SettingsStore.h"
#include "game/flowers/Flower.h"
#include "game/main/GameManager.h"
#include "sdk/AppService.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

TEST(InterstitialFlowerCounter, TheAppServiceResetsItAndAStaleCountWaitsForFourFlowers) {
    const struct {
        int stored;            // in the save when the world starts
        int after;             // after the player ate one flower up
        std::size_t requests;  // interstitials asked for
    } cases[] = {
        {0, 1, 0},  {2, 3, 0},
        {3, 0, 1},  // the fourth flower: asked for, and the app service starts the count again
        {4, 1, 0},  // a count that was never reset: not at once with the first flower
        {57, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        testing::GameFixture f({}, "BeeWorld");
        SettingsStore& store = f.session->store();
        store.SetInt("InterstitialFlowerCounter", c.stored);
        ASSERT_TRUE(f.Start()) << f.lastError;
        Flower* flower = GameManager::instance->flowers.front();
        ASSERT_TRUE(flower->StartEating(true));
        for (int i = 0; i < 600 && flower->isReady(); ++i) {
            flower->Eat(true, false, 5.0f);
            f.session->Frame();
        }
        ASSERT_FALSE(flower->isReady());
        EXPECT_EQ(store.GetInt("InterstitialFlowerCounter", -1), c.after);
        EXPECT_EQ(sdk::AppService::interstitialRequests(), c.requests);
        if (c.requests == 0) {
            EXPECT_FALSE(store.HasKey("FirstIntertitialShown"));
            continue;
        }
        // The rest of what a closed interstitial resets.
        EXPECT_EQ(store.GetInt("InterstitialPlacementCounter", -1), 0);
        EXPECT_EQ(store.GetInt("FirstIntertitialShown"), 1);
        const auto last = Clock::ParseTicks(store.GetString("LastInterstitialTime"));
        ASSERT_TRUE(last) << store.GetString("LastInterstitialTime");
        // When the flower was eaten up, on the run's clock (a frame or so before the end).
        const std::int64_t ticks = Clock::TicksOfDateTimeBinary(*last), oneSecond = 10'000'000;
        EXPECT_LE(ticks, Clock::UtcNowTicks());
        EXPECT_GT(ticks, Clock::UtcNowTicks() - oneSecond);
    }
}

}  // namespace
}  // namespace zumbra::game
