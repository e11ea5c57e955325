// The game context: the newest one alive is current, each holds its own state, and without any
// the game sees an empty fallback.
#include <gtest/gtest.h>

#include <memory>

#include "game/bee/Bee.h"
#include "game/core/GameContext.h"
#include "game/currency/CurrencyVault.h"
#include "game/honey/HexManager.h"

namespace zumbra::game {
namespace {

TEST(GameContext, TheNewestLiveContextIsCurrentWhicheverGoesFirst) {
    ASSERT_EQ(GameContext::Current(), nullptr) << "a test before this one left a context alive";
    {
        GameContext a;
        auto b = std::make_unique<GameContext>();
        auto c = std::make_unique<GameContext>();
        EXPECT_EQ(GameContext::Current(), c.get());
        a.worldId = 2;
        c->worldId = 3;
        EXPECT_EQ(GameContext::Get().worldId, 3);
        b.reset();  // one in the middle goes: the others must not fall back onto it
        EXPECT_EQ(GameContext::Current(), c.get());
        c.reset();
        EXPECT_EQ(GameContext::Current(), &a);
        EXPECT_EQ(GameContext::Get().worldId, 2);
    }
    EXPECT_EQ(GameContext::Current(), nullptr);
    EXPECT_EQ(GameContext::Get().worldId, 0) << "the fallback: no world";
    EXPECT_FALSE(Bee::instance);
    EXPECT_FALSE(HexManager::instance);
}

TEST(GameContext, InstancesAreTheSlotsOfTheCurrentContext) {
    GameContext outer;
    HexManager hexes;
    outer.hexManager = &hexes;
    EXPECT_EQ(HexManager::instance.get(), &hexes);
    {
        GameContext inner;  // a new world: nothing of the outer one
        EXPECT_FALSE(HexManager::instance);
        EXPECT_EQ(HexManager::instance.get(), nullptr);
    }
    EXPECT_EQ(HexManager::instance->GetHexesCount(), 0);
    HexManager* h = HexManager::instance;
    EXPECT_EQ(h, &hexes);
}

TEST(GameContext, AVaultListedInAContextThatWentFirstLeavesQuietly) {
    auto context = std::make_unique<GameContext>();
    auto vault = std::make_unique<CurrencyVault>(Currency::Honey, 3, nullptr, "");
    ASSERT_EQ(CurrencyVault::All().size(), 1u);
    EXPECT_EQ(CurrencyVault::All()[0], vault.get());
    context.reset();
    for (const CurrencyVault* v : CurrencyVault::All())
        EXPECT_NE(v, vault.get()) << "not in the fallback's list";
    vault.reset();  // must not touch the list of the context that is gone (the sanitizer build checks)
}

}  // namespace
}  // namespace zumbra::game
