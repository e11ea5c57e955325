#pragma once
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "framework/core/IService.h"
#include "privacy/ConsentType.h"
#include "privacy/ConsentViewResult.h"

namespace vornix {

// The privacy-consent service as the rest of the program sees it (Core::GetService<IConsentService>()).
// Main thread; the awaitables are routines of the engine's scheduler.
class IConsentService : public IService {
public:
    static constexpr std::string_view kIdentifyingTypeName = "vornix.IConsentService";

    // Raised once for every type whose status changed.
    zumbra::Event<ConsentType, ConsentStatus> ConsentStatusChanged;

    // One single type only; a mask (or None, All) warns and answers Unknown.
    virtual ConsentStatus GetConsentStatus(ConsentType type) = 0;
    // Sets every single type in the mask, without an event and without saving.
    virtual void SetConsentStatus(ConsentType types, ConsentStatus status) = 0;
    // Shows the views for these types, applies what they answer and returns it.
    virtual zumbra::Task<ConsentViewResult> AskForConsentAsync(ConsentType types) = 0;
    virtual zumbra::Task<ConsentViewResult> OpenConsentManagementAsync() = 0;
};

}  // namespace vornix
