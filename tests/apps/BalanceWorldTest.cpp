// `zumbra balance --world NAME` reports the bridges and exit the world really uses once the
// balance record is applied.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Commands.h"

namespace {

using nlohmann::json;

// Runs the command inside the test process and parses what it printed. A non-zero return code is
// recorded as a failure but does not stop the parsing, which throws if the output is not JSON.
json Balance(const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    const int rc = zumbra::app::Main(args);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0) << out;
    return json::parse(out);
}

TEST(BalanceWorld, PrintsTheEffectiveBridgesAndExitOfTheShippedWorlds) {
    struct Case {
        const char* world;
        std::size_t bridges;
        int exitPrice;
    } cases[] = {{"World_C", 3, 500}, {"World_D", 3, 250}, {"World_A", 3, 1500}, {"World_B", 7, 20000}};
    for (const Case& c : cases) {
        const json out = Balance({"balance", "--world", c.world});
        ASSERT_EQ(out["bridges"].size(), c.bridges) << c.world;
        EXPECT_EQ(out["exitPrice"], c.exitPrice) << c.world;
        EXPECT_EQ(out["priceMultiplier"], 1.0) << c.world;
        std::vector<int> ids;
        for (auto& b : out["bridges"]) ids.push_back(b["id"].get<int>());
        std::sort(ids.begin(), ids.end());
        // Sorted ids must run from 1 without gaps or duplicates, whatever order they were printed
        // in: three bridges give 1, 2, 3.
        for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], int(i) + 1) << c.world;
    }
    // World 5's record: bridge 1 costs 100 at level 11, bridge 2 100 at level 14.
    const json b = Balance({"balance", "--world", "World_B"});
    // Whole objects are compared, so an additional field fails too. The World_B case above has
    // already checked that ids 1 and 2 are present.
    for (auto& e : b["bridges"]) {
        if (e["id"] == 1) {
            EXPECT_EQ(e, json::parse(R"({"id":1,"price":100,"level":11})"));
        } else if (e["id"] == 2) {
            EXPECT_EQ(e, json::parse(R"({"id":2,"price":100,"level":14})"));
        }
    }
}

TEST(BalanceWorld, RemoteZerosAndNegativesKeepTheAuthoredValues) {
    const auto dir = std::filesystem::temp_directory_path() / "zumbra-balance-world";
    std::filesystem::create_directories(dir);
    const auto remote = dir / "remote.json";
    // The balance is JSON text held in a JSON string, hence the escaped quotes. The unnamed stream
    // closes at the end of the statement, so the file is complete before the command reads it.
    std::ofstream(remote) << R"({"WORLD_ID_2_BALANCE": "{\"bridges\":[{\"price\":0,\"level\":-3},)"
                             R"({\"price\":-1,\"level\":4},{\"price\":77,\"level\":0}],\"exitPrice\":-5,)"
                             R"(\"priceMultiplier\":2}"})";
    const json out = Balance({"balance", "--world", "World_C", "--remote", remote.string()});
    std::map<int, std::pair<int, int>> got;
    for (auto& e : out["bridges"]) got[e["id"].get<int>()] = {e["price"].get<int>(), e["level"].get<int>()};
    // Authored in World_C: bridge 1 is 5 at level 1, bridge 2 20 at level 1, bridge 3 200 at level 1.
    EXPECT_EQ(got[1], std::make_pair(5, 1));
    // Price and level fall back separately: here -1 is ignored but level 4 is taken, while bridge
    // 3 takes the price 77 and keeps its authored level.
    EXPECT_EQ(got[2], std::make_pair(20, 4));
    EXPECT_EQ(got[3], std::make_pair(77, 1));
    EXPECT_EQ(out["exitPrice"], 500) << "the authored price (the world's own record is replaced)";
    EXPECT_EQ(out["priceMultiplier"], 2.0);
    std::filesystem::remove_all(dir);
}

}  // namespace
