#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "framework/crosspromo/CrossPromoTypes.h"

namespace vornix {

// One queued ad. Everything but the local paths is fixed when the waterfall arrives; the paths are
// filled by the download manager as files arrive and may be read from any thread, so they have a
// lock of their own (taken last, never held while calling out).
class AdData {
public:
    static constexpr const char* kContentKey = "video";

    static std::shared_ptr<AdData> FromEntry(const WaterfallEntry& entry);

    std::string internalIdentifier;
    std::string name;
    std::string remoteHostAssetUrl;
    std::string remoteContentAssetUrl;
    std::string impressionUrl;
    std::string clickUrl;
    std::string creationId;
    std::string mediaType;

    std::string localContentAssetUrl() const;
    std::string localHostAssetUrl() const;
    void SetLocalContentAssetUrl(std::string path);
    void SetLocalHostAssetUrl(std::string path);
    void SetLocalAssetUrl(bool isContent, std::string path);

    // An asset the ad does not have counts as ready.
    bool HostAssetReady() const;
    bool ContentAssetReady() const;

    AdFilterArgs FilterArgs() const;

private:
    mutable std::mutex pathLock_;
    std::string localContentAssetUrl_;
    std::string localHostAssetUrl_;
};

}  // namespace vornix
