#pragma once
// Who the app is on the device: its application identifier (the package name on the phone).
#include <string>

namespace zumbra {

class AppIdentity {
public:
    // The identifier the desktop build reports unless a run sets another.
    static constexpr const char* kDefaultIdentifier = "com.tarnwick.zumbra";

    static std::string ApplicationIdentifier();
    // Empty is allowed: a device that cannot tell (services then skip what needs it).
    static void SetApplicationIdentifier(std::string identifier);
};

}  // namespace zumbra
