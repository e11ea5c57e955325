// The bee, its flowers and its money in a small world (tests/fixtures/content/worlds/BeeWorld.json,
// written by tools/make_worlds.py), driven through the same session as `zumbra sim`:
//
//   z 10..30   F  free, Flower_0 (small) and Flower_1     |  m5  locked, 5 money
//   z -10..10  S  start, bee, Flower_2 and Flower_3       |  h10 locked, 10 honey, Flower_4 and Flower_5
//              x -10..10                                    x 10..30
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Snapshot.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/ExchangeVault.h"
#include "game/currency/FactoryVault.h"
#include "game/flowers/Flower.h"
#include "game/honey/HexManager.h"
#include "game/currency/PriceVault.h"
#include "game/main/GameManager.h"
#include "game/core/PlayerData.h"
#include "game/world/Island.h"
#include "support/GameFixture.h"
#include "support/RecordingServices.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

// Holds one game session on the BeeWorld content and drives it frame by frame. A test has to call
// Begin before the other helpers, since f and bee are null until then. Calling it again starts
// over with a new session, which is how the loops below give each case or frame time a fresh
// world.
class BeeWorld : public ::testing::Test {
protected:
    void Begin(float dt = 1.0f / 60.0f) {
        app::SessionOptions o;
        o.dt = dt;
        // Without this the next line would build the new session while the old one still lives,
        // because make_unique runs before the assignment releases the old pointer.
        f.reset();  // one session at a time
        f = std::make_unique<GameFixture>(o, "BeeWorld");
        ASSERT_TRUE(f->Start()) << f->lastError;
        bee = Bee::instance;
        ASSERT_NE(bee, nullptr);
        f->session->Frames(2);  // triggers: the bee learns its nearby islands
    }
    // The stick keeps its value until the next call, so one Stick steers the bee through all the
    // frames that follow.
    void Stick(float x, float y) { f->session->engine().input().scriptedStick = glm::vec2(x, y); }
    void Frames(int n) { f->session->Frames(n); }
    Island* IslandAt(const char* name) {
        for (Island* i : GameManager::instance->islands)
            if (i->outer().name() == name) return i;
        // The failure is recorded but the test runs on with a null pointer, so this message names
        // the cause if the caller then trips over it.
        ADD_FAILURE() << "no island " << name;
        return nullptr;
    }
    Flower* FlowerNamed(const char* name) {
        for (Flower* fl : GameManager::instance->flowers)
            if (fl->object().name() == name) return fl;
        ADD_FAILURE() << "no flower " << name;
        return nullptr;
    }
    // Moves the bee (at rest) onto an island and lets the triggers catch up.
    void PlaceBee(glm::vec3 p, const char* island) {
        // Only x and z are taken from p; the bee keeps its own height, so the y a caller passes
        // does not matter.
        bee->object().SetPosition({p.x, bee->object().position().y, p.z});
        // The jump crosses no edge, so the island has to be set by hand to match the new position.
        bee->currentIsland = IslandAt(island);
        bee->speed = 0;
        Stick(0, 0);
        // The bee is at rest in this frame, so a flower within reach may already react before the
        // test's next line.
        Frames(1);
    }
    SettingsStore& store() { return f->session->store(); }
    float dt() const { return f->session->dt(); }

    std::unique_ptr<GameFixture> f;
    Bee* bee = nullptr;
};

// Braking takes 100 off the speed each second, so 18 is gone after 0.18 s and the expected count
// is that time in frames, rounded up: 5.4 gives 6 at 1/30, 10.8 gives 11 at 1/60 and 21.6 gives 22
// at 1/120.
TEST_F(BeeWorld, ReleasedAtFullSpeedTheBeeStopsIn018Seconds) {
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 120.0f}) {
        Begin(dt);
        Stick(0.1f, 0.0f);  // a light touch: only the direction counts
        Frames(int(1.0f / dt));
        EXPECT_FLOAT_EQ(bee->speed, 18.0f) << dt;
        Stick(0, 0);
        // Counted from the first frame that sees the released stick.
        int frames = 0;
        while (bee->speed > 0 && frames < 1000) {
            Frames(1);
            // Counts the first frame that shows less than full speed and also the one that reaches
            // 0.
            if (bee->speed < 18.0f) ++frames;
        }
        // Taking off 1e-4 keeps a quotient that float rounding leaves just above a whole number
        // from adding a frame.
        EXPECT_EQ(frames, int(std::ceil(0.18f / dt - 1e-4f))) << "dt " << dt;
    }
}

TEST_F(BeeWorld, FliesOntoAConnectedFreeIslandAndSlidesAlongALockedEdge) {
    Begin();
    Stick(0, 1);
    Frames(60);
    EXPECT_EQ(bee->currentIsland, IslandAt("Island_0_1")) << "crossed into the free island above";
    // The locked island begins at x = 10, only 2 units away, so the bee spends most of the second
    // pressed against the edge while z has to grow by more than 6.
    PlaceBee({8, 0, 14}, "Island_0_1");
    Stick(1, 1);
    Frames(60);
    const glm::vec3 p = bee->object().position();
    EXPECT_FLOAT_EQ(p.x, 10.0f) << "held at the locked neighbour's edge";
    EXPECT_GT(p.z, 20.0f) << "slid along the edge instead of stopping";
    EXPECT_TRUE(IslandAt("Island_1_1")->flashLock) << "the locked neighbour flashes";
    // Flashing and buying are separate: the edge flashes on contact, but an island is only offered
    // for unlocking when the bee carries some of its currency, here money.
    EXPECT_EQ(bee->islandToUnlock, nullptr) << "no money: it cannot be bought";
    EXPECT_FLOAT_EQ(p.y, 2.0f) << "the height never changes";
}

// The two distances straddle the reach of 5 units. The bee stands at a lower z than the flower, so
// the flower lies straight along +z and the expected angle is -90.
TEST_F(BeeWorld, FlowersWithinFiveUnitsAreEatenOnlyAtRest) {
    struct Case {
        float distance;
        bool eaten;
    } cases[] = {{4.9f, true}, {5.1f, false}};
    for (const auto& c : cases) {
        Begin();
        Flower* target = FlowerNamed("Flower_0");  // (-4, 23) on the free island; Flower_1 is 8 away
        const glm::vec3 fp = target->object().position();
        PlaceBee(fp - glm::vec3(0, 0, c.distance), "Island_0_1");
        Frames(2);
        EXPECT_EQ(bee->isEating, c.eaten) << c.distance;
        EXPECT_EQ(target->isEatingByPlayer, c.eaten) << c.distance;
        if (c.eaten) {
            EXPECT_NEAR(bee->targetAngle, -90.0f, 0.5f) << "turned towards the flower (+z)";
        }
    }
    // A moving bee does not eat; it starts once it has come to rest.
    Begin();
    Flower* target = FlowerNamed("Flower_0");
    PlaceBee(target->object().position() - glm::vec3(3, 0, 0), "Island_0_1");
    // The flower is 3 units away and the bee was just at rest, so eating may have begun; a single
    // moving frame has to leave both flags false.
    Stick(0, -1);
    Frames(1);
    EXPECT_GT(bee->speed, 0.0f);
    EXPECT_FALSE(bee->isEating);
    EXPECT_FALSE(target->isEatingByPlayer);
    Stick(0, 0);
    // After one frame of acceleration the bee is still slow, so three frames are enough to stop
    // and start eating.
    Frames(3);
    EXPECT_EQ(bee->speed, 0.0f);
    EXPECT_TRUE(bee->isEating);
}

// Follows honey from the flower to the bee: eating drops hexes on the ground, the magnet pulls
// them in after a delay, and their values then reach the wallet, the stack and the store.
TEST_F(BeeWorld, AFlowersHoneyArrivesAsItsHexesAfterTheirPickUpDelay) {
    Begin();
    HexManager::instance->baseCollectRange = 40;  // wherever they land, the magnet reaches them
    Flower* small = FlowerNamed("Flower_0");      // small type: 5 honey, 2 hexes per emission, eaten in 1 s
    PlaceBee(small->object().position() - glm::vec3(0, 0, 3), "Island_0_1");
    int frames = 0;
    while (small->isReady() && frames < 200) {
        Frames(1);
        ++frames;
    }
    // PlaceBee already ran one frame beside the flower, so the count may fall short; 0.05 s allows
    // 3 frames either way.
    EXPECT_NEAR(float(frames) * dt(), 1.0f, 0.05f);
    // Has to stop the test on failure, since the next lines read three entries by index.
    ASSERT_EQ(HexManager::instance->GetHexesCount(), 3);
    int values[3];
    for (int i = 0; i < 3; ++i) values[i] = HexManager::instance->GetHexesData()[i].value;
    // With three values, a sum of 5, a largest of 2 and a smallest of 1 leave only 2, 2 and 1, in
    // any order.
    EXPECT_EQ(values[0] + values[1] + values[2], 5);
    EXPECT_EQ(std::max({values[0], values[1], values[2]}), 2);
    EXPECT_EQ(std::min({values[0], values[1], values[2]}), 1);

    // Not pulled for their first 2 age units, even with the bee on top of them.
    Frames(int(1.9f / dt()));
    EXPECT_EQ(HexManager::instance->GetHexesCount(), 3);
    EXPECT_EQ(bee->Carried(Currency::Honey), 0);
    Frames(int(1.1f / dt()));
    EXPECT_EQ(HexManager::instance->GetHexesCount(), 0);
    EXPECT_EQ(bee->Carried(Currency::Honey), 5);
    EXPECT_EQ(bee->honeyStack.count, 3) << "one stack hex per hex, whatever its value";
    EXPECT_EQ(store().GetInt("Honey"), 5);
    EXPECT_EQ(store().GetInt("StackSize"), 3);
    EXPECT_EQ(small->island->eattenFlowersCount, 1);
}

// The range is a base of 6.5 plus the bonus of 2 × 2.3 = 4.6, which gives 11.1. One hex lies at
// 11.0 and one at 11.2, on different axes, so a single frame shows which side of the limit each is
// on.
TEST_F(BeeWorld, HexesArePulledWithinTheUpgradedMagnetRangeOnly) {
    Begin();
    PlaceBee({-9, 0, -9}, "Island_0_0");  // a corner, so both hexes lie on the island
    PlayerData::instance->honeyMagnetLevel = 2;
    // The bonus is set by hand next to the level, as no upgrade is bought here that could work it
    // out.
    PlayerData::instance->bonusCollectRange = 2 * 2.3f;
    EXPECT_NEAR(HexManager::instance->CollectRange(), 11.1f, 1e-4f);
    const glm::vec3 b = bee->object().position();
    HexManager& m = *HexManager::instance;
    m.Add(2, b, 1, bee->currentIsland);
    // Add chooses its own landing spots, so both hexes are moved to exact distances. From the
    // corner at (-9, -9) they end up at x = 2 and z = 2.2, well inside the island.
    m.data[0].position = {b.x + 11.0f, 0.9f, b.z};
    m.data[1].position = {b.x, 0.9f, b.z + 11.2f};
    for (int i = 0; i < 2; ++i) {
        m.data[std::size_t(i)].velocity = glm::vec3(0);
        // At rest and far beyond the pick-up delay of 2, a hex can be moved by the magnet alone.
        m.data[std::size_t(i)].age = 27.0f;
    }
    Frames(1);
    // One frame must bring it more than 0.79 closer, which is over 47 units a second.
    EXPECT_LT(m.data[0].position.x, b.x + 11.0f - 0.79f) << "inside 11.1: pulled";
    EXPECT_FLOAT_EQ(m.data[1].position.z, b.z + 11.2f) << "outside: lies still";
}

// A payment changes the stored and real values in one step at its start, while the labels and the
// stack follow tick by tick. The test checks the state just after the start and again once both
// vaults are idle.
TEST_F(BeeWorld, PayingAnIslandSavesAtTheStartShrinksTheStackAndEndsAtThePrice) {
    Begin();
    for (int i = 0; i < 60; ++i) bee->AddHoney(2);
    // Sixty pick-ups give 120 honey but only 51 stack hexes, so the stack stops growing before the
    // honey does. The share removed later is worked out from this lower count.
    EXPECT_EQ(bee->honeyStack.count, 51);
    EXPECT_EQ(bee->Carried(Currency::Honey), 120);
    Island* h10 = IslandAt("Island_1_0");
    ASSERT_TRUE(h10->locked);
    ASSERT_EQ(h10->price, 10);
    // The last two numbers match the island's centre, x = 20 and z = 0.
    const std::string key = "w90:20:0";

    PlaceBee({8, 0, 0}, "Island_0_0");
    Stick(1, 0);
    Frames(40);
    EXPECT_FLOAT_EQ(bee->object().position().x, 10.0f) << "held at the edge";
    EXPECT_EQ(bee->islandToUnlock, h10);
    // A key that does not exist yet proves more than a stored 0 would: no payment has been started
    // at all.
    EXPECT_FALSE(store().HasKey(key)) << "nothing paid while moving";
    Stick(0, 0);
    int frames = 0;
    // Braking takes about 11 frames, so the limit of 60 only matters when the payment fails to
    // start.
    while (!h10->vault->IsBusy() && frames < 60) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(h10->vault->IsBusy()) << "the payment starts as the bee comes to rest";
    EXPECT_EQ(bee->speed, 0.0f);
    // Saved at its start: both ends' stored values are final before any tick shows.
    EXPECT_EQ(store().GetInt(key), 10);
    EXPECT_EQ(store().GetInt("Honey"), 110);
    EXPECT_EQ(h10->vault->realValue, 10);
    // The label still climbs towards the real value, so reading it here would give too small an
    // amount.
    EXPECT_LT(h10->vault->labelValue, 10);
    EXPECT_FALSE(bee->canInteract()) << "busy while transferring";
    // Payer and receiver each have their own busy state, and the checks below need both to be
    // finished. The frame count carries on from the loop above.
    while ((h10->vault->IsBusy() || bee->vault->IsBusy()) && frames < 300) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(h10->vault->labelValue, 10) << "the label ends at the price";
    EXPECT_TRUE(h10->vault->isPaid);
    EXPECT_EQ(bee->vault->honey.labelValue, 110);
    // The share is 4.25, so 4 hexes go and 51 - 4 = 47 remain.
    EXPECT_EQ(bee->honeyStack.count, 47) << "10 of 120 honey take trunc(10 × 51 / 120) = 4 stack hexes";
    EXPECT_EQ(store().GetInt("StackSize"), 47);
    EXPECT_FALSE(h10->locked);
    EXPECT_EQ(PlayerData::instance->totalUnlockedIslands, 1);

    // Bought but still rising: it cannot be entered yet.
    EXPECT_FALSE(h10->ready);
    Stick(1, 0);
    // The stick stays pressed from here on, so the bee enters by itself as soon as the island is
    // ready.
    Frames(3);
    EXPECT_EQ(bee->currentIsland, IslandAt("Island_0_0"));
    Frames(60);
    EXPECT_TRUE(h10->ready);
    EXPECT_EQ(bee->currentIsland, h10);
}

// The bee has 3 honey for a price of 10, so this is a part payment. Half a second of pressing
// covers the 1 unit to the edge at any of the frame times, and 0.3 s of release covers the 0.18 s
// of braking and the start of the payment.
TEST_F(BeeWorld, PressingIntoAnAffordableIslandPaysOnceTheBeeRestsWhateverTheFrameTime) {
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 90.0f, 1.0f / 120.0f, 1.0f / 144.0f}) {
        Begin(dt);
        bee->vault->honey.Set(3);
        PlaceBee({9, 0, 4}, "Island_0_0");
        Stick(1, 0);
        Frames(int(0.5f / dt));
        Stick(0, 0);
        Frames(int(0.3f / dt));
        EXPECT_EQ(bee->speed, 0.0f) << dt;
        // At this moment the transfer may be running or already over, so either is accepted; the
        // stored amount below is the same in both cases.
        EXPECT_TRUE(IslandAt("Island_1_0")->vault->IsBusy() || IslandAt("Island_1_0")->vault->realValue == 3)
            << dt;
        EXPECT_EQ(store().GetInt("w90:20:0"), 3) << "paid what the bee had, at dt " << dt;
    }
}

// Sets the honey and the stack apart on purpose, 3 against 10, a mismatch that removing one hex
// per tick could not clear.
TEST_F(BeeWorld, PayingOutAllTheHoneyEmptiesAStackTallerThanTheHoneyItShows) {
    Begin();
    bee->vault->honey.Set(3);
    bee->honeyStack.Set(10);
    PlaceBee({9, 0, 4}, "Island_0_0");
    Stick(1, 0);
    Frames(30);
    Stick(0, 0);
    Frames(120);
    EXPECT_EQ(IslandAt("Island_1_0")->vault->realValue, 3);
    EXPECT_FALSE(bee->vault->IsBusy());
    EXPECT_EQ(bee->honeyStack.count, 0) << "three ticks, ten stack hexes: the rest go when it ends";
    // Removals still owed would be taken from the next pick-up, so the counter has to be back at 0
    // before AddHoney.
    EXPECT_EQ(bee->vault->removingFromHoneyStack, 0);
    bee->AddHoney(1);
    EXPECT_EQ(bee->honeyStack.count, 1) << "and a later pick-up is not eaten by old removals";
}

TEST_F(BeeWorld, APartialPaymentReportsItsShareAndTheLabelShowsPaidOverPrice) {
    Begin();
    SceneObject* sign = f->session->engine().scene().CreateObject("Sign");
    auto* label = f->session->engine().scene().CreateObject("Label", sign)->AddBehaviour<CurrencyLabel>();
    // No share can be -1, so a later 0.4 proves that the callback ran. Both variables are captured
    // by reference and therefore declared before price, which is destroyed first.
    float share = -1;
    bool paid = false;
    PriceVault price(
        Currency::Money, 100, 0, sign, [&] { paid = true; }, [&](float s) { share = s; }, label, 0,
        "test:price");
    EXPECT_EQ(label->text, "100<sprite index=2>");
    bee->vault->money.Set(40);
    ASSERT_TRUE(price.StartPayment());
    EXPECT_FALSE(price.StartPayment()) << "refused while a payment runs";
    // The full 40 is stored at once, though the label needs many frames to get there.
    EXPECT_EQ(store().GetInt("test:price"), 40);
    Frames(150);
    // 40 of 100 gives 0.4; the price is not reached, so the paid callback stays silent.
    EXPECT_FLOAT_EQ(share, 0.4f);
    EXPECT_FALSE(paid);
    EXPECT_EQ(label->text, "40/100<sprite index=2>");
    EXPECT_EQ(bee->Carried(Currency::Money), 0);
    EXPECT_FALSE(price.StartPayment()) << "nothing left to pay with";
}

// The result is honey × ratioTo / ratioFrom, rounded up: 25 at 10:1 is 2.5 and gives 3, while 5 at
// 1:5 gives 25, 1000 at 10:1 gives 100 and 3 at 2:2 gives 3.
TEST_F(BeeWorld, ExchangesRoundUpAndTheLabelCountsExactlyWhatMoved) {
    struct Case {
        int ratioFrom, ratioTo, honey, money;
    } cases[] = {{10, 1, 25, 3}, {1, 5, 5, 25}, {10, 1, 1000, 100}, {2, 2, 3, 3}};
    for (const auto& c : cases) {
        Begin();
        SceneObject* hive = f->session->engine().scene().CreateObject("Hive");
        hive->SetPosition(bee->object().position() + glm::vec3(4, 0, 0));
        auto* label = f->session->engine().scene().CreateObject("Label", hive)->AddBehaviour<CurrencyLabel>();
        // Lives inside the loop body, so it is gone before the next Begin tears down the session
        // that owns its hive and label.
        ExchangeVault ex(Currency::Honey, Currency::Money, c.ratioFrom, c.ratioTo, hive, label, 110.25f);
        bee->vault->honey.Set(c.honey);
        ex.FrameUpdate(false);
        ASSERT_TRUE(bee->vault->IsBusy());
        EXPECT_EQ(store().GetFloat("MoneyFloat"), float(c.money)) << "the bee's money is final at the start";
        EXPECT_EQ(bee->Carried(Currency::Honey), 0);
        int frames = 0;
        while (bee->vault->IsBusy() && frames < 300) {
            Frames(1);
            // The exchange is advanced by hand after each frame, in step with the bee's vault.
            ex.FrameUpdate(false);
            ++frames;
        }
        const auto text = "+" + std::to_string(c.money) + "<sprite index=2>";
        EXPECT_EQ(label->text, text) << c.honey << " at " << c.ratioFrom << ":" << c.ratioTo;
        EXPECT_EQ(bee->vault->money.labelValue, c.money);
        EXPECT_EQ(bee->Carried(Currency::Money), c.money);
        // The label keeps "+N" for 3 s, then shows the rate again.
        for (int i = 0; i < int(3.1f / dt()); ++i) {
            Frames(1);
            ex.FrameUpdate(false);
        }
        EXPECT_EQ(label->text, std::to_string(c.ratioFrom) +
                                   "<sprite index=0> = " + std::to_string(c.ratioTo) + "<sprite index=2>");
    }
}

TEST_F(BeeWorld, ACollectionWhileTheBeeIsBusyWaitsForALaterFrame) {
    Begin();
    SceneObject* chest = f->session->engine().scene().CreateObject("Chest");
    chest->SetPosition(bee->object().position() + glm::vec3(3, 0, 0));
    FactoryVault box(Currency::Diamonds, 7, chest, nullptr, 110.25f, "");
    // The bee is busy paying a price first.
    SceneObject* sign = f->session->engine().scene().CreateObject("Sign");
    // Gives the wallet a running payment, since the bee's vault takes part in one transfer at a
    // time.
    PriceVault price(Currency::Money, 100, 0, sign, nullptr, nullptr, nullptr, 0, "");
    bee->vault->money.Set(20);
    ASSERT_TRUE(price.StartPayment());
    box.FrameUpdate(false);
    EXPECT_EQ(box.realValue, 7) << "refused: the wallet is busy";
    int frames = 0;
    while (box.realValue > 0 && frames < 400) {
        Frames(1);
        // The box is offered again in each frame; a refusal loses nothing, so the 7 diamonds go
        // over once the wallet is free.
        box.FrameUpdate(false);
        ++frames;
    }
    EXPECT_EQ(box.realValue, 0);
    EXPECT_EQ(bee->Carried(Currency::Diamonds), 7);
    EXPECT_GT(frames, 20) << "taken only after the payment finished";
    // The box is empty as soon as the transfer starts, while the bee's label still counts up, so a
    // second wait is needed.
    while (bee->vault->IsBusy() && frames < 800) {
        Frames(1);
        box.FrameUpdate(false);
        ++frames;
    }
    EXPECT_EQ(bee->vault->diamonds.labelValue, 7);
    EXPECT_TRUE(box.AddAnimated(5));
    EXPECT_FALSE(box.AddAnimated(5)) << "refused while filling";
}

TEST_F(BeeWorld, TheFourthFlowerEatenUpByThePlayerAsksForAnInterstitial) {
    Begin();
    auto services = std::make_shared<testing::RecordingServices>();
    GameContext::Get().SetServices(services);
    // A reference, so each later check reads the current count and not a copy from this point.
    const int& asked = services->interstitials;
    // Starting at 2 puts the player's next flower at 3, one short of the request, and the one
    // after at 4.
    store().SetInt("InterstitialFlowerCounter", 2);
    // Eaten up by someone else (a helper bee): does not count.
    Flower* other = FlowerNamed("Flower_3");
    while (other->isReady()) {
        other->Eat(false, false, 5.0f);
        Frames(1);
    }
    EXPECT_EQ(store().GetInt("InterstitialFlowerCounter"), 2);
    Flower* small = FlowerNamed("Flower_0");
    PlaceBee(small->object().position() - glm::vec3(0, 0, 3), "Island_0_1");
    Frames(int(1.1f / dt()));
    EXPECT_FALSE(small->isReady());
    EXPECT_EQ(store().GetInt("InterstitialFlowerCounter"), 3);
    EXPECT_EQ(asked, 0);
    // Restored, eaten again: the 4th.
    small->Restore();
    // The bee has not moved and is still 3 units away, so it eats again without input. The flower
    // has to last beyond 1.1 s after Restore and be gone by 1.7 s, which fits its 1 s of eating
    // only if nothing is left over from the first time.
    Frames(int(0.6f / dt()));
    ASSERT_TRUE(small->isReady());
    Frames(int(0.5f / dt()));
    EXPECT_TRUE(small->isReady()) << "restored with fresh counters: it takes its full time again";
    Frames(int(0.6f / dt()));
    EXPECT_FALSE(small->isReady());
    EXPECT_EQ(store().GetInt("InterstitialFlowerCounter"), 4);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(services->lastPlacement, "DefaultInterstitial");
}

// Thirty frames with the stick pressed must give one message, not thirty, and leave the position
// exactly equal.
TEST_F(BeeWorld, ABeeWithNoIslandLogsOnceAndStaysPut) {
    Begin();
    bee->currentIsland = nullptr;
    const glm::vec3 before = bee->object().position();
    Stick(1, 0);
    ::testing::internal::CaptureStderr();
    Frames(30);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(bee->object().position(), before);
    EXPECT_EQ(bee->speed, 0.0f);
    // Counts each occurrence of the message by searching on from one character after the last
    // match.
    std::size_t lines = 0;
    for (std::size_t at = err.find("no island under the bee"); at != std::string::npos;
         at = err.find("no island under the bee", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << err;
}

TEST_F(BeeWorld, TheSimSnapshotReportsBeeFlowersHexesAndVaults) {
    Begin();
    // Set changes the real and the label value together, so the snapshot can expect 30 in both
    // without running a frame.
    bee->vault->honey.Set(30);
    const auto s = nlohmann::json::parse(app::SnapshotJson(*f->session));
    EXPECT_EQ(s["bee"]["honey"], 30);
    EXPECT_EQ(s["bee"]["currentIsland"], "Island_0_0");
    EXPECT_TRUE(s["bee"]["canInteract"].get<bool>());
    EXPECT_EQ(s["hexes"], 0);
    ASSERT_EQ(s["flowers"].size(), 6u);
    // Entries are found by name, so their order does not matter. A missing entry leaves the flag
    // false, and the dump then shows what was there.
    bool flower0 = false;
    for (const auto& fl : s["flowers"])
        if (fl["name"] == "Flower_0")
            flower0 = fl["state"] == "Ready" && fl["petals"] == 5 && fl["island"] == "Island_0_1" &&
                      fl["totalHoney"] == 5 && fl["honeyEmitted"] == 0;
    EXPECT_TRUE(flower0) << s["flowers"].dump();
    bool beeHoney = false, islandVault = false;
    for (const auto& v : s["vaults"]) {
        // The bee owns a vault for each currency, so the owner alone would not pick out the honey.
        if (v["owner"] == "Bee" && v["currency"] == "Honey")
            beeHoney = v["realValue"] == 30 && v["labelValue"] == 30;
        if (v["owner"] == "Island_1_1")
            islandVault = v["currency"] == "Money" && v["realValue"] == 0 && v["busy"] == false;
    }
    EXPECT_TRUE(beeHoney) << s["vaults"].dump();
    EXPECT_TRUE(islandVault) << s["vaults"].dump();
}

}  // namespace
}  // namespace zumbra::game
