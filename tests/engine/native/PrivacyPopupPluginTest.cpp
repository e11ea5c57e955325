#include "engine/native/PrivacyPopupPlugin.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/device/SystemBrowser.h"
#include "engine/input/Input.h"
#include "engine/native/NativeBridge.h"
#include "engine/ui/RectFrame.h"

namespace zumbra {
namespace {

class ClosedReceiver : public Behaviour {
public:
    std::vector<std::string> calls;
    void OnNativeMessage(std::string_view method, std::string_view argument) override {
        calls.push_back(std::string(method) + "(" + std::string(argument) + ")");
    }
};

const PrivacyPopupPlugin::Texts kTexts{
    "Important Notice",
    "I confirm I have read and accept the Privacy Policy and Terms of Service.",
    "Terms of Service",
    "Privacy Policy",
    "Accept & Continue",
    "https://zumbra.example/terms",
    "https://zumbra.example/privacy",
    "You need to accept the privacy policy first."};

class PrivacyPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        SystemBrowser::ClearOpened();
        NativeBridge::Attach(engine);
        receiver = engine.persistentScene()
                       .CreateObject(std::string(PrivacyPopupPlugin::kReceiverObjectName))
                       ->AddBehaviour<ClosedReceiver>();
    }
    void TearDown() override { SystemBrowser::ClearOpened(); }
    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    void Show(bool pause = true) {
        PrivacyPopupPlugin::ConfigureTosAndPrivacyPolicyPopup(pause);
        PrivacyPopupPlugin::ShowTosAndPrivacyPolicyPopup(kTexts);
        Frames(1);  // drawn once, so the canvas knows where its buttons are
    }
    // A tap (down and up) at the centre of the named object of the popup, or at a screen point.
    void Tap(glm::vec2 screen) {
        engine.input().QueuePointer({1, PointerPhase::Down, screen});
        Frames(1);
        engine.input().QueuePointer({1, PointerPhase::Up, screen});
        Frames(1);
    }
    glm::vec2 CentreOf(const std::string& path) {
        SceneObject* o = PrivacyPopupPlugin::window()->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return glm::vec2(o->Get<RectFrame>()->ScreenMatrix() * glm::vec3(0, 0, 1));
    }

    EngineContext context;  // a popup and plug-in queue of this test's own
    Engine engine;
    ClosedReceiver* receiver = nullptr;
};

TEST_F(PrivacyPopupTest, OnlyTheAcceptButtonClosesIt) {
    Show();
    ASSERT_TRUE(PrivacyPopupPlugin::IsShowing());
    Tap({10, 10});  // the dimmed screen around the panel
    EXPECT_TRUE(PrivacyPopupPlugin::IsShowing());
    EXPECT_TRUE(PrivacyPopupPlugin::cancelMessageVisible());
    engine.input().QueueKey(Key::Escape);
    Frames(1);
    EXPECT_EQ(PrivacyPopupPlugin::cancelMessagesShown(), 2);
    Tap(CentreOf("Panel/Title"));  // the panel itself takes the tap and does nothing
    EXPECT_EQ(PrivacyPopupPlugin::cancelMessagesShown(), 2);
    EXPECT_TRUE(receiver->calls.empty());

    Tap(CentreOf("Panel/AcceptButton"));
    EXPECT_FALSE(PrivacyPopupPlugin::IsShowing());
    EXPECT_FALSE(PrivacyPopupPlugin::window()->activeSelf());
    Frames(1);
    EXPECT_EQ(receiver->calls, std::vector<std::string>{"NativePopupClosed(accepted)"});
}

TEST_F(PrivacyPopupTest, TheCancelMessageFadesAfterAFewSeconds) {
    Show();
    PrivacyPopupPlugin::TryDismiss();
    EXPECT_TRUE(PrivacyPopupPlugin::window()->Find("Panel/CancelMessage")->activeSelf());
    Frames(int(PrivacyPopupPlugin::kCancelMessageSeconds * 60) + 2);
    EXPECT_FALSE(PrivacyPopupPlugin::cancelMessageVisible());
    EXPECT_FALSE(PrivacyPopupPlugin::window()->Find("Panel/CancelMessage")->activeSelf());
}

TEST_F(PrivacyPopupTest, LinkButtonsOpenTheirPagesAndKeepThePopup) {
    Show();
    Tap(CentreOf("Panel/TermsButton"));
    Tap(CentreOf("Panel/PrivacyButton"));
    EXPECT_EQ(SystemBrowser::Opened(),
              (std::vector<std::string>{"https://zumbra.example/terms", "https://zumbra.example/privacy"}));
    EXPECT_TRUE(PrivacyPopupPlugin::IsShowing());

    PrivacyPopupPlugin::Texts hostile = kTexts;
    hostile.termsUrl = "file:///etc/passwd";
    hostile.privacyUrl = "https://x.example/a b;rm -rf ~";
    PrivacyPopupPlugin::ShowTosAndPrivacyPolicyPopup(hostile);
    EXPECT_FALSE(PrivacyPopupPlugin::OpenTermsOfService());
    EXPECT_FALSE(PrivacyPopupPlugin::OpenPrivacyPolicy());
    EXPECT_EQ(SystemBrowser::Opened().size(), 2u);
}

TEST_F(PrivacyPopupTest, PausesTheGameWhileShownWhenConfigured) {
    Show(true);
    EXPECT_EQ(engine.timeScale(), 0.0f);
    PrivacyPopupPlugin::Accept();
    EXPECT_EQ(engine.timeScale(), 1.0f);
    Show(false);
    EXPECT_EQ(engine.timeScale(), 1.0f);
}

TEST_F(PrivacyPopupTest, ScriptedPlayers) {
    const struct {
        PopupPlayer player;
        int framesOpen;  // frames after showing during which it is still up (-1: forever)
    } cases[] = {{PopupPlayer::AcceptAtOnce(), 0},
                 {PopupPlayer::AcceptAfter(1.5f), 90},
                 {PopupPlayer::Never(), -1},
                 {PopupPlayer::Interactive(), -1}};
    for (const auto& c : cases) {
        PrivacyPopupPlugin::SetPlayer(c.player);
        receiver->calls.clear();
        PrivacyPopupPlugin::ConfigureTosAndPrivacyPolicyPopup(true);
        PrivacyPopupPlugin::ShowTosAndPrivacyPolicyPopup(kTexts);
        int open = 0;
        while (PrivacyPopupPlugin::IsShowing() && open < 600) {
            Frames(1);  // paused game time: the wait is in real time
            ++open;
        }
        if (c.framesOpen < 0) {
            EXPECT_EQ(open, 600);
            PrivacyPopupPlugin::Accept();
        } else {
            EXPECT_NEAR(open, c.framesOpen, 1);
        }
        Frames(1);
        EXPECT_EQ(receiver->calls.size(), 1u);
    }
}

TEST_F(PrivacyPopupTest, ThePlayerOptionReadsAcceptNeverOrAcceptAfter) {
    EXPECT_EQ(PopupPlayer::Parse("accept")->kind, PopupPlayer::Kind::Accept);
    EXPECT_EQ(PopupPlayer::Parse("never")->kind, PopupPlayer::Kind::Never);
    auto after = PopupPlayer::Parse("accept-after=2.5");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->kind, PopupPlayer::Kind::AcceptAfter);
    EXPECT_FLOAT_EQ(after->seconds, 2.5f);
    for (const char* bad : {"", "Accept", "accept-after=", "accept-after=-1", "accept-after=1e9",
                            "accept-after=2s", "accept-after=nan"})
        EXPECT_FALSE(PopupPlayer::Parse(bad)) << bad;
}

TEST_F(PrivacyPopupTest, TheNativeCallsCheckTheirArguments) {
    EXPECT_TRUE(NativePlugins::CallStatic(PrivacyPopupPlugin::kClassName, "ConfigureTosAndPrivacyPolicyPopup",
                                          {false}));
    EXPECT_FALSE(PrivacyPopupPlugin::pausesApp());
    EXPECT_FALSE(NativePlugins::CallStatic(PrivacyPopupPlugin::kClassName,
                                           "ConfigureTosAndPrivacyPolicyPopup", {std::string("yes")}));
    NativeArguments seven(7, std::string("text"));
    EXPECT_FALSE(
        NativePlugins::CallStatic(PrivacyPopupPlugin::kClassName, "ShowTosAndPrivacyPolicyPopup", seven));
    EXPECT_FALSE(PrivacyPopupPlugin::IsShowing());
    NativeArguments eight{kTexts.title,
                          kTexts.content,
                          kTexts.termsButtonLabel,
                          kTexts.privacyButtonLabel,
                          kTexts.acceptButtonLabel,
                          kTexts.termsUrl,
                          kTexts.privacyUrl,
                          kTexts.cancelMessage};
    EXPECT_TRUE(
        NativePlugins::CallStatic(PrivacyPopupPlugin::kClassName, "ShowTosAndPrivacyPolicyPopup", eight));
    EXPECT_TRUE(PrivacyPopupPlugin::IsShowing());
    EXPECT_EQ(PrivacyPopupPlugin::texts(), kTexts);
}

}  // namespace
}  // namespace zumbra
