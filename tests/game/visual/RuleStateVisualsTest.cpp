// The rule objects keep their state and the visual behaviours draw it, headless runs included:
// the null renderer's draw counts follow the flying hexes, the bee's stack, the wallet's stream
// and the falling petals, one draw per instance without instancing and one per set with it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "game/bee/Bee.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/flowers/FlowerMeshSet.h"
#include "game/flowers/FlowersManager.h"
#include "game/honey/HexManager.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

// Draws one set of n instances makes: n without instancing, one with it, none when empty.
int DrawsOf(int n, bool instancing) {
    return n <= 0 ? 0 : instancing ? 1 : n;
}

// A running world with an empty honey stack and its draw count taken as a baseline. What a test
// adds afterwards shows up as draws() - before, whatever else the world draws.
struct StartedWorld {
    explicit StartedWorld(bool instancing) : fixture({}, "BeeWorld") {
        started = fixture.Start();
        if (!started) return;
        fixture.session->engine().renderer().SetInstancing(instancing);
        fixture.session->Frames(5);
        // The stack is emptied before the baseline is taken, and one more frame is run because the
        // draw count belongs to the last frame drawn.
        Bee::instance->honeyStack.Set(0);
        fixture.session->Frames(1);
        before = draws();
    }
    // The count of the last finished frame: a change to the rule objects shows here only after
    // another Frames call.
    int draws() { return fixture.session->engine().lastFrameDrawCalls(); }
    GameFixture fixture;
    bool started = false;
    int before = 0;
};

TEST(RuleStateVisuals, HexesStackAndPetalsAreDrawnFromTheRuleObjects) {
    struct Case {
        const char* what;
        // Run once the world has started, because the singletons it reaches for belong to that
        // world. The case table itself touches none of them.
        std::function<void()> setUp;
        int instances;  // per set
        int sets;
    } cases[] = {
        {"five hexes far from the bee, and their shadows",
         [] {
             HexManager& m = *HexManager::instance;
             m.killHexes = false;
             m.Add(5, Bee::instance->object().position() + glm::vec3(80, 0, 80), 1, nullptr);
         },
         5, 2},
        {"a stack of seven", [] { Bee::instance->honeyStack.Set(7); }, 7, 1},
        {"four petals of one renderer",
         [] {
             PetalRenderer& r = *FlowersManager::instance->middleFlower.meshSet->rendererB;
             for (int i = 0; i < 4; ++i) r.Add(glm::mat4(1.0f), {0, 0, 0});
             for (int i = 0; i < r.petalsCount; ++i) r.data[std::size_t(i)].age = 1e9f;
         },
         4, 1},
    };
    // Each case gets a fresh world for each mode, so nothing left by one case enters the next
    // baseline. Five hexes with shadows are two sets of five: 10 draws without instancing, 2 with
    // it.
    for (const Case& c : cases) {
        for (bool instancing : {false, true}) {
            StartedWorld w(instancing);
            ASSERT_TRUE(w.started) << w.fixture.lastError;
            c.setUp();
            // Three frames in a row, so that a set drawn once and then dropped, or one that piles
            // up, is caught too.
            for (int frame = 0; frame < 3; ++frame) {
                w.fixture.session->Frames(1);
                EXPECT_EQ(w.draws() - w.before, c.sets * DrawsOf(c.instances, instancing))
                    << c.what << (instancing ? ", instanced" : "") << ", frame " << frame;
            }
        }
    }
}

TEST(RuleStateVisuals, TheWalletsStreamIsDrawnOnlyWhileItsTransferRuns) {
    for (bool instancing : {false, true}) {
        StartedWorld w(instancing);
        ASSERT_TRUE(w.started) << w.fixture.lastError;
        Bee* bee = Bee::instance;
        // The bare object only gives the coins a place to start from, 8 units from the bee. It
        // adds no draw of its own, as the exact counts below require.
        SceneObject* chestObject = w.fixture.session->engine().scene().CreateObject("Chest");
        chestObject->SetPosition(bee->object().position() + glm::vec3(8, 0, 0));
        CurrencyVault chest(Currency::Money, 60, chestObject, "");
        ExchangeData ex;
        ex.currencyFrom = ex.currencyTo = Currency::Money;
        ASSERT_TRUE(bee->vault->StartTransferToBee(chest, 60, ex));
        int mostInFlight = 0, framesAfterTheEnd = 0;
        // Runs until ten frames have passed with the wallet idle, or for 240 frames at most, so a
        // transfer that never ends fails the check after the loop and doesn't hang the test.
        for (int frame = 0; frame < 240 && framesAfterTheEnd < 10; ++frame) {
            w.fixture.session->Frames(1);
            const BeeCurrencyVault& wallet = *bee->vault;
            // The stream's count matters only while the stream is shown; otherwise zero draws are
            // expected, whatever number it still holds.
            const int shown = wallet.StreamShown() ? wallet.stream.count : 0;
            mostInFlight = std::max(mostInFlight, shown);
            // The idle frames go through the same draw check, which shows that the count returns
            // to the baseline after the last coin.
            if (!wallet.IsBusy()) ++framesAfterTheEnd;
            EXPECT_EQ(w.draws() - w.before, DrawsOf(shown, instancing))
                << (instancing ? "instanced, " : "") << "frame " << frame;
        }
        // Keeps the test from passing on an empty stream: with no coins shown, the draw checks
        // would all compare 0 with 0.
        EXPECT_GE(mostInFlight, 5) << "coins were in the air";
        EXPECT_EQ(framesAfterTheEnd, 10) << "the transfer ended";
        EXPECT_EQ(bee->Carried(Currency::Money), 60);
    }
}

}  // namespace
}  // namespace zumbra::game
