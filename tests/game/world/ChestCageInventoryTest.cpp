// Keys, padlocks, chests and cages on the shipped World_C (id 2), with their islands already bought
// through the stored amounts, and the inventory bar that shows what the player carries:
//
//   Island_2_3 (40, 60), 60 honey: a chest of 250 diamonds at (35, 55) and a padlock at (45, 55)
//   Island_1_1 (20, 20),  5 honey: the chest's key at (25, 25)
//   Island_2_1 (40, 20), 10 honey: a cage of 2 bees for 10 money, reloading 60 s, at (44, 16)
//   Island_0_0 (0, 0), the start: the padlock's key at (-5, 5)
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/RectFrame.h"
#include "game/bee/Bee.h"
#include "game/core/GameContext.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/PriceVault.h"
#include "game/main/GameManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ui/BeeReward.h"
#include "game/ui/RVSmallPopup.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIInventory.h"
#include "game/world/Cage.h"
#include "game/world/Chest.h"
#include "game/world/InteractiveObject.h"
#include "game/world/HelperBeesManager.h"
#include "game/world/Inventory.h"
#include "game/world/Island.h"
#include "game/world/Lock.h"
#include "sdk/AppService.h"
#include "support/GameFixture.h"
#include "support/RecordingServices.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;
namespace fs = std::filesystem;

class WorldItems : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        data = fs::temp_directory_path() / ("zumbra-items-" + std::string(test->name()));
        fs::remove_all(data);
        options.dataDir = data;  // kept across restarts
    }
    void TearDown() override {
        Stop();
        fs::remove_all(data);
    }
    // Starts World_C; the islands named are bought (their price stored) before the first start.
    void Begin(std::vector<std::pair<std::string, int>> prefs = {},
               std::vector<std::pair<std::string, float>> floats = {}) {
        Stop();
        f = std::make_unique<GameFixture>(options, "World_C", ZUMBRA_CONTENT_DIR);
        store().SetInt("w2:20:20", 5);
        store().SetInt("w2:40:20", 10);
        store().SetInt("w2:40:60", 60);
        for (auto& [k, v] : prefs) store().SetInt(k, v);
        for (auto& [k, v] : floats) store().SetFloat(k, v);
        // A save of this build: what the bee carries is not taken for an older build's.
        store().SetString("BuildVersion", "0.15");
        ASSERT_TRUE(f->Start()) << f->lastError;
        bee = Bee::instance;
        ASSERT_NE(bee, nullptr);
        Frames(2);
    }
    // Quits as the player would (everything saved and flushed).
    void Stop() {
        if (f) f->session->Quit();
        f.reset();
    }
    void Frames(int n) { f->session->Frames(n); }
    SettingsStore& store() { return f->session->store(); }
    void PlaceBee(glm::vec3 p) {
        bee->object().SetPosition({p.x, bee->object().position().y, p.z});
        for (Island* i : GameManager::instance->islands)
            if (i->PointInside(p)) bee->currentIsland = i;
        bee->speed = 0;
        f->session->engine().input().scriptedStick = glm::vec2(0.0f);
        Frames(1);
    }
    template <class T>
    std::vector<T*> All() {
        std::vector<T*> out;
        for (InteractiveObject* o : GameManager::instance->interactiveObjects)
            if (auto* t = dynamic_cast<T*>(o); t && t->alive()) out.push_back(t);
        return out;
    }
    template <class T>
    T* Near(float x, float z) {
        for (T* t : All<T>()) {
            const glm::vec3 p = t->object().position();
            if (std::abs(p.x - x) < 1 && std::abs(p.z - z) < 1) return t;
        }
        ADD_FAILURE() << "nothing at " << x << ", " << z;
        return nullptr;
    }
    GameItem* KeyFor(int id) {
        for (GameItem* i : All<GameItem>())
            if (i->itemId == id) return i;
        return nullptr;
    }
    // Flies the bee to the key and waits until it is in the inventory.
    void Collect(GameItem* key) {
        ASSERT_NE(key, nullptr);
        const int id = key->itemId;
        PlaceBee(key->object().position() + glm::vec3(2, 0, 0));
        for (int i = 0; i < 120 && !Inventory::instance->ContainsItem(id); ++i) Frames(1);
        ASSERT_TRUE(Inventory::instance->ContainsItem(id));
    }
    UIInventory* Bar() { return GameManager::instance->object().Get<UIInventory>(); }
    int Diamonds() { return bee->vault->diamonds.realValue; }

    fs::path data;
    app::SessionOptions options;
    std::unique_ptr<GameFixture> f;
    Bee* bee = nullptr;
};

TEST_F(WorldItems, AKeyPickedUpOpensItsPadlockOnceAndLeavesTheInventory) {
    Begin();
    Lock* padlock = Near<Lock>(45, 55);
    ASSERT_NE(padlock, nullptr);
    const int key = padlock->unlockItemId;
    const int lockId = padlock->itemId;
    Collect(KeyFor(key));
    EXPECT_EQ(store().GetInt("inv"), 1);
    EXPECT_EQ(store().GetInt("inv:i:0"), key);
    Frames(60);
    ASSERT_EQ(Bar()->count, 1);
    EXPECT_EQ(Bar()->items[0].itemId, key);
    EXPECT_EQ(Bar()->items[0].state, UIInventoryItemState::Idle) << "it flew into its place on the bar";

    sdk::AppService::ClearSentEvents();
    Ref<Lock> alive(padlock);
    PlaceBee({44, 0, 55});
    Frames(2);
    EXPECT_NE(padlock->state, LockState::Locked);
    EXPECT_FALSE(Inventory::instance->ContainsItem(key)) << "the key was used";
    EXPECT_EQ(store().GetInt("inv"), 0);
    EXPECT_EQ(store().GetInt("lck:2:" + std::to_string(lockId) + ":u"), 1);
    EXPECT_EQ(Bar()->count, 0);
    EXPECT_EQ(Bar()->items[0].state, UIInventoryItemState::Hide) << "its icon leaves the bar";
    int opened = 0;
    for (auto& e : sdk::AppService::sentEvents()) opened += e.name == "padlock_opened";
    EXPECT_EQ(opened, 1);
    for (int i = 0; i < 600 && alive; ++i) Frames(1);
    EXPECT_FALSE(alive) << "the opened padlock flies off";
    EXPECT_EQ(Bar()->items[0].state, UIInventoryItemState::Unused);

    Begin();
    EXPECT_EQ(KeyFor(key), nullptr) << "the key stays collected";
    for (Lock* l : All<Lock>()) EXPECT_NE(l->itemId, lockId) << "the padlock stays open";
    EXPECT_TRUE(Inventory::instance->items().empty());
    EXPECT_EQ(Bar()->count, 0);
}

TEST_F(WorldItems, AChestsDiamondsReachTheBeeAndTheChestIsGoneNextStart) {
    Begin();
    Chest* chest = Near<Chest>(35, 55);
    ASSERT_NE(chest, nullptr);
    const int id = chest->itemId;
    EXPECT_EQ(chest->state, ChestState::Locked);
    EXPECT_EQ(chest->contents(), 250);
    EXPECT_EQ(chest->currency, Currency::Diamonds);

    // Without its key the chest stays shut, the bee on top of it.
    PlaceBee({35, 0, 54});
    Frames(30);
    EXPECT_EQ(chest->state, ChestState::Locked);
    EXPECT_TRUE(chest->showHint);

    Collect(KeyFor(chest->unlockItemId));
    const int before = Diamonds();
    sdk::AppService::ClearSentEvents();
    PlaceBee({35, 0, 54});
    Frames(2);
    EXPECT_EQ(chest->state, ChestState::UnlockAnimation);
    EXPECT_EQ(store().GetInt("chst:2:" + std::to_string(id) + ":u"), 1);
    EXPECT_FALSE(Inventory::instance->ContainsItem(chest->unlockItemId));
    bool event = false;
    for (auto& e : sdk::AppService::sentEvents())
        if (e.name == "chest_opened")
            for (auto& [k, v] : e.parameters) event = event || (k == "object_id" && v == std::to_string(id));
    EXPECT_TRUE(event);
    for (int i = 0; i < 600 && !chest->dontUpdate; ++i) Frames(1);
    EXPECT_TRUE(chest->dontUpdate) << "emptied: it stays as an open, empty chest";
    EXPECT_EQ(chest->contents(), 0);
    EXPECT_EQ(store().GetInt("chst:2:" + std::to_string(id) + ":v", -1), 0);
    for (int i = 0; i < 300 && bee->vault->IsBusy(); ++i) Frames(1);
    EXPECT_EQ(Diamonds() - before, 250) << "the whole content in one transfer";

    Begin();
    for (Chest* c : All<Chest>()) EXPECT_NE(c->itemId, id) << "an opened, empty chest is gone";
    EXPECT_EQ(bee->vault->diamonds.realValue, before + 250) << "the diamonds were saved with the bee";
}

// Its key is spent when it opens: a chest left before it was emptied must not lock again.
TEST_F(WorldItems, AnOpenedChestThatStillHoldsDiamondsStartsOpen) {
    Begin();
    const int id = Near<Chest>(35, 55)->itemId;
    const std::string k = "chst:2:" + std::to_string(id);
    Begin({{k + ":u", 1}, {k + ":v", 120}});
    Chest* chest = Near<Chest>(35, 55);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->state, ChestState::Unlocked);
    EXPECT_EQ(chest->contents(), 120);
    const int before = Diamonds();
    PlaceBee({35, 0, 54});
    for (int i = 0; i < 600 && !chest->dontUpdate; ++i) Frames(1);
    for (int i = 0; i < 300 && bee->vault->IsBusy(); ++i) Frames(1);
    EXPECT_EQ(Diamonds() - before, 120);
}

TEST_F(WorldItems, ACagePaidFreesItsBeesReloadsAndFillsAgain) {
    Begin();
    Cage* cage = Near<Cage>(44, 16);
    ASSERT_NE(cage, nullptr);
    EXPECT_EQ(cage->state, CageState::Locked);
    EXPECT_EQ(cage->beesList.size(), 2u);
    EXPECT_EQ(cage->price, 10);
    EXPECT_FLOAT_EQ(cage->reloadTime, 60.0f);
    bee->vault->money.Set(25);
    sdk::AppService::ClearSentEvents();
    PlaceBee({44, 0, 14});
    for (int i = 0; i < 600 && cage->state != CageState::Idle; ++i) Frames(1);
    ASSERT_EQ(cage->state, CageState::Idle);
    EXPECT_EQ(bee->vault->money.realValue, 15);
    EXPECT_TRUE(cage->beesList.empty()) << "the bees left the cage";
    EXPECT_FALSE(cage->top->activeSelf());
    EXPECT_TRUE(cage->timerLabel->activeSelf());
    EXPECT_EQ(store().GetInt("cge:2:" + std::to_string(cage->itemId) + ":v"), 10);
    int opened = 0;
    for (auto& e : sdk::AppService::sentEvents()) opened += e.name == "cage_opened";
    EXPECT_EQ(opened, 1);

    // The reload runs with the bee far away.
    PlaceBee({0, 0, 0});
    Frames(30 * 60);
    EXPECT_EQ(cage->state, CageState::Idle);
    EXPECT_NEAR(cage->cageCounter, 30.0f, 0.2f);
    const int left = int(60.0f - cage->cageCounter);  // whole seconds, truncated
    EXPECT_EQ(cage->timerText, (left < 10 ? "00:0" : "00:") + std::to_string(left));
    EXPECT_NEAR(store().GetFloat("cge:2:" + std::to_string(cage->itemId) + ":c"), cage->cageCounter, 0.05f);
    Frames(31 * 60);
    EXPECT_EQ(cage->state, CageState::Locked) << "reloaded and closed again";
    EXPECT_EQ(cage->beesList.size(), 2u);
    EXPECT_EQ(cage->vault->realValue, 0) << "the full price again";
    EXPECT_TRUE(cage->textLabel->Get<CurrencyLabel>()->shown);
}

// Once paid, a cage that leaves the screen still opens, reloads and closes: nothing waits for the
// bee to come back.
TEST_F(WorldItems, APaidCageOpensAndReloadsOffScreen) {
    Begin();
    // No interstitial over the game (an ad stops the game's time).
    GameContext::Get().SetServices(std::make_shared<testing::RecordingServices>());
    Cage* cage = Near<Cage>(44, 16);
    ASSERT_NE(cage, nullptr);
    bee->vault->money.Set(10);
    PlaceBee({44, 0, 14});
    for (int i = 0; i < 600 && cage->state == CageState::Locked; ++i) Frames(1);
    ASSERT_EQ(cage->state, CageState::Unlocking);
    PlaceBee({0, 0, 0});
    Frames(5);
    EXPECT_FALSE(cage->object().activeInHierarchy()) << "switched off by the visibility volume";
    Frames(60);
    EXPECT_EQ(cage->state, CageState::Idle);
    EXPECT_TRUE(cage->beesList.empty());
    Frames(60 * 60);
    EXPECT_EQ(cage->state, CageState::Locked);
    EXPECT_EQ(cage->beesList.size(), 2u);
}

TEST_F(WorldItems, ACageOpenedWithElevenHelperBeesFlyingFreesOnlyOneMore) {
    std::vector<std::pair<std::string, float>> ages;
    for (int i = 0; i < 11; ++i) ages.push_back({"HelperBee:" + std::to_string(i) + ":age", 1.0f});
    Begin({{"HelperBeeCount", 11}}, ages);
    HelperBeesManager* helpers = HelperBeesManager::instance;
    ASSERT_EQ(helpers->liveBees(), 11);
    Cage* cage = Near<Cage>(44, 16);
    ASSERT_NE(cage, nullptr);
    ASSERT_EQ(cage->beesList.size(), 2u);
    bee->vault->money.Set(10);
    PlaceBee({44, 0, 14});
    for (int i = 0; i < 600 && cage->state != CageState::Idle; ++i) Frames(1);
    ASSERT_EQ(cage->state, CageState::Idle);
    EXPECT_EQ(helpers->liveBees(), 12) << "twelve at most";
    EXPECT_TRUE(cage->beesList.empty()) << "the other cage bee is gone all the same";
    EXPECT_EQ(store().GetInt("HelperBeeCount"), 12) << "the helper bees were saved";
}

TEST_F(WorldItems, ACagesTimerSurvivesARestart) {
    Begin();
    Cage* cage = Near<Cage>(44, 16);
    ASSERT_NE(cage, nullptr);
    const std::string k = "cge:2:" + std::to_string(cage->itemId);
    Begin({{k + ":v", 10}});
    cage = Near<Cage>(44, 16);
    ASSERT_EQ(cage->state, CageState::Idle) << "stored as paid: open and reloading";
    EXPECT_TRUE(cage->beesList.empty());
    Frames(20 * 60);
    const float before = cage->cageCounter;
    EXPECT_NEAR(before, 20.0f, 0.2f);
    Begin();
    cage = Near<Cage>(44, 16);
    EXPECT_EQ(cage->state, CageState::Idle);
    EXPECT_NEAR(cage->cageCounter, before, 0.05f) << "the reload goes on where it was";
    Frames(41 * 60);
    EXPECT_EQ(cage->state, CageState::Locked);
}

// The video's reward comes after the video: by then the cage may have been paid or reloaded.
TEST_F(WorldItems, ALateVideoRewardReChecksTheCage) {
    Begin();
    std::function<void(bool)> pending;
    struct Holding : testing::RecordingServices {
        std::function<void(bool)>* pending = nullptr;
        bool ShowRewardedVideo(std::string_view placement, std::function<void(bool)> onClosed) override {
            ++videos;
            lastPlacement.assign(placement);
            *pending = std::move(onClosed);
            return true;
        }
    };
    auto holding = std::make_shared<Holding>();
    holding->pending = &pending;
    GameContext::Get().SetServices(holding);
    Cage* cage = Near<Cage>(44, 16);
    ASSERT_NE(cage, nullptr);

    // Asked for while locked; paid meanwhile; the reward arrives while the cage reloads.
    ASSERT_TRUE(cage->WatchVideo());
    EXPECT_EQ(holding->lastPlacement, "OPEN_CAGE");
    bee->vault->money.Set(10);
    PlaceBee({44, 0, 14});
    for (int i = 0; i < 600 && cage->state != CageState::Idle; ++i) Frames(1);
    ASSERT_EQ(cage->state, CageState::Idle);
    Frames(60);
    const float counter = cage->cageCounter;
    pending(true);
    EXPECT_EQ(cage->state, CageState::Idle) << "an unlock reward for a cage already open does nothing";
    EXPECT_FLOAT_EQ(cage->cageCounter, counter);

    // Skipping the reload by video closes it at once and refills it.
    ASSERT_TRUE(cage->WatchVideo());
    EXPECT_EQ(holding->lastPlacement, "RESTORE_CAGE");
    pending(true);
    EXPECT_EQ(cage->state, CageState::Locking);
    Frames(40);
    EXPECT_EQ(cage->state, CageState::Locked);
    EXPECT_EQ(cage->beesList.size(), 2u);
    EXPECT_EQ(cage->vault->realValue, 0);

    // A cancelled video, or one for a locked cage that got opened by video already, changes nothing.
    ASSERT_TRUE(cage->WatchVideo());
    pending(false);
    EXPECT_EQ(cage->state, CageState::Locked);
    ASSERT_TRUE(cage->WatchVideo());
    auto first = std::move(pending);
    ASSERT_TRUE(cage->RVUnlock());
    first(true);
    EXPECT_EQ(cage->state, CageState::Unlocking);
    EXPECT_EQ(store().GetInt("cge:2:" + std::to_string(cage->itemId) + ":v"), 10)
        << "opened by video it is stored as paid, so a restart finds it reloading";
    for (int i = 0; i < 60 && cage->state != CageState::Idle; ++i) Frames(1);
    EXPECT_EQ(cage->state, CageState::Idle);
}

// Near a locked cage with no money, the small video offer opens it; near a reloading one it ends
// the reload. Out of range the offer goes.
TEST_F(WorldItems, ACageOffersItsVideoOnTheSmallPopup) {
    Begin();
    auto services = std::make_shared<testing::RecordingServices>();
    services->videoAvailable = true;
    GameContext::Get().SetServices(services);
    Cage* cage = Near<Cage>(44, 16);
    ASSERT_NE(cage, nullptr);
    RVSmallPopup* popup = UIManager::instance->rvSmallPopup.get();
    ASSERT_NE(popup, nullptr);
    PlaceBee({44, 0, 10});
    Frames(5);
    EXPECT_TRUE(cage->videoPopupVisible);
    EXPECT_EQ(cage->videoPopupType, 1);
    EXPECT_TRUE(popup->shown);
    EXPECT_EQ(popup->caption->text, RVSmallPopup::Caption(RVSmallPopupType::Cage1));
    Frames(20);
    popup->button->Click();
    EXPECT_EQ(services->videos, 1) << "the tap asked for the video";
    for (int i = 0; i < 120 && cage->state != CageState::Idle; ++i) Frames(1);
    ASSERT_EQ(cage->state, CageState::Idle) << "the watched video opened it";
    Frames(2);
    EXPECT_EQ(popup->caption->text, RVSmallPopup::Caption(RVSmallPopupType::Cage2)) << "now it offers the reload";
    popup->button->Click();
    EXPECT_EQ(services->lastPlacement, "RESTORE_CAGE");
    EXPECT_EQ(cage->state, CageState::Locking);
    PlaceBee({0, 0, 0});
    Frames(30);
    EXPECT_FALSE(popup->shown) << "the bee left: the offer goes";
}

// What the player carries, as stored and as the bar shows it: six places; a seventh item is carried
// but not shown; a used item's icon leaves and the ones after it move up.
TEST_F(WorldItems, TheInventoryBarShowsSixItemsAndClosesRanksWhenOneIsUsed) {
    // Stored: seven keys, one entry lost (-1), and key 7 twice.
    std::vector<std::pair<std::string, int>> prefs = {{"inv", 9}};
    const int ids[9] = {7, 3, -1, 7, 4, 5, 6, 8, 9};
    for (int i = 0; i < 9; ++i) {
        prefs.push_back({"inv:i:" + std::to_string(i), ids[i]});
        prefs.push_back({"inv:s:" + std::to_string(i), 1});
    }
    Begin(prefs);
    Inventory* inv = Inventory::instance;
    ASSERT_EQ(inv->items().size(), 8u) << "the lost entry is dropped";
    UIInventory* bar = Bar();
    EXPECT_EQ(bar->count, 6) << "six places";
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(bar->items[std::size_t(i)].orderId, i);
        EXPECT_EQ(bar->items[std::size_t(i)].state, UIInventoryItemState::Idle);
        EXPECT_FLOAT_EQ(bar->items[std::size_t(i)].position.x, 100.0f * float(i));
        EXPECT_FLOAT_EQ(bar->items[std::size_t(i)].scale, 0.75f);
    }
    EXPECT_TRUE(inv->ContainsItem(9)) << "carried though not on the bar";

    // The second 7 stays; the icons after the first one move one place left.
    ASSERT_TRUE(inv->UseGameItem(7));
    EXPECT_TRUE(inv->ContainsItem(7));
    EXPECT_EQ(store().GetInt("inv"), 7);
    EXPECT_EQ(store().GetInt("inv:i:0"), 3);
    EXPECT_EQ(store().GetInt("inv:i:1"), 7);
    EXPECT_EQ(bar->count, 5);
    EXPECT_EQ(bar->items[0].state, UIInventoryItemState::Hide);
    EXPECT_EQ(bar->items[1].state, UIInventoryItemState::MoveLeft);
    Frames(40);
    EXPECT_EQ(bar->items[0].state, UIInventoryItemState::Unused);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(bar->items[std::size_t(i)].state, UIInventoryItemState::Idle);
        EXPECT_EQ(bar->items[std::size_t(i)].orderId, i - 1);
        EXPECT_NEAR(bar->items[std::size_t(i)].position.x, 100.0f * float(i - 1), 0.01f);
    }
    EXPECT_FALSE(inv->UseGameItem(42)) << "not carried";

    // A new item takes the freed slot and flies to the end of the row.
    inv->AddGameItem(11, 0, nullptr);
    EXPECT_EQ(bar->items[0].itemId, 11);
    EXPECT_EQ(bar->items[0].state, UIInventoryItemState::Show);
    EXPECT_EQ(bar->items[0].orderId, 5);
    Frames(60);
    EXPECT_EQ(bar->items[0].state, UIInventoryItemState::Idle);
    EXPECT_NEAR(bar->items[0].position.x, 500.0f, 0.01f);
    EXPECT_NEAR(bar->items[0].position.y, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(bar->items[0].scale, 0.75f);
    inv->AddGameItem(12, 0, nullptr);
    EXPECT_EQ(bar->count, 6) << "no free place: carried, not shown";
    EXPECT_TRUE(inv->ContainsItem(12));
}

// The "+N" label of collected honey: pick-ups less than three seconds apart add up.
TEST_F(WorldItems, TheHoneyLabelAddsUpPickUpsLessThanThreeSecondsApart) {
    Begin();
    BeeReward* label = f->session->engine().scene().FindFirst<BeeReward>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->state, BeeReward::Hidden);
    label->Show(5);
    Frames(1);
    EXPECT_EQ(label->text, "+5");
    Frames(120);  // 2 s later
    label->Show(7);
    Frames(1);
    EXPECT_EQ(label->text, "+12") << "two pick-ups 2 s apart: one label with their sum";
    EXPECT_EQ(label->state, BeeReward::Rising);
    Frames(30);
    EXPECT_EQ(label->state, BeeReward::Holding);
    EXPECT_FLOAT_EQ(label->alpha, 1.0f);
    Frames(240);  // 4 s after the last
    label->Show(3);
    Frames(1);
    EXPECT_EQ(label->text, "+3") << "4 s apart: the second amount alone";
    Frames(30 + 200 + 25);  // rises, holds 3.33 s, leaves
    EXPECT_EQ(label->state, BeeReward::Hidden);
    EXPECT_FALSE(label->labelFrame->object().activeSelf());
}

}  // namespace
}  // namespace zumbra::game
