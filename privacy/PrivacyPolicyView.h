#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "privacy/IConsentView.h"

namespace vornix {

class PrivacyPolicyViewConfigNode;

// Shows the native terms-of-service and privacy-policy popup, which the player can only close by
// accepting: every type it was shown for becomes Granted.
class PrivacyPolicyView : public IConsentView {
public:
    static constexpr std::string_view kTypeName = "vornix.PrivacyPolicyView";
    static constexpr std::string_view ProxyObjectName = "core_default_pp_tos_view";
    static constexpr std::string_view kPopupClassName = "com.tarnwick.privacy.PrivacyPopup";

    ConsentType SupportedConsentTypes() const override {
        return ConsentType::PrivacyPolicy | ConsentType::Analytics | ConsentType::Profiling |
               ConsentType::Over16YearsOld;
    }
    zumbra::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override;
    ~PrivacyPolicyView() override;

    struct Links {
        std::string termsOfServiceUrl, privacyPolicyUrl;
    };
    // The node's links, or those of the first localized entry for languageCode.
    static Links ChooseLinks(const PrivacyPolicyViewConfigNode& node, const std::string& languageCode);
    // The eight texts of "ShowTosAndPrivacyPolicyPopup" in their order, translated where the
    // localization service (when there is one) knows them.
    static std::vector<std::string> PopupTexts(const PrivacyPolicyViewConfigNode& node, const Links& links);

    bool showing() const { return taskCompletionSource_ != nullptr; }

private:
    struct Pending;
    std::shared_ptr<Pending> taskCompletionSource_;
};

}  // namespace vornix
