/*
 * Reads the "servicesFacade" node and pairs each configured implementation name with its
 * interface. Deserialize fills the top-level settings and the nested servicesConfig object; Slots
 * then presents the nine service names as one list, so that callers can loop over them.
 */
#include "framework/core/ServicesFacadeConfigNode.h"

#include "framework/core/JsonFields.h"

namespace vornix {

// Unconfigured services stay in the list with an empty type name, so callers must skip those. The
// type names are copies, while the interface names view string literals and remain valid for the
// whole run. The remote configuration handler has its own field and does not appear here.
std::vector<std::pair<std::string, std::string_view>> ServicesConfig::Slots() const {
    return {
        {assetsServiceType, "vornix.IAssetsService"},
        {advertsServiceType, "vornix.IAdvertsService"},
        {audioServiceType, "vornix.IAudioService"},
        {dataServiceType, "vornix.IDataService"},
        {localizationServiceType, "vornix.ILocalizationService"},
        {loggerConfiguratorServiceType, "vornix.ILoggerConfiguratorService"},
        {pluginsServiceType, "vornix.IPluginsService"},
        {stateServiceType, "vornix.IStateService"},
        {dateTimeServiceType, "vornix.IDateTimeService"},
    };
}

void ServicesFacadeConfigNode::Deserialize(const Json& data) {
    ReadField(data, "CoreServicesConfigPath", CoreServicesConfigPath);
    ReadField(data, "initializeCoreAutomatically", initializeCoreAutomatically);
    ReadField(data, "remoteConfigHandlerTypeName", remoteConfigHandlerTypeName);
    ReadField(data, "waitForRemoteConfig", waitForRemoteConfig);
    ReadObject(data, "servicesConfig", servicesConfig, [](const Json& j, ServicesConfig& s) {
        ReadField(j, "assetsServiceType", s.assetsServiceType);
        ReadField(j, "advertsServiceType", s.advertsServiceType);
        ReadField(j, "audioServiceType", s.audioServiceType);
        ReadField(j, "dataServiceType", s.dataServiceType);
        ReadField(j, "localizationServiceType", s.localizationServiceType);
        ReadField(j, "loggerConfiguratorServiceType", s.loggerConfiguratorServiceType);
        ReadField(j, "pluginsServiceType", s.pluginsServiceType);
        ReadField(j, "stateServiceType", s.stateServiceType);
        ReadField(j, "dateTimeServiceType", s.dateTimeServiceType);
    });
    ReadField(data, "ignoredInitializationFailureTypes", ignoredInitializationFailureTypes);
}

}  // namespace vornix
