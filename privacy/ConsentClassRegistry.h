#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vornix {

class IConsentView;
class IConsentStatusData;
class IAdvertisingIdentifierStatusData;

// The consent views and status stores the program contains, by the class names the "consent" node
// uses ("vornix.PrivacyPolicyView"). The shipped ones are registered from the start; a registration
// under a known name replaces it. Factories may throw when the class cannot work here.
class ConsentClassRegistry {
public:
    using ViewFactory = std::function<std::shared_ptr<IConsentView>()>;
    using StatusDataFactory = std::function<std::shared_ptr<IConsentStatusData>()>;
    using AdvertisingIdentifierStatusDataFactory =
        std::function<std::shared_ptr<IAdvertisingIdentifierStatusData>()>;

    static void RegisterView(std::string typeName, ViewFactory factory);
    static void RegisterStatusData(std::string typeName, StatusDataFactory factory);
    // Implementations for the current platform; the first one registered is used.
    static void RegisterAdvertisingIdentifierStatusData(std::string typeName,
                                                        AdvertisingIdentifierStatusDataFactory factory);
    static void Unregister(std::string_view typeName);
    // Back to the shipped classes only (tests).
    static void Reset();

    static std::optional<ViewFactory> FindView(std::string_view typeName);
    static std::optional<StatusDataFactory> FindStatusData(std::string_view typeName);
    static std::optional<std::pair<std::string, AdvertisingIdentifierStatusDataFactory>>
    FirstAdvertisingIdentifierStatusData();
};

}  // namespace vornix
