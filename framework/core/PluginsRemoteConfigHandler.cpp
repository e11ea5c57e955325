/*
 * Feeds a JSON patch from remote configuration into the core configuration. Initialize reads which
 * remote key holds the patch and subscribes to the core's success event; when that fires, the
 * handler subscribes to downloads and applies the patch at once, then again after each download.
 * The two tokens record which subscriptions are live, and both are dropped on deinitialisation or
 * destruction.
 */
#include "framework/core/PluginsRemoteConfigHandler.h"

#include <mutex>

#include "engine/native/RemoteConfigPlugin.h"
#include "framework/core/Config.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Core.h"
#include "framework/core/JsonFields.h"
#include "framework/core/ServicesFacadeConfigNode.h"

namespace vornix {

void PluginsRemoteHandlerConfig::Deserialize(const Json& data) {
    ReadField(data, "coreDiffKey", coreDiffKey);
}

namespace {

class RemoteConfigPluginSource final : public IRemoteConfigSource {
public:
    std::string GetValue(std::string_view key) override { return zumbra::RemoteConfigPlugin::GetValue(key); }
    zumbra::Event<>& ValuesDownloaded() override { return zumbra::RemoteConfigPlugin::onValuesUpdated(); }
};

std::mutex sourceMutex;
// Callers hold sourceMutex while they use the returned reference, because it exposes the shared
// pointer itself.
std::shared_ptr<IRemoteConfigSource>& Source() {
    static std::shared_ptr<IRemoteConfigSource> source = std::make_shared<RemoteConfigPluginSource>();
    return source;
}

}  // namespace

ServiceDeclaration PluginsRemoteConfigHandler::Declaration() {
    ServiceDeclaration d;
    d.typeName = std::string(kTypeName);
    d.identifyingTypeName = std::string(ServicesFacadeConfigNode::kRemoteConfigHandlerInterface);
    d.factory = [] { return std::make_shared<PluginsRemoteConfigHandler>(); };
    return d;
}

std::shared_ptr<IRemoteConfigSource> PluginsRemoteConfigHandler::DefaultSource() {
    std::lock_guard lock(sourceMutex);
    return Source();
}

void PluginsRemoteConfigHandler::SetDefaultSource(std::shared_ptr<IRemoteConfigSource> source) {
    std::lock_guard lock(sourceMutex);
    // Null restores the native plug-in source. Handlers that already exist keep the source they
    // were built with.
    Source() = source ? std::move(source) : std::make_shared<RemoteConfigPluginSource>();
}

PluginsRemoteConfigHandler::PluginsRemoteConfigHandler() : source_(DefaultSource()) {}

PluginsRemoteConfigHandler::PluginsRemoteConfigHandler(std::shared_ptr<IRemoteConfigSource> source)
    : source_(source ? std::move(source) : DefaultSource()) {}

// The subscribed lambdas capture this, so they must be gone before the object is.
PluginsRemoteConfigHandler::~PluginsRemoteConfigHandler() {
    Unsubscribe();
}

void PluginsRemoteConfigHandler::Initialize(Done done) {
    auto node = Core::Config().GetDeserializedPropertyTree<PluginsRemoteHandlerConfig>(
        PluginsRemoteHandlerConfig::kKey);
    coreDiffKey_ = node->coreDiffKey;
    // An empty key switches the feature off: nothing is subscribed. The token check keeps a
    // repeated Initialize from subscribing twice.
    if (!coreDiffKey_.empty() && !coreToken_) {
        coreToken_ = Core::InitializationSucceeded().Subscribe([this] { OnCoreStarted(); });
    }
    // Success is reported without waiting for any remote value.
    done(true);
}

void PluginsRemoteConfigHandler::Deinitialize() {
    Unsubscribe();
}

void PluginsRemoteConfigHandler::OnCoreStarted() {
    // No plug-ins service is part of this program, so the remote source is ready as soon as the core is.
    if (!downloadToken_)
        downloadToken_ = source_->ValuesDownloaded().Subscribe([this] { ApplyRemotePatch(); });
    ApplyRemotePatch();
}

void PluginsRemoteConfigHandler::ApplyRemotePatch() {
    if (coreDiffKey_.empty()) return;
    const std::string patch = source_->GetValue(coreDiffKey_);
    if (!patch.empty()) Core::ConfigTools().ApplyPatch(patch);
}

void PluginsRemoteConfigHandler::Unsubscribe() {
    if (coreToken_) Core::InitializationSucceeded().Unsubscribe(coreToken_);
    if (downloadToken_) source_->ValuesDownloaded().Unsubscribe(downloadToken_);
    // Zero means not subscribed, so a second call does nothing and a later Initialize can
    // subscribe again.
    coreToken_ = 0;
    downloadToken_ = 0;
}

}  // namespace vornix
