#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/ConfigNode.h"

namespace vornix {

// One implementation type name per replaceable service; empty means none.
struct ServicesConfig {
    std::string assetsServiceType;
    std::string advertsServiceType;
    std::string audioServiceType;
    std::string dataServiceType;
    std::string localizationServiceType;
    std::string loggerConfiguratorServiceType;
    std::string pluginsServiceType;
    std::string stateServiceType;
    std::string dateTimeServiceType;

    // (configured type name, the interface it must be found under), in the order above.
    std::vector<std::pair<std::string, std::string_view>> Slots() const;
};

// The "servicesFacade" node.
class ServicesFacadeConfigNode : public ConfigNode {
public:
    static constexpr std::string_view kKey = "servicesFacade";
    static constexpr std::string_view kRemoteConfigHandlerInterface = "vornix.IRemoteConfigHandler";

    std::string CoreServicesConfigPath;
    bool initializeCoreAutomatically = true;
    std::string remoteConfigHandlerTypeName = "vornix.PluginsRemoteConfigHandler";
    bool waitForRemoteConfig = false;
    ServicesConfig servicesConfig;
    std::vector<std::string> ignoredInitializationFailureTypes;

    void Deserialize(const nlohmann::ordered_json& data) override;
};

}  // namespace vornix
