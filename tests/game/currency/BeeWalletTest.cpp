// The bee's wallet: loading (with the money of older builds), the heads-up counters it drives,
// and what it stores, or no longer stores once the next world is unlocked.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/storage/SettingsStore.h"
#include "game/currency/AutoCounterLabel.h"
#include "game/bee/Bee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/core/WorldSettings.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

TEST(BeeWallet, LoadsCarriedCurrenciesAndFoldsInTheMoneyOfOlderBuilds) {
    GameFixture f({}, "BeeWorld");
    // The saved values must be in the store before Start(), because the wallet is read while the
    // world starts.
    auto& store = f.session->store();
    store.SetString("BuildVersion", "0.15");
    store.SetInt("Honey", 12);
    // The two money keys are added together: 30.0 from the float key and 7 from the integer one
    // give 37. The float diamonds lose their fraction, so 2.9 becomes 2.
    store.SetFloat("MoneyFloat", 30.0f);
    store.SetInt("Money", 7);
    store.SetFloat("DiamondsFloat", 2.9f);
    store.SetInt("StackSize", 9);
    ASSERT_TRUE(f.Start()) << f.lastError;
    Bee* bee = Bee::instance;
    EXPECT_EQ(bee->Carried(Currency::Honey), 12);
    EXPECT_EQ(bee->Carried(Currency::Money), 37);
    EXPECT_EQ(bee->Carried(Currency::Diamonds), 2) << "whole amounts";
    EXPECT_EQ(bee->honeyStack.count, 9);
    EXPECT_FALSE(store.HasKey("Money"));
    EXPECT_EQ(store.GetFloat("MoneyFloat"), 37.0f) << "stored before the old key went";
}

TEST(BeeWallet, DrivesTheHeadsUpCountersAndStopsStoringOnceTheWorldIsLeft) {
    GameFixture f({}, "BeeWorld");
    ASSERT_TRUE(f.Start()) << f.lastError;
    Bee* bee = Bee::instance;
    // Every counter call lands here in order, as currency, value and whether it is animated.
    std::vector<std::tuple<Currency, int, bool>> shown;
    // Hooked up after Start(), so counter calls made while loading are not recorded.
    bee->vault->onCounter = [&](Currency c, int v, bool animate) { shown.emplace_back(c, v, animate); };
    bee->vault->RefreshCounters();
    ASSERT_EQ(shown.size(), 3u);
    // A refresh reports each of the three currencies once, with money second and without
    // animation. A pickup, below, reports just the currency that changed, animated.
    EXPECT_EQ(shown[1], std::make_tuple(Currency::Money, 0, false));
    shown.clear();
    bee->AddHoney(4);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_tuple(Currency::Honey, 4, true));
    EXPECT_EQ(f.session->store().GetInt("Honey"), 4);
    // One AddHoney(4) stores a stack of 1, so the stack size does not follow the amount of honey.
    EXPECT_EQ(f.session->store().GetInt("StackSize"), 1);

    // Both keys were stored just above, so their absence at the end shows that unlocking removed
    // them and that neither the next pickup nor the explicit Save() wrote them back. The amount in
    // memory still grows, 4 + 3 = 7.
    WorldSettings::instance->OnNewWorldUnlocked();
    bee->AddHoney(3);
    bee->vault->Save();
    EXPECT_FALSE(f.session->store().HasKey("Honey")) << "the old world's honey must not come back";
    EXPECT_FALSE(f.session->store().HasKey("StackSize"));
    EXPECT_EQ(bee->Carried(Currency::Honey), 7) << "still carried in this scene";
}

TEST(AutoCounterLabel, CountsItsRewardIntoTheBeeInTenStepsAndGoesAway) {
    GameFixture f({}, "BeeWorld");
    ASSERT_TRUE(f.Start()) << f.lastError;
    SceneObject* o = f.session->engine().scene().CreateObject("Reward");
    auto* label = o->AddBehaviour<AutoCounterLabel>();
    label->Setup(25, 1.0f, 2.0f);
    // The reference turns false once the object is destroyed, so it can be tested after the label
    // is gone, when the raw pointers no longer can.
    Ref<SceneObject> alive(o);
    // Ten steps in 1 s means one every 0.1 s. Three steps make 7.5, of which 7 whole coins have
    // arrived.
    f.session->Frames(19);  // 0.32 s
    EXPECT_EQ(Bee::instance->Carried(Currency::Money), 7) << "3 of 10 steps of 2.5, whole coins only";
    // 71 frames are about 1.18 s: past the counting second, but still within the label's 2 s, so
    // its text can be read.
    f.session->Frames(52);
    EXPECT_EQ(Bee::instance->Carried(Currency::Money), 25);
    EXPECT_EQ(label->text, "+25<sprite index=2>");
    f.session->Frames(60);
    EXPECT_FALSE(alive) << "destroyed after its 2 s";
}

}  // namespace
}  // namespace zumbra::game
