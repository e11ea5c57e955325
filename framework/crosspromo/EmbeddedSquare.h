#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "framework/crosspromo/Interfaces.h"

namespace zumbra {
struct Texture;
}

namespace vornix {

class AdData;
class CrossPromoService;

// A looping promotional video drawn into a texture inside the caller's UI. This device has no
// video decoder, so a display ends in ShowFailed (with a warning) rather than a picture that is not
// there; clicks, impressions and hiding work as on the phone.
class EmbeddedSquare : public IAd, public std::enable_shared_from_this<EmbeddedSquare> {
public:
    using HideHandler = std::function<void(EmbeddedSquare&)>;

    EmbeddedSquare(std::weak_ptr<CrossPromoService> service, const AdData& data,
                   const std::string& placement);

    AdUnit Unit() const override { return AdUnit::EmbeddedSquare; }
    bool AutoExecuteImpression = true;
    bool AutoDisplayNextCreation = true;
    bool LoopCreationInManualMode = true;

    void Show(std::shared_ptr<zumbra::Texture> targetTexture, zumbra::SceneObject* host,
              HideHandler hideElementDisplayingAdHandler);
    // Not supported: the square needs a target texture and a host object.
    void Show() override;
    void Click() override;
    void Hide() override;
    void Destroy() override { Hide(); }
    void Impress() override;

    const std::string& assetUrl() const { return assetUrl_; }
    bool isVideo() const { return isVideo_; }
    bool isDestroyed() const { return isDestroyed_; }
    const DisplayedAdInfo& currentlyDisplayedAdInfo() const { return currentlyDisplayedAdInfo_; }
    bool clickInProgress() const { return clickInProgress_; }

private:
    void DisplayStep();
    void NextCreation();
    void ReportImpression();

    std::weak_ptr<CrossPromoService> service_;
    std::string assetUrl_;
    bool isVideo_ = true;
    DisplayedAdInfo currentlyDisplayedAdInfo_;
    bool isDestroyed_ = false;
    zumbra::Ref<zumbra::SceneObject> hostObject_;
    std::shared_ptr<zumbra::Texture> renderTexture_;
    HideHandler hideElementDisplayingAd_;
    bool clickInProgress_ = false;
};

}  // namespace vornix
