#include "apps/zumbra/AppContext.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>

#include <stdexcept>

#include "apps/zumbra/DebugOverlay.h"
#include "apps/zumbra/CrossPromoPresence.h"
#include "apps/zumbra/GameSession.h"
#include "apps/zumbra/SdkSnapshot.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/device/DeviceLocale.h"
#include "engine/native/AdEngine.h"
#include "engine/native/AdvertisingIdentifierQuery.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "engine/native/RemoteConfigPlugin.h"
#include "engine/native/ServicePlugins.h"
#include "engine/native/StandInCalls.h"
#include "engine/core/Time.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/SettingsStore.h"
#include "framework/assets/AssetsModule.h"
#include "framework/assets/AssetsService.h"
#include "framework/assets/FileDownloadRequest.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/ServiceRegistry.h"
#include "framework/crosspromo/CrossPromoModule.h"
#include "framework/core/ThreadUtility.h"
#include "privacy/IConsentService.h"
#include "privacy/PrivacyModule.h"
#include "privacy/SystemLocaleProvider.h"
#include "sdk/ads/Ads.h"
#include "sdk/startup/ConsentAudit.h"
#include "sdk/startup/OrvSDK.h"

namespace zumbra::app {

namespace {

// The configuration in use, pointed at the publisher server given, or with the cross-promotion's
// queries off without one. Only the live tree changes: nothing of it is stored.
void PointAtPublisher(const std::optional<std::string>& url) {
    auto& config = vornix::Core::Config();
    nlohmann::ordered_json live = config.tree().json();
    if (!live.is_object()) return;
    auto& quenta = live["CrossPromo.Quenta"];
    if (!quenta.is_object()) quenta = nlohmann::ordered_json::object();
    if (url) {
        std::string base = *url;
        while (!base.empty() && base.back() == '/') base.pop_back();
        quenta["serviceUrl"] = base + "/";
        quenta["bannerHtmlContainer"] = base + "/assets/banner.html";
        auto& assets = live["CoreAssets"];
        if (!assets.is_object()) assets = nlohmann::ordered_json::object();
        assets["serverConfig"]["url"] = base + "/assets/";
    } else {
        for (const char* query : {"queryForBanners", "queryForEmbeddedSquare", "queryForInterstitials",
                                  "queryForRewarded"})
            quenta[query] = false;
    }
    config.SetLiveTree(live);
}

}  // namespace

bool AppContext::IsPublisherUrl(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos || url.size() <= scheme + 3) return false;
    const std::string name = url.substr(0, scheme);
    return name == "http" || name == "https";
}

AppContext::AppContext(const SessionOptions& options) {
    // The device.
    if (!DeviceLocale::SetOverride(options.locale))
        throw std::runtime_error(fmt::format("bad locale \"{}\"", options.locale.value_or("")));
    if (options.dataDir) {
        // An empty folder would mean the default one: the player's own save.
        if (options.dataDir->empty()) throw std::runtime_error("the data folder must not be empty");
        Paths::SetDataDir(*options.dataDir);
    }
    if (options.publisherUrl && !IsPublisherUrl(*options.publisherUrl))
        throw std::runtime_error(fmt::format("bad publisher address \"{}\" (http or https)", *options.publisherUrl));
    // A reproducible wall clock: runs of the same input see the same dates.
    if (!options.realClock)
        Clock::SetFixed(Clock::TimePoint(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}));
    Random::InitState(options.seed);

    // Every input is read and checked before the save is opened, so a refused run leaves it as it was.
    // The remote values are what the plug-in's backend serves: the SDK fetches them once the player
    // has decided on analytics consent.
    if (options.remoteFile) {
        std::string err;
        if (!RemoteConfigPlugin::ServeJsonFile(*options.remoteFile, &err))
            throw std::runtime_error(fmt::format("remote file {}: {}", options.remoteFile->string(), err));
    }
    {
        RemoteConfigPluginSettings remote = RemoteConfigPlugin::settings();
        remote.installed = options.remotePlugin;
        if (options.remoteServer) remote.serverUrl = *options.remoteServer;
        RemoteConfigPlugin::Configure(remote);
    }
    if (options.ads) {
        AdEngineSettings ads;
        std::string err;
        if (!ads.Parse(*options.ads, &err)) throw std::runtime_error(fmt::format("--ads: {}", err));
        AdEngine::Configure(ads);
    }
    if (options.attribution) {
        AttributionSettings attribution;
        std::string err;
        if (!AttributionSettings::Parse(*options.attribution, attribution, &err)) throw std::runtime_error(err);
        AttributionPlugin::Configure(attribution);
    }
    std::vector<SettingsStore::Entry> prefs;
    if (options.prefsFile) prefs = GameSession::ReadPrefsJson(*options.prefsFile);

    // The stored settings: a save belongs to one running program, and one that cannot be read or
    // written is refused rather than played without saving.
    persistent_ = options.dataDir.has_value() || options.persistent;
    if (persistent_) {
        const std::filesystem::path folder = Paths::DataDir();
        std::string error;
        lock_ = DataFolderLock::Acquire(folder, &error);
        if (!lock_) throw std::runtime_error(error);
        store_ = &Prefs::Adopt(std::make_unique<SettingsStore>(folder / "settings.db"));
        if (!store_->canSave())
            throw std::runtime_error(fmt::format("cannot use the save: {}", store_->lastError()));
    } else {
        store_ = &Prefs::Adopt(std::make_unique<SettingsStore>());
    }
    GameSession::ApplyPrefs(*store_, prefs);

    // The native plug-ins.
    AdvertisingIdentifierQuery::SetDeviceSetting(options.adTracking);
    PrivacyPopupPlugin::SetPlayer(options.consent);

    // The engine.
    EngineOptions engineOptions;
    if (options.realTime) engineOptions.realTime = MonotonicSeconds;
    engine_ = std::make_unique<Engine>(engineOptions);
    NativeBridge::Attach(*engine_);
    engine_->AddFrameHook([] { vornix::ThreadUtility::InvokeAwaitingCallbacks(); });

    // The framework core as the app starts: the consent service asks at once, and the world loads
    // behind the privacy popup.
    vornix::SystemLocaleProvider::Initialize();
    vornix::RegisterPrivacyServices();
    // Remote assets and the cross-promotion, over this run's HTTP client.
    vornix::FileDownloadRequest::SetHttpClient(std::make_shared<HttpClient>());
    vornix::RegisterAssetsServices();
    if (!persistent_) {
        // A run in memory leaves the player's data folder alone: its downloads, and the cleaning of
        // the cache at start, happen in a folder of its own.
        std::error_code ec;
        scratchCache_ = std::filesystem::temp_directory_path(ec) /
                        fmt::format("zumbra-run-cache-{}-{:x}", ::getpid(),
                                    std::chrono::steady_clock::now().time_since_epoch().count());
        vornix::ServiceDeclaration assets = vornix::AssetsService::Declaration();
        assets.factory = [root = scratchCache_] { return std::make_shared<vornix::AssetsService>(vornix::Cache(root)); };
        vornix::ServiceRegistry::Register(std::move(assets));
    }
    vornix::RegisterCrossPromoServices();
    pointAtPublisherToken_ =
        vornix::Core::WillInitialize().Subscribe([url = options.publisherUrl] { PointAtPublisher(url); });
    if (!vornix::Core::StartUp()) {
        store_->Detach();  // refused: the prefs given stay out of the save
        throw std::runtime_error("the framework configuration Core/config is corrupt");
    }
    if (options.publisherUrl) presence_ = std::make_unique<CrossPromoPresence>(*engine_);

    // What every call to a native SDK is recorded with: real time and the player's consent then.
    StandInCalls::SetTimeSource([] { return Time::realtimeSinceStartup(); });
    StandInCalls::SetConsentProbe([] {
        StandInConsent state;
        auto consent = vornix::Core::GetService<vornix::IConsentService>();
        if (!consent) return state;
        using vornix::ConsentStatus;
        using vornix::ConsentType;
        state.answered = consent->GetConsentStatus(ConsentType::PrivacyPolicy) != ConsentStatus::Unknown;
        state.analytics = consent->GetConsentStatus(ConsentType::Analytics) == ConsentStatus::Granted;
        state.ads = consent->GetConsentStatus(ConsentType::PrivacyPolicy) == ConsentStatus::Granted;
        return state;
    });
    std::optional<std::filesystem::path> auditFile = options.audit;
    if (!auditFile && persistent_) auditFile = Paths::DataDir() / "consent-audit.jsonl";
    if (auditFile) {
        audit_ = std::make_unique<sdk::ConsentAudit>(*auditFile);
        if (!audit_->ok()) fmt::print(stderr, "{}\n", audit_->error());
    }

    // The services SDK: it waits for the consent decisions itself.
    sdk::OrvSDKOptions sdkOptions;
    sdkOptions.configuration = Paths::ContentDir() / "Android" / "AndroidConfiguration.plist";
    sdkOptions.appVersion = ZUMBRA_VERSION;
    sdkOptions.makeProvider = sdk::MakeAdsProvider;
    sdkOptions.onProviderCreated = [](sdk::IAdsProvider& provider) { sdk::Ads::SetAdsProvider(provider); };
    if (options.configureSdk) options.configureSdk(sdkOptions);
    sdk_ = std::make_unique<sdk::OrvSDK>(*engine_, std::move(sdkOptions));
    DebugOverlay::Install(*engine_);
    DebugOverlay::AddSection("SDK", [] { return SdkOverlayLines(); });
    pauseToken_ = engine_->onApplicationPause.Subscribe([this] { sdk_->OnPause(true); });
    resumeToken_ = engine_->onApplicationResume.Subscribe([this] { sdk_->OnPause(false); });
}

AppContext::~AppContext() {
    if (engine_) {
        engine_->onApplicationPause.Unsubscribe(pauseToken_);
        engine_->onApplicationResume.Unsubscribe(resumeToken_);
    }
    sdk_.reset();
    audit_.reset();
    presence_.reset();
    vornix::Core::Deinitialize();  // the framework's services end before the engine they run on
    vornix::Core::WillInitialize().Unsubscribe(pointAtPublisherToken_);
    vornix::FileDownloadRequest::SetHttpClient(nullptr);  // transfers still running end unheard
    if (!scratchCache_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratchCache_, ec);
    }
    engine_.reset();
    // context_ ends last, with every module's state, newest first: the store is flushed then.
}

}  // namespace zumbra::app
