/*
 * Tests Logger on local instances: how configurations are added, removed and swapped, how
 * categories, severities and priorities filter a message, and when the built-in engine console
 * output steps aside. Messages end up in one of two lists, the global one filled by a registered
 * test sink and the fixture's own one filled by the console writer. Comparing the two shows which
 * output took a message. One mutex guards both lists, so no test may hold it while logging.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "framework/core/Logger.h"
#include "framework/core/LoggerOutput.h"

namespace vornix {
namespace {

// A sink type for these tests; every instance appends to one list.
struct Written {
    Severity severity;
    // Stays 0 for console entries, because the console writer is not given a priority.
    std::uint32_t priority;
    std::string message;
};
// Guards both written and the fixture's console list.
std::mutex writtenMutex;
std::vector<Written> written;
// Counts factory calls, which tells one shared sink from a sink per configuration.
int listSinksCreated = 0;

class ListOutput final : public ILoggerOutput {
public:
    void Log(std::string_view message, std::uint32_t priority, Severity severity,
             const zumbra::SceneObject*) override {
        std::lock_guard lock(writtenMutex);
        // The view does not own its characters, so they are copied before the call returns.
        written.push_back({severity, priority, std::string(message)});
    }
    using ILoggerOutput::Log;
};

constexpr std::string_view kListOutput = "test.ListOutput";

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoggerOutputRegistry::Register(std::string(kListOutput), [] {
            ++listSinksCreated;
            return std::make_shared<ListOutput>();
        });
        std::lock_guard lock(writtenMutex);
        // The list and the counter are global and would otherwise carry over from the previous
        // test.
        written.clear();
        listSinksCreated = 0;
        EngineConsoleOutput::SetWriter([this](Severity s, std::string_view m, const zumbra::SceneObject*) {
            std::lock_guard lock(writtenMutex);
            console.push_back({s, 0, std::string(m)});
        });
    }
    // The writer captures the fixture, so it is removed before the fixture is destroyed.
    void TearDown() override { EngineConsoleOutput::SetWriter({}); }

    // With the defaults the configuration accepts every message and turns the built-in output off,
    // so each test states only the restriction it is about.
    static std::shared_ptr<OutputConfig> ListConfig(std::vector<CategoryConfig> categories = {},
                                                    bool disableBuiltIn = true,
                                                    std::int32_t typeFilter = kEverySeverity) {
        auto c = std::make_shared<OutputConfig>();
        c->categories = std::move(categories);
        c->outputProviderType = std::string(kListOutput);
        c->disableBuiltInOutput = disableBuiltIn;
        c->typeFilter = typeFilter;
        c->typeName = "test.ListConfig";
        return c;
    }

    // The caller is a function signature from which the logger derives categories: "void
    // Shop::Cart::Add()" matches entries for Shop and for Shop.Cart. A null caller yields no
    // categories.
    static void Send(Logger& logger, Severity severity, std::string_view text, const char* caller,
                     std::uint32_t priority = 0) {
        logger.Log(severity, priority, MessageArgs(text), nullptr, caller);
    }

    // Returns a copy in order of arrival, so callers compare it without holding the lock.
    static std::vector<std::string> Messages() {
        std::lock_guard lock(writtenMutex);
        std::vector<std::string> out;
        for (auto& w : written) out.push_back(w.message);
        return out;
    }

    std::vector<Written> console;
};

TEST_F(LoggerTest, BuiltInConfigurationSendsEverySeverityToTheEngineConsole) {
    Logger logger;
    logger.AttachLoaders({});
    EXPECT_TRUE(logger.AutogenerateCategories()) << "no loaders: categories are derived";
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    // With nothing else loaded, the built-in configuration is also the default one.
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, logger.BuiltInOutputConfiguration());
    Send(logger, Severity::Info, "i", "void Shop::Cart::Add()");
    Send(logger, Severity::Warning, "w", "void Shop::Cart::Add()");
    Send(logger, Severity::Error, "e", nullptr);
    ASSERT_EQ(console.size(), 3u);
    EXPECT_EQ(console[0].severity, Severity::Info);
    EXPECT_EQ(console[1].severity, Severity::Warning);
    EXPECT_EQ(console[2].severity, Severity::Error);
    EXPECT_EQ(console[2].message, "e");
}

TEST_F(LoggerTest, DeepestMatchingCategoryDecides) {
    Logger logger;
    // Shop passes errors only, while 7 lets all three severities of Shop.Cart through. An info
    // from Shop::Cart is therefore written although Shop alone would drop it.
    logger.AddConfig(ListConfig({{"Shop", SeverityMask(false, false, true)}, {"Shop.Cart", 7}}));
    struct Case {
        const char* caller;
        Severity severity;
        bool written;
    };
    const Case cases[] = {
        {"void Shop::Till::Open()", Severity::Info, false},
        {"void Shop::Till::Open()", Severity::Warning, false},
        {"void Shop::Till::Open()", Severity::Error, true},
        {"void Shop::Cart::Add(int)", Severity::Info, true},
        {"void Shop::Cart::Add(int)", Severity::Warning, true},
        {"void Shop::Cart::Add(int)", Severity::Error, true},
        {"void Garden::Hive::Fill()", Severity::Info, true},   // no entry matches: written
        {"void Shopping::Cart::Add()", Severity::Info, true},  // "Shop" is a whole part, not a prefix
        {nullptr, Severity::Info, true},                       // no caller: no categories
    };
    for (const auto& c : cases) {
        {
            // The block ends the lock before Send, because the sink locks the same non-recursive
            // mutex and would deadlock.
            std::lock_guard lock(writtenMutex);
            written.clear();
        }
        Send(logger, c.severity, "m", c.caller);
        EXPECT_EQ(Messages().size(), c.written ? 1u : 0u)
            << (c.caller ? c.caller : "(none)") << " " << SeverityName(c.severity);
    }
    EXPECT_TRUE(console.empty()) << "the list config disabled the built-in output";
}

TEST_F(LoggerTest, MinimumPriorityAndTypeFilter) {
    Logger logger;
    // The minimum is inclusive: of the priorities 0, 5 and 9 sent below, only 0 is dropped.
    CategoryConfig loud{"Shop.Cart", kEverySeverity, 5};
    // The type filter admits info and warning for the whole configuration, so the Garden error is
    // dropped even though no category entry matches it.
    logger.AddConfig(ListConfig({loud}, true, SeverityMask(true, true, false)));
    Send(logger, Severity::Info, "p0", "void Shop::Cart::Add()", 0);
    Send(logger, Severity::Info, "p5", "void Shop::Cart::Add()", 5);
    Send(logger, Severity::Info, "p9", "void Shop::Cart::Add()", 9);
    Send(logger, Severity::Error, "error filtered by the config's type filter", "void Garden::Hive::Fill()");
    Send(logger, Severity::Warning, "other category", "void Garden::Hive::Fill()");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"p5", "p9", "other category"}));
}

TEST_F(LoggerTest, WithoutAutogenerationCategoriesAreIgnored) {
    Logger logger;
    logger.AddConfig(ListConfig({{"Shop", 0}}));
    // This stops the logger from deriving categories from the caller, so the Shop entry with mask
    // 0 no longer blocks the message.
    logger.SetAutogenerateCategories(false);
    Send(logger, Severity::Info, "passes", "void Shop::Cart::Add()");
    std::vector<std::string> categories{"Shop"};
    EXPECT_FALSE(logger.CanDisplayLog(0, Severity::Info, categories)) << "explicit categories still filter";
    EXPECT_EQ(Messages(), std::vector<std::string>{"passes"});
}

TEST_F(LoggerTest, LoadingTheSameConfigTwiceWarnsOnceAndChangesNothing) {
    Logger logger;
    auto config = ListConfig();
    logger.AddConfig(config);
    const auto before = logger.OutputConfigurations();
    logger.AddConfig(config);
    // The second call neither adds an entry nor rebuilds the list; the same configuration objects
    // are still there.
    EXPECT_EQ(logger.OutputConfigurations(), before);
    // The warning lands in the list because the loaded configuration is itself the only active
    // output.
    EXPECT_EQ(Messages(), std::vector<std::string>{"You are trying to load already loaded config."});
}

TEST_F(LoggerTest, DuplicateCategoriesAreListedOnceAndTheFirstWins) {
    Logger logger;
    // Shop appears three times and Garden twice, yet each is named once in the warning. The first
    // entries carry mask 7 and the later ones 0, so the surviving masks show which entry was kept.
    auto config = ListConfig({{"Shop", 7}, {"Garden", 7}, {"Shop", 0}, {"Shop", 0}, {"Garden", 0}});
    logger.AddConfig(config);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{
                  "Output config 'test.ListConfig' contains duplicate categories:\nShop\nGarden\nFirst "
                  "found category will be used and duplicates will be removed. Remove duplicates from "
                  "config to get rid of this warning."});
    auto configuration = logger.OutputConfigurations().back();
    // Five entries shrink to two, and the indexing below relies on that.
    ASSERT_EQ(configuration->sortedCategories.size(), 2u);
    EXPECT_EQ(configuration->sortedCategories[0].logTypeFilter, 7);
    EXPECT_EQ(configuration->sortedCategories[1].logTypeFilter, 7);
}

TEST_F(LoggerTest, CategoriesAreSortedDeepestFirstKeepingOrderOfEqualDepth) {
    Logger logger;
    // The depths are 1, 2, 3, 1 and 2. Sorting deepest first lets the first match be the most
    // specific one, and the stable order keeps B.C before E.F and A before D.
    logger.AddConfig(ListConfig({{"A"}, {"B.C"}, {"A.B.C"}, {"D"}, {"E.F"}}));
    std::vector<std::string> names;
    for (const auto& c : logger.OutputConfigurations().back()->sortedCategories) names.push_back(c.category);
    EXPECT_EQ(names, (std::vector<std::string>{"A.B.C", "B.C", "E.F", "A", "D"}));
}

TEST_F(LoggerTest, BuiltInOutputIsRemovedAndRestored) {
    Logger logger;
    // The two configurations differ only in whether they switch the built-in output off.
    auto keeps = ListConfig({}, false);
    auto disables = ListConfig({}, true);
    logger.AddConfig(keeps);
    EXPECT_EQ(logger.OutputConfigurations().size(), 2u);
    // A configuration that leaves the built-in output on does not take over the default role.
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, logger.BuiltInOutputConfiguration());

    logger.AddConfig(disables);
    auto configs = logger.OutputConfigurations();
    // Still two, because the built-in entry left as disables came in.
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0]->config, keeps);
    EXPECT_EQ(configs[1]->config, disables);
    // The default role moves to the configuration that pushed the built-in one out.
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, disables);
    EXPECT_EQ(configs[0]->output, configs[1]->output) << "one sink per output type";
    // Two configurations name the same output type, but the factory ran only once.
    EXPECT_EQ(listSinksCreated, 1);

    Send(logger, Severity::Info, "only to the list", nullptr);
    EXPECT_TRUE(console.empty());

    logger.RemoveConfig(disables);
    // The earlier result is a snapshot, so the list has to be fetched again after the removal.
    configs = logger.OutputConfigurations();
    ASSERT_EQ(configs.size(), 2u);
    // The built-in entry returns to the front of the list, ahead of keeps.
    EXPECT_EQ(configs[0]->config, logger.BuiltInOutputConfiguration());
    EXPECT_EQ(logger.DefaultOutputConfiguration()->config, logger.BuiltInOutputConfiguration());
    Send(logger, Severity::Info, "to both", nullptr);
    // The earlier message never reached the console, so this one is its first entry.
    EXPECT_EQ(console.size(), 1u);

    logger.RemoveConfig(disables);  // not loaded any more: nothing happens
    EXPECT_EQ(logger.OutputConfigurations().size(), 2u);
}

TEST_F(LoggerTest, MessagesAreBuiltOnlyForOutputsThatTakeThem) {
    Logger logger;
    logger.AddConfig(ListConfig({}, true, SeverityMask(false, false, true)));
    int built = 0;
    auto build = [&] {
        ++built;
        return std::string("costly");
    };
    MessageArgs message([](const void* s) { return (*static_cast<const decltype(build)*>(s))(); }, &build);
    logger.Log(Severity::Info, 0, message, nullptr, nullptr);
    // No output takes an info, so the costly text is never built.
    EXPECT_EQ(built, 0);
    // This one does not disable the built-in output, but the first configuration still does. The
    // error is thus taken by the two list configurations only, and each asks for the text
    // separately even though they share one sink.
    auto second = ListConfig({}, false);
    logger.AddConfig(second);
    logger.Log(Severity::Error, 0, message, nullptr, nullptr);
    EXPECT_EQ(built, 2) << "once per accepting output";
}

TEST_F(LoggerTest, UnknownOutputTypeWarnsAndFallsBackToTheEngineConsole) {
    Logger logger;
    auto config = ListConfig();
    config->outputProviderType = "test.NoSuchOutput";
    logger.AddConfig(config);
    Send(logger, Severity::Info, "still seen", nullptr);
    // The first line is the warning about the unknown type, the second the message itself. It
    // appears once, since the configuration turned the built-in output off and reaches the console
    // only through the fallback.
    ASSERT_EQ(console.size(), 2u);
    EXPECT_NE(console[0].message.find("test.NoSuchOutput"), std::string::npos);
    EXPECT_EQ(console[1].message, "still seen");
}

// A loader whose answers are public fields, so a test can change them after the logger has taken
// it over and then raise the change event.
class FakeLoader : public ILoggerOutputConfigLoader {
public:
    FakeLoader(OutputConfigPtr config, bool autogenerate)
        : config(std::move(config)), autogenerate(autogenerate) {}
    OutputConfigPtr Load() override { return config; }
    bool AutogenerateCategories() const override { return autogenerate; }
    OutputConfigPtr config;
    bool autogenerate;
};

TEST_F(LoggerTest, LoadersAddTheirConfigsAndSwapThemOnChange) {
    Logger logger;
    auto first = ListConfig({{"Shop", 0}});
    // Raw pointers are kept because ownership moves into the logger below, while the test still
    // has to alter the loaders.
    auto* a = new FakeLoader(first, false);
    // A loader may return no configuration; it then adds nothing, which is why only one entry is
    // expected.
    auto* b = new FakeLoader(nullptr, false);
    std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders;
    loaders.emplace_back(a);
    loaders.emplace_back(b);
    logger.AttachLoaders(std::move(loaders));
    EXPECT_FALSE(logger.AutogenerateCategories());
    ASSERT_EQ(logger.OutputConfigurations().size(), 1u);
    // The first configuration disables the built-in output, so it stands alone in the list.
    EXPECT_EQ(logger.OutputConfigurations()[0]->config, first);

    auto second = ListConfig({}, false);
    // The loaders are changed before the event is raised, so whatever the logger asks them in
    // response is already up to date.
    a->config = second;
    b->autogenerate = true;
    // The new configuration comes first and the one it replaces second.
    a->LoggerOutputConfigChangedFrom.Raise(second, first);
    auto configs = logger.OutputConfigurations();
    ASSERT_EQ(configs.size(), 2u) << "the old config left, so the built-in output came back";
    EXPECT_EQ(configs[0]->config, logger.BuiltInOutputConfiguration());
    EXPECT_EQ(configs[1]->config, second);
    // Loader a still answers false; b alone is enough to turn derivation on.
    EXPECT_TRUE(logger.AutogenerateCategories()) << "OR over the loaders";
}

}  // namespace
}  // namespace vornix
