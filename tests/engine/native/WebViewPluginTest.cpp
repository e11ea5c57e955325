// The web-view stand-in: what it shows, when it answers, and the picture a player sees.
#include "engine/native/WebViewPlugin.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/input/Input.h"
#include "engine/native/NativeBridge.h"
#include "engine/ui/RectFrame.h"
#include "support/GoldenImage.h"
#include "support/NetTesting.h"

namespace zumbra::webview {
namespace {

// Stands in for the game object that gets the banner or interstitial messages, keeping each as
// method(argument), for example "OnBannerShown(b1)".
class Receiver : public Behaviour {
public:
    std::vector<std::string> calls;
    void OnNativeMessage(std::string_view method, std::string_view argument) override {
        calls.push_back(std::string(method) + "(" + std::string(argument) + ")");
    }
};

class Listener : public NativeObject {
public:
    std::vector<std::string> calls;
    std::string_view InterfaceName() const override { return WebViewPlugin::kListenerInterface; }
    void Call(std::string_view method, const std::vector<std::string>& args) override {
        std::string line(method);
        // Each argument is preceded by a space, so an empty last one leaves a space at the end of
        // the line. The expected "OnAdEventReceived r1 click " relies on that.
        for (const auto& a : args) line += " " + a;
        calls.push_back(line);
    }
};

// A picture of w × h pixels: a frame of one colour around another, with a red band along the top
// (so a picture upside down shows).
std::string Png(int w, int h, glm::u8vec3 inner, glm::u8vec3 border) {
    // Four bytes a pixel, rows from the top down, without padding between them.
    std::vector<unsigned char> px(std::size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool edge = x < 6 || y < 6 || x >= w - 6 || y >= h - 6;
            // The border wins over the band. In the 320 × 50 banner h / 4 is 12, so the red shows
            // in rows 6 to 11 between the side borders.
            const glm::u8vec3 c = edge ? border : y < h / 4 ? glm::u8vec3(220, 40, 40) : inner;
            unsigned char* p = &px[std::size_t((y * w + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    std::string out;
    // The writer may hand over its output in several pieces, so the callback appends. It captures
    // nothing because the library takes a plain function pointer, and the string travels as the
    // context pointer.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

class WebViewPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        NativeBridge::Attach(*engine);
        // The receivers carry the names the plug-in declares for its messages. They have to exist
        // before a test shows anything, or there would be no object to collect the answers.
        banners = AddReceiver(WebViewPlugin::kBannerReceiver);
        interstitials = AddReceiver(WebViewPlugin::kInterstitialReceiver);
        testing::WriteFile(dir.path() / "banner.png", Png(320, 50, {250, 200, 40}, {30, 90, 200}));
        testing::WriteFile(dir.path() / "full.png", Png(540, 960, {60, 170, 90}, {240, 240, 240}));
        // A file that exists but holds only a byte pattern, so it tests failing to decode
        // separately from failing to find.
        testing::WriteFile(dir.path() / "clip.mp4", testing::Pattern(2048));
    }
    Receiver* AddReceiver(std::string_view name) {
        return engine->persistentScene().CreateObject(std::string(name))->AddBehaviour<Receiver>();
    }
    std::string Contents(const std::string& file) const {
        // The creative is named by a JSON object with the asset placeholder as key and the full
        // file path as value. Building it with the library takes care of escaping in the path.
        return nlohmann::json{{"$asset_path_0$", (dir.path() / file).string()}}.dump();
    }
    // No page is written at this path. The tests pass it along, and the first one finds it again
    // in the list of skipped pages.
    std::string Page() const { return (dir.path() / "page.html").string(); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine->Frame(dt);
    }

    // Declared before the engine so that it is built first and destroyed last.
    EngineContext context;
    testing::TempDir dir{"webview"};
    std::unique_ptr<Engine> engine;
    Receiver* banners = nullptr;
    Receiver* interstitials = nullptr;
};

// Follows one banner through shown, clicked, overridden and unloaded. The message comes a frame
// after the drawing: nothing after the first frame, OnBannerShown(b1) after the second, with
// bannerVisible changing at the same point.
TEST_F(WebViewPluginTest, ABannerIsShownAfterTheFrameThatDrewItNeverInsideTheCall) {
    ASSERT_TRUE(NativePlugins::CallStatic(WebViewPlugin::kBannerClass, "ShowBanner",
                                          {"b1", Page(), Contents("banner.png")}));
    EXPECT_TRUE(banners->calls.empty());
    EXPECT_EQ(WebViewPlugin::skippedPages(), std::vector<std::string>{Page()});
    Frames(1);
    EXPECT_TRUE(banners->calls.empty()) << "drawn, not yet presented";
    EXPECT_FALSE(WebViewPlugin::bannerVisible());
    Frames(1);
    EXPECT_EQ(banners->calls, std::vector<std::string>{"OnBannerShown(b1)"});
    EXPECT_TRUE(WebViewPlugin::bannerVisible());

    // A tap on the slot.
    SceneObject* slot = WebViewPlugin::bannerWindow()->Find("Slot");
    ASSERT_NE(slot, nullptr);
    // Multiplying by (0, 0, 1) takes the slot's local origin to screen coordinates, so the tap
    // follows the layout and needs no fixed pixel position.
    const glm::vec2 tap = slot->Get<RectFrame>()->ScreenMatrix() * glm::vec3(0, 0, 1);
    engine->input().QueuePointer({1, PointerPhase::Down, tap});
    // Press and release are put on separate frames, and the two frames after the release leave
    // time for the click message to be delivered.
    Frames(1);
    engine->input().QueuePointer({1, PointerPhase::Up, tap});
    Frames(2);
    EXPECT_EQ(banners->calls.back(), "OnBannerClicked(b1)");

    // Another banner over it overrides it; unloading reports the banner that is loaded.
    NativePlugins::CallStatic(WebViewPlugin::kBannerClass, "ShowBanner",
                              {"b2", Page(), Contents("banner.png")});
    // Hidden before a frame could draw it, so b2 must have no OnBannerShown. It has already
    // replaced b1, though, and the override is reported for b1.
    NativePlugins::CallStatic(WebViewPlugin::kBannerClass, "HideBanner");
    Frames(3);
    EXPECT_FALSE(WebViewPlugin::bannerVisible());
    // Hiding does not unload: the banner is out of sight by now, yet unloading still reports b2.
    NativePlugins::CallStatic(WebViewPlugin::kBannerClass, "UnloadBanner");
    Frames(2);
    EXPECT_EQ(banners->calls, (std::vector<std::string>{"OnBannerShown(b1)", "OnBannerClicked(b1)",
                                                        "OnBannerOverriden(b1)", "OnBannerUnloaded(b2)"}))
        << "b2 was hidden before any frame showed it";
}

// Each bad creative is tried as an interstitial and as a banner. Both calls must stay silent at
// first, then report failure once with their own identifier and leave no overlay open.
TEST_F(WebViewPluginTest, WhatCannotBeDecodedFailsToShowInsteadOfPretending) {
    struct Case {
        const char* name;
        std::string contents;
    };
    const std::vector<Case> cases = {
        {"a video", Contents("clip.mp4")},
        {"a missing file", Contents("none.png")},
        {"no creative named", "{}"},
        {"not a document", "<html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The receivers are shared by all cases, so they are emptied first and the comparison
        // below can be with exactly one message.
        interstitials->calls.clear();
        banners->calls.clear();
        NativePlugins::CallStatic(WebViewPlugin::kInterstitialClass, "ShowInterstitial",
                                  {"i1", Page(), c.contents});
        NativePlugins::CallStatic(WebViewPlugin::kBannerClass, "ShowBanner", {"b1", Page(), c.contents});
        EXPECT_TRUE(interstitials->calls.empty());
        Frames(3);
        EXPECT_EQ(interstitials->calls, std::vector<std::string>{"OnAdFailedToShow(i1)"});
        EXPECT_EQ(banners->calls, std::vector<std::string>{"OnBannerFailedToShow(b1)"});
        EXPECT_EQ(WebViewPlugin::overlay(), WebViewPlugin::Overlay::None);
    }
    // Too few arguments is a different kind of failure: the call itself returns false, where a bad
    // creative is reported later by message.
    EXPECT_FALSE(NativePlugins::CallStatic(WebViewPlugin::kBannerClass, "ShowBanner", {"only one"}));
}

// Plays one ad to its reward and closes a second one early. The last word of the "hidden" event
// tells them apart: true when the reward was earned, false when it was not.
TEST_F(WebViewPluginTest, ARewardedAdTellsItsListenerOnLaterDeliveries) {
    auto listener = std::make_shared<Listener>();
    ASSERT_TRUE(NativePlugins::CallStatic(WebViewPlugin::kRewardedClass, "ShowRewarded",
                                          {"r1", Page(), Contents("full.png"), listener}));
    EXPECT_TRUE(listener->calls.empty());
    Frames(3);
    EXPECT_EQ(listener->calls, std::vector<std::string>{"OnAdEventReceived r1 shown true"});
    EXPECT_TRUE(WebViewPlugin::ClickOverlay());
    Frames(1);
    // The reward time turned into frames of 1/60 s. The two frames added make up for the fraction
    // cut off by the conversion and for rounding in the summed steps.
    Frames(int(WebViewPlugin::kRewardSeconds * 60) + 2);
    EXPECT_TRUE(WebViewPlugin::rewardEarned());
    EXPECT_TRUE(WebViewPlugin::CloseOverlay());
    // Still "shown" and "click" only: closing takes effect at once, but its event waits for the
    // next frame.
    EXPECT_EQ(listener->calls.size(), 2u) << "the close is told with the next delivery";
    Frames(1);
    EXPECT_EQ(listener->calls,
              (std::vector<std::string>{"OnAdEventReceived r1 shown true", "OnAdEventReceived r1 click ",
                                        "OnAdEventReceived r1 hidden true"}));
    // The overlay is already gone, so a second close has nothing to act on and says so.
    EXPECT_FALSE(WebViewPlugin::CloseOverlay());

    auto other = std::make_shared<Listener>();
    NativePlugins::CallStatic(WebViewPlugin::kRewardedClass, "ShowRewarded",
                              {"r2", Page(), Contents("full.png"), other});
    Frames(3);
    // Only three frames have passed since the ad was requested, which is too short for the reward.
    WebViewPlugin::CloseOverlay();
    Frames(1);
    EXPECT_EQ(other->calls.back(), "OnAdEventReceived r2 hidden false") << "closed before the reward";
}

TEST_F(WebViewPluginTest, TheBannerAndTheOverlayAsThePlayerSeesThem) {
    std::string skip;
    // Where no offscreen platform can be made, the reason is left in skip and the test is skipped,
    // not failed.
    auto platform = testing::OffscreenPlatform(*engine, skip);
    if (!platform) GTEST_SKIP() << skip;
    NativePlugins::CallStatic(WebViewPlugin::kBannerClass, "ShowBanner",
                              {"b1", Page(), Contents("banner.png")});
    // Frames go through the platform here, not through the fixture's helper, so that they are
    // rendered. Three are enough for the banner to be drawn and shown.
    for (int i = 0; i < 3; ++i) platform->Frame(1.0f / 60.0f);
    testing::ExpectMatchesGolden(*platform, "crosspromo_banner");
    // The banner is not hidden first, so the second picture also fixes how the overlay looks with
    // a banner still loaded.
    NativePlugins::CallStatic(WebViewPlugin::kInterstitialClass, "ShowInterstitial",
                              {"i1", Page(), Contents("full.png")});
    for (int i = 0; i < 3; ++i) platform->Frame(1.0f / 60.0f);
    testing::ExpectMatchesGolden(*platform, "crosspromo_interstitial");
}

}  // namespace
}  // namespace zumbra::webview
