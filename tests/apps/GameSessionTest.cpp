// Runs of the game one after the other in one process, and world loads failing during a run.
#include "apps/zumbra/GameSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/NativePlugins.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "sdk/remote/FirebaseRemoteConfig.h"
#include "engine/storage/SettingsStore.h"
#include "framework/core/Core.h"
#include "framework/core/ServiceRegistry.h"
#include "framework/core/ThreadUtility.h"
#include "game/core/WorldSettings.h"
#include "game/main/GameManager.h"
#include "privacy/IConsentService.h"
#include "sdk/AppService.h"
#include "support/GameFixture.h"

namespace zumbra {
namespace {

namespace fs = std::filesystem;
using testing::GameFixture;

// Draws from the shared generator and so moves it on: two calls in a row give different numbers.
std::vector<std::uint32_t> SessionDraws(int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::NextUInt());
    return out;
}

// The numbers a fresh generator gives for the seed. It is separate from the shared one, so working
// out the expected values does not disturb the run under test.
std::vector<std::uint32_t> SessionSeedDraws(std::uint32_t seed, int n) {
    RandomGenerator g(seed);
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(g.NextUInt());
    return out;
}

// Without a consent service the answer is Unknown, the same as for a player who has not answered.
// The checks for Granted therefore also prove that the service exists.
vornix::ConsentStatus SessionPrivacyConsent() {
    auto consent = vornix::Core::GetService<vornix::IConsentService>();
    return consent ? consent->GetConsentStatus(vornix::ConsentType::PrivacyPolicy) : vornix::ConsentStatus::Unknown;
}

bool SessionSentEvent(const std::string& name) {
    for (const auto& e : sdk::AppService::sentEvents())
        if (e.name == name) return true;
    return false;
}

// The first session leaves something behind in one shared place after another: random numbers,
// settings, remote values, popup player, plugins, messages, callbacks, services, listeners, events
// and the data path. After its block ends, the second session must find none of it. A new kind of
// process-wide state needs a leftover in the block and a check after it.
TEST(GameSession, ASecondSessionInTheSameProcessSeesNothingOfTheFirst) {
    const fs::path firstData = fs::temp_directory_path() / ("zumbra-first-run-" + std::to_string(::getpid()));
    app::SessionOptions options;
    options.seed = 7;
    // Both are declared outside the block because the leftover callbacks hold references to them
    // and might still be called during the second session.
    int startsHeard = 0;
    bool leftoverRan = false;
    {
        auto first = GameFixture::Shipped(options);  // the shipped configuration asks for consent
        // The draws come before Start, so the seed has to take effect when the session is
        // constructed.
        EXPECT_EQ(SessionDraws(3), SessionSeedDraws(7, 3));
        ASSERT_TRUE(first.Start()) << first.lastError;
        EXPECT_EQ(SessionPrivacyConsent(), vornix::ConsentStatus::Granted) << "the first player accepted";
        first.session->store().SetInt("first-run-only", 1);
        (void)SessionDraws(5);
        zumbra::sdk::FirebaseRemoteConfig::SetFetchedValue("START_EXP", "5");
        PrivacyPopupPlugin::SetPlayer(PopupPlayer::Interactive());
        NativePlugins::RegisterStatic("com.example.Leftover", "Call", [](const NativeArguments&) {});
        // No frame runs after this in the first session, so the message is still waiting when the
        // session ends.
        NativeBridge::SendMessage("nobody", "Late", "");
        // The callback is handed over from another thread, and the join makes sure that has
        // happened before the session ends. Without it the thread could post into the second
        // session.
        std::thread([&] { vornix::ThreadUtility::ExecuteOnMainThread([&] { leftoverRan = true; }); }).join();
        vornix::ServiceDeclaration d;
        d.typeName = "test.Leftover";
        d.createAutomatically = true;
        vornix::ServiceRegistry::Register(d);
        // Subscribed after the first start has succeeded, so any count above 0 would come from the
        // second start.
        vornix::Core::InitializationSucceeded().Subscribe([&] { ++startsHeard; });
        sdk::AppService::SendEvent("first_run_only");
        Paths::SetDataDir(firstData);
    }
    EXPECT_EQ(EngineContext::Current(), nullptr) << "the session's context ended with it";

    // A different player than in the first run, so a consent status carried over would show as
    // Granted instead of Unknown.
    options.consent = PopupPlayer::Never();
    auto second = GameFixture::Shipped(options);
    // The first run drew more numbers after its start. Getting the seed's first three again shows
    // that the generator was seeded anew and did not continue.
    EXPECT_EQ(SessionDraws(3), SessionSeedDraws(7, 3)) << "the sequence of the seed, not the first run's";
    EXPECT_FALSE(second.session->store().HasKey("first-run-only"));
    EXPECT_EQ(zumbra::sdk::FirebaseRemoteConfig::GetValueForKey("START_EXP"), "");
    EXPECT_EQ(PrivacyPopupPlugin::player().kind, PopupPlayer::Kind::Never);
    EXPECT_FALSE(NativePlugins::HasStatic("com.example.Leftover", "Call"));
    EXPECT_EQ(NativeBridge::pending(), 0u);
    EXPECT_FALSE(vornix::ServiceRegistry::Find("test.Leftover").has_value());
    EXPECT_FALSE(SessionSentEvent("first_run_only"));
    EXPECT_EQ(sdk::AppService::droppedEvents(), 0u);
    EXPECT_NE(Paths::DataDir(), firstData);
    ASSERT_TRUE(second.Start()) << second.lastError;
    EXPECT_EQ(startsHeard, 0) << "the first run's listeners are not told of the second start";
    EXPECT_FALSE(leftoverRan) << "the first run's main-thread callbacks died with it";
    EXPECT_EQ(SessionPrivacyConsent(), vornix::ConsentStatus::Unknown) << "the second player has not answered";
    EXPECT_TRUE(PrivacyPopupPlugin::IsShowing());
    EXPECT_EQ(PrivacyPopupPlugin::timesShown(), 1);
    fs::remove_all(firstData);
}

// Contexts nest: the innermost one is current, and `Prefs::Get()` follows it. A key set in the
// outer context is hidden while the session lives and is back, unchanged, afterwards.
TEST(GameSession, SessionsNestedInATestsContextGiveItBackWhenTheyEnd) {
    EngineContext test;
    Prefs::Get().SetInt("test-only", 1);
    {
        GameFixture run;
        EXPECT_EQ(EngineContext::Current(), &run.session->app().context());
        EXPECT_FALSE(Prefs::Get().HasKey("test-only"));
        ASSERT_TRUE(run.Start()) << run.lastError;
    }
    EXPECT_EQ(EngineContext::Current(), &test);
    EXPECT_EQ(Prefs::Get().GetInt("test-only"), 1);
}

// A copy of the fixture content whose world the game knows by name, so the game itself can load it.
class WorldLoadFailure : public ::testing::Test {
protected:
    void SetUp() override {
        content = fs::temp_directory_path() /
                  ("zumbra-load-failure-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(content);
        fs::create_directories(content / "worlds");
        // The fixture world is stored under the name the game gives world 0, because
        // `LoadWorld(0)` looks it up by that name.
        fs::copy_file(fs::path(ZUMBRA_TEST_FIXTURES) / "content" / "worlds" / "Fixture.json", WorldFile());
    }
    void TearDown() override { fs::remove_all(content); }
    fs::path WorldFile() const { return content / "worlds" / (game::WorldSettings::WorldName(0) + ".json"); }
    fs::path content;
};

TEST_F(WorldLoadFailure, ALaterLoadOfABrokenWorldIsReportedAndTheRunGoesOn) {
    const struct {
        const char* what;
        // Each case damages the world file only after a good start. Removal and truncated JSON
        // fail at different steps, opening and parsing, so each has its own reason text.
        std::function<void(const fs::path&)> spoil;
        const char* reason;
    } cases[] = {
        {"removed", [](const fs::path& p) { fs::remove(p); }, "cannot open"},
        {"corrupted", [](const fs::path& p) { std::ofstream(p, std::ios::trunc) << "{ \"objects\": [ "; },
         "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case deleted the file, so it is copied again before the next session starts.
        if (!fs::exists(WorldFile()))
            fs::copy_file(fs::path(ZUMBRA_TEST_FIXTURES) / "content" / "worlds" / "Fixture.json", WorldFile());
        GameFixture f({}, game::WorldSettings::WorldName(0), content);
        ASSERT_TRUE(f.Start()) << f.lastError;
        EXPECT_EQ(f.session->loadError(), "");

        c.spoil(WorldFile());
        game::WorldSettings::LoadWorld(0);  // the game loads the world again, e.g. after an exit
        // The error is read after some frames, not straight after the request to load.
        f.session->Frames(5);
        const std::string& error = f.session->loadError();
        // `rfind` with position 0 can only match at the start, so this checks that the message
        // begins with the text, up to and including the colon.
        EXPECT_EQ(error.rfind("world \"" + game::WorldSettings::WorldName(0) + "\" failed to load: ", 0), 0u)
            << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(game::GameManager::instance, nullptr) << "the old world is gone";
        f.session->Frames(5);  // the run goes on with the empty scene
        EXPECT_EQ(f.session->engine().scene().name(), game::WorldSettings::WorldName(0));
    }
}

TEST_F(WorldLoadFailure, AStartThatFailsSaysWhy) {
    // An empty array is valid JSON but not an object, so this reaches the check on the content,
    // which the broken text in the test above does not.
    std::ofstream(WorldFile(), std::ios::trunc) << "[]";
    GameFixture f({}, game::WorldSettings::WorldName(0), content);
    EXPECT_FALSE(f.Start());
    EXPECT_NE(f.lastError.find("failed to load"), std::string::npos) << f.lastError;
    EXPECT_NE(f.lastError.find("must be a JSON object"), std::string::npos) << f.lastError;
    // The reason given by the failed start and the one kept by the session must be the same text.
    EXPECT_EQ(f.session->loadError(), f.lastError);
}

}  // namespace
}  // namespace zumbra
