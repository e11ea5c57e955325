#pragma once
// What the cross-promotion service and its parts see of each other.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "framework/crosspromo/AdUnit.h"
#include "framework/crosspromo/CrossPromoTypes.h"

namespace vornix {

// A promotional ad handed to a caller. Events come on the main thread, never inside the call that
// caused them when a native plug-in is involved.
class IAd {
public:
    virtual ~IAd() = default;
    zumbra::Event<> Shown;
    zumbra::Event<> Hidden;
    zumbra::Event<> ShowFailed;
    zumbra::Event<> Clicked;

    virtual void Show() = 0;
    virtual void Click() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual void Impress() = 0;
    virtual AdUnit Unit() const = 0;
};

class IAdUnitController {
public:
    virtual ~IAdUnitController() = default;
    virtual bool IsAvailable() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) = 0;
    virtual void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) = 0;
    virtual bool IsAdAvailableForPlacement(const std::string& placement) = 0;
    virtual void AdvanceQueue(const std::string& placement) = 0;
};

// The signature of an app-install attribution on the other mobile platform.
class IAdSignature {
public:
    virtual ~IAdSignature() = default;
};

class IWaterfallsSource {
public:
    using ControllerLookup = std::function<IAdUnitController*(AdUnit)>;
    virtual ~IWaterfallsSource() = default;
    virtual void Initialize(ControllerLookup getAdController) = 0;
    virtual void Deinitialize() = 0;
    virtual zumbra::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(
        std::string promotedAppId, AdUnit adUnit, std::uint16_t fidelityType) = 0;
};

class IImpressionTarget {
public:
    virtual ~IImpressionTarget() = default;
    virtual std::int32_t Priority() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    // True: handled, no other target is asked.
    virtual zumbra::Task<bool> ExecuteImpression(AdUnit adUnit, DisplayedAdInfo info) = 0;
};

class IClickTarget {
public:
    virtual ~IClickTarget() = default;
    virtual std::int32_t Priority() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual zumbra::Task<bool> ExecuteClick(AdUnit adUnit, DisplayedAdInfo info) = 0;
};

class IAdFilter {
public:
    virtual ~IAdFilter() = default;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual bool CanShowAd(const AdFilterArgs& args) = 0;
};

}  // namespace vornix
