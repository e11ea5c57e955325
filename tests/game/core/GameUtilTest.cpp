/*
 * Checks with a table how amounts become short texts with K, M or B suffixes, and that negative,
 * NaN and infinite input reads as zero.
 */
#include "game/core/GameUtil.h"

#include <gtest/gtest.h>

#include <limits>

namespace zumbra::game {
namespace {

TEST(GameUtilTest, FormatNumber) {
    struct Case {
        double n;
        const char* text;
    };
    // The unit is chosen before rounding, so 999999 stays in thousands and prints 1000.00K, while
    // one more makes it 1M.
    const Case cases[] = {
        {-5, "0"},
        {0, "0"},
        {-0.0, "0"},
        {7, "7"},
        {999, "999"},
        {12.5, "12.5"},
        {1000, "1K"},
        {1050, "1K"},
        {1100, "1.1K"},
        {1250, "1.25K"},
        {1300, "1.3K"},
        {1500, "1.5K"},
        {1999, "2.00K"},  // two decimals, printed rounded
        {20500, "20.5K"},
        {999999, "1000.00K"},
        {1000000, "1M"},
        {1234567, "1.23M"},
        {2000000, "2M"},
        {1000000000, "1B"},
        {3400000000.0, "3.4B"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameUtil::FormatNumber(c.n), c.text) << c.n;
}

}  // namespace
}  // namespace zumbra::game
