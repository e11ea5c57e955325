#pragma once
// The impression and click targets that are not tied to the cross-promotion server, and the
// filters that keep promotions for installed apps away.
#include <memory>

#include "framework/crosspromo/Interfaces.h"

namespace zumbra {
class HttpClient;
}

namespace vornix {

// Calls an ad's own impression URL (GET, up to 3 attempts at once).
class DefaultImpressionTarget : public IImpressionTarget {
public:
    static constexpr const char* kTypeName = "vornix.DefaultImpressionTarget";
    static constexpr int kAttempts = 3;
    DefaultImpressionTarget();
    ~DefaultImpressionTarget() override;
    std::int32_t Priority() const override { return 0; }
    void Initialize() override {}
    void Deinitialize() override {}
    zumbra::Task<bool> ExecuteImpression(AdUnit adUnit, DisplayedAdInfo info) override;

private:
    std::unique_ptr<zumbra::HttpClient> httpClient_;
};

// Fetches the click URL without following redirects; a 302 to the store's web host becomes the
// store app's details deep link with the same query, any other destination opens in the browser.
// Only http and https addresses are fetched or opened.
class RedirectAndOpenStoreClickTarget : public IClickTarget {
public:
    static constexpr const char* kTypeName = "vornix.RedirectAndOpenStoreClickTarget";
    RedirectAndOpenStoreClickTarget();
    ~RedirectAndOpenStoreClickTarget() override;
    std::int32_t Priority() const override { return 80; }
    void Initialize() override;
    void Deinitialize() override {}
    zumbra::Task<bool> ExecuteClick(AdUnit adUnit, DisplayedAdInfo info) override;

    // What a destination opens: the store deep link for the store's host, else the destination.
    static std::string UrlToOpen(const std::string& destination);

private:
    std::unique_ptr<zumbra::HttpClient> httpClient_;
};

// Opens the click URL in the browser.
class DefaultClickTarget : public IClickTarget {
public:
    static constexpr const char* kTypeName = "vornix.DefaultClickTarget";
    std::int32_t Priority() const override { return -1000; }
    void Initialize() override {}
    void Deinitialize() override {}
    zumbra::Task<bool> ExecuteClick(AdUnit adUnit, DisplayedAdInfo info) override;
};

// Hides promotions for apps installed on the device; fails open.
class LocalAdFilter : public IAdFilter {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    bool CanShowAd(const AdFilterArgs& args) override;
};

// Allows everything (the authoring tool's).
class EditorAdFilter : public IAdFilter {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    bool CanShowAd(const AdFilterArgs&) override { return true; }
};

}  // namespace vornix
