/*
 * Drives the Core through whole life cycles with fake services and checks the order of what
 * happens. Tests load a configuration, register declarations with Add and call Core::Initialize;
 * the services and the Core's own events append to one shared list that the tests compare. Covered
 * are dependency order, services chosen by configuration, late answers, failures, shutdown and
 * back requests. The RemotePatch tests add a persistent folder and a settings store, and follow a
 * remote value through the handler into the live configuration.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "../support/LogCapture.h"
#include "engine/core/EngineContext.h"
#include "engine/native/RemoteConfigPlugin.h"
#include "engine/storage/SettingsStore.h"
#include "framework/core/Config.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Core.h"
#include "framework/core/LoggerOutput.h"
#include "framework/core/PluginsRemoteConfigHandler.h"
#include "framework/core/PropertyTree.h"
#include "framework/core/ServiceRegistry.h"

namespace vornix {
namespace {

using testing::LogCapture;

// Shared by the services and the event listeners, so one comparison can check their order relative
// to each other. SetUp clears it, and tests clear it again to look at a later phase alone.
std::vector<std::string> events;

class TestService : public IService, public IBackRequestHandler {
public:
    // The default is a service that succeeds at once and passes back requests on. When
    // answersLater is set, succeeds is not looked at, because the test gives the answer itself.
    struct Behaviour {
        bool succeeds = true;
        bool answersLater = false;
        bool handlesBack = false;
    };
    TestService(std::string name, Behaviour behaviour) : name(std::move(name)), behaviour(behaviour) {}
    void Initialize(Done done) override {
        events.push_back("init " + name);
        if (behaviour.answersLater) {
            // Keeps the callback so that Initialize returns without an answer and the Core has to
            // wait.
            pending = std::move(done);
        } else {
            // Answers before Initialize has returned, so the Core must cope with being called back
            // from inside its own call.
            done(behaviour.succeeds);
        }
    }
    void Deinitialize() override { events.push_back("deinit " + name); }
    bool OnBackRequested() override {
        events.push_back("back " + name);
        return behaviour.handlesBack;
    }
    std::string name;
    Behaviour behaviour;
    Done pending;
};
// Lets a test reach an instance by its type name, even while the Core does not hand it out yet.
// The shared pointers keep services alive after the Core lets go of them, until SetUp clears the
// map or a new instance takes the same name.
std::map<std::string, std::shared_ptr<TestService>>& Made() {
    static std::map<std::string, std::shared_ptr<TestService>> made;
    return made;
}

// A type of its own, so that GetService can ask for this one service where several TestService
// objects exist. BetaService serves the same purpose.
class AlphaService : public TestService {
    using TestService::TestService;
};
class BetaService : public TestService {
    using TestService::TestService;
};

// A hard need: if a named service is not configured or fails, the one declaring it is not
// initialised.
ServiceDeclaration Requires(std::vector<std::string> names) {
    ServiceDeclaration d;
    d.requiredServices = std::move(names);
    return d;
}
// Only an order: a name that is not registered is passed over and the service still starts.
ServiceDeclaration After(std::vector<std::string> names) {
    ServiceDeclaration d;
    d.initializeAfterServices = std::move(names);
    return d;
}
ServiceDeclaration FoundAs(std::string identifyingTypeName) {
    ServiceDeclaration d;
    d.identifyingTypeName = std::move(identifyingTypeName);
    return d;
}
// Makes a failure of this service fail the whole start, unless the configuration lists it as
// ignored.
ServiceDeclaration Critical() {
    ServiceDeclaration d;
    d.failCoreInitializationOnServiceInitializationFail = true;
    return d;
}
TestService::Behaviour Fails() {
    TestService::Behaviour b;
    b.succeeds = false;
    return b;
}
TestService::Behaviour AnswersLater() {
    TestService::Behaviour b;
    b.answersLater = true;
    return b;
}
TestService::Behaviour HandlesBack() {
    TestService::Behaviour b;
    b.handlesBack = true;
    return b;
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        // Releases instances kept from the previous test before anything new is registered.
        Made().clear();
        LoadConfig("{}");
        // The listeners write short marks into the list, so Core events and service calls can be
        // compared in one sequence.
        Core::WillInitialize().Subscribe([] { events.push_back("WillInitialize"); });
        Core::InitializationSucceeded().Subscribe([] { events.push_back("Succeeded"); });
        Core::InitializationFailed().Subscribe([] { events.push_back("Failed"); });
        Core::WillDeinitialize().Subscribe([] { events.push_back("WillDeinitialize"); });
        Core::Deinitialized().Subscribe([] { events.push_back("Deinitialized"); });
    }

    // Replaces the whole configuration. Tests call it before Core::Initialize, since the service
    // settings have to be in place when the start reads them.
    static void LoadConfig(const char* text) {
        auto j = ParseJsonText(text);
        Core::Config().SetTrees(j, j);
    }

    template <class T = TestService>
    void Add(std::string name, ServiceDeclaration d = {}, TestService::Behaviour behaviour = {},
             bool automatic = true) {
        d.typeName = name;
        if (d.identifyingTypeName.empty()) d.identifyingTypeName = "test.I" + name.substr(5);
        d.createAutomatically = automatic;
        // Captures copies, because the factory runs later, during Core::Initialize, when the
        // arguments of Add are gone.
        d.factory = [name, behaviour] {
            auto service = std::make_shared<T>(name, behaviour);
            Made()[name] = service;
            return service;
        };
        ServiceRegistry::Register(d);
    }

    // Keeps the names of services whose Initialize was called, in call order. Both the prefix test
    // and the cut use the five characters of "init ", so "init test.Beta" gives "test.Beta".
    static std::vector<std::string> Inits() {
        std::vector<std::string> out;
        for (auto& e : events) {
            if (e.rfind("init ", 0) == 0) out.push_back(e.substr(5));
        }
        return out;
    }

    zumbra::EngineContext context_;  // a core, service types and events of this test's own
};

TEST_F(CoreTest, ServicesStartAfterWhatTheyNeed) {
    LoadConfig(R"({"servicesFacade": {"remoteConfigHandlerTypeName": ""}})");
    ServiceDeclaration a;
    // Names the identifying type, while Gamma below uses type names: a dependency may be written
    // either way. Alpha is registered before Beta, so registration order alone would give the
    // wrong result.
    a.requiredServices = {"test.IBeta"};
    Add<AlphaService>("test.Alpha", a);
    ServiceDeclaration c;
    // Since test.Absent is never registered, this also shows that an unknown name in this list
    // does no harm.
    c.initializeAfterServices = {"test.Alpha", "test.Absent"};
    Add("test.Gamma", c);
    Add<BetaService>("test.Beta");
    Core::Initialize();
    EXPECT_TRUE(Core::IsInitialized());
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_EQ(Inits(), (std::vector<std::string>{"test.Beta", "test.Alpha", "test.Gamma"}));
    EXPECT_EQ(events.front(), "WillInitialize");
    EXPECT_EQ(events.back(), "Succeeded");
    ASSERT_TRUE(Core::GetService<AlphaService>());
    EXPECT_EQ(Core::GetService<AlphaService>()->name, "test.Alpha");
    EXPECT_EQ(Core::GetService<BetaService>()->name, "test.Beta");
    EXPECT_FALSE(Core::GetService<PluginsRemoteConfigHandler>()) << "no handler was configured";

    events.clear();
    Core::Deinitialize();
    // Services stop in the reverse of their start order, so each can still use what it depends on
    // while it shuts down.
    EXPECT_EQ(events, (std::vector<std::string>{"WillDeinitialize", "deinit test.Gamma", "deinit test.Alpha",
                                                "deinit test.Beta", "Deinitialized"}));
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_FALSE(Core::GetService<AlphaService>());
}

TEST_F(CoreTest, ConfiguredSlotsAreResolvedByNameAndChecked) {
    // Registered as not automatic, so these two are created only if the configuration names them.
    // The first declares the interface its slot asks for; the second gets "test.INotAudio" and
    // does not fit.
    Add("test.Assets", FoundAs("vornix.IAssetsService"), {}, false);
    Add("test.NotAudio", {}, {}, false);
    LoadConfig(R"({"servicesFacade": {"servicesConfig": {
        "assetsServiceType": "test.Assets", "audioServiceType": "test.NotAudio", "dataServiceType": "test.Missing"}}})");
    LogCapture capture;
    Core::Initialize();
    EXPECT_TRUE(Core::IsInitialized());
    // The wrong type and the unknown type are each logged once and left out, and the start still
    // succeeds with the one valid service.
    EXPECT_EQ(Inits(), std::vector<std::string>{"test.Assets"});
    EXPECT_TRUE(Core::GetService<PluginsRemoteConfigHandler>()) << "the default remote-config handler";
    EXPECT_TRUE(Core::GetService<IRemoteConfigHandler>());
    EXPECT_EQ(
        capture.Count("'test.NotAudio' is not an implementation of 'vornix.IAudioService'. Invalid 'Services "
                      "Facade Config'."),
        1);
    EXPECT_EQ(
        capture.Count("The reflected type test.Missing was not found in Assembly. This might have happened "
                      "because of namespace change. Please verify your 'Services Facade Config'"),
        1);
}

TEST_F(CoreTest, ServicesMayAnswerLater) {
    LoadConfig(R"({"servicesFacade": {"remoteConfigHandlerTypeName": ""}})");
    Add("test.Slow", {}, AnswersLater());
    Add<AlphaService>("test.After", Requires({"test.Slow"}));
    Core::Initialize();
    EXPECT_TRUE(Core::IsInitializing());
    EXPECT_FALSE(Core::GetService<TestService>()) << "nothing is handed out before it is initialised";
    EXPECT_EQ(Inits(), std::vector<std::string>{"test.Slow"});
    // Copies the callback, so the test can answer twice. The first answer lets the dependent
    // service start and completes the initialisation; the second must not start anything again.
    auto done = Made()["test.Slow"]->pending;
    done(true);
    done(true);  // a second answer is ignored
    EXPECT_TRUE(Core::IsInitialized());
    EXPECT_EQ(Inits(), (std::vector<std::string>{"test.Slow", "test.After"}));
    EXPECT_TRUE(Core::GetService<AlphaService>());
}

TEST_F(CoreTest, AFailingServiceIsDroppedUnlessItFailsTheCore) {
    LoadConfig(R"({"servicesFacade": {"remoteConfigHandlerTypeName": ""}})");
    Add("test.Flaky", {}, Fails());
    // Its own behaviour would succeed, so its absence below comes only from the failed service it
    // requires. It is missing from Inits because its Initialize was never called.
    Add<AlphaService>("test.NeedsFlaky", Requires({"test.Flaky"}));
    Add<BetaService>("test.Fine");
    LogCapture capture;
    Core::Initialize();
    EXPECT_TRUE(Core::IsInitialized());
    EXPECT_FALSE(Core::GetService<AlphaService>());
    EXPECT_TRUE(Core::GetService<BetaService>());
    EXPECT_EQ(Inits(), (std::vector<std::string>{"test.Flaky", "test.Fine"}));
    EXPECT_EQ(
        capture.Count(
            "[Core] Service test.NeedsFlaky was not initialised because test.Flaky did not initialise."),
        1);
}

TEST_F(CoreTest, ACriticalFailureFailsTheStartAndUndoesIt) {
    // Runs the same failing service twice: first it stops the start, then the configuration lists
    // its identifying name, the "test.ICritical" that Add derives, and the start goes through.
    for (bool ignored : {false, true}) {
        LoadConfig(ignored ? R"({"servicesFacade": {"remoteConfigHandlerTypeName": "",
                                 "ignoredInitializationFailureTypes": ["test.ICritical"]}})"
                           : R"({"servicesFacade": {"remoteConfigHandlerTypeName": ""}})");
        Add<BetaService>("test.First");
        Add("test.Critical", Critical(), Fails());
        // Drops the events of the previous round, including those from its Deinitialize, so the
        // exact comparison sees one start only.
        events.clear();
        Core::Initialize();
        if (ignored) {
            EXPECT_TRUE(Core::IsInitialized());
            EXPECT_EQ(events.back(), "Succeeded");
        } else {
            EXPECT_FALSE(Core::IsInitialized());
            EXPECT_FALSE(Core::IsInitializing());
            // Only the service that did start is deinitialised. The critical one failed and gets
            // no such call, and Failed comes after the undoing is finished.
            EXPECT_EQ(events,
                      (std::vector<std::string>{"WillInitialize", "init test.First", "init test.Critical",
                                                "deinit test.First", "Failed"}));
            EXPECT_FALSE(Core::GetService<BetaService>());
        }
        Core::Deinitialize();
    }
}

TEST_F(CoreTest, MissingAndCircularNeedsFailThoseServices) {
    LoadConfig(R"({"servicesFacade": {"remoteConfigHandlerTypeName": ""}})");
    // Three services cannot start: one needs a name nobody registered, and two need each other.
    // The circle is reported with one message for both, and the unrelated service starts as usual.
    Add("test.Lonely", Requires({"test.Nobody"}));
    Add("test.Egg", Requires({"test.Chicken"}));
    Add("test.Chicken", Requires({"test.Egg"}));
    Add<BetaService>("test.Free");
    LogCapture capture;
    Core::Initialize();
    EXPECT_TRUE(Core::IsInitialized());
    EXPECT_EQ(Inits(), std::vector<std::string>{"test.Free"});
    EXPECT_EQ(capture.Count("[Core] Service test.Lonely requires test.Nobody, which is not configured."), 1);
    EXPECT_EQ(capture.CountContaining("depend on each other"), 1);
}

TEST_F(CoreTest, InitializeTwiceIsRefusedAndShutDownAllowsAFreshStart) {
    LoadConfig(R"({"servicesFacade": {"remoteConfigHandlerTypeName": ""}})");
    Add<BetaService>("test.Once");
    Core::Initialize();
    LogCapture capture;
    std::vector<std::string> console;
    EngineConsoleOutput::SetWriter(
        [&](Severity, std::string_view m, const zumbra::SceneObject*) { console.emplace_back(m); });
    // Refused with a console message instead of an exception, and the running service is not
    // initialised a second time.
    Core::Initialize();
    // The writer refers to the local list above, so it is taken out before that list goes out of
    // scope.
    EngineConsoleOutput::SetWriter({});
    EXPECT_EQ(Inits(), std::vector<std::string>{"test.Once"});
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console.back().rfind("Exception has not been thrown! ", 0), 0u);

    Core::ShutDown();
    EXPECT_TRUE(Core::IsShuttingDown());
    EXPECT_FALSE(Core::IsInitialized());
    // Shutting down does not end the Core for good: this start clears the flag that ShutDown left
    // set.
    Core::Initialize();
    EXPECT_TRUE(Core::IsInitialized());
    EXPECT_FALSE(Core::IsShuttingDown());
}

TEST_F(CoreTest, BackRequestsGoToTheNewestServiceFirst) {
    LoadConfig(R"({"servicesFacade": {"remoteConfigHandlerTypeName": ""}})");
    Add("test.Bottom", {}, HandlesBack());
    Add("test.Top", After({"test.Bottom"}));
    Core::Initialize();
    events.clear();
    EXPECT_TRUE(Core::RequestBack());
    // Top started last and is asked first. It declines, so the request moves on to Bottom, which
    // handles it and makes RequestBack return true. Had Top accepted, Bottom would not be expected
    // to hear of it.
    EXPECT_EQ(events, (std::vector<std::string>{"back test.Top", "back test.Bottom"}));
}

// The remote-config handler feeds "CORE_CONFIG_DIFF" into the configuration after the start.
class RemotePatch : public CoreTest {
protected:
    void SetUp() override {
        // The base part comes first because it loads an empty configuration, which would otherwise
        // replace the shop tree loaded at the end here.
        CoreTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("zumbra-remote-patch-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        ConfigToolsOptions options;
        options.persistentDataDir = dir;
        options.generatedHash = "";
        options.prefs = [this]() -> zumbra::SettingsStore& { return store; };
        // The folder and store are set before the configuration is loaded, so that no load or
        // patch in these tests touches other places.
        Core::ConfigTools().Configure(options);
        Core::ConfigTools().LoadConfig(std::string_view(R"({"shop": {"slots": 3}})"));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Reads the tree afresh at each call, so it shows the value after the latest patch.
    int Slots() { return Core::Config().tree().json()["shop"]["slots"].get<int>(); }

    std::filesystem::path dir;
    zumbra::SettingsStore store;
};

TEST_F(RemotePatch, AppliedAfterTheStartAndAfterEveryDownload) {
    zumbra::RemoteConfigPlugin::SetValue("CORE_CONFIG_DIFF", R"({"shop": {"slots": 4}})");
    // Setting the value before the start has no effect yet. The handler reads it as part of the
    // start, which gives 4, and from then on reacts to each new value at once, which gives 5.
    EXPECT_EQ(Slots(), 3);
    Core::Initialize();
    EXPECT_EQ(Slots(), 4);
    zumbra::RemoteConfigPlugin::SetValue("CORE_CONFIG_DIFF", R"({"shop": {"slots": 5}})");
    EXPECT_EQ(Slots(), 5);
    EXPECT_TRUE(std::filesystem::exists(dir / "lastPatch.json"));
    // An MD5 written in hexadecimal has 32 characters, so this shows that an id was stored without
    // fixing its value.
    EXPECT_EQ(store.GetString("Core_LastPatchId").size(), 32u);
    zumbra::RemoteConfigPlugin::SetValue("CORE_CONFIG_DIFF", "");
    EXPECT_EQ(Slots(), 5) << "an empty value is no patch";
    Core::Deinitialize();
    zumbra::RemoteConfigPlugin::SetValue("CORE_CONFIG_DIFF", R"({"shop": {"slots": 6}})");
    // The last patch stays in force after Deinitialize; only the listening ends, so the 6 never
    // arrives.
    EXPECT_EQ(Slots(), 5) << "no longer listening";
}

TEST_F(RemotePatch, AnEmptyDiffKeyTurnsItOff) {
    // Replaces the tree from SetUp before the start. The handler still starts with the Core, but
    // without a key to look up it leaves the waiting value alone and slots stays 3.
    Core::ConfigTools().LoadConfig(
        std::string_view(R"({"shop": {"slots": 3}, "PluginsRemoteHandlerConfig": {"coreDiffKey": ""}})"));
    zumbra::RemoteConfigPlugin::SetValue("CORE_CONFIG_DIFF", R"({"shop": {"slots": 4}})");
    Core::Initialize();
    EXPECT_TRUE(Core::IsInitialized());
    EXPECT_EQ(Slots(), 3);
}

}  // namespace
}  // namespace vornix
