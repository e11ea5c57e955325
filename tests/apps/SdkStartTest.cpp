// The services SDK's start-up in whole runs: what reaches the stand-ins of attribution, remote
// configuration and ads, in which order, and with which consent, as a player and an integrator see it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/zumbra/AppContext.h"
#include "apps/zumbra/GameSession.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/native/RemoteConfigPlugin.h"
#include "engine/native/ServicePlugins.h"
#include "engine/native/StandInCalls.h"
#include "framework/core/Core.h"
#include "game/main/GameManager.h"
#include "privacy/IConsentService.h"
#include "sdk/AppService.h"
#include "sdk/Helpers.h"
#include "sdk/remote/FirebaseRemoteConfig.h"
#include "sdk/startup/AppsFlyerProvider.h"
#include "sdk/startup/OrvSDK.h"
#include "support/GameFixture.h"

namespace zumbra {
namespace {

using sdk::OrvSDK;

// A provider that records what the SDK asked of it, and when.
struct StartFakeProvider : sdk::IAdsProvider {
    explicit StartFakeProvider(std::string name) : name(std::move(name)) {}
    void Initialize(const std::vector<std::string>& unitIds, bool autoCaching) override {
        ids = unitIds;
        autoInterstitialCaching = autoCaching;
        order.push_back("Initialize");
        // Freezes the consent known at this moment. If the SDK called SetConsent only after
        // Initialize, this would stay false while consent itself turned true, so the two fields
        // together expose the order.
        consentAtInitialize = consent;
        // The order list covers this provider alone. The shared log gives the call a sequence
        // number and a real time, which the tests compare with those of the remote fetch.
        StandInCalls::Record("ads", "initialize", name);
    }
    void SetConsent(bool hasConsent) override {
        consent = hasConsent;
        order.push_back("SetConsent");
    }
    void StartCachingInterstitial() override {}
    bool IsInterstitialReady(const std::string&) override { return false; }
    void ShowAdWithLocation(const std::string&) override {}
    bool IsVideoAvailable(const std::string&) override { return false; }
    bool IsVideoShowed() override { return false; }
    void ShowVideo(const std::string&) override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    const char* ClassName() const override { return name.c_str(); }

    std::string name;
    std::vector<std::string> ids, order;
    bool consent = false, consentAtInitialize = false, autoInterstitialCaching = false;
};

// What the runs' SDKs made, by the class names they asked for.
struct StartMade {
    // One entry per call of the factory, in order. A single entry therefore proves that the SDK
    // built one provider and did not retry or switch.
    std::vector<std::string> asked;
    // Not owned: the factory hands the provider itself to the SDK. It is null until the first call
    // and refers to the newest provider afterwards, so the tests check asked before reading
    // through it.
    StartFakeProvider* last = nullptr;
};

// The returned options keep a reference to made, which must outlive the session built from them.
// The tests declare it ahead of the fixture, so it is destroyed after it.
app::SessionOptions StartOptions(StartMade& made, std::optional<sdk::PropertyListValues> config = std::nullopt,
                                 bool huawei = false) {
    app::SessionOptions options;
    // The callback runs after this function has returned, so config and huawei are copied into it.
    // Capturing them by reference would leave it reading dead parameters.
    options.configureSdk = [&made, config, huawei](sdk::OrvSDKOptions& o) {
        // Without a config the values already in the options stay, which is how a run gets the
        // shipped configuration. A given config replaces the whole set.
        if (config) o.configurationValues = config;
        o.huaweiStorefront = huawei;
        o.makeProvider = [&made](std::string_view name, const sdk::AdsProviderConfig&) {
            made.asked.emplace_back(name);
            auto p = std::make_unique<StartFakeProvider>(std::string(name));
            made.last = p.get();
            return std::unique_ptr<sdk::IAdsProvider>(std::move(p));
        };
    };
    return options;
}

// Runs frames until `seconds` of real (unscaled) engine time have passed since the engine started.
void RunUntilReal(app::GameSession& session, double seconds) {
    while (session.engine().unscaledTime() < seconds) session.Frame();
}

// Searches in logged order, so repeated calls yield the earliest one. Returns null when nothing
// matches, and callers check for that before comparing sequence numbers or times.
const StandInCall* FirstCall(std::string_view standIn, std::string_view method) {
    for (const auto& c : StandInCalls::All())
        if (c.standIn == standIn && c.method == method) return &c;
    return nullptr;
}

TEST(SdkStart, PopupLeftOpenSendsNothingAndTheWorldLoadsAfterTheTimeOut) {
    StartMade made;
    auto options = StartOptions(made);
    options.consent = PopupPlayer::Never();
    testing::GameFixture game = testing::GameFixture::Shipped(options, "World_A");
    ::testing::internal::CaptureStderr();
    // The result is kept, not asserted here: a failed ASSERT would leave the test with stderr
    // still captured. The check follows once the capture has ended.
    const bool started = game.Start();
    EXPECT_NE(game::GameManager::instance, nullptr) << "the world loads behind the popup";
    // Long enough to pass the SDK's own time-out, whose message is looked up in the log below.
    RunUntilReal(*game.session, 30.0);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << game.lastError;
    EXPECT_NE(log.find("OrvSDK initialization timed out!"), std::string::npos) << log;

    EXPECT_EQ(StandInCalls::Count("attribution"), 0u);
    EXPECT_EQ(StandInCalls::Count("remoteConfig"), 0u);
    EXPECT_EQ(StandInCalls::Count("ads"), 0u);
    EXPECT_EQ(StandInCalls::Violations(), 0u);
    EXPECT_EQ(StandInCalls::Count("analytics", "logEvent"), 0u);
    EXPECT_FALSE(OrvSDK::InitializationComplete());
    EXPECT_TRUE(made.asked.empty());
    EXPECT_FALSE(sdk::FirebaseRemoteConfig::FirebaseConfigFetched());
    // The social SDK's own start is recorded, and is no violation.
    EXPECT_EQ(StandInCalls::Count("social", "init"), 1u);
}

TEST(SdkStart, AcceptStartsAttributionAndRemoteConfigurationOnceAndOneProviderWithConsentFirst) {
    StartMade made;
    testing::GameFixture game = testing::GameFixture::Shipped(StartOptions(made), "World_A");
    ASSERT_TRUE(game.Start()) << game.lastError;
    game.session->Frames(120);

    EXPECT_TRUE(OrvSDK::InitializationComplete());
    EXPECT_EQ(StandInCalls::Count("attribution", "init"), 1u);
    EXPECT_EQ(StandInCalls::Count("attribution", "start"), 1u);
    EXPECT_EQ(StandInCalls::Count("remoteConfig", "initialize"), 1u);
    EXPECT_EQ(StandInCalls::Count("remoteConfig", "fetch"), 1u);
    ASSERT_EQ(made.asked, std::vector<std::string>{"IronSourceProvider"});
    EXPECT_EQ(made.last->order, (std::vector<std::string>{"SetConsent", "Initialize"}));
    EXPECT_TRUE(made.last->consentAtInitialize);
    EXPECT_EQ(made.last->ids, std::vector<std::string>{"zumbra-desktop-is"});
    EXPECT_TRUE(made.last->autoInterstitialCaching);
    EXPECT_EQ(StandInCalls::Violations(), 0u);
    // The shipped configuration waits for the first fetch: ads start after it.
    const StandInCall* fetch = FirstCall("remoteConfig", "fetch");
    const StandInCall* ads = FirstCall("ads", "initialize");
    ASSERT_TRUE(fetch && ads);
    EXPECT_LT(fetch->sequence, ads->sequence);
    // The default of 1 would be returned for a key that was never stored, so 0 proves that the
    // first session was written down.
    EXPECT_EQ(Prefs::Get().GetInt("ORVSDK_FIRST_SESSION", 1), 0);
}

// The window's world plays while the SDK starts: no frame waits for attribution or ads, the SDK
// keeps its order in the frames after, and a value read at use is the fetched one once it came.
TEST(SdkStart, AWorldThatLoadsWhileTheSdkStartsPlaysBeforeAdsAndTheSdkKeepsItsOrder) {
    StartMade made;
    auto options = StartOptions(made);
    // Start may now return while services are still starting, so the checks fall into two halves,
    // one right after Start and one after three real seconds.
    options.worldWhileServicesStart = true;
    options.attribution = "delay=2";  // ads cannot start for 2 s of real time
    testing::GameFixture game = testing::GameFixture::Shipped(options, "World_A");
    RemoteConfigPlugin::Serve({{"INTERSTITIAL_FLOWER_INTERVAL", "9"}});
    ASSERT_TRUE(game.Start()) << game.lastError;
    EXPECT_LT(game.session->engine().unscaledTime(), 0.5) << "the world waited for the SDK";
    EXPECT_FALSE(OrvSDK::InitializationComplete());
    EXPECT_TRUE(made.asked.empty());
    EXPECT_EQ(sdk::Helpers::GetRemoteParameterInt("INTERSTITIAL_FLOWER_INTERVAL", 4), 4);

    RunUntilReal(*game.session, 3.0);
    EXPECT_TRUE(OrvSDK::InitializationComplete());
    ASSERT_EQ(made.asked, std::vector<std::string>{"IronSourceProvider"});
    EXPECT_EQ(made.last->order, (std::vector<std::string>{"SetConsent", "Initialize"}));
    const StandInCall* fetch = FirstCall("remoteConfig", "fetch");
    const StandInCall* ads = FirstCall("ads", "initialize");
    ASSERT_TRUE(fetch && ads);
    EXPECT_LT(fetch->sequence, ads->sequence);
    EXPECT_GE(ads->realTime, 2.0);
    EXPECT_EQ(sdk::Helpers::GetRemoteParameterInt("INTERSTITIAL_FLOWER_INTERVAL", 4), 9);
    EXPECT_EQ(StandInCalls::Violations(), 0u);
}

TEST(SdkStart, AnalyticsDeniedStillStartsWithoutDataProcessingConsent) {
    const auto dir = std::filesystem::temp_directory_path() / "zumbra-sdkstart-denied";
    std::filesystem::create_directories(dir);
    const auto prefs = dir / "prefs.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the fixture reads it. The policy is stored as 1, accepted, and analytics as 2, denied; the
    // expectations below rest on that difference.
    std::ofstream(prefs) << R"({"consent_status_PrivacyPolicy": 1, "consent_status_Analytics": 2,
        "consent_status_Profiling": 2, "consent_status_AdvertisingIdentifier": 2, "consent_status_Over16YearsOld": 1})";
    StartMade made;
    auto options = StartOptions(made);
    options.prefsFile = prefs;
    options.consent = PopupPlayer::Never();  // nothing is asked: every decision is stored
    testing::GameFixture game = testing::GameFixture::Shipped(options, "World_A");
    ASSERT_TRUE(game.Start()) << game.lastError;
    game.session->Frames(60);
    // Removed before the remaining checks, so a failing ASSERT below cannot leave the directory
    // behind for the next run.
    std::filesystem::remove_all(dir);

    EXPECT_TRUE(OrvSDK::InitializationComplete());
    ASSERT_NE(OrvSDK::Instance()->attribution(), nullptr);
    // Two consents are told apart here: data processing is refused along with the denied
    // decisions, while the ads provider further down receives true because the privacy policy was
    // accepted.
    EXPECT_FALSE(OrvSDK::Instance()->attribution()->hasGdprConsent);
    EXPECT_FALSE(AnalyticsPlugin::consent());
    EXPECT_FALSE(CrashPlugin::collectionEnabled());
    EXPECT_EQ(StandInCalls::Count("remoteConfig", "initialize"), 1u);
    ASSERT_EQ(made.asked.size(), 1u);
    EXPECT_TRUE(made.last->consentAtInitialize) << "the privacy policy was accepted";
    EXPECT_EQ(StandInCalls::Violations(), 0u);
}

TEST(SdkStart, ConversionDataThatNeverComesReleasesAdsTenRealSecondsAfterAttributionWhileTimeStands) {
    StartMade made;
    auto options = StartOptions(made);
    options.attribution = "never";
    testing::GameFixture game = testing::GameFixture::Shipped(options, "World_A");
    // With a scale of 0 game time never advances, so a wait counted in it would never end. Only a
    // wait in real time can release ads here.
    game.session->engine().SetTimeScale(0);  // an ad on screen stops game time
    double startedAt = -1;
    OrvSDK::InitializationStartEvent().Subscribe([&] { startedAt = Time::realtimeSinceStartup(); });
    RunUntilReal(*game.session, 12.0);

    const StandInCall* attribution = FirstCall("attribution", "start");
    ASSERT_NE(attribution, nullptr);
    ASSERT_GE(startedAt, 0) << "ads never started";
    // Measured from the attribution start rather than from zero, since the frames before it do not
    // belong to the wait. The 0.05 s allows for the wait ending on a frame boundary.
    EXPECT_NEAR(startedAt - attribution->realTime, 10.0, 0.05);
    EXPECT_EQ(game.session->engine().time(), 0.0);
    EXPECT_EQ(OrvSDK::Instance()->attribution()->conversionResult(), "timeout");
    EXPECT_EQ(made.asked.size(), 1u);
}

TEST(SdkStart, AFailingFirstFetchStillStartsAdsOnce) {
    struct Case {
        const char* name;
        // Applied twice per case, before and after the fixture is built: a change of the options
        // has to be in place before, a change of the plug-in's settings has to reach the session's
        // context, which exists only after.
        std::function<void(app::SessionOptions&)> device;
    };
    const Case cases[] = {
        {"no plug-in", [](app::SessionOptions& o) { o.remotePlugin = false; }},
        {"initialisation fails", [](app::SessionOptions&) {
             auto s = RemoteConfigPlugin::settings();
             s.failInitialize = true;
             RemoteConfigPlugin::Configure(s);
         }},
        {"fetch fails", [](app::SessionOptions&) {
             auto s = RemoteConfigPlugin::settings();
             s.failFetch = true;
             RemoteConfigPlugin::Configure(s);
         }},
        {"not a JSON object", [](app::SessionOptions&) { RemoteConfigPlugin::ServeText("[1, 2]"); }},
        {"empty text", [](app::SessionOptions&) { RemoteConfigPlugin::ServeText(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartMade made;
        auto options = StartOptions(made);
        c.device(options);
        testing::GameFixture game = testing::GameFixture::Shipped(options, "World_A");
        c.device(options);  // the stand-in's settings live in the session's context
        game.session->Frames(90);
        EXPECT_TRUE(OrvSDK::InitializationComplete());
        EXPECT_EQ(made.asked.size(), 1u);
        // Fetched means that the attempt has ended, and ads wait for that. Ready means that usable
        // values arrived. A failed attempt therefore ends as fetched but not ready, with no
        // values.
        EXPECT_TRUE(sdk::FirebaseRemoteConfig::FirebaseConfigFetched());
        EXPECT_FALSE(sdk::FirebaseRemoteConfig::FirebaseConfigReady());
        EXPECT_TRUE(sdk::FirebaseRemoteConfig::values().empty());
    }
}

TEST(SdkStart, ConsentChangesBeforeTheFirstFetchStartOneAdsRoutine) {
    StartMade made;
    testing::GameFixture game = testing::GameFixture::Shipped(StartOptions(made), "World_A");
    auto remote = RemoteConfigPlugin::settings();
    // One second keeps the first fetch pending through the five events below, the window in which
    // a second ads start could slip in.
    remote.latency = 1.0;
    RemoteConfigPlugin::Configure(remote);
    game.session->Frames(5);  // consent answered, the fetch on its way
    ASSERT_FALSE(sdk::FirebaseRemoteConfig::FirebaseConfigFetched());
    auto consent = vornix::Core::GetService<vornix::IConsentService>();
    ASSERT_TRUE(consent);
    const int checksBefore = OrvSDK::Instance()->providerChecks();
    for (int i = 0; i < 5; ++i) {
        consent->ConsentStatusChanged.Raise(vornix::ConsentType::AdvertisingIdentifier, vornix::ConsentStatus::Denied);
        game.session->Frame();
    }
    // Each event leads to one check of the providers, even though the checks together lead to a
    // single ads start.
    EXPECT_EQ(OrvSDK::Instance()->providerChecks(), checksBefore + 5);
    game.session->Frames(240);
    EXPECT_TRUE(OrvSDK::InitializationComplete());
    EXPECT_EQ(made.asked.size(), 1u);
    EXPECT_EQ(StandInCalls::Count("ads", "initialize"), 1u);
    EXPECT_EQ(StandInCalls::Count("attribution", "init"), 1u);
    EXPECT_EQ(StandInCalls::Count("remoteConfig", "initialize"), 1u);
}

TEST(SdkStart, TheRemoteMediationTagWinsOverTheLocalOne) {
    struct Case {
        const char* name;
        std::optional<std::string> local, remote;
        bool huawei;
        std::string provider;
        // In the order the provider gets them: for MoPub the rewarded, interstitial and banner
        // ids, for IronSource one key, for the Huawei store none.
        std::vector<std::string> ids;
    };
    // Worked through: local MP with an empty remote tag keeps MP and so yields MoPubProvider,
    // while XX is no known tag and ends at IronSourceProvider, the same as no tag. The store flag
    // beats both tags.
    const Case cases[] = {
        {"remote MP over local IS", "IS", "MP", false, "MoPubProvider", {"rv", "int", "ban"}},
        {"empty remote falls back to local MP", "MP", "", false, "MoPubProvider", {"rv", "int", "ban"}},
        {"remote IS over local MP", "MP", "IS", false, "IronSourceProvider", {"is-key"}},
        {"no tag anywhere", std::nullopt, std::nullopt, false, "IronSourceProvider", {"is-key"}},
        {"an unknown tag", "XX", std::nullopt, false, "IronSourceProvider", {"is-key"}},
        {"the Huawei store", "MP", "MP", true, "HuaweiAdsService", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ids of both networks are present in each case, so only the tag or the store flag
        // decides. Manual caching set to TRUE is what turns the provider's autoCaching argument to
        // false.
        sdk::PropertyListValues config{{"MoPub_rewarded", "rv"}, {"MoPub_interstitial", "int"},
                                       {"MoPub_banner", "ban"}, {"IronSource_id", "is-key"},
                                       {"initialize_after_remote_config", "TRUE"},
                                       {"manual_interstitial_caching", "TRUE"}};
        if (c.local) config["ads_mediation"] = *c.local;
        StartMade made;
        testing::GameFixture game = testing::GameFixture::Shipped(StartOptions(made, config, c.huawei), "World_A");
        if (c.remote) RemoteConfigPlugin::Serve({{"ads_mediation", *c.remote}});
        game.session->Frames(90);
        ASSERT_EQ(made.asked, std::vector<std::string>{c.provider});
        EXPECT_EQ(made.last->ids, c.ids);
        EXPECT_FALSE(made.last->autoInterstitialCaching);
    }
}

TEST(SdkStart, FirstRunDeepLinkWaitDelaysAdsInRealTime) {
    struct Case {
        const char* waitTime;
        double expected;
    };
    // 2.5 is taken as it stands. Text that is no number and a missing key both end at the 6.0
    // default.
    const Case cases[] = {{"2.5", 2.5}, {"abc", 6.0}, {nullptr, 6.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitTime ? c.waitTime : "(absent)");
        sdk::PropertyListValues config{{"wait_for_deeplink", "TRUE"}};
        if (c.waitTime) config["deeplink_wait_time"] = c.waitTime;
        StartMade made;
        testing::GameFixture game = testing::GameFixture::Shipped(StartOptions(made, config), "World_A");
        game.session->Frames(5);
        EXPECT_DOUBLE_EQ(OrvSDK::Instance()->deepLinkWait(), c.expected);
    }
}

}  // namespace
}  // namespace zumbra

namespace zumbra {
namespace {

TEST(SdkStart, ReviewModeFollowsEveryFetchedRemoteVersion) {
    struct Case {
        const char* value;  // nullptr: the key is not in the set
        // The patch number does not count: 0.15.7 and 0.15 both match 0.15.0. Yet 0.1 must not
        // match, although it is a text prefix of 0.15.0, so a plain prefix comparison would break
        // this.
        bool reviewMode;
    };
    // The app's version is ZUMBRA_VERSION ("0.15.0").
    const Case cases[] = {{"0.15.7", true}, {"0.15", true}, {"0.1", false}, {"0", false}, {nullptr, false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        StartMade made;
        testing::GameFixture game = testing::GameFixture::Shipped(StartOptions(made), "World_A");
        RemoteConfigPlugin::Values served;
        if (c.value) served["REVIEW_MODE"] = c.value;
        RemoteConfigPlugin::Serve(served);
        game.session->Frames(60);
        // Without this, a false review mode could merely mean that the values had not come.
        ASSERT_TRUE(sdk::FirebaseRemoteConfig::FirebaseConfigReady());
        EXPECT_EQ(OrvSDK::Instance()->reviewMode(), c.reviewMode);
    }
}

}  // namespace
}  // namespace zumbra


namespace zumbra {
namespace {

// Through the real provider and the simulated network: each request ends in exactly one closing
// event, on a later frame.
TEST(SdkStart, AnInterstitialAfterTheStartEndsInOneClosingEvent) {
    struct Case {
        const char* ads;
        const char* closing;
    };
    // In the second case the network reports the close twice and still one event may come out.
    // With no fill there is no ad to close, so the request must end in the fail event instead.
    const Case cases[] = {{"duration=1", "InterstitialCloseEvent"},
                          {"duration=1,duplicate=closed", "InterstitialCloseEvent"},
                          {"fill=0", "InterstitialFailEvent"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ads);
        // No StartOptions here: without the fake factory the SDK makes its own provider.
        app::SessionOptions options;
        options.ads = c.ads;
        testing::GameFixture game = testing::GameFixture::Shipped(options, "World_A");
        ASSERT_TRUE(game.Start()) << game.lastError;
        game.session->Frames(120);  // the first interstitial loads (or fails to)
        ASSERT_TRUE(OrvSDK::InitializationComplete());
        ASSERT_NE(OrvSDK::Instance()->adsProvider(), nullptr);
        EXPECT_STREQ(OrvSDK::Instance()->adsProvider()->ClassName(), "IronSourceProvider");
        // A copy, not a reference, so it keeps the counts from before the request. Counts are
        // compared as differences, since events from the start-up may already be in them.
        const auto before = OrvSDK::closingEvents();
        sdk::AppService::ShowInterstitial("DefaultInterstitial");
        EXPECT_EQ(OrvSDK::closingEvents(), before) << "nothing inside the call";
        game.session->Frames(240);
        auto after = OrvSDK::closingEvents();
        int total = 0;
        // The at call throws for a name that before lacks, so this relies on the counter listing
        // its events before they first occur.
        for (const auto& [name, count] : after) total += count - before.at(name);
        EXPECT_EQ(total, 1);
        EXPECT_EQ(after[c.closing] - before.at(c.closing), 1);
        EXPECT_EQ(StandInCalls::Violations(), 0u);
    }
}

}  // namespace
}  // namespace zumbra
