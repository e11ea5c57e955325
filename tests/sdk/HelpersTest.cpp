/*
 * Checks how remote parameters become text, integers or floats and when the caller's default is
 * used instead. The getters read what SetFetchedValues put into the current EngineContext, while
 * ParseInt and ParseFloat work on plain text and return an empty optional for text they reject.
 */
#include "sdk/Helpers.h"

#include <gtest/gtest.h>

#include "engine/core/EngineContext.h"
#include "sdk/remote/FirebaseRemoteConfig.h"

namespace zumbra::sdk {
namespace {

class HelpersTest : public ::testing::Test {
protected:
    EngineContext context_;  // remote values of this test's own
};

// Asks first with nothing fetched and then with keys fetched as empty text; both ways must give
// the default.
TEST_F(HelpersTest, EmptyOrAbsentTextGivesTheDefault) {
    EXPECT_EQ(Helpers::GetRemoteParameter("ADD_BEE_BUTTON_ACTIVE", "TRUE"), "TRUE");
    EXPECT_EQ(Helpers::GetRemoteParameterInt("TUTORIAL_ISLANDS_COUNT", 4), 4);
    EXPECT_EQ(Helpers::GetRemoteParameterFloat("BEE_SPEED", 18.0f), 18.0f);
    zumbra::sdk::FirebaseRemoteConfig::SetFetchedValues({{"ADD_BEE_BUTTON_ACTIVE", ""}, {"TUTORIAL_ISLANDS_COUNT", ""}});
    EXPECT_EQ(Helpers::GetRemoteParameter("ADD_BEE_BUTTON_ACTIVE", "TRUE"), "TRUE");
    EXPECT_EQ(Helpers::GetRemoteParameterInt("TUTORIAL_ISLANDS_COUNT", 4), 4);
}

TEST_F(HelpersTest, RemoteValuesWin) {
    zumbra::sdk::FirebaseRemoteConfig::SetFetchedValues(
        {{"ADD_BEE_BUTTON_ACTIVE", "false"}, {"START_EXP", "7"}, {"BEE_SPEED", "21.5"}});
    // The text comes back as fetched, "false" in lower case, with no adjustment to the style of
    // the default.
    EXPECT_EQ(Helpers::GetRemoteParameter("ADD_BEE_BUTTON_ACTIVE", "TRUE"), "false");
    EXPECT_EQ(Helpers::GetRemoteParameterInt("START_EXP", 3), 7);
    EXPECT_EQ(Helpers::GetRemoteParameterFloat("BEE_SPEED", 18.0f), 21.5f);
}

TEST_F(HelpersTest, UnparsableNumbersGiveTheDefault) {
    // Text that merely begins like a number does not count: "1.5x" gives the default 2.5, not 1.5.
    zumbra::sdk::FirebaseRemoteConfig::SetFetchedValues({{"I", "four"}, {"F", "1.5x"}});
    EXPECT_EQ(Helpers::GetRemoteParameterInt("I", 4), 4);
    EXPECT_EQ(Helpers::GetRemoteParameterFloat("F", 2.5f), 2.5f);
}

TEST(HelpersParse, Ints) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // Surrounding white space and one sign are accepted, anything else beside the digits is not.
    // 2147483647 is the largest int, so 2147483648 is rejected rather than wrapped. The smallest
    // is written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const Case cases[] = {
        {"42", 42},
        {"  -7 ", -7},
        {"+15", 15},
        {"\t0\n", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"4.0", std::nullopt},
        {"1,000", std::nullopt},
        {"+-1", std::nullopt},
        {"+", std::nullopt},
        {"12 3", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Helpers::ParseInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(HelpersParse, FloatsInAnyInvariantStyle) {
    struct Case {
        const char* text;
        std::optional<float> expected;
    };
    // Commas before the decimal point are skipped without checking groups of three, so "0,5" reads
    // as 05 and gives 5, not a half. A comma may not come first, and a second point is refused.
    // "1e39" is well formed but exceeds the largest float, about 3.4e38.
    const Case cases[] = {
        {"0.9", 0.9f},         {" 2.3 ", 2.3f},       {"-1.5", -1.5f},
        {"+4", 4.0f},          {"1,234.5", 1234.5f},  {"1,000,000", 1e6f},
        {".5", 0.5f},          {"5.", 5.0f},          {"2.5e3", 2500.0f},
        {"1E-2", 0.01f},       {"-2.5e+1", -25.0f},   {"007", 7.0f},
        {"", std::nullopt},    {".", std::nullopt},   {"1,5.2.", std::nullopt},
        {",5", std::nullopt},  {"1e", std::nullopt},  {"1.5f", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e39", std::nullopt},
        {"0,5", 5.0f},         {"- 1", std::nullopt}, {"1 000", std::nullopt},
    };
    // Compares floats exactly, so the parser must arrive at the same float as the literal.
    for (const Case& c : cases) EXPECT_EQ(Helpers::ParseFloat(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace zumbra::sdk
