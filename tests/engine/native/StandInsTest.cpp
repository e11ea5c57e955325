// The stand-ins of the device's SDKs: answers come on a later frame after their real-time latency,
// never inside the call, and every call is recorded with the consent state of its moment.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/native/NativePlugins.h"
#include "engine/native/RemoteConfigPlugin.h"
#include "engine/native/ServicePlugins.h"
#include "engine/native/StandInCalls.h"
#include "engine/native/StandInTimers.h"
#include "PublisherServer.h"
#include "support/NetTesting.h"

namespace zumbra {
namespace {

// A receiver that keeps what it was called with, and the frame it was called on.
class StandInsReceiver final : public NativeObject {
public:
    explicit StandInsReceiver(Engine& engine) : engine_(engine) {}
    std::string_view InterfaceName() const override { return "StandInsReceiver"; }
    void Call(std::string_view method, const std::vector<std::string>& arguments) override {
        // Keeps the method and its first argument only: one argument "not json" gives
        // "ConfigJsonReceiver(not json)", an empty list gives the bare name, such as
        // "OnInitializeSucceeded". Expected strings in the tests below depend on this form.
        calls.push_back(std::string(method) + (arguments.empty() ? "" : "(" + arguments.front() + ")"));
        frames.push_back(engine_.frameCount());
    }
    std::vector<std::string> calls;
    std::vector<long> frames;

private:
    // Held by reference, so the engine has to outlive every call made to the receiver.
    Engine& engine_;
};

class StandIns : public ::testing::Test {
protected:
    // At the default step three frames pass 0.3 s, which is why a test that sets a latency of 0.25
    // finds its answer after Frames(3).
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // Members are built in this order and destroyed in reverse, so the context exists before the
    // engine and is still there while the engine goes.
    EngineContext context;
    Engine engine;
    std::shared_ptr<StandInsReceiver> receiver = std::make_shared<StandInsReceiver>(engine);
};

// Works with steps of 0.1 s against timers of 0 and 0.45 s. With the time scale at 0 the game
// clock stands still, so the second timer can run only if real time is what it counts.
TEST_F(StandIns, TimersRunOnALaterFrameAfterTheirRealTimeEvenWhenGameTimeStands) {
    engine.Frame(0.1f);
    engine.SetTimeScale(0);
    const double gameTime = engine.time();
    std::vector<long> ran;
    StandInTimers::After(0, [&] { ran.push_back(engine.frameCount()); });
    StandInTimers::After(0.45, [&] { ran.push_back(engine.frameCount()); });
    EXPECT_TRUE(ran.empty()) << "never inside the call";
    // Taken after both timers are set and before the next frame, so the zero-delay timer must
    // report exactly this number plus one.
    const long scheduledOn = engine.frameCount();
    Frames(1);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], scheduledOn + 1);
    // One frame and these three make 0.4 s, still short of 0.45, so the second timer must not have
    // run yet.
    Frames(3);
    EXPECT_EQ(ran.size(), 1u);
    // The fifth frame brings 0.5 s, past 0.45. The sixth leaves room for rounding and also shows
    // that neither timer runs twice.
    Frames(2);
    ASSERT_EQ(ran.size(), 2u) << "0.45 s of real time with the game stopped";
    EXPECT_EQ(engine.time(), gameTime);
}

TEST_F(StandIns, RemoteConfigurationFetchesWhatIsServedOnlyWhenTheAnswerArrives) {
    RemoteConfigPluginSettings settings;
    settings.latency = 0.25;
    RemoteConfigPlugin::Configure(settings);
    RemoteConfigPlugin::Serve({{"START_EXP", "4"}});
    // A refused fetch leaves no record either: the count at the end of this test is 2, for the two
    // fetches made after initialisation.
    EXPECT_FALSE(RemoteConfigPlugin::Fetch()) << "not initialised";
    // The 3600 is the minimum interval that the second fetch below falls into. With 0 here that
    // fetch would go to the backend and bring back "9".
    ASSERT_TRUE(RemoteConfigPlugin::Initialize(3600, receiver));
    Frames(3);
    ASSERT_EQ(receiver->calls, std::vector<std::string>{"OnInitializeSucceeded"});
    ASSERT_TRUE(RemoteConfigPlugin::Fetch());
    EXPECT_EQ(RemoteConfigPlugin::GetValue("START_EXP"), "") << "nothing before the answer";
    Frames(3);
    EXPECT_EQ(receiver->calls.back(), "OnFetchSucceeded");
    EXPECT_EQ(RemoteConfigPlugin::GetValue("START_EXP"), "4");

    // Within the minimum interval the backend is not asked: the fetched values stay.
    RemoteConfigPlugin::Serve({{"START_EXP", "9"}});
    // Accepted and answered with success like a real fetch, although the value served has changed
    // from "4" to "9". A caller cannot tell from the callback that the cache answered; the two
    // counters below can.
    ASSERT_TRUE(RemoteConfigPlugin::Fetch());
    Frames(3);
    EXPECT_EQ(receiver->calls.back(), "OnFetchSucceeded");
    EXPECT_EQ(RemoteConfigPlugin::GetValue("START_EXP"), "4");
    EXPECT_EQ(RemoteConfigPlugin::fetchesAnswered(), 1);
    EXPECT_EQ(RemoteConfigPlugin::fetchesFromCache(), 1);
    EXPECT_EQ(StandInCalls::Count("remoteConfig", "fetch"), 2u);
}

// Runs the same steps, initialise and then fetch, for three settings and compares the full list of
// callbacks. An extra callback fails a case just as a missing one does.
TEST_F(StandIns, RemoteConfigurationFailuresAndAMissingPlugIn) {
    struct Case {
        const char* name;
        RemoteConfigPluginSettings settings;
        std::vector<std::string> calls;
        // What Initialize returns at once, which is not the same as success: a failing
        // initialisation still returns true and reports the failure through the receiver later.
        bool initializes;
    };
    RemoteConfigPluginSettings failInit, failFetch, missing;
    failInit.failInitialize = true;
    failFetch.failFetch = true;
    missing.installed = false;
    const Case cases[] = {
        {"initialisation fails", failInit, {"OnInitializeFailed"}, true},
        {"fetch fails", failFetch, {"OnInitializeSucceeded", "OnFetchFailed"}, true},
        {"no plug-in", missing, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh context for each case. The record count checked at the end of the loop body
        // holds only if calls from the case before are not in it.
        EngineContext own;
        auto r = std::make_shared<StandInsReceiver>(engine);
        RemoteConfigPlugin::Configure(c.settings);
        EXPECT_EQ(RemoteConfigPlugin::Initialize(0, r), c.initializes);
        Frames(3);
        // Made in all three cases. After a failed or refused initialisation it must add neither a
        // callback nor a record, so "initialisation fails" ends with one of each.
        RemoteConfigPlugin::Fetch();
        Frames(3);
        EXPECT_EQ(r->calls, c.calls);
        // One record is expected for each answered call: initialise alone gives 1, initialise and
        // fetch give 2. Without the plug-in nothing is recorded, though both methods were called.
        EXPECT_EQ(StandInCalls::Count("remoteConfig"), c.initializes ? c.calls.size() : 0u);
    }
}

// Text that does not parse as JSON must still reach the receiver unchanged, so judging it is left
// to the receiver. The configuration callback is also the last one to arrive here.
TEST_F(StandIns, TheServedTextIsHandedOverAsItIs) {
    RemoteConfigPluginSettings settings;
    settings.latency = 0;
    RemoteConfigPlugin::Configure(settings);
    RemoteConfigPlugin::ServeText("not json");
    ASSERT_TRUE(RemoteConfigPlugin::Initialize(0, receiver));
    Frames(2);
    ASSERT_TRUE(RemoteConfigPlugin::Fetch());
    Frames(2);
    EXPECT_EQ(receiver->calls.back(), "ConfigJsonReceiver(not json)");
}

TEST_F(StandIns, RemoteConfigurationFetchesFromThePublisherServer) {
    testing::TempDir root("standins-remote");
    testing::WriteFile(root.path() / "remote-config.json", R"({"START_EXP": "6"})");
    publisher::PublisherServer server({.root = root.path()});
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    RemoteConfigPluginSettings settings;
    settings.latency = 0;
    // With an address set, the values come over HTTP from the file written above instead of from
    // Serve.
    settings.serverUrl = server.BaseUrl() + "/remote-config";
    RemoteConfigPlugin::Configure(settings);
    // The interval of 0 matters for the second half: the later fetch has to go to the server again
    // and must not be answered from the cache.
    ASSERT_TRUE(RemoteConfigPlugin::Initialize(0, receiver));
    Frames(2);
    ASSERT_TRUE(RemoteConfigPlugin::Fetch());
    // The answer crosses threads: frames until it is in, bounded in wall time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Two calls are awaited, the initialisation and the configuration. The short sleep gives the
    // network thread time, since frames alone would spin through quickly.
    while (receiver->calls.size() < 2 && std::chrono::steady_clock::now() < until) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(receiver->calls.size(), 2u);
    // The file has a space after the colon and the argument has none, so the JSON arrives written
    // anew and not byte for byte.
    EXPECT_EQ(receiver->calls[1], R"(ConfigJsonReceiver({"START_EXP":"6"}))");

    // A server that is gone fails the fetch.
    server.Stop();
    // Nothing is expected to listen on port 1, so the connection fails. The new settings take
    // effect without a second Initialize.
    settings.serverUrl = "http://127.0.0.1:1/remote-config";
    RemoteConfigPlugin::Configure(settings);
    ASSERT_TRUE(RemoteConfigPlugin::Fetch());
    const auto until2 = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (receiver->calls.size() < 3 && std::chrono::steady_clock::now() < until2) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(receiver->calls.size(), 3u);
    EXPECT_EQ(receiver->calls[2], "OnFetchFailed");
}

TEST_F(StandIns, AttributionAnswersByItsSettings) {
    struct Case {
        const char* setting;
        double seconds;  // when the answer is due; < 0: never
        const char* answer;
    };
    const Case cases[] = {{"delay=0.3", 0.3, "onConversionDataSuccess"},
                          {"delay=12", 12, "onConversionDataSuccess"},
                          {"fail", 0.5, "onConversionDataFail"},
                          {"never", -1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Each case gets its own context and engine, so the clock starts at zero and no answer
        // from the case before can arrive.
        EngineContext own;
        Engine e;
        auto r = std::make_shared<StandInsReceiver>(e);
        AttributionSettings settings;
        ASSERT_TRUE(AttributionSettings::Parse(c.setting, settings));
        AttributionPlugin::Configure(settings);
        AttributionPlugin::Init("key", "app", r);
        AttributionPlugin::Start();
        AttributionPlugin::Start();  // a second start answers nothing more
        // The loop stops just short of the due time. For 0.3 it runs while the clock is below
        // 0.15, so it ends at about 0.2. For "never" it watches about 30 s of engine time instead.
        const double horizon = c.seconds < 0 ? 30 : c.seconds;
        while (e.unscaledTime() < horizon - 0.15) e.Frame(0.1f);
        EXPECT_TRUE(r->calls.empty()) << "early, at " << e.unscaledTime();
        // Four frames add 0.4 s, which carries every case past its due time: from about 0.2 to 0.6
        // for 0.3, and from about 11.9 to 12.3 for 12.
        for (int i = 0; i < 4; ++i) e.Frame(0.1f);
        if (c.answer) {
            ASSERT_EQ(r->calls.size(), 1u);
            // Finding the name at position 0 is a test for a prefix. The receiver appends the
            // first argument in brackets, so the whole string is longer than the name.
            EXPECT_EQ(r->calls[0].rfind(c.answer, 0), 0u) << r->calls[0];
        } else {
            EXPECT_TRUE(r->calls.empty());
        }
    }
}

TEST(StandInSettings, AttributionTextsAreCheckedWhole) {
    // These cover an empty text, a missing, negative, non-numeric or infinite number, a number
    // with something after it, wrong case and an unknown word. Each must be refused with an error
    // text.
    for (const char* bad : {"", "delay=", "delay=-1", "delay=abc", "delay=1s", "Never", "delay=inf", "later"}) {
        AttributionSettings s;
        std::string error;
        EXPECT_FALSE(AttributionSettings::Parse(bad, s, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    AttributionSettings s;
    ASSERT_TRUE(AttributionSettings::Parse("delay=2.5", s));
    EXPECT_EQ(s.conversion, AttributionSettings::Conversion::Data);
    EXPECT_DOUBLE_EQ(s.delay, 2.5);
}

TEST(StandInCallRecord, ACallCarryingDataBeforeTheAnswerIsAViolation) {
    EngineContext context;
    StandInConsent consent;
    // The probe reads the local variable by reference, so changing it later in the test changes
    // what the next recorded call sees.
    StandInCalls::SetConsentProbe([&] { return consent; });
    double now = 1.5;
    StandInCalls::SetTimeSource([&] { return now; });
    SocialPlugin::Init("app", nullptr);  // sends nothing of itself
    AnalyticsPlugin::SetConsent(false);
    AnalyticsPlugin::LogEvent("early");
    // Only the answer changes here. The analytics consent stays false, and "later" still does not
    // count as a violation.
    consent.answered = true;
    now = 2.0;
    AnalyticsPlugin::LogEvent("later");
    ASSERT_EQ(StandInCalls::All().size(), 4u);
    EXPECT_EQ(StandInCalls::Violations(), 1u);
    // Records are in call order: the social Init is 0, SetConsent 1, "early" 2 and "later" 3. Of
    // the three made before the answer only "early" is a violation.
    const StandInCall& early = StandInCalls::All()[2];
    EXPECT_EQ(early.detail, "early");
    // The consent was answered in the meantime, so this holds only because the record keeps the
    // state of its moment.
    EXPECT_FALSE(early.consent.answered);
    EXPECT_DOUBLE_EQ(early.realTime, 1.5);
    EXPECT_EQ(StandInCalls::All()[3].sequence, 3u);
    EXPECT_DOUBLE_EQ(StandInCalls::All()[3].realTime, 2.0);
}

}  // namespace
}  // namespace zumbra
