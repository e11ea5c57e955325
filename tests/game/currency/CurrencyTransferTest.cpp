// The arithmetic of vaults and transfers: exchange rounding, tick counts and the rule that the
// ticks of a side add up to exactly the amount, however the frames fall.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/storage/SettingsStore.h"
#include "game/currency/Currency.h"
#include "game/currency/CurrencyTransfer.h"
#include "game/currency/CurrencyVault.h"

namespace zumbra::game {
namespace {

// A store of its own for every test, so nothing leaks between them.
class CurrencyTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::Set(&store); }
    SettingsStore store;
    EngineContext run;  // a run of its own, on that store
};

// Records what a vault shows after each tick.
struct Recorder {
    std::vector<int> steps;
    int lastLabel = 0;
    void Attach(CurrencyVault& v) {
        lastLabel = v.labelValue;
        v.OnUpdate = [this, &v] {
            steps.push_back(v.labelValue - lastLabel);
            lastLabel = v.labelValue;
        };
    }
    int Sum() const {
        int s = 0;
        for (int x : steps) s += x;
        return s;
    }
};

TEST(ExchangeData, ReceivedIsRoundedUpInThePlayersFavourInIntegers) {
    struct Case {
        long long n;
        int from, to;
        long long expected;
    } cases[] = {
        {25, 10, 1, 3},  // a partly filled batch counts
        {20, 10, 1, 2},  // an exact batch does not get one more
        {5, 1, 5, 25},   //
        {3, 2, 2, 3},    // not in lowest terms: 3, not 4
        {7, 3, 2, 5},    // ceil(14 / 3)
        {100, 1, 1, 100},
        {1, 1000, 1, 1},  // less than one batch still gives one
        {0, 10, 1, 0},
        {5, 0, 1, 0},  // a broken ratio exchanges nothing
        {2000000000, 1, 1, 2000000000},
    };
    for (const auto& c : cases) {
        ExchangeData ex;
        ex.ratioFrom = c.from;
        ex.ratioTo = c.to;
        EXPECT_EQ(ex.Received(c.n), c.expected) << c.n << " at " << c.from << ":" << c.to;
    }
}

TEST_F(CurrencyTest, VaultsNeverGoBelowZeroAndSaveUnderTheirKey) {
    CurrencyVault v(Currency::Money, 5, nullptr, "vault:test");
    EXPECT_EQ(v.realValue, 5) << "no stored value yet: the initial one";
    v.Add(-8);
    EXPECT_EQ(v.realValue, 0);
    EXPECT_EQ(v.labelValue, 0);
    EXPECT_EQ(store.GetInt("vault:test", -1), 0);
    v.Set(12);
    EXPECT_EQ(store.GetInt("vault:test"), 12);
    CurrencyVault again(Currency::Money, 5, nullptr, "vault:test");
    EXPECT_EQ(again.realValue, 12) << "the stored value wins over the initial one";
    EXPECT_EQ(again.GetTransferValue(-1), 12);
    EXPECT_EQ(again.GetTransferValue(4), 4);
    EXPECT_EQ(again.GetTransferValue(40), 12);
}

TEST_F(CurrencyTest, StartTransferChangesRealValuesAlongTheMirrorChainAtOnce) {
    CurrencyVault a(Currency::Money, 10, nullptr, "a"), b(Currency::Money, 1, nullptr, "b");
    a.mirrorTransfersTo = &b;
    int starts = 0;
    b.OnTransferStart = [&] { ++starts; };
    a.StartTransfer(7);
    EXPECT_EQ(a.realValue, 17);
    EXPECT_EQ(b.realValue, 8);
    EXPECT_EQ(store.GetInt("b"), 8) << "saved at the start";
    EXPECT_EQ(a.labelValue, 10) << "the display catches up tick by tick";
    EXPECT_TRUE(b.IsBusy());
    EXPECT_EQ(starts, 1);
    a.UpdateTransfer(3);
    EXPECT_EQ(b.labelValue, 4);
    EXPECT_EQ(b.transferValue, 3);
    a.EndTransfer();
    EXPECT_EQ(a.labelValue, 17);
    EXPECT_EQ(b.labelValue, 8);
    EXPECT_FALSE(a.IsBusy() || b.IsBusy());
    EXPECT_EQ(b.transferValue, 0);
}

// The paying side: how many ticks, and their sum, for a range of amounts, step counts and frame times.
TEST_F(CurrencyTest, SourceTicksAddUpToTheAmountInTheExpectedNumberOfTicks) {
    struct Case {
        int amount;
        float steps;  // 0 = default (33.43)
        int ticks;
    } cases[] = {
        {100, 0, 34},   {20, 0, 20}, {1, 0, 1},  {33, 0, 33},  {34, 0, 34}, {1000, 0, 34},
        {12345, 0, 34}, {10, 3, 3},  {10, 7, 7}, {40, 40, 40}, {5, 51, 5},  {100, 51, 51},
    };
    for (float dt : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f, 0.1f}) {
        for (const auto& c : cases) {
            CurrencyVault v(Currency::Money, c.amount, nullptr, "");
            Recorder r;
            r.Attach(v);
            CurrencyTransfer t;
            const float expectTicks = t.SetupSource(v, -c.amount, nullptr, c.steps);
            EXPECT_EQ(v.realValue, 0) << "final at the start";
            int frames = 0;
            while (t.FrameUpdate(dt) && frames < 10000) ++frames;
            const auto label = ::testing::Message() << c.amount << " over " << c.steps << " at dt " << dt;
            EXPECT_EQ(int(r.steps.size()), c.ticks) << label;
            EXPECT_NEAR(expectTicks, float(c.ticks), 1.0f) << label;
            EXPECT_EQ(r.Sum(), -c.amount) << label;
            EXPECT_EQ(v.labelValue, 0) << label;
            EXPECT_FALSE(v.IsBusy()) << label;
            // Time: the first tick comes with the first update, then one every STEP_INTERVAL.
            EXPECT_NEAR(float(frames) * dt, float(c.ticks - 1) * CurrencyTransfer::STEP_INTERVAL,
                        2 * dt + 1e-4f)
                << label;
        }
    }
}

TEST_F(CurrencyTest, ANonHoneyTransferOfAHundredTicksAboutThreeAtATime) {
    CurrencyVault v(Currency::Money, 100, nullptr, "");
    Recorder r;
    r.Attach(v);
    CurrencyTransfer t;
    t.SetupSource(v, -100, nullptr, 0);
    while (t.FrameUpdate(1.0f / 60.0f)) {
    }
    ASSERT_EQ(r.steps.size(), 34u);
    EXPECT_NEAR(t.absStepValue, 2.99f, 0.01f);
    for (std::size_t i = 0; i + 1 < r.steps.size(); ++i)
        EXPECT_TRUE(r.steps[i] == -2 || r.steps[i] == -3) << i;
    EXPECT_GE(r.steps.back(), -2) << "the last tick carries only what was left";
}

// The receiving side spreads any amount (even less than one per tick) over the paying side's ticks.
TEST_F(CurrencyTest, TargetTicksAddUpToTheAmountAfterItsDelay) {
    struct Case {
        int amount;
        float steps;
        float delay;
    } cases[] = {{3, 25, 0.7f}, {100, 33.42857f, 0.7f}, {25, 5, 0},
                 {1, 34, 0.7f}, {250, 10, 0},           {7, 0, 0.7f}};
    for (const auto& c : cases) {
        CurrencyVault v(Currency::Money, 0, nullptr, "");
        Recorder r;
        r.Attach(v);
        CurrencyTransfer t;
        t.SetupTarget(v, c.amount, c.steps, nullptr, c.delay);
        EXPECT_EQ(v.realValue, c.amount);
        const float dt = 1.0f / 60.0f;
        int framesBeforeFirstTick = 0;
        while (t.FrameUpdate(dt) && r.steps.empty()) ++framesBeforeFirstTick;
        while (t.FrameUpdate(dt)) {
        }
        const auto label = ::testing::Message() << c.amount << " over " << c.steps;
        EXPECT_EQ(r.Sum(), c.amount) << label;
        EXPECT_EQ(v.labelValue, c.amount) << label;
        const float S = c.steps > 0 ? c.steps : CurrencyTransfer::MAX_STEPS;
        EXPECT_NEAR(float(r.steps.size()), std::ceil(S), 1.0f) << label;
        EXPECT_NEAR(float(framesBeforeFirstTick) * dt, c.delay, 2 * dt) << label;
    }
}

}  // namespace
}  // namespace zumbra::game
