/*
 * Exercises the static Log functions and the logger behind them: plain, prioritised, formatted and
 * lazily built messages, scene objects passed as context, and filtering by the caller's category.
 * Some tests use a capture or a local Logger, while others add configurations to the process-wide
 * logger. Those must remove what they added, since later tests log through the same instance.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "../support/LogCapture.h"
#include "engine/core/Scene.h"
#include "framework/core/Log.h"
#include "framework/core/Logger.h"

namespace Orchard {
// Lives outside vornix so that its calls fall under categories of its own, such as
// Orchard.Tree.Fall for Fall.
struct Tree {
    static void Grow() { vornix::Log::Info("tree grows"); }
    static void Fall() { vornix::Log::Error("tree falls"); }
    static void Break() { vornix::Log::Error("tree breaks"); }
};
}  // namespace Orchard

namespace vornix {
namespace {

using testing::LogCapture;

TEST(LogFacade, FormsAndPriorities) {
    LogCapture capture;
    Log::Info("plain");
    Log::Warning("with priority", 3u);
    Log::ErrorFormat("{0} + {1} = {2}", 1, 2, 3);
    // In the Format variants the priority comes before the format, so it cannot be mistaken for an
    // argument; the plain variants take it last. Doubled braces come out as single ones.
    Log::InfoFormat(7u, "{0} {{literal}}", "pri");
    // Indices refer to the vector: {2} is a, {1} is b and {0} is c, giving abc.
    Log::WarningFormat("{2}{1}{0}", std::vector<std::string>{"c", "b", "a"});
    Log::Info([] { return std::string("built"); });
    const auto lines = capture.Lines();
    // An assertion rather than an expectation, because the lines below index up to 5.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].message, "plain");
    EXPECT_EQ(lines[1].priority, 3u);
    EXPECT_EQ(lines[1].severity, Severity::Warning);
    EXPECT_EQ(lines[2].message, "1 + 2 = 3");
    EXPECT_EQ(lines[2].severity, Severity::Error);
    EXPECT_EQ(lines[3].message, "pri {literal}");
    EXPECT_EQ(lines[3].priority, 7u);
    EXPECT_EQ(lines[4].message, "abc");
    EXPECT_EQ(lines[5].message, "built");
}

TEST(LogFacade, ContextOverloadsReachTheEngineConsoleWithTheObject) {
    std::vector<std::string> seen;
    EngineConsoleOutput::SetWriter([&](Severity, std::string_view m, const zumbra::SceneObject* o) {
        seen.push_back(std::string(m) + "@" + (o ? o->name() : "none"));
    });
    {
        zumbra::Scene scene("test");
        auto* hive = scene.CreateObject("Hive");
        // A fresh Logger has the built-in configuration, which writes to the engine console and so
        // to the writer above.
        Logger logger;
        logger.Log(Severity::Warning, 0, MessageArgs("about the hive"), hive, nullptr);
        logger.Log(Severity::Info, 0, MessageArgs("about nothing"), nullptr, nullptr);
    }
    // The writer refers to the local vector and must not outlive this test.
    EngineConsoleOutput::SetWriter({});
    EXPECT_EQ(seen, (std::vector<std::string>{"about the hive@Hive", "about nothing@none"}));
}

TEST(LogFacade, BuilderRunsOnlyWhenSomeOutputTakesTheMessage) {
    auto onlyErrors = std::make_shared<OutputConfig>();
    onlyErrors->outputProviderType = std::string(EngineConsoleOutput::kTypeName);
    onlyErrors->typeFilter = SeverityMask(false, false, true);
    // Without this the built-in output would also be active and would accept the info message, so
    // the builder would run.
    onlyErrors->disableBuiltInOutput = true;
    // Replace whatever the process's logger writes to with errors only, for the length of the test.
    auto previous = Logger::Instance().OutputConfigurations();
    // The loop walks the saved copy, so removing configurations from the logger does not disturb
    // the iteration.
    for (auto& c : previous) Log::RemoveConfig(c->config);
    Log::AddConfig(onlyErrors);
    int built = 0;
    Log::Info([&] {
        ++built;
        return std::string("never");
    });
    // The only remaining output takes errors, so the info is rejected before its text is built.
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(Log::CanDisplayLog(0, Severity::Info));
    EXPECT_TRUE(Log::CanDisplayLog(0, Severity::Error));
    Log::RemoveConfig(onlyErrors);
    for (auto& c : previous) {
        // The built-in configuration returns by itself once onlyErrors is removed; adding it here
        // would load it twice.
        if (c->config != Logger::Instance().BuiltInOutputConfiguration()) Log::AddConfig(c->config);
    }
}

// Guards orchardLines, which is global because the registry's factory creates the sink and the
// test holds no pointer to it.
std::mutex orchardMutex;
std::vector<std::string> orchardLines;

class OrchardOutput final : public ILoggerOutput {
public:
    void Log(std::string_view message, std::uint32_t, Severity, const zumbra::SceneObject*) override {
        std::lock_guard lock(orchardMutex);
        orchardLines.emplace_back(message);
    }
    using ILoggerOutput::Log;
};

TEST(LogFacade, CallerCategoriesFilterThroughTheFacade) {
    LoggerOutputRegistry::Register("test.OrchardOutput", [] { return std::make_shared<OrchardOutput>(); });
    auto filter = std::make_shared<OutputConfig>();
    filter->outputProviderType = "test.OrchardOutput";
    // Orchard lets only errors through, and the mask 0 for Orchard.Tree.Fall lets nothing through.
    // The deepest matching entry decides alone, so the error from Fall is dropped although Orchard
    // would accept it.
    filter->categories = {{"Orchard", SeverityMask(false, false, true)}, {"Orchard.Tree.Fall", 0}};
    Log::AddConfig(filter);
    Orchard::Tree::Grow();            // an info of Orchard: only errors pass
    Orchard::Tree::Fall();            // the deeper entry drops everything of Fall
    Orchard::Tree::Break();           // an error of Orchard: passes
    Log::Info("from the test body");  // no entry matches: passes
    Log::RemoveConfig(filter);
    std::lock_guard lock(orchardMutex);
    EXPECT_EQ(orchardLines, (std::vector<std::string>{"tree breaks", "from the test body"}));
}

}  // namespace
}  // namespace vornix
