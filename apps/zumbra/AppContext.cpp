#include "apps/zumbra/AppContext.h"

#include <fmt/core.h>

#include <stdexcept>

#include "apps/zumbra/DebugOverlay.h"
#include "apps/zumbra/GameSession.h"
#include "apps/zumbra/SdkSnapshot.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/device/DeviceLocale.h"
#include "engine/native/AdvertisingIdentifierQuery.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "engine/native/RemoteConfigPlugin.h"
#include "engine/native/ServicePlugins.h"
#include "engine/native/StandInCalls.h"
#include "engine/core/Time.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/SettingsStore.h"
#include "framework/core/Core.h"
#include "framework/core/ThreadUtility.h"
#include "privacy/IConsentService.h"
#include "privacy/PrivacyModule.h"
#include "privacy/SystemLocaleProvider.h"
#include "sdk/startup/ConsentAudit.h"
#include "sdk/startup/OrvSDK.h"

namespace zumbra::app {

AppContext::AppContext(const SessionOptions& options) {
    // The device.
    if (!DeviceLocale::SetOverride(options.locale))
        throw std::runtime_error(fmt::format("bad locale \"{}\"", options.locale.value_or("")));
    if (options.dataDir) {
        // An empty folder would mean the default one: the player's own save.
        if (options.dataDir->empty()) throw std::runtime_error("the data folder must not be empty");
        Paths::SetDataDir(*options.dataDir);
    }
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
    if (!vornix::Core::StartUp()) {
        store_->Detach();  // refused: the prefs given stay out of the save
        throw std::runtime_error("the framework configuration Core/config is corrupt");
    }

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
    vornix::Core::Deinitialize();  // the framework's services end before the engine they run on
    engine_.reset();
    // context_ ends last, with every module's state, newest first: the store is flushed then.
}

}  // namespace zumbra::app
