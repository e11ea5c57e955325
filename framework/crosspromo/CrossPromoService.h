#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "framework/core/IService.h"
#include "framework/core/ServiceRegistry.h"
#include "framework/crosspromo/AdUnit.h"
#include "framework/crosspromo/CrossPromoTypes.h"
#include "framework/crosspromo/Interfaces.h"

namespace vornix {

class AssetsDownloadManager;
class CrossPromoConfigNode;
struct AdUnitConfiguration;
class AdUnitControllerBase;
class EmbeddedSquareController;
class BannerController;
class InterstitialController;
class RewardedController;

// House ads for the publisher's other apps in four units. A waterfall source fetches the ordered ads
// per unit, each unit's controller queues them per placement and prefetches their files, callers
// get an ad of a unit, and displays and clicks go to the impression and click targets in priority
// order. Main thread; the queues and the download manager guard their own lists.
class CrossPromoService : public IService, public std::enable_shared_from_this<CrossPromoService> {
public:
    static constexpr std::string_view kTypeName = "vornix.CrossPromoService";

    // Created at every core start, after the assets service and the consent view when they exist.
    static ServiceDeclaration Declaration();

    CrossPromoService();
    ~CrossPromoService() override;

    void Initialize(Done done) override;
    void Initialize();
    void Deinitialize() override;

    // Forms without a placement use the unit's default placement. False for an empty placement.
    bool IsAdAvailable(AdUnit adUnit);
    bool IsAdAvailable(AdUnit adUnit, const std::string& placement);
    std::shared_ptr<IAd> GetAd(AdUnit adUnit);
    std::shared_ptr<IAd> GetAd(AdUnit adUnit, const std::string& placement);
    template <class T>
    bool IsAdAvailable() {
        auto unit = ConvertTypeToAdUnit(typeid(T));
        return unit && IsAdAvailable(*unit);
    }
    template <class T>
    bool IsAdAvailable(const std::string& placement) {
        auto unit = ConvertTypeToAdUnit(typeid(T));
        return unit && IsAdAvailable(*unit, placement);
    }
    template <class T>
    std::shared_ptr<T> GetAd() {
        auto unit = ConvertTypeToAdUnit(typeid(T));
        return unit ? std::dynamic_pointer_cast<T>(GetAd(*unit)) : nullptr;
    }
    template <class T>
    std::shared_ptr<T> GetAd(const std::string& placement) {
        auto unit = ConvertTypeToAdUnit(typeid(T));
        return unit ? std::dynamic_pointer_cast<T>(GetAd(*unit, placement)) : nullptr;
    }
    // Banner, EmbeddedSquare, Interstitial, Rewarded; any other type is an argument error
    // "Unsupported ad type: {0}" (Exceptions::Throw), none when it does not raise.
    static std::optional<AdUnit> ConvertTypeToAdUnit(const std::type_info& type);

    bool CanShowAd(const AdFilterArgs& args);
    // Fire and forget: advances the placement's queue, then asks the impression targets.
    void ExecuteImpression(AdUnit adUnit, DisplayedAdInfo info);
    // Completes when the click targets are done.
    zumbra::Task<void> ExecuteClickAsync(AdUnit adUnit, DisplayedAdInfo info);

    IAdUnitController* GetAdUnitController(AdUnit adUnit);
    AdUnitControllerBase* GetControllerBase(AdUnit adUnit);
    const AdUnitConfiguration* GetAdUnitConfiguration(AdUnit adUnit);

    IWaterfallsSource* WaterfallsSource() const { return waterfallsSource_.get(); }
    bool IsInitialized() const { return isInitialized_; }
    const std::shared_ptr<AssetsDownloadManager>& GetAssetsDownloadManager() const {
        return assetsDownloadManager_;
    }
    const std::shared_ptr<IAdFilter>& adFilter() const { return adFilter_; }
    void SetAdFilter(std::shared_ptr<IAdFilter> filter) { adFilter_ = std::move(filter); }

    // What was done so far (the tools' snapshot).
    struct Stats {
        int impressionsDispatched = 0;
        int impressionsHandled = 0;
        int clicksDispatched = 0;
        int clicksHandled = 0;
    };
    const Stats& stats() const { return stats_; }

private:
    zumbra::Task<void> DispatchImpression(AdUnit adUnit, DisplayedAdInfo info,
                                          std::vector<std::shared_ptr<IImpressionTarget>> targets);
    zumbra::Task<void> DispatchClick(AdUnit adUnit, DisplayedAdInfo info,
                                     std::vector<std::shared_ptr<IClickTarget>> targets);

    std::shared_ptr<CrossPromoConfigNode> configNode_;
    std::shared_ptr<EmbeddedSquareController> embeddedSquareController_;
    std::shared_ptr<InterstitialController> interstitialController_;
    std::shared_ptr<BannerController> bannerController_;
    std::shared_ptr<RewardedController> rewardedController_;
    std::shared_ptr<IAdFilter> adFilter_;
    std::shared_ptr<IWaterfallsSource> waterfallsSource_;
    std::vector<std::shared_ptr<IImpressionTarget>> impressionTargets_;
    std::vector<std::shared_ptr<IClickTarget>> clickTargets_;
    bool isInitialized_ = false;
    std::shared_ptr<AssetsDownloadManager> assetsDownloadManager_;
    Stats stats_;
};

}  // namespace vornix
