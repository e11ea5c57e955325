#pragma once
#include <vector>

#include "engine/core/Routine.h"
#include "privacy/ConsentType.h"
#include "privacy/ConsentViewResult.h"

namespace vornix {

// A screen (or a rule) that asks the player for some consent types. Created by class name, one
// fresh instance per showing.
class IConsentView {
public:
    virtual ~IConsentView() = default;
    virtual ConsentType SupportedConsentTypes() const = 0;
    // The new states of the types it was shown with, or an error.
    virtual zumbra::Task<ConsentViewResult> Show(std::vector<ConsentState> states) = 0;
};

}  // namespace vornix
