#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/ServiceRegistry.h"
#include "privacy/ConsentClassRegistry.h"
#include "privacy/IConsentService.h"

namespace vornix {

class ConsentConfigNode;
class ConsentStatusController;

// Keeps one status per consent type, asks the player through the configured views and announces
// every change. At start it asks for every automatic type that is still Unknown.
class ConsentService : public IConsentService, public std::enable_shared_from_this<ConsentService> {
public:
    static constexpr std::string_view kTypeName = "vornix.ConsentService";
    // The order in which views are shown (Over16YearsOld before AdvertisingIdentifier).
    static constexpr std::array<ConsentType, 5> ConsentPriority = {
        ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
        ConsentType::Over16YearsOld, ConsentType::AdvertisingIdentifier};

    // How Core creates it: found as IConsentService, created at every core start.
    static ServiceDeclaration Declaration();

    ConsentService();
    ~ConsentService() override;

    void Initialize(Done done) override;
    void Deinitialize() override;

    ConsentStatus GetConsentStatus(ConsentType type) override;
    void SetConsentStatus(ConsentType types, ConsentStatus status) override;
    zumbra::Task<ConsentViewResult> AskForConsentAsync(ConsentType types) override;
    zumbra::Task<ConsentViewResult> OpenConsentManagementAsync() override;
    // Asks for the automatic types that are still Unknown (Initialize starts it).
    zumbra::Task<void> AskForConsentAutomatically();

    struct ConsentViewInfo {
        std::string consentViewTypeName;
        ConsentClassRegistry::ViewFactory consentViewType;
        ConsentType consentType = ConsentType::None;  // every type configured for this view
    };
    const std::vector<ConsentViewInfo>& consentViewsInfo() const { return consentViewsInfo_; }
    ConsentType supportedConsentTypes() const { return supportedConsentTypes_; }
    const ConsentViewInfo* consentConfigurationView() const;
    ConsentStatusController* consentStatusController() const { return consentStatusController_.get(); }

    // Index in ConsentPriority of the first type among types; past the end when none is.
    static std::size_t PriorityIndex(ConsentType types);

private:
    using Snapshot = std::map<ConsentType, ConsentStatus>;
    Snapshot TakeSnapshot() const;
    void ApplyConsentStatusChange(const std::vector<ConsentState>& states, const Snapshot& snapshot);
    std::vector<ConsentState> CurrentStates(ConsentType types) const;
    void StartRoutine(zumbra::Task<void> task);
    // Index of the info for the view class typeName (made when new); none when the class is unknown.
    std::optional<std::size_t> FindOrAddViewInfo(const std::string& typeName);
    static std::optional<ConsentViewInfo> MakeViewInfo(const std::string& typeName);

    std::shared_ptr<ConsentConfigNode> configNode_;
    std::shared_ptr<ConsentStatusController> consentStatusController_;
    std::array<ConsentType, 5> consentTypeValues_;
    std::vector<ConsentViewInfo> consentViewsInfo_;
    ConsentType supportedConsentTypes_ = ConsentType::None;
    std::optional<ConsentViewInfo> consentConfigurationView_;
    zumbra::Event<ConsentType, ConsentStatus>::Token forwardToken_ = 0;
};

}  // namespace vornix
