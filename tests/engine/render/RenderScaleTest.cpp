#include "engine/render/RenderScale.h"

#include <gtest/gtest.h>

#include <limits>

namespace zumbra {
namespace {

// Feeds `frames` draw times of `cost(scale)` and returns the scale reached.
template <class Cost>
float Settle(RenderScale& rs, Cost cost, int frames = 400) {
    for (int i = 0; i < frames; ++i) rs.Report(cost(rs.scale()));
    return rs.scale();
}

TEST(RenderScaleTest, FixedScalesAreClampedAndIgnoreDrawTimes) {
    const struct {
        float asked, kept;
    } cases[] = {{1.0f, 1.0f}, {0.75f, 0.75f}, {0.2f, RenderScale::kMin}, {3.0f, 1.0f}, {-1.0f, RenderScale::kMin}};
    for (const auto& c : cases) {
        RenderScale rs;
        rs.SetFixed(c.asked);
        EXPECT_FLOAT_EQ(rs.scale(), c.kept) << c.asked;
        EXPECT_FALSE(rs.dynamic());
        Settle(rs, [](float) { return 1000.0f; });
        EXPECT_FLOAT_EQ(rs.scale(), c.kept) << "a fixed scale does not follow the frames";
    }
}

TEST(RenderScaleTest, DynamicScaleHoldsTheBudget) {
    // 4 ms that every frame costs plus 16 ms of pixels at full resolution, against a 12 ms budget.
    auto cost = [](float s) { return 4.0f + 16.0f * s * s; };
    RenderScale rs;
    rs.SetDynamic(12.0f);
    EXPECT_FLOAT_EQ(rs.scale(), 1.0f) << "starts at full resolution";
    const float s = Settle(rs, cost);
    EXPECT_LE(cost(s), 12.0f) << s;
    EXPECT_GE(cost(s), 12.0f * 0.7f) << "not lower than it needs to be: " << s;

    // The load goes away: back to full resolution.
    EXPECT_FLOAT_EQ(Settle(rs, [](float) { return 3.0f; }), 1.0f);
    // More than even the lowest scale can hold: it stays at the lowest, not below.
    EXPECT_FLOAT_EQ(Settle(rs, [](float) { return 50.0f; }), RenderScale::kMin);
}

TEST(RenderScaleTest, BadDrawTimesAndBudgetsChangeNothing) {
    RenderScale rs;
    rs.SetDynamic(-5.0f);
    EXPECT_GT(rs.budgetMs(), 0.0f) << "a usable budget instead";
    for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        rs.Report(bad);
    EXPECT_FLOAT_EQ(rs.scale(), 1.0f);
}

}  // namespace
}  // namespace zumbra
