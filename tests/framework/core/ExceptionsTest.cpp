/*
 * Drives Exceptions::Throw through both states of the diagnostics.throwExceptions setting: one
 * reports the exception and returns, the other really throws. Each test puts a tree into Core's
 * configuration, calls Throw, and then looks at what was thrown, what subscribers heard and which
 * error lines reached the engine console. The fixture collects those lines through the console's
 * replaceable writer.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/EngineContext.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/LoggerOutput.h"

namespace vornix {
namespace {

class ExceptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The writer captures this fixture, so TearDown has to take it out again before errors is
        // destroyed. Other severities are dropped to keep the exact comparisons stable.
        EngineConsoleOutput::SetWriter([this](Severity s, std::string_view m, const zumbra::SceneObject*) {
            if (s == Severity::Error) errors.emplace_back(m);
        });
    }
    void TearDown() override { EngineConsoleOutput::SetWriter({}); }
    static void SetDiagnostics(const char* text) {
        auto j = ParseJsonText(text);
        Core::Config().SetTrees(j, j);
    }
    zumbra::EngineContext context_;  // a configuration of this test's own
    std::vector<std::string> errors;
};

TEST_F(ExceptionsTest, OffByDefaultReportsAndReturns) {
    SetDiagnostics("{}");
    std::vector<std::string> heard;
    int token =
        Exceptions::SubscribeWouldThrow([&](const std::exception& e) { heard.emplace_back(e.what()); });
    EXPECT_NO_THROW(Exceptions::Throw(std::invalid_argument("bad adUnit")));
    // The subscriber refers to the local vector, so it must be gone before the test body ends.
    Exceptions::UnsubscribeWouldThrow(token);
    EXPECT_EQ(heard, std::vector<std::string>{"bad adUnit"});
    EXPECT_EQ(errors, std::vector<std::string>{"Exception has not been thrown! bad adUnit"});
}

TEST_F(ExceptionsTest, TheDiagnosticsNodeTurnsThrowingOnAndAPatchTurnsItOff) {
    SetDiagnostics(R"({"diagnostics": {"throwExceptions": true}})");
    EXPECT_THROW(Exceptions::Throw(std::out_of_range("adUnit")), std::out_of_range);
    // A real throw leaves no error line, so the single line counted below comes from the second
    // call alone.
    EXPECT_TRUE(errors.empty());
    // The node is held and refreshed in place, so a changed tree is seen at once.
    Core::Config().SetLiveTree(ParseJsonText(R"({"diagnostics": {"throwExceptions": false}})"));
    EXPECT_NO_THROW(Exceptions::Throw(std::out_of_range("adUnit")));
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace vornix
