// The simulated ad network: its settings text, and that it answers on later frames only, as the
// real SDKs do.
#include "engine/native/AdEngine.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/native/AdSdks.h"
#include "engine/native/StandInCalls.h"
#include "support/GoldenImage.h"

namespace zumbra::adengine {
namespace {

TEST(AdEngineSettingsParse, KnownKeysSetTheirValuesAnythingElseIsRefusedWithoutChanges) {
    struct Case {
        const char* text;
        bool ok;
        std::function<bool(const AdEngineSettings&)> check;
    };
    const Case cases[] = {
        {"fill=0.5,latency=2", true, [](auto& s) { return s.fill[0] == 0.5 && s.fill[2] == 0.5 && s.latencySeconds == 2; }},
        {"fillRewarded=0", true, [](auto& s) { return s.fill[1] == 0 && s.fill[0] == 1; }},
        {"reward=never", true, [](auto& s) { return s.reward == RewardTiming::Never; }},
        {"reward=1.5", true, [](auto& s) { return s.reward == RewardTiming::AfterClose && s.rewardDelaySeconds == 1.5; }},
        {"close=test,click=auto,seed=7", true, [](auto& s) { return !s.autoClose && s.autoClick && s.seed == 7u; }},
        {"duplicate=closed+rewarded,drop=shown", true,
         [](auto& s) { return s.duplicate.size() == 2 && s.drop == std::vector<std::string>{"shown"}; }},
        {"expiry=30,fail=0.25,init=0,duration=3,revenue=0.01,lateBy=4,late=closed", true,
         [](auto& s) { return s.expirySeconds == 30 && s.failRate == 0.25 && s.durationSeconds == 3 && s.lateSeconds == 4; }},
        {"", true, [](auto& s) { return s.fill[0] == 1; }},
        {"fill=2", false, nullptr},
        {"fill=-0.1", false, nullptr},
        {"latency=nan", false, nullptr},
        {"latency=1e300", false, nullptr},
        {"reward=later", false, nullptr},
        {"close=manual", false, nullptr},
        {"seed=-1", false, nullptr},
        {"colour=red", false, nullptr},
        {"fill", false, nullptr},
        {"latency=3,fill=x", false, nullptr},
    };
    for (const Case& c : cases) {
        AdEngineSettings s;
        std::string error;
        EXPECT_EQ(s.Parse(c.text, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_TRUE(c.check(s)) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
            EXPECT_EQ(s.latencySeconds, AdEngineSettings{}.latencySeconds) << c.text << ": left as it was";
        }
    }
}

class AdEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        AdEngineSettings s;
        s.initSeconds = 0.1;
        s.latencySeconds = 0.5;
        s.durationSeconds = 1;
        s.autoClose = false;
        s.expirySeconds = 5;
        AdEngine::Configure(s);
        StandInCalls::SetTimeSource([] { return Engine::Current()->unscaledTime(); });
        MoPubSdk::callbacks().Subscribe([this](const AdSdkCallback& c) { heard.push_back(c.name); });
    }
    void Seconds(double s) {
        for (int i = 0; i < int(s / 0.05 + 0.5); ++i) engine->Frame(0.05f);
    }
    EngineContext context;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<std::string> heard;
};

TEST_F(AdEngineTest, EveryAnswerComesOnALaterFrameAndATestClosesTheAd) {
    MoPubSdk::InitializeSdk("rv", 70, {});
    EXPECT_TRUE(heard.empty());
    Seconds(0.2);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnSdkInitializedEvent"}));
    MoPubSdk::RequestInterstitialAd("int");
    Seconds(0.3);
    EXPECT_FALSE(MoPubSdk::IsInterstitialReady("int")) << "the load takes its latency";
    Seconds(0.3);
    ASSERT_TRUE(MoPubSdk::IsInterstitialReady("int"));
    heard.clear();
    MoPubSdk::ShowInterstitialAd("int");
    EXPECT_TRUE(heard.empty()) << "never inside the call";
    SceneObject* overlay = AdEngine::overlayWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Seconds(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnInterstitialShownEvent", "OnImpressionTrackedEvent"}))
        << "with close=test it waits for its close";
    EXPECT_TRUE(AdEngine::Click());
    EXPECT_TRUE(AdEngine::Close());
    EXPECT_FALSE(AdEngine::Close());
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Seconds(0.1);
    EXPECT_EQ(heard.back(), "OnInterstitialDismissedEvent");
    EXPECT_EQ(StandInCalls::Count("ads", "MoPub.ShowInterstitialAd"), 1u);
}

TEST_F(AdEngineTest, ALoadedAdExpiresAndAShowWithNothingLoadedFailsLater) {
    MoPubSdk::InitializeSdk("rv", 70, {});
    Seconds(0.2);
    MoPubSdk::RequestRewardedVideo("rv");
    Seconds(1);
    ASSERT_TRUE(MoPubSdk::HasRewardedVideo("rv"));
    Seconds(5);
    EXPECT_FALSE(MoPubSdk::HasRewardedVideo("rv"));
    EXPECT_EQ(heard.back(), "OnRewardedVideoExpiredEvent");
    MoPubSdk::ShowRewardedVideo("rv");
    EXPECT_NE(heard.back(), "OnRewardedVideoFailedToPlayEvent");
    Seconds(0.1);
    EXPECT_EQ(heard.back(), "OnRewardedVideoFailedToPlayEvent");
    EXPECT_FALSE(AdEngine::showing().active);
}

// What the game sees of a touch: whether the UI took it.
struct TouchProbe : Behaviour {
    int downs = 0, free = 0;
    void FrameUpdate() override {
        for (auto& e : scene().engine()->input().pointerEvents())
            if (e.phase == PointerPhase::Down) {
                ++downs;
                free += !e.consumed;
            }
    }
};

TEST_F(AdEngineTest, TheOverlayTakesEveryTouchItsCardClicksAndItsButtonCloses) {
    auto* probe = engine->scene().CreateObject("Probe")->AddBehaviour<TouchProbe>();
    MoPubSdk::InitializeSdk("rv", 70, {});
    Seconds(0.2);
    MoPubSdk::RequestInterstitialAd("int");
    Seconds(1);
    MoPubSdk::ShowInterstitialAd("int");
    Seconds(0.1);
    heard.clear();
    auto tap = [&](glm::vec2 at) {
        engine->input().QueuePointer({0, PointerPhase::Down, at});
        engine->Frame(0.05f);
        engine->input().QueuePointer({0, PointerPhase::Up, at});
        engine->Frame(0.05f);
    };
    tap({20, 20});  // the dimmed screen beside the card
    EXPECT_EQ(probe->downs, 1);
    EXPECT_EQ(probe->free, 0) << "the game under the ad gets no touch";
    EXPECT_FALSE(AdEngine::showing().clicked);
    tap({360, 500});  // the card
    EXPECT_TRUE(AdEngine::showing().clicked);
    Seconds(0.1);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnInterstitialClickedEvent"}));
    tap({601, 1047});  // the close button, top right of the card
    EXPECT_FALSE(AdEngine::showing().active);
    Seconds(0.1);
    EXPECT_EQ(heard.back(), "OnInterstitialDismissedEvent");
    tap({20, 20});
    EXPECT_EQ(probe->free, 1) << "touches reach the game again";
}

TEST_F(AdEngineTest, TheRewardedOverlayAsThePlayerSeesIt) {
    std::string skip;
    auto platform = testing::OffscreenPlatform(*engine, skip);
    if (!platform) GTEST_SKIP() << skip;
    MoPubSdk::InitializeSdk("rv", 70, {});
    for (int i = 0; i < 12; ++i) platform->Frame(1.0f / 60.0f);
    MoPubSdk::RequestRewardedVideo("rv");
    for (int i = 0; i < 40; ++i) platform->Frame(1.0f / 60.0f);
    ASSERT_TRUE(MoPubSdk::HasRewardedVideo("rv"));
    MoPubSdk::ShowRewardedVideo("rv");
    for (int i = 0; i < 3; ++i) platform->Frame(1.0f / 60.0f);
    testing::ExpectMatchesGolden(*platform, "ad_overlay_rewarded");
}

}  // namespace
}  // namespace zumbra::adengine
