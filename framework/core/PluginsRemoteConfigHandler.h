#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "framework/core/ConfigNode.h"
#include "framework/core/IService.h"
#include "framework/core/ServiceRegistry.h"

namespace vornix {

// The "PluginsRemoteHandlerConfig" node.
class PluginsRemoteHandlerConfig : public ConfigNode {
public:
    static constexpr std::string_view kKey = "PluginsRemoteHandlerConfig";
    std::string coreDiffKey = "CORE_CONFIG_DIFF";  // remote key holding a JSON patch of the configuration

    void Deserialize(const nlohmann::ordered_json& data) override;
};

// Marker of the service that feeds remote patches into the configuration.
class IRemoteConfigHandler : public IService {};

// Remote-configuration values and the "downloaded" notification. Main thread.
class IRemoteConfigSource {
public:
    virtual ~IRemoteConfigSource() = default;
    virtual std::string GetValue(std::string_view key) = 0;  // empty when absent
    virtual zumbra::Event<>& ValuesDownloaded() = 0;
};

// Applies the remote value under coreDiffKey as a configuration patch once the core has started,
// and again after every download of remote values.
class PluginsRemoteConfigHandler : public IRemoteConfigHandler {
public:
    static constexpr std::string_view kTypeName = "vornix.PluginsRemoteConfigHandler";
    static ServiceDeclaration Declaration();

    // The process's remote source: the native remote-config plug-in unless replaced.
    static std::shared_ptr<IRemoteConfigSource> DefaultSource();
    static void SetDefaultSource(std::shared_ptr<IRemoteConfigSource> source);

    PluginsRemoteConfigHandler();
    explicit PluginsRemoteConfigHandler(std::shared_ptr<IRemoteConfigSource> source);
    ~PluginsRemoteConfigHandler() override;

    void Initialize(Done done) override;
    void Deinitialize() override;

    // Reads the remote patch and applies it when there is one.
    void ApplyRemotePatch();

private:
    void OnCoreStarted();
    void Unsubscribe();

    std::shared_ptr<IRemoteConfigSource> source_;
    std::string coreDiffKey_;
    zumbra::Event<>::Token coreToken_ = 0;
    zumbra::Event<>::Token downloadToken_ = 0;
};

}  // namespace vornix
