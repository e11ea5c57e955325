#include "apps/zumbra/AppContext.h"

#include <fmt/core.h>

#include <stdexcept>

#include "apps/zumbra/GameSession.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/device/DeviceLocale.h"
#include "engine/native/AdvertisingIdentifierQuery.h"
#include "engine/native/NativeBridge.h"
#include "engine/native/PrivacyPopupPlugin.h"
#include "engine/native/RemoteConfigPlugin.h"
#include "engine/storage/SettingsStore.h"
#include "framework/core/Core.h"
#include "framework/core/ThreadUtility.h"
#include "privacy/PrivacyModule.h"
#include "privacy/SystemLocaleProvider.h"

namespace zumbra::app {

AppContext::AppContext(const SessionOptions& options) {
    // The device.
    if (!DeviceLocale::SetOverride(options.locale))
        throw std::runtime_error(fmt::format("bad locale \"{}\"", options.locale.value_or("")));
    if (options.dataDir) Paths::SetDataDir(*options.dataDir);
    // A reproducible wall clock: runs of the same input see the same dates.
    if (!options.realClock)
        Clock::SetFixed(Clock::TimePoint(std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}));
    Random::InitState(options.seed);

    // The stored settings.
    persistent_ = options.dataDir.has_value() || options.persistent;
    store_ = &Prefs::Adopt(std::make_unique<SettingsStore>(persistent_ ? Paths::DataDir() / "settings.db"
                                                                       : std::filesystem::path{}));
    if (options.prefsFile) GameSession::LoadPrefsJson(*store_, *options.prefsFile);

    // The native plug-ins.
    if (options.remoteFile) {
        std::string err;
        if (!RemoteConfigPlugin::LoadJsonFile(*options.remoteFile, &err))
            throw std::runtime_error(fmt::format("remote file {}: {}", options.remoteFile->string(), err));
    }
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
    if (!vornix::Core::StartUp()) throw std::runtime_error("the framework configuration Core/config is corrupt");
}

AppContext::~AppContext() {
    vornix::Core::Deinitialize();  // the framework's services end before the engine they run on
    engine_.reset();
    // context_ ends last, with every module's state, newest first: the store is flushed then.
}

}  // namespace zumbra::app
