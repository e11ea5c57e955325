// Islands, a bridge, a key-locked island and an exit in a small world
// (tests/fixtures/content/worlds/IslandWorld.json, written by tools/make_worlds.py), world id 90
// (no balance record, so the authored values hold):
//
//   z 30..50   E  exit island, 30 honey, gate 40 diamonds on its far (+z) edge
//   z 10..30   h20 (Island_0_1)   b1 bridge, 30 honey, level 2   m5 (5 money)
//   z -10..10  S start, key 90801  h10 (Island_1_0), hive          u15 key-locked, opened by 90801
//              x -10..10           x 10..30                         x 30..50
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Snapshot.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/camera/CameraManager.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/PriceVault.h"
#include "game/main/GameManager.h"
#include "game/core/PlayerData.h"
#include "game/core/WorldSettings.h"
#include "game/world/Bridge.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Inventory.h"
#include "game/world/Lock.h"
#include "game/world/UnlockableIsland.h"
#include "sdk/AppService.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

// Starting the world is left to Begin instead of SetUp, so a test can first choose its options and
// stored keys, and can start a second run later. The helpers then steer the bee through the stick
// and let frames pass, as a player would.
class IslandWorld : public ::testing::Test {
protected:
    // Keys to store before the world starts.
    void Begin(std::vector<std::pair<std::string, int>> prefs = {}) {
        // The old session has to be gone before the next is built, because the managers and the
        // bee are reached through static instance pointers. A plain assignment would build the new
        // fixture while the old one still lived.
        f.reset();
        f = std::make_unique<GameFixture>(options, "IslandWorld");
        // Stored between construction and Start, because islands, locks and items take their state
        // from these keys when the world starts.
        for (auto& [k, v] : prefs) f->session->store().SetInt(k, v);
        ASSERT_TRUE(f->Start()) << f->lastError;
        bee = Bee::instance;
        ASSERT_NE(bee, nullptr);
        Frames(2);
    }
    // The value stays in force until it is set again, so a test that presses has to release with
    // Stick(0, 0).
    void Stick(float x, float y) { f->session->engine().input().scriptedStick = glm::vec2(x, y); }
    void Frames(int n) { f->session->Frames(n); }
    template <class T = Island>
    T* At(const char* name) {
        // An unknown name records a failure, but a known name of another type only gives null,
        // since the cast happens after the match.
        for (Island* i : GameManager::instance->islands)
            if (i->outer().name() == name) return dynamic_cast<T*>(i);
        ADD_FAILURE() << "no island " << name;
        return nullptr;
    }
    void PlaceBee(glm::vec3 p, const char* island) {
        // Takes x and z from p and keeps the bee's own height, so the y passed in has no effect.
        bee->object().SetPosition({p.x, bee->object().position().y, p.z});
        // The bee jumps here without crossing an edge, so its island is set by hand. Speed and
        // stick are cleared to keep it from drifting off the spot.
        bee->currentIsland = At(island);
        bee->speed = 0;
        Stick(0, 0);
        Frames(1);
    }
    // Presses against the island ahead until the bee rests there, then waits for the payment to end.
    void PressAndPay(glm::vec2 dir, Island* into) {
        // Forty frames are enough to reach the edge. The stick is then released, because paying
        // starts only once the bee rests.
        Stick(dir.x, dir.y);
        Frames(40);
        Stick(0, 0);
        // Waits up to 5 s for the payment to start. If it never does, the helper just returns, and
        // the caller's checks on the paid amount have to notice it.
        for (int i = 0; i < 300 && !into->vault->IsBusy(); ++i) Frames(1);
        // Both vaults are watched, since either may still be busy when the other has finished.
        for (int i = 0; i < 600 && (into->vault->IsBusy() || bee->vault->IsBusy()); ++i) Frames(1);
    }
    SettingsStore& store() { return f->session->store(); }

    // Changes count only before Begin, which hands them to the new fixture.
    app::SessionOptions options;
    std::unique_ptr<GameFixture> f;
    Bee* bee = nullptr;
};

TEST_F(IslandWorld, StartsWithSignsOnlyWhereLandIsReachableAndTheBeeOnItsFreeIsland) {
    Begin();
    Island* start = At("Island_0_0");
    EXPECT_TRUE(start->unlockedInEditor);
    EXPECT_TRUE(start->ready);
    EXPECT_EQ(store().GetInt("w90:0:0"), start->price) << "a free island is paid at once";
    EXPECT_EQ(bee->currentIsland, start);
    // Neighbours of the start island show their signs; the far ones (and the exit) do not.
    EXPECT_TRUE(At("Island_1_0")->connectedToLand);
    EXPECT_TRUE(At("Island_1_0")->pricePanel->activeSelf());
    EXPECT_FALSE(At("Island_2_0")->connectedToLand);
    EXPECT_FALSE(At("Island_2_0")->pricePanel->activeSelf());
    EXPECT_FALSE(At("Island_0_2")->pricePanel->activeSelf());
    // A bridge's sign is shown wherever it stands, and below its level it is the level sign.
    auto* bridge = At<Bridge>("Island_1_1");
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->price, 30);
    EXPECT_EQ(bridge->levelToUnlock, 2);
    // The player starts at level 1 and the bridge asks for 2, so the level panel stands in place
    // of the price.
    EXPECT_TRUE(bridge->levelSignShown());
    EXPECT_TRUE(bridge->levelPanel->activeSelf());
    EXPECT_FALSE(bridge->pricePanel->activeSelf());
    EXPECT_EQ(bridge->levelText, "2");
}

TEST_F(IslandWorld, PayingPartlyThenFullyRaisesTheIslandAndShowsItsNeighboursSigns) {
    const auto data = std::filesystem::temp_directory_path() / "zumbra-island-pay";
    // Removes what an interrupted run may have left, which would otherwise be loaded as saved
    // progress.
    std::filesystem::remove_all(data);
    options.dataDir = data;  // a store on disk, to see what was flushed
    Begin();
    PlayerData* pd = PlayerData::instance;
    // One point short of the next level, so the experience for the new island is sure to cross it.
    pd->exp = pd->expToNextLevel - 1;  // the new land's experience levels the player up
    Island* h10 = At("Island_1_0");
    Island* u15 = At("Island_2_0");
    ASSERT_TRUE(h10->locked);
    ASSERT_EQ(h10->price, 10);
    CurrencyLabel* label = h10->textLabel.get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->fontSize, 36.0f);

    // 4 of 10 honey, so the purchase stops at a share of 0.4.
    bee->vault->honey.Set(4);
    // Four units short of the edge at x = 10 that the start island shares with h10.
    PlaceBee({6, 0, 0}, "Island_0_0");
    PressAndPay({1, 0}, h10);
    // The key holds the world id and the island's centre: w90, x = 20, z = 0. Its value is the
    // amount paid so far.
    EXPECT_EQ(store().GetInt("w90:20:0"), 4);
    EXPECT_FLOAT_EQ(h10->lastPaidFraction, 0.4f);
    EXPECT_TRUE(h10->locked);
    EXPECT_EQ(label->fontSize, 28.0f) << "a paid share moves price and icon to a second line";
    EXPECT_EQ(label->text.substr(0, 8), "4/10<br>");
    EXPECT_EQ(pd->level, 1);

    // Drops earlier events, so the one found below belongs to this purchase.
    sdk::AppService::ClearSentEvents();
    // More than the 6 still owed, so the stored sum must stop at the price of 10.
    bee->vault->honey.Set(20);
    PressAndPay({1, 0}, h10);
    EXPECT_EQ(store().GetInt("w90:20:0"), 10);
    {
        // A second store on the same file sees only what has reached the disk, while the session
        // is still running. The block closes it before the test goes on.
        SettingsStore onDisk(data / "settings.db");
        EXPECT_EQ(onDisk.GetInt("w90:20:0"), 10) << "flushed when bought";
        EXPECT_EQ(onDisk.GetInt("Level"), 2);
    }
    EXPECT_FALSE(h10->locked);
    // Buying clears locked at once, but ready follows only when the land has risen.
    EXPECT_FALSE(h10->ready) << "rising";
    EXPECT_EQ(pd->level, 2) << "the new land's experience";
    EXPECT_EQ(store().GetInt("Level"), 2);
    EXPECT_EQ(pd->totalUnlockedIslands, 1);
    bool unlockedEvent = false;
    for (auto& e : sdk::AppService::sentEvents())
        if (e.name == "island_unlocked")
            for (auto& [k, v] : e.parameters)
                unlockedEvent = unlockedEvent || (k == "coords_x_y" && v == "20:0");
    EXPECT_TRUE(unlockedEvent);
    EXPECT_FALSE(u15->connectedToLand) << "no sign before its neighbour has risen";

    // 51 frames, three more than the 48 that both stages take.
    Frames(int(0.85f * 60));  // two stages of 0.4 s
    EXPECT_TRUE(h10->ready);
    EXPECT_FLOAT_EQ(h10->box->localPosition.y, 0.0f);
    EXPECT_TRUE(h10->flowersContainer->activeSelf());
    EXPECT_TRUE(u15->connectedToLand);
    EXPECT_TRUE(u15->pricePanel->activeSelf()) << "the neighbour's sign appears once the island is up";
    EXPECT_GT(h10->rateUsTimer, 0.0f);
    // Its objects grow in.
    bool grew = false;
    // An object counts as grown in if it is still growing or has begun to.
    for (InteractiveObject* o : h10->interactiveObjects) grew = grew || o->defaultGrow || o->growCounter > 0;
    EXPECT_TRUE(grew);
    // The session holds the store open, so it ends before the directory is deleted.
    f.reset();
    std::filesystem::remove_all(data);
}

TEST_F(IslandWorld, ABridgeBelowItsLevelCannotBeBoughtWhateverTheBeeCarries) {
    // The full price of h10 is already stored, so it starts risen and the bridge can be approached
    // from it.
    Begin({{"w90:20:0", 10}});
    auto* bridge = At<Bridge>("Island_1_1");
    ASSERT_TRUE(At("Island_1_0")->ready);
    bee->vault->honey.Set(100);
    bee->vault->money.Set(100);
    // Three units from the bridge, whose near edge is at z = 10.
    PlaceBee({20, 0, 7}, "Island_1_0");
    Stick(0, 1);
    Frames(40);
    // Checked while the stick is still pressed, since the flash and the hint answer the push.
    EXPECT_TRUE(bridge->flashLock);
    EXPECT_FALSE(bridge->CanBeBought());
    EXPECT_TRUE(bridge->levelHintShown);
    EXPECT_GT(bridge->signColor.r, 0.9f) << "it flashes red";
    EXPECT_LT(bridge->signColor.g, 0.9f);
    Stick(0, 0);
    // Two seconds at rest, the condition under which a payment would begin.
    Frames(120);
    EXPECT_EQ(bridge->paidAmount(), 0);
    // HasKey also rules out a stored 0, which GetInt could not tell from a missing key.
    EXPECT_FALSE(store().HasKey("w90:20:20"));
    EXPECT_TRUE(bridge->locked);
}

TEST_F(IslandWorld, ALevelUpFliesTheCameraOverTheBridgeItOpensAndGivesControlBack) {
    Begin({{"w90:20:0", 10}});
    auto* bridge = At<Bridge>("Island_1_1");
    PlayerData* pd = PlayerData::instance;
    // Exactly one level's worth of experience, which takes the player from 1 to the bridge's level
    // 2.
    pd->AddExp(pd->expToNextLevel);
    ASSERT_EQ(pd->level, 2);
    // No frame has run yet, so the tour begins within AddExp itself.
    EXPECT_FALSE(CameraManager::instance->followBee) << "the tour has the camera";
    EXPECT_TRUE(bridge->levelSignShown());
    int frames = 0;
    // The limit ends the test if the sign never swaps. frames is not reset, so both loops together
    // may take 30 s.
    while (bridge->levelSignShown() && frames < 20 * 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(bridge->levelSignShown()) << "the sign swaps during the visit";
    EXPECT_TRUE(bridge->pricePanel->activeSelf());
    while (!CameraManager::instance->followBee && frames < 30 * 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_TRUE(CameraManager::instance->followBee) << "control comes back";
    // The panel is scaled during the swap and must end at its own size.
    EXPECT_FLOAT_EQ(bridge->pricePanel->localScale.x, bridge->pricePanelStartScale);

    // Now it is bought like any island.
    bee->vault->honey.Set(40);
    // Below the bridge again, with 40 honey for a price of 30.
    PlaceBee({20, 0, 7}, "Island_1_0");
    PressAndPay({0, 1}, bridge);
    EXPECT_EQ(store().GetInt("w90:20:20"), 30);
    EXPECT_FALSE(bridge->locked);
    bool event = false;
    for (auto& e : sdk::AppService::sentEvents()) event = event || e.name == "world_bridge";
    EXPECT_TRUE(event);
}

TEST_F(IslandWorld, TheKeyItemFliesIntoTheInventoryAndOpensTheKeyLockedEdge) {
    // Both islands are fully paid, so u15 stands risen while its key lock still holds. Payment and
    // key are separate conditions.
    Begin({{"w90:20:0", 10}, {"w90:40:0", 15}});
    auto* u15 = At<UnlockableIsland>("Island_2_0");
    ASSERT_NE(u15, nullptr);
    EXPECT_TRUE(u15->objLocked);
    EXPECT_TRUE(u15->lockObject) << "a risen key-locked island shows its padlock";
    // Without the key the bee is held 8 units from the far edge (z = 10).
    PlaceBee({40, 0, -5}, "Island_2_0");
    // From 15 units away the bee flies for a second and stops at z = 2, which is 10 - 8.
    Stick(0, 1);
    Frames(60);
    EXPECT_NEAR(bee->object().position().z, 2.0f, 1e-3f);

    // The key on the start island: picked up within 8 units, flown into the inventory.
    PlaceBee({-2, 0, -2}, "Island_0_0");
    // One second covers both the pick-up and the flight into the inventory.
    Frames(60);
    EXPECT_EQ(store().GetInt("git:90:90801"), 1);
    ASSERT_NE(Inventory::instance, nullptr);
    EXPECT_TRUE(Inventory::instance->HasGameItem(90801));

    PlaceBee({40, 0, -5}, "Island_2_0");
    Stick(0, 1);
    Frames(60);
    EXPECT_FALSE(u15->objLocked);
    // The lock is stored under its own number, 90901, while the item that opens it is 90801.
    EXPECT_EQ(store().GetInt("lck:90:90901:u"), 1);
    EXPECT_FALSE(Inventory::instance->HasGameItem(90801)) << "the key is used up";
    EXPECT_GT(bee->object().position().z, 2.5f) << "nothing holds the bee back any more";
}

TEST_F(IslandWorld, APadlockOpensWithItsKeyAfterTheCameraShowedItAndIsGoneForGood) {
    // The key lies on h20, and items on locked land stay hidden, so that island has to be paid
    // before the start.
    Begin({{"w90:0:20", 20}});
    Lock* lock = nullptr;
    GameItem* key = nullptr;
    for (InteractiveObject* o : GameManager::instance->interactiveObjects) {
        if (auto* l = dynamic_cast<Lock*>(o)) lock = l;
        if (auto* k = dynamic_cast<GameItem*>(o); k && k->itemId == 90601) key = k;
    }
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->unlockTarget, lock) << "paired by the padlock's unlock item";
    EXPECT_TRUE(lock->showHint) << "locked, key not yet found";

    PlaceBee({2, 0, 22}, "Island_0_1");
    Frames(30);
    EXPECT_EQ(store().GetInt("git:90:90601"), 1);
    EXPECT_TRUE(lock->unlockItemInInventory);
    EXPECT_FALSE(CameraManager::instance->followBee) << "the camera shows the padlock";
    // The visit's length is not fixed here; the wait just gives up after 10 s.
    for (int i = 0; i < 10 * 60 && !CameraManager::instance->followBee; ++i) Frames(1);
    EXPECT_TRUE(CameraManager::instance->followBee);
    EXPECT_GE(lock->beeArrowTargetIdx, 0) << "the arrow points at it after the visit";

    PlaceBee({6, 0, 2}, "Island_0_0");
    Frames(2);
    // The opened state is stored and the key spent as soon as the animation starts, so the result
    // does not depend on the animation ending.
    EXPECT_EQ(lock->state, LockState::UnlockAnimation);
    EXPECT_EQ(store().GetInt("lck:90:90701:u"), 1);
    EXPECT_FALSE(Inventory::instance->HasGameItem(90601));
    // Kept apart from the padlock so that it can still be read once the object is destroyed. From
    // there on lock and key serve only as addresses to compare and must not be dereferenced.
    auto life = lock->life();
    for (int i = 0; i < 6 * 60 && life->alive; ++i) Frames(1);
    EXPECT_FALSE(life->alive) << "it rose, shrank and went";
    for (InteractiveObject* o : GameManager::instance->interactiveObjects)
        EXPECT_NE(o, lock) << "no stale pointer";
    for (GameItem* i : GameManager::instance->gameItems) EXPECT_NE(i, key);
    Frames(2);
    // Searches the text of the object list alone, so the name may still occur elsewhere in the
    // snapshot.
    EXPECT_EQ(nlohmann::json::parse(app::SnapshotJson(*f->session))["objects"].dump().find("Padlock"),
              std::string::npos);
    for (InteractiveObject* o : At("Island_0_0")->interactiveObjects)
        EXPECT_NE(o->kind(), std::string("lock"));

    // A new run of the world has no padlock and no key.
    Begin({{"w90:0:20", 20},
           {"git:90:90601", store().GetInt("git:90:90601")},
           {"lck:90:90701:u", store().GetInt("lck:90:90701:u")}});
    // The values passed to Begin were read from the old session's store while the arguments were
    // built, before Begin dropped it. This run therefore starts from what the game itself saved.
    // List entries can be null, hence the test.
    for (InteractiveObject* o : GameManager::instance->interactiveObjects)
        if (o) {
            EXPECT_NE(o->kind(), std::string("lock"));
            EXPECT_NE(o->itemId, 90601);
        }
}

TEST_F(IslandWorld, AnItemOnALockedIslandStaysHiddenUntilTheIslandHasRisen) {
    Begin();
    GameItem* key = nullptr;
    for (GameItem* i : GameManager::instance->gameItems)
        if (i && i->itemId == 90601) key = i;
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->state, GameItemState::Hidden);
    Island* h20 = At("Island_0_1");
    // Opens the island without honey or flight, which leaves the bee out of the test.
    h20->UlockedByVideo();
    // Half a second, short of the 0.8 s the island needs to rise.
    Frames(30);  // still rising
    EXPECT_EQ(key->state, GameItemState::Hidden);
    // Stops at the first frame in which the state changes, so Show is seen before it turns into
    // Idle.
    for (int i = 0; i < 60 && key->state == GameItemState::Hidden; ++i) Frames(1);
    EXPECT_EQ(key->state, GameItemState::Show) << "it grows in with the island";
    Frames(40);
    EXPECT_EQ(key->state, GameItemState::Idle);
    EXPECT_NEAR(key->object().localScale.x, 1.0f, 1e-4f);
}

TEST_F(IslandWorld, AVideoRewardForAnIslandAlreadyBoughtDoesNothing) {
    Begin();
    Island* h10 = At("Island_1_0");
    bee->vault->honey.Set(10);
    PlaceBee({6, 0, 0}, "Island_0_0");
    PressAndPay({1, 0}, h10);
    ASSERT_FALSE(h10->locked);
    // Taken after the purchase, so any difference below comes from the reward. A second unlock
    // would raise these values.
    const int islands = PlayerData::instance->totalUnlockedIslands;
    const int exp = PlayerData::instance->exp, level = PlayerData::instance->level;
    h10->UlockedByVideo();
    EXPECT_EQ(PlayerData::instance->totalUnlockedIslands, islands);
    EXPECT_EQ(PlayerData::instance->exp, exp);
    EXPECT_EQ(PlayerData::instance->level, level);

    // Nor while a payment into it runs.
    Island* h20 = At("Island_0_1");
    // 5 of the 20 honey, so the island is still locked when this payment ends.
    bee->vault->honey.Set(5);
    PlaceBee({0, 0, 6}, "Island_0_0");
    Stick(0, 1);
    Frames(40);
    Stick(0, 0);
    // Stops as soon as the payment is running, the moment at which the reward must be refused.
    for (int i = 0; i < 300 && !h20->vault->IsBusy(); ++i) Frames(1);
    ASSERT_TRUE(h20->vault->IsBusy());
    h20->UlockedByVideo();
    EXPECT_TRUE(h20->locked);
    for (int i = 0; i < 600 && h20->vault->IsBusy(); ++i) Frames(1);
    h20->UlockedByVideo();  // still locked, nothing running: the reward opens it
    EXPECT_FALSE(h20->locked);
    // Only 5 honey was paid, but the reward stores the full price, so the island stays bought in
    // later runs.
    EXPECT_EQ(store().GetInt("w90:0:20"), 20);
}

TEST_F(IslandWorld, AnOldFormKeyBecomesAFullyPaidIslandAndIsGone) {
    // The old form lacks the leading w, and its value is a mark, not an amount: 3 becomes the full
    // price of 10, while 0 leaves the island unpaid.
    Begin({{"90:20:0", 3}, {"90:0:20", 0}});
    EXPECT_FALSE(store().HasKey("90:20:0"));
    EXPECT_FALSE(store().HasKey("90:0:20"));
    EXPECT_EQ(store().GetInt("w90:20:0"), 10);
    EXPECT_TRUE(At("Island_1_0")->ready);
    EXPECT_FALSE(store().HasKey("w90:0:20")) << "a 0 is simply deleted";
    EXPECT_TRUE(At("Island_0_1")->locked);
}

TEST_F(IslandWorld, TheSnapshotListsIslandKindsAndObjects) {
    Begin();
    const auto snap = nlohmann::json::parse(app::SnapshotJson(*f->session));
    // Reading a missing kind from the map gives 0, so an absent kind shows up as a failed count.
    // The four plain islands are the start, h10, h20 and m5.
    std::map<std::string, int> kinds;
    for (auto& i : snap["islands"]) ++kinds[i["kind"].get<std::string>()];
    EXPECT_EQ(kinds["island"], 4);
    EXPECT_EQ(kinds["bridge"], 1);
    EXPECT_EQ(kinds["exit"], 1);
    EXPECT_EQ(kinds["unlockable"], 1);
    // A missing object reads as an empty string and fails its comparison in the same way.
    std::map<std::string, std::string> objects;  // name -> kind/state
    for (auto& o : snap["objects"])
        objects[o["name"].get<std::string>()] =
            o["kind"].get<std::string>() + "/" + o["state"].get<std::string>();
    EXPECT_EQ(objects["Key_90801"], "item/idle") << "on the usable start island";
    EXPECT_EQ(objects["Key_90601"], "item/hidden") << "on a locked island";
    EXPECT_EQ(objects["Padlock_90701"], "lock/locked");
    EXPECT_EQ(objects["Hive_90201"], "hive/idle");
}

}  // namespace
}  // namespace zumbra::game
