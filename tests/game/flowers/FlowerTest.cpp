// A flower's honey and petals, eaten frame by frame: whatever the frame times, it releases exactly
// its total honey, in the batches its economy says.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/constants.hpp>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/render/Mesh.h"
#include "engine/storage/SettingsStore.h"
#include "game/flowers/Flower.h"
#include "game/flowers/FlowerMeshSet.h"
#include "game/flowers/FlowersManager.h"
#include "game/honey/HexManager.h"
#include "game/core/BgrUpdateManager.h"
#include "game/main/GameManager.h"
#include "game/world/Island.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

// Calls a function in every FrameUpdate.
class Driver : public Behaviour {
public:
    // May be empty. A test sets it after building its flower and can clear it again between runs.
    std::function<void()> step;
    void FrameUpdate() override {
        if (step) step();
    }
};

// One flower on one island in a bare engine, with a hex manager and a background-update manager.
class FlowerBench : public ::testing::Test {
protected:
    // The store is set before the managers are created, so whatever they read or write in the
    // settings stays in this test.
    void SetUp() override {
        Prefs::Set(&store);
        manager = engine.scene().CreateObject("Manager")->AddBehaviour<FlowersManager>();
        driver = engine.scene().CreateObject("Driver")->AddBehaviour<Driver>();
        hexes = std::make_unique<HexManager>();
        bgr = std::make_unique<BgrUpdateManager>();
        // The context gets plain pointers; the fixture keeps the hex and background-update
        // managers alive, and the flowers manager sits in the scene.
        context.flowersManager = manager;
        context.hexManager = hexes.get();
        context.bgrUpdateManager = bgr.get();
    }
    // A new island with one new flower on it.
    void Start(FlowerEconomy e, int petals, float baseEat, float baseHex) {
        // Can be called repeatedly in one test: island and flower then point to the new pair,
        // while the earlier objects stay in the scene.
        island = engine.scene().CreateObject("Island")->AddBehaviour<Island>();
        flower = engine.scene().CreateObject("Flower", &island->object())->AddBehaviour<Flower>();
        flower->object().SetPosition({2, 0, 3});
        // Hexes left from an earlier run would otherwise be counted for the new flower.
        hexes->pointsCount = 0;
        // Petal count, economy and base times have to be in place before manager->Init(), and that
        // has to run before flower->Init(), since the flower works from the timings and meshes
        // prepared there.
        manager->smallFlower.petalsCount = petals;
        manager->smallFlower.economy = e;
        manager->baseEatTime = baseEat;
        manager->baseHexInterval = baseHex;
        manager->Init();
        flower->Init(island);
        // Entered in the island's list by hand, as no world loading does it here.
        island->flowers.push_back(flower);
    }

    SettingsStore store;
    EngineContext run;    // a run of its own, on that store
    GameContext context;  // the bench's world: its managers and nothing else
    Engine engine;
    // These four point to behaviours in the scene and are not owned here. Island and flower stay
    // null until Start() is called.
    FlowersManager* manager = nullptr;
    Island* island = nullptr;
    Flower* flower = nullptr;
    Driver* driver = nullptr;
    // The two managers that are not scene behaviours, so the fixture owns them.
    std::unique_ptr<HexManager> hexes;
    std::unique_ptr<BgrUpdateManager> bgr;
};

// Sets what the honey tests vary and leaves the revive multiplier at its default.
FlowerEconomy Economy(int totalHoney, int hexesPerEmit, float eatMultiplier = 1.0f) {
    FlowerEconomy e;
    e.totalHoney = totalHoney;
    e.hexesPerEmit = hexesPerEmit;
    e.eatTimeMultiplier = eatMultiplier;
    return e;
}

TEST_F(FlowerBench, ReleasesExactlyItsHoneyWhateverTheFrameTimes) {
    // The cases cover both orders of the two timers. In the first the flower is gone after 1 s,
    // before its 2 s hex interval ends; in the fifth the interval is 0.05 s, so a frame of 0.1 s
    // spans two of them. Totals such as 7 in batches of 3 do not divide evenly, and the remainder
    // must still come out.
    struct Case {
        int total, perEmit;
        float baseEat, baseHex, multiplier;
    } cases[] = {{5, 2, 1, 2, 1},     {10, 2, 3, 2, 1},   {40, 4, 3, 0.25f, 1},  {240, 3, 3, 0.3f, 1.6f},
                 {7, 3, 1, 0.05f, 1}, {1, 2, 2, 0.5f, 1}, {400, 4, 20, 0.1f, 1}, {130, 7, 8, 0.5f, 2.35f}};
    const float frameTimes[] = {1.0f / 30, 1.0f / 60, 1.0f / 144, 0.1f, 0.0173f};
    for (const auto& c : cases) {
        for (float dt : frameTimes) {
            Start(Economy(c.total, c.perEmit), 6, c.baseEat, c.baseHex);
            int released = 0, frames = 0, inHexes = 0;
            driver->step = [&] {
                // Eat() returns the honey released by this call. It can also return a value that
                // is not an amount, so just positive results are summed.
                const int r = flower->Eat(false, true, c.multiplier);
                if (r > 0) released += r;
                // Collected at once, so the 200 slots never fill.
                for (int i = 0; i < hexes->GetHexesCount(); ++i) inHexes += hexes->GetHexesData()[i].value;
                // Emptied after counting, or the same hexes would be added again in the next
                // frame.
                hexes->pointsCount = 0;
            };
            // The frame limit ends the loop if a flower never finishes. At the shortest frame time
            // it still allows about 694 s, far more than the longest base eating time of 20 s.
            while (flower->isReady() && frames < 100000) {
                engine.Frame(dt);
                ++frames;
            }
            // The function refers to counters that live for one pass of the loop, so it must be
            // gone before the next pass runs a frame.
            driver->step = nullptr;
            const auto label = ::testing::Message() << c.total << "/" << c.perEmit << " dt " << dt;
            // Three separate tallies have to agree: what Eat() returned, what the flower recorded,
            // and the sum of the values in the hexes.
            EXPECT_EQ(released, c.total) << label;
            EXPECT_EQ(flower->honeyEmitted, c.total) << label;
            EXPECT_EQ(inHexes, c.total) << label << " (the hexes carry it all)";
            EXPECT_EQ(flower->state, FlowerState::Minimize) << label;
        }
    }
}

TEST_F(FlowerBench, ASmallFlowerFinishedBeforeItsHexIntervalThrowsTwoHexesOfTwoAndOneOfOne) {
    // Eating takes 1 s and the hex interval is 2 s, so no interval ever completes and all 5 honey
    // is thrown at the end, as 2 + 2 + 1.
    Start(Economy(5, 2), 5, 1.0f, 2.0f);
    driver->step = [&] { flower->Eat(false, true, 1.0f); };
    // 59 frames are about 0.98 s, just short of the eating time.
    for (int i = 0; i < 59; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(hexes->GetHexesCount(), 0) << "nothing before it is eaten up";
    while (flower->isReady()) engine.Frame(1.0f / 60);
    ASSERT_EQ(hexes->GetHexesCount(), 3);
    std::vector<int> values;
    for (int i = 0; i < 3; ++i) values.push_back(hexes->GetHexesData()[i].value);
    EXPECT_EQ(values, (std::vector<int>{2, 2, 1}));
    for (int i = 0; i < 3; ++i) {
        const HexData& h = hexes->GetHexesData()[i];
        EXPECT_NEAR(h.position.y, 7.0f, 1.01f) << "thrown from 7 above the flower";
        EXPECT_EQ(h.island, island);
        // A new hex starts with its age at the full life time, not at zero.
        EXPECT_FLOAT_EQ(h.age, HexManager::LIFE_TIME);
    }
}

TEST_F(FlowerBench, PetalsDropOnePerIntervalAndTheLastWhenEatenUp) {
    // The hex interval of 100 s keeps regular honey batches out of the way.
    Start(Economy(10, 2), 5, 5.0f, 100.0f);  // 5 petals over 5 s
    const FlowerMeshSet& set = *manager->smallFlower.meshSet;
    std::vector<float> drops;
    int before = 0;
    float t = 0;
    driver->step = [&] { flower->Eat(false, false, 1.0f); };
    while (flower->isReady() || t < 5.2f) {
        engine.Frame(0.01f);
        t += 0.01f;
        // Falling petals may be in either renderer, so both are counted.
        const int now = set.rendererA->petalsCount + set.rendererB->petalsCount;
        // A rise means a petal has just dropped. The sum also sinks when fallen petals die, which
        // is why the previous value is updated every frame and not just on a drop.
        if (now > before) drops.push_back(t);
        before = now;
        // Gives up at 6 s, in case the flower is never eaten up.
        if (t > 6) break;
    }
    ASSERT_EQ(drops.size(), 5u);
    // The interval is 5 s / 5 petals = 1 s, with the first petal dropping at once. The last does
    // not fall at 4 s but is held back until the flower is finished at 5 s.
    const float expected[] = {0.0f, 1.0f, 2.0f, 3.0f, 5.0f};
    // The tolerance is two frames of 0.01 s plus a little for rounding.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(drops[std::size_t(i)], expected[i], 0.021f) << "petal " << i;
    EXPECT_EQ(flower->ShownPetals(), 0);
}

TEST_F(FlowerBench, ShrinksWaitsAwayFromTheBeeAndRegrows) {
    FlowerEconomy e = Economy(5, 2);
    // With a multiplier of 1 the revive time is the plain base of 230 s, which is checked below.
    e.reviveTimeMultiplier = 1.0f;
    Start(e, 5, 0.5f, 2.0f);
    bool eatenUp = false;
    driver->step = [&] {
        // Eating stops for good once the flower is finished, otherwise the regrown flower would be
        // eaten again. The background updates go on in every frame, as the flower needs them to
        // shrink, wait and regrow.
        if (!eatenUp) eatenUp = flower->Eat(false, false, 1.0f) >= 0 && !flower->isReady();
        bgr->FrameUpdate();
    };
    while (flower->isReady()) engine.Frame(1.0f / 60);
    EXPECT_EQ(island->eattenFlowersCount, 1);
    EXPECT_FLOAT_EQ(flower->reviveCounter, 230.0f);
    // Shortens the wait from 230 s to 1 s, so that the distance rule can be tested within a few
    // hundred frames.
    flower->reviveCounter = 1.0f;
    flower->beeDistanceSqared = 10.0f;  // a bee stands next to it
    // 5 s is well beyond the remaining 1 s, so the bee alone is what holds the flower back.
    for (int i = 0; i < 300; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(flower->state, FlowerState::Wait) << "never regrows while the bee is within 8 units";
    // While it waits the flower stands at 0.3 of its size.
    EXPECT_NEAR(flower->object().localScale.x, 0.3f, 1e-4f);
    // The distance is squared: 8 units are 64, so 10 was inside the limit and 65 is just outside.
    flower->beeDistanceSqared = 65.0f;
    for (int i = 0; i < 90; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(flower->state, FlowerState::Grow);
    for (int i = 0; i < 40; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(flower->state, FlowerState::Ready);
    EXPECT_FLOAT_EQ(flower->object().localScale.x, 1.0f);
    // Regrowing undoes everything the eating changed: the island's count of eaten flowers, the
    // honey given out and the petals shown.
    EXPECT_EQ(island->eattenFlowersCount, 0);
    EXPECT_EQ(flower->honeyEmitted, 0);
    EXPECT_EQ(flower->ShownPetals(), 5);
}

TEST_F(FlowerBench, RestoreRegrowsAnEatenFlowerWithFreshCounters) {
    Start(Economy(5, 2), 5, 0.5f, 2.0f);
    driver->step = [&] { bgr->FrameUpdate(); };
    // Restore on a standing or growing flower does nothing.
    flower->Restore();
    EXPECT_EQ(flower->state, FlowerState::Ready);

    int released = 0;
    driver->step = [&] {
        // Eat() can return a negative value, which must not reduce the sum.
        if (flower->isReady()) released += std::max(0, flower->Eat(false, true, 1.0f));
        bgr->FrameUpdate();
    };
    while (flower->isReady()) engine.Frame(1.0f / 60);
    EXPECT_EQ(released, 5);
    // From here the flower is no longer eaten, just updated.
    driver->step = [&] { bgr->FrameUpdate(); };
    for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60);
    // Called a sixth of a second after the flower was finished, so growth starts without waiting
    // out the revive time.
    flower->Restore();
    EXPECT_EQ(flower->state, FlowerState::Grow);
    EXPECT_EQ(flower->eatCounter, 0.0f);
    EXPECT_EQ(flower->honeyEmitted, 0);
    // 40 frames, about 0.67 s, are enough to grow back fully.
    for (int i = 0; i < 40; ++i) engine.Frame(1.0f / 60);
    ASSERT_EQ(flower->state, FlowerState::Ready);

    // Eaten again it takes its full time and gives its full honey again.
    released = 0;
    int frames = 0;
    // Counts into the same variable, reset above, so the second meal must yield 5 by itself.
    driver->step = [&] {
        if (flower->isReady()) released += std::max(0, flower->Eat(false, true, 1.0f));
    };
    while (flower->isReady()) {
        engine.Frame(1.0f / 60);
        ++frames;
    }
    EXPECT_EQ(released, 5);
    // The base eating time is 0.5 s, about 30 frames. A leftover eat counter would make the second
    // meal shorter.
    EXPECT_NEAR(float(frames) / 60.0f, 0.5f, 0.02f);
}

TEST(FlowerEconomy, DerivedTimings) {
    FlowerEconomy e;
    e.eatTimeMultiplier = 2.0f;
    e.reviveTimeMultiplier = 0.5f;
    // The arguments are petals, base eating time, base hex interval and base revive time. Eating
    // takes 3 * 2 = 6 s, a petal falls every 6 / 8 = 0.75 s, and reviving takes 230 * 0.5 = 115 s.
    e.Setup(8, 3.0f, 2.0f, 230.0f);
    EXPECT_FLOAT_EQ(e.eatTime, 6.0f);
    EXPECT_FLOAT_EQ(e.petalInterval, 0.75f);
    EXPECT_FLOAT_EQ(e.hexInterval, 2.0f) << "not multiplied";
    EXPECT_FLOAT_EQ(e.reviveTime, 115.0f);
}

// Falling petals are many and small on screen: built from the shapes they take fewer triangles
// than the heads' petals, at the same length; petals given as meshes fall as they are.
TEST(FlowerMeshSet, FallingPetalsAreLighterMeshesOfTheSameShapes) {
    // No petal meshes are set, so Setup() builds both the heads' petals and the lighter falling
    // ones.
    FlowerDef built;
    built.Setup(nullptr, 3.0f, 2.0f, 230.0f);
    ASSERT_TRUE(built.meshSet && built.fallingA && built.fallingB);
    EXPECT_EQ(built.meshSet->rendererA->petalMesh, built.fallingA);
    EXPECT_EQ(built.meshSet->rendererB->petalMesh, built.fallingB);
    EXPECT_LT(built.fallingA->indices.size(), built.petalA->indices.size());
    EXPECT_NEAR(built.fallingA->bounds.extents.x, built.petalA->bounds.extents.x, 0.01f);

    FlowerDef given;
    // The mesh has to be set before Setup(), which then keeps it and uses the same one for
    // falling.
    given.petalA = FlowerDef::BuildPetal(PetalShape{}, "Given");
    given.Setup(nullptr, 3.0f, 2.0f, 230.0f);
    EXPECT_EQ(given.meshSet->rendererA->petalMesh, given.petalA);
}

TEST(FlowerMeshSet, OneModelPerPetalCountWithPetalsTurnedAroundTheHead) {
    PetalShape shape;
    auto a = FlowerDef::BuildPetal(shape, "A");
    auto b = FlowerDef::BuildPetal(shape, "B");
    FlowerMeshSet set(a, b, 5, nullptr);
    ASSERT_EQ(set.models.size(), 5u);
    EXPECT_EQ(set.rendererA->petalMesh, a) << "no falling meshes given: the heads' petals fall";
    EXPECT_EQ(set.rendererB->petalMesh, b);
    // Model l has l + 1 petals, so a head showing k petals uses index k - 1 and there is no model
    // for an empty head.
    for (int l = 0; l < 5; ++l) {
        EXPECT_EQ(set.models[std::size_t(l)]->positions.size(), a->positions.size() * std::size_t(l + 1))
            << l;
        EXPECT_EQ(set.models[std::size_t(l)]->indices.size(), a->indices.size() * std::size_t(l + 1)) << l;
    }
    // The petal authored along -x in our axes comes back along -x for petal 0 and turned by 2π/5 for petal 1.
    const Mesh& m = *set.models[1];
    glm::vec3 tip0(0), tip1(0);
    const std::size_t n = a->positions.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Petal 0 points along -x, so its tip is the vertex with the smallest x. Petal 1 is
        // turned, so its tip is found by distance from the vertical axis instead.
        if (m.positions[i].x < tip0.x) tip0 = m.positions[i];
        if (glm::length(glm::vec2(m.positions[n + i].x, m.positions[n + i].z)) >
            glm::length(glm::vec2(tip1.x, tip1.z)))
            tip1 = m.positions[n + i];
    }
    EXPECT_NEAR(tip0.x, -shape.length, 0.2f);
    EXPECT_NEAR(tip0.z, 0.0f, 0.2f);
    // A fifth of a turn is 72 degrees, so petal 1 points to about (-0.31, -0.95) in x and z.
    // Comparing angles leaves out the tip's exact length.
    const float th = glm::two_pi<float>() / 5.0f;
    EXPECT_NEAR(std::atan2(tip1.z, tip1.x), std::atan2(-std::sin(th), -std::cos(th)), 0.1f);
    EXPECT_NEAR(set.directions[1].x, -std::cos(th), 1e-5f);
    EXPECT_NEAR(set.directions[1].z, -std::sin(th), 1e-5f);
    // The orientation turns the modelling tool's axes into ours: tool z (up) becomes our y.
    const glm::vec4 up = set.orientations[0] * glm::vec4(0, 0, 1, 0);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
}

TEST(PetalRenderer, HoldsAtMost150AndAgesFasterWhenCrowded) {
    PetalRenderer r(nullptr, nullptr);
    int accepted = 0;
    // Add() reports whether the petal was taken, so the sum counts those that fitted; the last ten
    // are refused.
    for (int i = 0; i < 160; ++i) accepted += r.Add(glm::mat4(1.0f), {1, 0, 0});
    EXPECT_EQ(accepted, 150);
    EXPECT_EQ(r.petalsCount, 150);
    // Full, they age up to twice as fast: after 1 s some are gone, which a lone petal (1.2 s at
    // least) never is; after 2 s all are.
    for (int i = 0; i < 60; ++i) r.Update(1.0f / 60.0f);
    EXPECT_LT(r.petalsCount, 150);
    EXPECT_GT(r.petalsCount, 0);
    // 121 frames in all, just over the 2 s that is the longest life.
    for (int i = 0; i < 61; ++i) r.Update(1.0f / 60.0f);
    EXPECT_EQ(r.petalsCount, 0);
    // A lone petal lives its 1.2 to 2 seconds.
    r.Add(glm::mat4(1.0f), {1, 0, 0});
    // 70 frames are about 1.17 s, just under the shortest life of 1.2 s.
    for (int i = 0; i < 70; ++i) r.Update(1.0f / 60.0f);
    EXPECT_EQ(r.petalsCount, 1);
    EXPECT_GT(r.data[0].pos.x, 3.5f) << "flies out along its direction, faster every frame";
}

// The placements catch up with the spin when read: read once after many frames (petals dying and
// moving in from the end meanwhile) they are exactly what reading every frame gives.
TEST(PetalRenderer, PlacementsReadLateEqualPlacementsReadEveryFrame) {
    PetalRenderer everyFrame(nullptr, nullptr);
    for (int i = 0; i < 150; ++i) {
        glm::mat4 at(1.0f);
        // Each petal starts at a place of its own, so one mixed up with another when the array
        // closes its gaps shows in the comparison.
        at[3] = glm::vec4(float(i), 4.0f, float(-i), 1.0f);
        everyFrame.Add(at, {0, 0, 1});
    }
    // Copied after filling, so both renderers begin with the same petals in the same state.
    PetalRenderer late = everyFrame;
    for (int frame = 0; frame < 45; ++frame) {
        everyFrame.Update(1.0f / 60.0f);
        late.Update(1.0f / 60.0f);
        everyFrame.Matrices();
        // One read on the way checks that catching up also works from an earlier read, not just
        // from the start.
        if (frame == 20) late.Matrices();
    }
    // Some petals must have died and some must be left, or the moves within the array would go
    // untested.
    ASSERT_GT(late.petalsCount, 0);
    ASSERT_LT(late.petalsCount, 150);
    ASSERT_EQ(late.petalsCount, everyFrame.petalsCount);
    const glm::mat4* a = everyFrame.Matrices();
    const glm::mat4* b = late.Matrices();
    for (int i = 0; i < late.petalsCount; ++i) {
        // Compared exactly, without tolerance: catching up has to give the very same floats as
        // going frame by frame.
        EXPECT_EQ(a[i], b[i]) << "petal " << i;
        EXPECT_EQ(glm::vec3(b[i][3]), late.data[std::size_t(i)].pos) << "petal " << i;
        // The length of the first column is the petal's scale, which started at 1.
        EXPECT_LT(glm::length(glm::vec3(b[i][0])), 0.99f) << "petal " << i << " shrinks as it spins";
    }
}

}  // namespace
}  // namespace zumbra::game

namespace zumbra::game {
namespace {

TEST(FlowersManager, TheWorldsBalanceReplacesBaseTimesAndHoneyButNotTheAuthoredHexBatches) {
    auto f = testing::GameFixture::Shipped({}, "World_C");  // world 2: base eat 1, revive 20
    ASSERT_TRUE(f.Start()) << f.lastError;
    const FlowersManager& m = *FlowersManager::instance;
    EXPECT_FLOAT_EQ(m.baseEatTime, 1.0f);
    EXPECT_FLOAT_EQ(m.baseReviveTime, 20.0f);
    // The economies are held by reference, so the checks read the manager's own values.
    struct Case {
        const FlowerEconomy& e;
        int honey, perEmit;
        // With a base of 1 s the eating time equals the variant's multiplier, from 1 for the small
        // flower to 2.5 for the bigger big one.
        float eatTime;
    } cases[] = {{m.smallFlower.economy, 5, 2, 1.0f},   {m.smallFlower.economyBigger, 10, 2, 1.5f},
                 {m.middleFlower.economy, 10, 2, 1.5f}, {m.middleFlower.economyBigger, 20, 3, 2.0f},
                 {m.bigFlower.economy, 20, 3, 2.0f},    {m.bigFlower.economyBigger, 40, 4, 2.5f}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.e.totalHoney, c.honey);
        EXPECT_EQ(c.e.hexesPerEmit, c.perEmit);
        EXPECT_FLOAT_EQ(c.e.eatTime, c.eatTime);
        // The same 20 s for all six: no variant stretches or shortens the world's revive time.
        EXPECT_FLOAT_EQ(c.e.reviveTime, 20.0f);
    }
    // Every flower took its type's variant and stands on the island it was authored on.
    for (Flower* fl : GameManager::instance->flowers) {
        // The flower's type picks the definition and isBig picks one of its two economies.
        const FlowerDef& d = m.Def(fl->flowerType);
        EXPECT_EQ(fl->GetEconomyDef().totalHoney, (fl->isBig ? d.economyBigger : d.economy).totalHoney);
        ASSERT_NE(fl->island, nullptr);
        EXPECT_TRUE(fl->object().IsDescendantOf(&fl->island->object())) << fl->object().name();
        EXPECT_EQ(fl->object().position().y, 0.0f);
    }
}

}  // namespace
}  // namespace zumbra::game
