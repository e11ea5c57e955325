// Island geometry and rules on hand-built objects: contacts, the key-locked edge, price labels,
// balance overrides and the interactive-object rings.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Graphic.h"
#include "game/bee/Bee.h"
#include "game/currency/CurrencyLabel.h"
#include "game/currency/PriceVault.h"
#include "game/core/WorldBalance.h"
#include "game/world/Bridge.h"
#include "game/world/BuySign.h"
#include "game/world/InteractiveObject.h"
#include "game/world/Island.h"
#include "game/world/IslandsInitializer.h"
#include "game/world/TaskSign.h"
#include "game/world/UnlockableIsland.h"
#include "support/RecordingServices.h"

namespace zumbra::game {
namespace {

// Turns ground corners into the centre and half extents that Bounds holds. Box(20, 6, 40, 14)
// gives centre (30, 0, 10) and half extents (10, 6, 4), so every box spans the same heights and
// only x and z decide contact.
Bounds Box(float minX, float minZ, float maxX, float maxZ) {
    return {{(minX + maxX) / 2, 0, (minZ + maxZ) / 2}, {(maxX - minX) / 2, 6, (maxZ - minZ) / 2}};
}

// Two boxes connect when they touch along a stretch of edge with some length. The half-way case
// shares z 10 to 20, while a corner shares a single point. The two gap cases place the tolerance
// between 0.009 and 0.02.
TEST(IslandContacts, SharedEdgesConnectCornersDoNot) {
    const Bounds a = Box(0, 0, 20, 20);
    struct Case {
        const char* what;
        Bounds b;
        bool connected;
    } cases[] = {
        {"right neighbour", Box(20, 0, 40, 20), true},
        {"upper neighbour", Box(0, 20, 20, 40), true},
        {"corner only", Box(20, 20, 40, 40), false},
        {"corner only, below left", Box(-20, -20, 0, 0), false},
        {"gap under the tolerance", Box(20.009f, 0, 40, 20), true},
        {"gap over the tolerance", Box(20.02f, 0, 40, 20), false},
        {"narrow bridge on part of the edge", Box(20, 6, 40, 14), true},
        {"half-way along the edge", Box(20, 10, 40, 30), true},
        {"far away", Box(60, 0, 80, 20), false},
    };
    // Both argument orders are tried because contact must not depend on which island is asked
    // first.
    for (const Case& c : cases) {
        EXPECT_EQ(IslandsInitializer::Connected(a, c.b), c.connected) << c.what;
        EXPECT_EQ(IslandsInitializer::Connected(c.b, a), c.connected) << c.what << " (reversed)";
    }
}

// Builds one island by hand: the outer object carries the collider and the price data, and its
// child "Island" receives the behaviour under test from Make. Nothing calls Init here, so each
// test can still change the position, price or bridge id before it does.
class OneIsland : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the global Prefs at this test's own store, through which the video test reads its
        // flag back.
        Prefs::Set(&store_);
        outer = engine.scene().CreateObject("Isle");
        // Below sea level, so an island initialised here starts locked.
        outer->SetPosition({0, -1, 0});
        auto* box = outer->AddBehaviour<Collider>();
        // Twenty units square on the ground, so with the object at the origin its edges lie at -10
        // and 10. The edge tests rely on those numbers.
        box->size = {20, 12, 20};
        outer->AddBehaviour<IslandData>()->price = 99;
        SceneObject* inner = engine.scene().CreateObject("Island", outer);
        panel = engine.scene().CreateObject("PricePanel", inner);
        label = engine.scene().CreateObject("Label", panel)->AddBehaviour<CurrencyLabel>();
    }
    template <class T>
    T* Make() {
        // The panel and label are attached before the caller runs Init. Each call adds another
        // behaviour to the same child, so tests that loop destroy the previous one first.
        auto* i = outer->FindChild("Island")->AddBehaviour<T>();
        i->pricePanel = panel;
        i->textLabel = label;
        return i;
    }
    // Members are destroyed in reverse order, so the engine and its scene go first, while the
    // contexts and the store still exist.
    SettingsStore store_;
    EngineContext run;  // a run of its own: other tests of the process may have paid an island at (0, 0)
    GameContext context;  // no world: world 0, no balance record, no bee
    Engine engine;
    SceneObject* outer = nullptr;
    SceneObject* panel = nullptr;
    CurrencyLabel* label = nullptr;
};

TEST_F(OneIsland, PriceLabelSizesBeforeAndAfterAFirstPayment) {
    struct Case {
        int price;
        // Font size with nothing paid, then with 1 paid. Going from 999 to 1000 changes only the
        // second size, from 20 to 16.
        float before, after;
    } cases[] = {{99, 36, 28}, {999, 28, 20}, {1000, 28, 16}};
    for (const Case& c : cases) {
        // Init moves the outer object up to sea level. Without this reset the second round would
        // start at height 0, count as free land and fail the locked check.
        outer->SetPosition({0, -1, 0});
        outer->Get<IslandData>()->price = c.price;
        auto* island = Make<Island>();
        island->Init();
        EXPECT_TRUE(island->locked);
        EXPECT_EQ(label->fontSize, c.before) << c.price;
        island->vault->Set(1);
        // Chooses the size again, now that the vault holds a paid share.
        island->SetupPriceLabel();
        EXPECT_EQ(label->fontSize, c.after) << c.price;
        // The next island has the same coordinates and so the same stored amount. A leftover 1
        // would make it start part paid, with the smaller font.
        island->vault->Set(0);
        engine.scene().Destroy(island);
    }
}

TEST_F(OneIsland, AKeyLockedEdgeHoldsTheBeeEightUnitsAwayAlongItsLengthOnly) {
    // At sea level the island itself is paid at once, which leaves the key lock on its edge as the
    // only thing holding the bee.
    outer->SetPosition({0, 0, 0});
    auto* island = Make<UnlockableIsland>();
    island->Init();
    IslandBlockade& b = island->islandBlockade;
    // The far edge runs from (-10, 10) along +x; inward is -z.
    EXPECT_FLOAT_EQ(b.pointA.x, -10.0f);
    // The blockade works in ground coordinates, so the y of its 2D points is the world's z.
    EXPECT_FLOAT_EQ(b.pointA.y, 10.0f);
    EXPECT_FLOAT_EQ(b.oneAB90.y, -1.0f);
    struct Case {
        // in is where the bee wants to go and out is where it may be. With the edge at z = 10 the
        // distance is 10 - z: z = 7 is 3 away and is pushed back to z = 2, which is 8 away. The
        // position along the edge is x + 10, and x is never changed.
        glm::vec3 in, out;
        bool action;
    } cases[] = {
        {{0, 2, 7}, {0, 2, 2}, true},             // 3 from the edge: back to 8
        {{0, 2, 2}, {0, 2, 2}, true},             // exactly 8: where it is held
        {{0, 2, -4}, {0, 2, -4}, true},           // 14: free, but within the key's 15
        {{0, 2, -6}, {0, 2, -6}, false},          // 16: out of reach
        {{-10.9f, 2, 9}, {-10.9f, 2, 2}, true},   // along = -0.9, still on the edge
        {{-11.5f, 2, 9}, {-11.5f, 2, 9}, false},  // along = -1.5: beside it
    };
    for (const Case& c : cases) {
        // The call also writes inActionDistance, so the flag is read after it. The cases share one
        // blockade, and a false after a true shows that the flag is cleared again.
        const glm::vec3 p = b.CalculateDistance(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-4f) << c.in.x << "," << c.in.z;
        EXPECT_NEAR(p.z, c.out.z, 1e-4f) << c.in.x << "," << c.in.z;
        EXPECT_EQ(p.y, c.out.y);
        EXPECT_EQ(b.inActionDistance, c.action) << c.in.x << "," << c.in.z;
    }
    // The same point that was pushed back to z = 2 above now stays at 7, so the lock flag alone
    // decides.
    b.locked = false;
    const glm::vec3 free = b.CalculateDistance({0, 2, 7});
    EXPECT_FLOAT_EQ(free.z, 7.0f) << "an opened edge holds nothing";
    // Half of the 20-unit edge from x = -10 gives x = 0, and the point stays on the edge at z =
    // 10.
    const glm::vec2 mid = b.GetPoint(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(mid.x, 0.0f);
    EXPECT_FLOAT_EQ(mid.y, 10.0f);
}

TEST_F(OneIsland, AuthoredAtSeaLevelItIsPaidAtOnceBelowItStartsLocked) {
    // The free island is tried first, so the second round also shows that nothing of it is left
    // behind.
    for (float y : {0.0f, -1.0f}) {
        outer->SetPosition({0, y, 0});
        auto* island = Make<Island>();
        island->Init();
        EXPECT_EQ(island->unlockedInEditor, y == 0.0f);
        EXPECT_EQ(island->locked, y != 0.0f);
        EXPECT_EQ(island->ready, y == 0.0f);
        EXPECT_EQ(outer->position().y, 0.0f) << "every island stands at sea level";
        // The first round stored the full price of 99 for these coordinates. Without clearing it
        // the island at -1 would be found already paid.
        island->vault->Set(0);
        engine.scene().Destroy(island);
    }
}

TEST(BridgeBalance, RemoteValuesOfZeroOrBelowKeepTheAuthoredOnes) {
    std::string error;
    const auto record = ParseWorldBalance(
        R"({"bridges":[{"price":50,"level":7},{"price":0,"level":9},{"price":-4,"level":-1}],"exitPrice":-10})",
        &error);
    ASSERT_TRUE(record) << error;
    struct Case {
        // Ids count from 1. Id 1 takes both remote values; id 2 has price 0 and level 9, so only
        // the level is taken; id 3 has two negative values and keeps both. Ids 4, 0 and -1 match
        // no entry and change nothing.
        int bridgeId, price, level;
    } cases[] = {{1, 50, 7}, {2, 30, 9}, {3, 30, 2}, {4, 30, 2}, {0, 30, 2}, {-1, 30, 2}};
    for (const Case& c : cases) {
        // Set again for each case because ApplyBridge writes through both references.
        int price = 30, level = 2;  // authored
        ApplyBridge(record, c.bridgeId, price, level);
        EXPECT_EQ(price, c.price) << c.bridgeId;
        EXPECT_EQ(level, c.level) << c.bridgeId;
    }
    // The remote -10 falls under the same rule, so the authored 2000 stays.
    EXPECT_EQ(EffectiveExitPrice(record, 2000), 2000);
}

// Counts the hooks the base driver calls.
class Probe : public InteractiveObject {
public:
    // One tally per hook. They already run during the frames of the setup, so tests clear those
    // they check just before the frames that matter.
    int up = 0, down = 0, max = 0, min = 0, inner = 0, anim = 0;
    void OnInteractCounterUp() override { ++up; }
    void OnInteractCounterDown() override { ++down; }
    void OnInteractCounterMax() override { ++max; }
    void OnInteractCounterMin() override { ++min; }
    void InnerUpdate() override { ++inner; }
    void UpdateInteractAnimation() override { ++anim; }
};

// A bare engine with a bee and a probe, and no world. The probe keeps its default place at the
// origin, so moving the bee is all it takes to change the distance.
class Rings : public ::testing::Test {
protected:
    void SetUp() override {
        beeObject = engine.scene().CreateObject("Bee");
        context.SetBee(beeObject->AddBehaviour<Bee>());
        probe = engine.scene().CreateObject("Thing")->AddBehaviour<Probe>();
        engine.Frame(dt);  // creations
    }
    void Distance(float d) { beeObject->SetPosition({d, 7, 0}); }  // height does not count
    GameContext context;
    Engine engine;
    SceneObject* beeObject = nullptr;
    Probe* probe = nullptr;
    const float dt = 0.1f;  // the engine's largest step
};

TEST_F(Rings, DistancesOnTheRingsAreOutside) {
    // The inner ring is at 10.5 and the outer one at 15, and a distance equal to a ring counts as
    // outside it. The cases sit on and just inside each ring, so a change between < and <= would
    // show.
    struct Case {
        float d;
        bool check, interact;
    } cases[] = {{8, true, true},
                 {10.49f, true, true},
                 {10.5f, true, false},
                 {14.9f, true, false},
                 {15, false, false}};
    for (const Case& c : cases) {
        Distance(c.d);
        engine.Frame(dt);
        EXPECT_EQ(probe->inCheckDistance, c.check) << c.d;
        EXPECT_EQ(probe->inInteractDistance, c.interact) << c.d;
    }
}

TEST_F(Rings, TheCounterRisesToOneAndCallsMaxEveryFrameThere) {
    Distance(3);
    probe->up = probe->max = probe->anim = 0;
    // At 0.1 a frame the counter goes 0.65, 0.75, 0.85, 0.95 and then stops at 1 instead of 1.05.
    // Starting between the tenths keeps rounding from moving the full frame.
    probe->interactCounter = 0.55f;
    for (int i = 0; i < 7; ++i) engine.Frame(dt);  // 1 s per sweep: full in the fifth frame
    EXPECT_FLOAT_EQ(probe->interactCounter, 1.0f);
    // The up hook runs in all seven frames, also in those where the counter is already full.
    EXPECT_EQ(probe->up, 7);
    EXPECT_EQ(probe->max, 3) << "frames 5, 6 and 7 end at 1";
    EXPECT_EQ(probe->anim, 5) << "only while it changed";
    // Outside both rings the counter falls: 0.15, 0.05, then 0 instead of -0.05. The third, fourth
    // and fifth frames end at 0, which makes three calls of the min hook.
    Distance(30);
    probe->down = probe->min = 0;
    probe->interactCounter = 0.25f;
    for (int i = 0; i < 5; ++i) engine.Frame(dt);
    EXPECT_FLOAT_EQ(probe->interactCounter, 0.0f);
    EXPECT_EQ(probe->down, 5);
    EXPECT_EQ(probe->min, 3);
}

TEST_F(Rings, DontUpdateAndGrowingFreezeTheCounter) {
    Distance(3);
    // The bee is well within reach, so only this flag can keep the counter and InnerUpdate still.
    probe->dontUpdate = true;
    probe->interactCounter = 0.0f;
    probe->inner = 0;
    engine.Frame(dt);
    EXPECT_EQ(probe->interactCounter, 0.0f);
    EXPECT_EQ(probe->inner, 0);
    probe->dontUpdate = false;
    probe->Grow();
    // Grow sets the small starting scale at once, before any frame.
    EXPECT_FLOAT_EQ(probe->object().localScale.x, 0.1f);
    // The growth ends in the fifth frame, yet that frame still does not call InnerUpdate. The
    // first call comes in the sixth, below.
    for (int i = 0; i < 5; ++i) engine.Frame(dt);  // the 0.5 s grow-in
    EXPECT_EQ(probe->interactCounter, 0.0f);
    EXPECT_EQ(probe->inner, 0) << "no InnerUpdate while growing";
    EXPECT_FALSE(probe->defaultGrow);
    EXPECT_NEAR(probe->object().localScale.x, 1.0f, 1e-4f);
    engine.Frame(dt);
    EXPECT_GT(probe->interactCounter, 0.0f);
    EXPECT_EQ(probe->inner, 1);
}

}  // namespace
}  // namespace zumbra::game

namespace zumbra::game {
namespace {

TEST_F(OneIsland, AVideoLockedBridgeHoldsItsEdgeUntilAVideoIsWatched) {
    // At sea level the bridge counts as bought, so what remains shut is the video lock alone.
    outer->SetPosition({0, 0, 0});
    auto* bridge = Make<RVBridge>();
    // Must be set before Init, because the key for the stored flag is built from it: world 0 and
    // bridge 4 give rvIsland:0:4:unlocked.
    bridge->bridgeId = 4;
    bridge->Init();
    ASSERT_TRUE(bridge->ready);
    EXPECT_TRUE(bridge->lockedRV);
    EXPECT_TRUE(bridge->lockObject) << "its padlock stands over the edge";
    // Three units from the edge at z = 10, so the bee is put back to 8 units and the popup opens
    // in the same call.
    glm::vec3 p = bridge->AvoidObstacle({0, 2, 7});
    EXPECT_FLOAT_EQ(p.z, 2.0f);
    EXPECT_TRUE(bridge->videoPopupVisible);
    // 18 units from the edge, so the position passes unchanged and the popup closes.
    EXPECT_EQ(bridge->AvoidObstacle({0, 2, -8}), glm::vec3(0, 2, -8));
    EXPECT_FALSE(bridge->videoPopupVisible) << "out of reach of the edge";

    // The context has no services yet, and the call reports that nothing was shown.
    EXPECT_FALSE(bridge->WatchVideo()) << "no video available";
    EXPECT_TRUE(bridge->lockedRV);
    auto services = std::make_shared<testing::RecordingServices>();
    context.SetServices(services);
    services->videoAvailable = true;
    services->watched = false;
    // The result tells whether a video was shown, not whether the bridge opened. Only a video
    // watched to its end clears lockedRV.
    EXPECT_TRUE(bridge->WatchVideo());
    EXPECT_TRUE(bridge->lockedRV) << "a video closed early opens nothing";
    services->watched = true;
    EXPECT_TRUE(bridge->WatchVideo());
    EXPECT_EQ(services->lastPlacement, "RV_ISLAND");
    EXPECT_FALSE(bridge->lockedRV);
    EXPECT_EQ(Prefs::Get().GetInt(bridge->rvSaveKey), 1);
    EXPECT_EQ(bridge->rvSaveKey, "rvIsland:0:4:unlocked");
    p = bridge->AvoidObstacle({0, 2, 7});
    EXPECT_FLOAT_EQ(p.z, 7.0f);
    EXPECT_FALSE(bridge->videoPopupVisible) << "an opened bridge never offers the video again";
    EXPECT_FALSE(bridge->WatchVideo());
    // Of the four calls, the first came before the services were set and the last after the bridge
    // had opened, so just two reached them.
    EXPECT_EQ(services->videos, 2) << "an opened bridge does not ask";
}

TEST(TaskSignProgress, NeverReadsOneHundredAndHidesWhenFull) {
    Engine engine;
    SceneObject* o = engine.scene().CreateObject("Sign");
    auto* text = engine.scene().CreateObject("Text", o)->AddBehaviour<Text>();
    auto* sign = o->AddBehaviour<TaskSign>();
    sign->counterText = text;
    engine.Frame(0.1f);
    EXPECT_EQ(text->text, "0%");
    // 0.35 s in frames of 0.1 s: 0.1 / 0.35 is 29%, then 57% and 86%. The fourth frame passes the
    // end, shows 99% and hides the sign.
    sign->StartLoading(0.35f);
    std::vector<std::string> shown;
    // activeSelf is tested before each frame, so the text of the frame that hides the sign is
    // still recorded. That gives four entries although six are allowed.
    for (int i = 0; i < 6 && o->activeSelf(); ++i) {
        engine.Frame(0.1f);
        shown.push_back(text->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"29%", "57%", "86%", "99%"}));
    EXPECT_FALSE(o->activeSelf());
}

TEST(BuySignPrice, PaysIntoItsVaultAndGrowsWithTheCounter) {
    Engine engine;
    SceneObject* o = engine.scene().CreateObject("BuySign");
    auto* sign = o->AddBehaviour<BuySign>();
    // Set before Init, which creates the vault with this price.
    sign->price = 45;
    int paid = 0;
    sign->onPaid = [&] { ++paid; };
    sign->Init(nullptr, "test:buysign", InteractiveObject::INTERACT_DISTANCE_SQUARED);
    ASSERT_TRUE(sign->vault);
    EXPECT_EQ(sign->vault->price, 45);
    EXPECT_EQ(sign->vault->type, Currency::Money);
    // A full counter enlarges the sign by a fifth. The hook is called directly, so no frame has to
    // run.
    sign->UpdateInteractAnimation(1.0f);
    EXPECT_FLOAT_EQ(o->localScale.x, 1.2f);
    // Reports the payment as finished without moving any money, so only the passing on to onPaid
    // is tested.
    sign->vault->OnPaid();
    EXPECT_EQ(paid, 1);
}

}  // namespace
}  // namespace zumbra::game
