#pragma once
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace vornix {

// The receiver of the native privacy popup's answer, on the scene object "core_default_pp_tos_view".
class PrivacyPolicyViewController : public zumbra::Behaviour {
public:
    zumbra::Event<const std::string&> PopupClosed;

    void NativePopupClosed(const std::string& message) { PopupClosed.Raise(message); }
    void OnNativeMessage(std::string_view method, std::string_view argument) override;
};

}  // namespace vornix
