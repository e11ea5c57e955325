/*
 * Builds an ad from a waterfall entry and tracks which of its files have arrived. FromEntry copies
 * the remote fields once, and the setters later fill in the local paths under pathLock_. Readiness
 * is not stored but worked out from the two: a remote URL without a local path means the file is
 * still missing.
 */
#include "framework/crosspromo/AdData.h"

namespace vornix {

std::shared_ptr<AdData> AdData::FromEntry(const WaterfallEntry& entry) {
    auto ad = std::make_shared<AdData>();
    ad->internalIdentifier = entry.internalId;
    ad->name = entry.displayName;
    ad->remoteHostAssetUrl = entry.hostAssetUrl;
    // Without an entry under this key the URL stays empty, and ContentAssetReady then reports
    // true.
    if (auto it = entry.contentAssetsUrl.find(kContentKey); it != entry.contentAssetsUrl.end())
        ad->remoteContentAssetUrl = it->second;
    ad->impressionUrl = entry.impressionUrl;
    ad->clickUrl = entry.clickUrl;
    ad->creationId = entry.creationId;
    ad->mediaType = entry.mediaType;
    return ad;
}

std::string AdData::localContentAssetUrl() const {
    std::lock_guard lock(pathLock_);
    // The copy is made while the lock is held; a reference would be read after its release.
    return localContentAssetUrl_;
}

std::string AdData::localHostAssetUrl() const {
    std::lock_guard lock(pathLock_);
    return localHostAssetUrl_;
}

void AdData::SetLocalContentAssetUrl(std::string path) {
    std::lock_guard lock(pathLock_);
    localContentAssetUrl_ = std::move(path);
}

void AdData::SetLocalHostAssetUrl(std::string path) {
    std::lock_guard lock(pathLock_);
    localHostAssetUrl_ = std::move(path);
}

void AdData::SetLocalAssetUrl(bool isContent, std::string path) {
    if (isContent)
        SetLocalContentAssetUrl(std::move(path));
    else
        SetLocalHostAssetUrl(std::move(path));
}

bool AdData::HostAssetReady() const {
    // Read without the lock, because remote URLs do not change once the ad is built.
    if (remoteHostAssetUrl.empty()) return true;
    std::lock_guard lock(pathLock_);
    return !localHostAssetUrl_.empty();
}

bool AdData::ContentAssetReady() const {
    if (remoteContentAssetUrl.empty()) return true;
    std::lock_guard lock(pathLock_);
    return !localContentAssetUrl_.empty();
}

AdFilterArgs AdData::FilterArgs() const {
    AdFilterArgs args;
    args.bundleId = internalIdentifier;
    args.numericId = internalIdentifier;
    args.name = name;
    return args;
}

}  // namespace vornix
