// Leaving a world through its exit, on the shipped worlds (content/worlds). World_C (id 2) has its
// exit island at (0, 80), gate on its far edge (z = 90), 500 diamonds by its balance record.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/PriceVault.h"
#include "game/main/GameManager.h"
#include "game/core/WorldSettings.h"
#include "game/world/Bridge.h"
#include "sdk/AppService.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

// Drives whole game sessions over the shipped worlds and checks what a paid exit gate does to the
// stored settings, the bee and the loaded world. Begin seeds the settings and starts a session,
// OntoTheExit rests the bee on the exit island with diamonds, and Frames lets the payment run.
// LevelId is an index, not a world id: 0 loads world 2, 1 loads world 3 and 3 loads world 5.
class Exit : public ::testing::Test {
protected:
    void Begin(int levelId, std::vector<std::pair<std::string, int>> prefs = {}) {
        // The old session must go first: the assignment below would otherwise build the new one
        // while the old still lived, and both share GameManager::instance.
        f.reset();
        f = std::make_unique<GameFixture>(app::SessionOptions{}, "",
                                          ZUMBRA_CONTENT_DIR);  // the shipped worlds
        // Written before Start, so the session comes up in this world with these values already
        // stored.
        store().SetInt("LevelId", levelId);
        for (auto& [k, v] : prefs) store().SetInt(k, v);
        ASSERT_TRUE(f->Start()) << f->lastError;
        Frames(2);
    }
    void Frames(int n) { f->session->Frames(n); }
    SettingsStore& store() { return f->session->store(); }
    ExitIsland* TheExit() {
        GameManager* gm = GameManager::instance;
        return gm && gm->exits.size() == 1 ? gm->exits[0] : nullptr;
    }
    // The bee at rest on the (paid) exit island, 10 units from the gate, carrying diamonds.
    void OntoTheExit(int diamonds) {
        ExitIsland* e = TheExit();
        // A failed ASSERT ends only this helper; the calling test carries on after it.
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->ready);
        Bee* bee = Bee::instance;
        const glm::vec3 c = e->outer().position();
        bee->object().SetPosition({c.x, bee->object().position().y, c.z});
        bee->currentIsland = e;
        bee->speed = 0;
        bee->vault->diamonds.Set(diamonds);
        f->session->engine().input().scriptedStick = glm::vec2(0.0f);
    }

    std::unique_ptr<GameFixture> f;
};

TEST_F(Exit, PaidInAWorldThatIsNotTheLastItAdvancesDeletesTheWorldKeysAndLoadsTheNext) {
    // The w2:0:80 entry has the exit island already bought, which OntoTheExit relies on when it
    // asserts ready. The other three are keys that leaving must delete.
    Begin(0, {{"w2:0:80", 100}, {"Honey", 37}, {"StackSize", 12}, {"HelperBeeCount", 2}});
    ASSERT_EQ(GameManager::instance->worldId, 2);
    ExitIsland* e = TheExit();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->exitPrice, 500);
    OntoTheExit(600);
    int frames = 0;
    // The count runs on into the flight loop below, so that loop's limit of 20 * 60 frames
    // includes the ones spent paying here.
    while (!WorldSettings::instance->worldLeft() && frames < 120) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(WorldSettings::instance->worldLeft()) << "the payment reached the price";
    EXPECT_EQ(store().GetInt("LevelId"), 1);
    EXPECT_EQ(store().GetInt("exit:2:exitPaid"), 500);
    for (const char* k : {"Honey", "MoneyFloat", "DiamondsFloat", "StackSize", "HelperBeeCount"})
        EXPECT_FALSE(store().HasKey(k)) << k;
    EXPECT_EQ(Bee::instance->movingOutsideTheExit, &e->beeMove) << "steering is taken away";
    EXPECT_EQ(GameManager::instance->worldId, 2) << "the bee flies out first";

    // Late ticks of the payment and a save on quit must not bring the old world's keys back.
    bool flewOut = false;
    // The exit pointer belongs to the old world, so it is read only while worldId is still 2;
    // flewOut keeps the result for after the change.
    for (; frames < 20 * 60 && GameManager::instance && GameManager::instance->worldId == 2; ++frames) {
        flewOut = flewOut || e->beeMove.pointId >= 1;
        for (const char* k : {"Honey", "DiamondsFloat", "StackSize"}) ASSERT_FALSE(store().HasKey(k)) << k;
        // A frame and the next pass's key check follow each save, so a key written back by either
        // is caught.
        if (frames % 30 == 0) GameManager::instance->SaveData();
        Frames(1);
    }
    EXPECT_TRUE(flewOut);
    bool ended = false;
    for (auto& ev : sdk::AppService::sentEvents()) ended = ended || ev.name == "world_end";
    EXPECT_TRUE(ended);
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_EQ(GameManager::instance->worldId, 3) << "World_D is loaded";
    // Still 1, so the flight and the later payment ticks did not advance the level a second time.
    EXPECT_EQ(store().GetInt("LevelId"), 1);
}

TEST_F(Exit, AWorldThatStartsWithItsExitPaidMovesOnAtOnce) {
    Begin(0, {{"exit:2:exitPaid", 500}});
    // Begin has already run two frames, so the next world may be loaded by now and the loop may do
    // nothing.
    for (int i = 0; i < 10 && GameManager::instance && GameManager::instance->worldId == 2; ++i) Frames(1);
    ASSERT_NE(GameManager::instance, nullptr);
    EXPECT_EQ(GameManager::instance->worldId, 3);
    EXPECT_EQ(store().GetInt("LevelId"), 1);
}

TEST_F(Exit, InTheLastWorldPayingTheExitOpensTheGateAndNothingElseChanges) {
    Begin(3, {{"w5:0:160", 900}});
    ASSERT_EQ(GameManager::instance->worldId, 5);
    ExitIsland* e = TheExit();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->exitPrice, 20000);
    OntoTheExit(20000);
    // worldLeft stays false here and cannot end a wait, so a fixed 600 frames are run.
    Frames(10 * 60);
    EXPECT_TRUE(e->gateOpen);
    EXPECT_EQ(store().GetInt("exit:5:exitPaid"), 20000);
    EXPECT_EQ(Bee::instance->movingOutsideTheExit, nullptr) << "the bee stays";
    EXPECT_FALSE(WorldSettings::instance->worldLeft());
    EXPECT_EQ(store().GetInt("LevelId"), 3);
    EXPECT_EQ(GameManager::instance->worldId, 5);

    // And a restart with the exit paid stays too.
    Begin(3, {{"exit:5:exitPaid", 20000}});
    Frames(10);
    EXPECT_EQ(GameManager::instance->worldId, 5);
    // Looked up afresh, because the earlier pointer went with the session that Begin destroyed.
    EXPECT_TRUE(TheExit()->gateOpen);
}

}  // namespace
}  // namespace zumbra::game
