// The helper-bee rules on a fixture world: when the symbol comes, the 12-bee limit, cage bees,
// the symbol's catch, and where the bees are at the end of a frame.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/core/IslandBase.h"
#include "game/core/StoredKeys.h"
#include "game/flowers/Flower.h"
#include "game/main/GameManager.h"
#include "game/world/HelperBeesManager.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

// Each test gets a new fixture object and with it a new session. f owns the session, while m is
// only borrowed from the singleton, so m must not be used once f has been reset.
class HelperBees : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<GameFixture>(app::SessionOptions{}, "IslandWorld");
        ASSERT_TRUE(f->Start()) << f->lastError;
        // The frames run before the singleton is read. A fatal failure in SetUp makes gtest skip
        // the test body, so no test runs with a null m.
        f->session->Frames(2);
        m = HelperBeesManager::instance;
        ASSERT_NE(m, nullptr);
    }
    HelperBeeSymbol* Symbol() { return f->session->engine().scene().FindFirst<HelperBeeSymbol>(); }

    std::unique_ptr<GameFixture> f;
    HelperBeesManager* m = nullptr;
};

TEST_F(HelperBees, SymbolsComeOnTheSecondFlowerThenEveryFourToSevenOrOnceTheTimeIsDue) {
    const glm::vec3 at{0, 0, 0};
    EXPECT_FALSE(m->AddHelperBeeSymbolIfPossible(at)) << "first flower";
    EXPECT_TRUE(m->AddHelperBeeSymbolIfPossible(at)) << "the very first symbol comes on the second flower";
    EXPECT_EQ(Prefs::Get().GetInt(keys::kFirstHelperBeeGiven, 0), 1);
    EXPECT_EQ(Prefs::Get().GetInt(keys::kHelperBeeFlowerCounter, -1), 0);
    EXPECT_FALSE(Prefs::Get().GetString(keys::kLastHelperBeeTime, "").empty());
    // flowers also counts the call that returns true, so the result is the position of the lucky
    // flower. The cap of 20 ends the loop if no symbol ever comes, and the upper bound check then
    // fails.
    int flowers = 0;
    do ++flowers;
    while (!m->AddHelperBeeSymbolIfPossible(at) && flowers < 20);
    EXPECT_GE(flowers, 4);
    EXPECT_LE(flowers, 7);
    // Once 30 s have passed since the last symbol, the next flower brings one.
    EXPECT_FALSE(m->AddHelperBeeSymbolIfPossible(at));
    // The failed call above was the first flower since the last symbol, far below the least count
    // of 4, so only the elapsed time can explain the next success.
    Clock::Advance(std::chrono::seconds(31));
    EXPECT_TRUE(m->AddHelperBeeSymbolIfPossible(at)) << "the time rule";
}

TEST_F(HelperBees, AtMostTwelveAndASpentBeeIsDeductedEvenWhenNoneFits) {
    // Two calls more than the limit, so the last two have to be refused without changing count.
    for (int i = 0; i < 14; ++i) m->AddHelperBee();
    EXPECT_EQ(m->count, HelperBeesManager::MAX_COUNT);
    EXPECT_FALSE(m->CanAddMoreBees());
    m->AddMinionBee(2, {0, 0, 0});
    EXPECT_EQ(Prefs::Get().GetInt(keys::kMinionBeesToUse, 0), 2);
    // A true result means a stored bee was spent, not that one joined the swarm: the stock goes
    // from 2 to 1 while count stays at 12.
    EXPECT_TRUE(m->UseMinionBee());
    EXPECT_EQ(m->minionBeesToUse, 1);
    EXPECT_EQ(m->count, 12);
    EXPECT_EQ(Prefs::Get().GetInt(keys::kMinionBeesToUse, 0), 1);
    m->addBeeButton.FrameUpdate(0.1f, m->CanAddMoreBees());
    EXPECT_LT(m->addBeeButton.plusColor.r, 1.0f) << "the plus image greys out";
    EXPECT_TRUE(m->UseMinionBee());
    EXPECT_FALSE(m->UseMinionBee()) << "none left";
}

TEST_F(HelperBees, CageBeesStartSwarmingAtTheAnchorAndBeesKeepTheirDistance) {
    Scene& s = f->session->engine().scene();
    SceneObject* anchor = s.CreateObject("Anchor");
    anchor->SetPosition({3, 9, 2});
    m->AddCageBee(*anchor);
    ASSERT_EQ(m->count, 1);
    // No frame has run since AddCageBee, so state and scale are what that call itself set.
    EXPECT_EQ(m->bee(0)->state, HelperBeeState::Swarming) << "no growing for a cage bee";
    EXPECT_FLOAT_EQ(m->bee(0)->object().localScale.x, 1.0f);
    for (int i = 0; i < 5; ++i) m->AddHelperBee();
    // Two seconds at 60 frames a second, for six bees to spread out.
    f->session->Frames(120);
    const glm::vec3 player = Bee::instance->object().position();
    for (int i = 0; i < m->count; ++i) {
        const glm::vec3 a = m->bee(i)->object().position();
        EXPECT_GE(glm::distance(a, player), 4.0f - 1e-3f) << "bee " << i << " keeps out of the player's space";
        // Starting at i + 1 compares each pair once: 15 pairs for the six bees.
        for (int j = i + 1; j < m->count; ++j) {
            // Each pair is pushed apart once per frame; a crowd may still overlap a little.
            EXPECT_GT(glm::distance(a, m->bee(j)->object().position()), 1.0f) << i << ", " << j;
        }
    }
}

TEST_F(HelperBees, ASymbolRisesIsCaughtByTheBeeAndGivesOneBeeToUse) {
    const glm::vec3 bee = Bee::instance->object().position();
    m->AddHelperBeeSymbol({bee.x + 2, 3, bee.z});
    HelperBeeSymbol* s = Symbol();
    ASSERT_NE(s, nullptr);
    // The Ref turns false when the symbol is destroyed. The raw pointer s does not, so after the
    // catch only alive may be read.
    Ref<HelperBeeSymbol> alive(s);
    f->session->Frames(30);  // half a second: still rising, not catchable
    ASSERT_TRUE(alive);
    EXPECT_FALSE(s->canBeCatched);
    EXPECT_GT(s->object().position().y, 3.0f);
    // 150 frames in all, which is 2.5 s.
    f->session->Frames(120);  // past 1.83 s
    EXPECT_FALSE(alive) << "caught once catchable";
    EXPECT_EQ(m->minionBeesToUse, 1);
    EXPECT_EQ(m->addBeeButton.label, "1");
}

TEST_F(HelperBees, AnUncaughtSymbolIsGoneAfterTwelveSeconds) {
    const glm::vec3 bee = Bee::instance->object().position();
    // Thirty units away, so the resting bee cannot catch it and only its age can remove it.
    m->AddHelperBeeSymbol({bee.x + 30, 3, bee.z});
    Ref<HelperBeeSymbol> alive(Symbol());
    ASSERT_TRUE(alive);
    // 11 s and then 13 s in total bracket the limit of 12 s.
    f->session->Frames(11 * 60);
    EXPECT_TRUE(alive);
    f->session->Frames(2 * 60);
    EXPECT_FALSE(alive);
    EXPECT_EQ(m->minionBeesToUse, 0);
}

TEST_F(HelperBees, TheFlowersOfLandNotYetBoughtAreNeverTargeted) {
    // Every ripe flower on bought land eaten: the nearest are on the locked islands next door.
    int locked = 0;
    // A flower without an island takes the second branch too, so it counts as locked when it is
    // ripe.
    for (Flower* fl : GameManager::instance->flowers) {
        if (fl->island && fl->island->ready)
            fl->state = FlowerState::Wait;
        else if (fl->isReady())
            ++locked;
    }
    // Without a ripe flower on locked land the checks below would pass for lack of any target.
    ASSERT_GT(locked, 0) << "the fixture has ripe flowers on locked islands";
    m->AddHelperBee();
    f->session->Frames(60);
    EXPECT_EQ(m->nearestFlower.get(), nullptr);
    EXPECT_NE(m->bee(0)->state, HelperBeeState::FlyingToFlower);
    EXPECT_NE(m->bee(0)->state, HelperBeeState::Eating);
}

}  // namespace
}  // namespace zumbra::game
