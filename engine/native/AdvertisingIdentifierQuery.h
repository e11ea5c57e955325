#pragma once
// Stand-in of the phone's advertising-identifier query. What it answers is a device setting:
// tracking enabled, tracking limited, or no identifier at all (the desktop's default).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zumbra {

enum class AdTracking { Enabled, Limited, Unavailable };

class AdvertisingIdentifierQuery {
public:
    // (advertising identifier, tracking enabled, error text)
    using Callback =
        std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;

    static void SetDeviceSetting(AdTracking setting);
    static AdTracking DeviceSetting();
    // The identifier a device with tracking enabled reports.
    static void SetAdvertisingId(std::string id);

    // Main thread. False when the device cannot provide an identifier (nothing is called back).
    // Otherwise the answer comes on the main thread at the next frame (NativeBridge).
    static bool RequestAdvertisingIdentifierAsync(Callback callback);
    static int requests();  // made in the current engine context

    static std::optional<AdTracking> Parse(std::string_view text);  // "enabled" | "limited" | "unavailable"
    static std::string_view Name(AdTracking setting);
};

}  // namespace zumbra
