// The look of a running world follows the rules' state: the joystick's ring and handle under a
// finger, the price signs as the vaults write them, the level bar's hint, the small video offer,
// the bee arrow and the hint panels. Headless fixture worlds with the look attached (the null
// renderer draws nothing; the look's objects are checked).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "engine/ui/WorldText.h"
#include "game/bee/Bee.h"
#include "game/bee/TouchJoystick.h"
#include "game/core/GameContext.h"
#include "game/main/GameManager.h"
#include "game/ui/HintPanel.h"
#include "game/ui/LevelProgressBar.h"
#include "game/ui/RVSmallPopup.h"
#include "game/visual/BeeArrowVisual.h"
#include "game/visual/BeeModel.h"
#include "game/visual/GameLook.h"
#include "game/visual/IslandVisual.h"
#include "game/world/Bridge.h"
#include "game/world/Lock.h"
#include "support/GameFixture.h"
#include "support/RecordingServices.h"

namespace zumbra::game {
namespace {

using testing::GameFixture;

// A fixture world started with its stored amounts and dressed with the look. A constructor can't
// use ASSERT, so a failed start is kept in `started` and each test asserts that first: after a
// failure there is no screen size and no look attached.
class DressedWorld {
public:
    explicit DressedWorld(const char* world, std::vector<std::pair<std::string, int>> prefs = {})
        : f({}, world) {
        // Written before Start, because the rules take what is already paid from the store as the
        // world starts: 11 stored for an island of 20 comes up as a sign reading 11/20.
        for (auto& [k, v] : prefs) f.session->store().SetInt(k, v);
        started = f.Start();
        if (!started) return;
        engine().SetScreenSize(720, 1280);
        GameLook::AttachTo(engine().scene());
        // Gives the freshly attached look two frames to take up the rules' state before a test
        // reads it.
        Frames(2);
    }
    Engine& engine() { return f.session->engine(); }
    void Frames(int n) { f.session->Frames(n); }
    // The scripted direction stays in force over the following frames until the next Stick or
    // Pointer call, so a test that wants the bee to stop has to send (0, 0).
    void Stick(float x, float y) { engine().input().scriptedStick = glm::vec2(x, y); }
    void Pointer(PointerPhase phase, glm::vec2 at) {
        // Drops the scripted direction, so that the queued finger is what steers. The event waits
        // in the queue: its effect is read after the next Frames call.
        engine().input().scriptedStick.reset();
        engine().input().QueuePointer({0, phase, at});
    }
    template <class T>
    T* Find() {
        // The true makes the search take in switched-off objects too. The video popup depends on
        // it, since the test finds it while it is still inactive.
        return engine().scene().FindFirst<T>(true);
    }
    // Compares with the name of the island's outer object, while LookOf searches below object().
    // Names count islands in steps of 20 units: Island_0_1 stands at (0, 20). An unknown name
    // gives null.
    Island* IslandAt(const char* name) {
        for (Island* i : GameContext::Get().islands)
            if (i->outer().name() == name) return i;
        return nullptr;
    }
    // Null when the island, its "Look" child or the behaviour on that child is absent, so one
    // ASSERT_NE in the test covers all three.
    IslandVisual* LookOf(const char* island) {
        Island* i = IslandAt(island);
        SceneObject* look = i ? i->object().FindChild("Look") : nullptr;
        return look ? look->Get<IslandVisual>() : nullptr;
    }
    // Moves the bee without flying it, so what flight would have changed is set by hand: the
    // island it is over, its speed and the stick. Only x and z of p count; the bee keeps its own
    // height. The name has to be the island under p, as nothing here compares the two.
    void PlaceBee(glm::vec3 p, const char* island) {
        Bee* bee = Bee::instance;
        bee->object().SetPosition({p.x, bee->object().position().y, p.z});
        bee->currentIsland = IslandAt(island);
        bee->speed = 0;
        Stick(0, 0);
        Frames(2);
    }

    GameFixture f;
    bool started = false;
};

// Reads the alpha from the Graphic on the frame's own object, so the frame has to sit beside one.
float Alpha(RectFrame* f) {
    return f->object().Get<Graphic>()->color.a;
}

TEST(GameLook, TheJoystickShowsItsRingAndHandleOnlyWhileAFingerIsDown) {
    DressedWorld w("IslandWorld");
    ASSERT_TRUE(w.started) << w.f.lastError;
    TouchJoystick* joystick = TouchJoystick::instance;
    ASSERT_NE(joystick, nullptr);
    RectFrame* ring = joystick->ring.get();
    RectFrame* handle = joystick->handle.get();
    ASSERT_NE(ring, nullptr) << "the look gives the joystick its images";
    ASSERT_NE(handle, nullptr);
    // (330 - 150) / 2 - 5 = 85, the reach the drag below is measured against.
    EXPECT_FLOAT_EQ(joystick->radius, (330.0f - 150.0f) / 2.0f - 5.0f);
    EXPECT_EQ(Alpha(ring), 0.0f);
    EXPECT_EQ(Alpha(handle), 0.0f);

    const glm::vec2 down(200, 300);
    w.Pointer(PointerPhase::Down, down);
    w.Frames(1);
    EXPECT_EQ(Alpha(ring), 0.5f);
    EXPECT_EQ(Alpha(handle), 0.5f);
    EXPECT_LT(glm::length(ring->ScreenToLocal(down)), 0.5f) << "the ring comes to the finger";

    // A drag far to the right: the handle stops at the radius and the ring follows the finger.
    const glm::vec2 drag(600, 300);
    // The finger goes 400 pixels to the right at the same height, so the direction is purely along
    // x: the stick reads 1 there, and the handle stays at 0 in y.
    w.Pointer(PointerPhase::Move, drag);
    w.Frames(1);
    EXPECT_NEAR(handle->anchoredPosition.x, joystick->radius, 1e-3f);
    EXPECT_NEAR(handle->anchoredPosition.y, 0.0f, 1e-3f);
    // The ring has moved too: seen from its centre, the finger is now just one radius to the
    // right, no longer at the far end of the drag.
    EXPECT_NEAR(ring->ScreenToLocal(drag).x, joystick->radius, 0.5f);
    EXPECT_NEAR(joystick->xy.x, 1.0f, 1e-4f);
    w.Frames(10);
    EXPECT_GT(Bee::instance->speed, 0.0f) << "and the bee flies";

    w.Pointer(PointerPhase::Up, drag);
    // One frame is enough for everything to go back: the handle and the stick are compared with
    // exact zeros, so a release that eased out over several frames would fail here.
    w.Frames(1);
    EXPECT_EQ(Alpha(ring), 0.0f);
    EXPECT_EQ(Alpha(handle), 0.0f);
    EXPECT_EQ(handle->anchoredPosition, glm::vec2(0.0f));
    EXPECT_EQ(joystick->xy, glm::vec2(0.0f));
}

// Two unbought islands are compared, one with a stored part payment and one without. The part
// payment adds a line break to the sign and takes the size from 36 down to 28.
TEST(GameLook, PriceSignsShowWhatTheVaultWritesWithItsFontSize) {
    // h20 (0, 20) paid 11 of 20; h10 (20, 0) nothing yet.
    DressedWorld w("IslandWorld", {{"w90:0:20", 11}});
    ASSERT_TRUE(w.started) << w.f.lastError;
    w.Frames(1);
    IslandVisual* partly = w.LookOf("Island_0_1");
    IslandVisual* unpaid = w.LookOf("Island_1_0");
    ASSERT_NE(partly, nullptr);
    ASSERT_NE(unpaid, nullptr);
    EXPECT_TRUE(partly->locked);
    EXPECT_EQ(partly->priceText, "11/20<br><sprite index=0>");
    EXPECT_EQ(partly->priceFontSize, 28.0f);
    EXPECT_EQ(unpaid->priceText, "10<sprite index=0>");
    EXPECT_EQ(unpaid->priceFontSize, 36.0f);
    WorldText* label = partly->priceLabel();
    EXPECT_EQ(label->text, partly->priceText);
    // Only the order of the two label sizes is checked, so the factor between the vault's font
    // size and the world text's may change freely.
    EXPECT_LT(label->fontSize, unpaid->priceLabel()->fontSize) << "two lines at the smaller size";
}

TEST(GameLook, PressingABridgeBelowItsLevelShowsTheLevelBarsHint) {
    // h10 (20, 0) is bought; the bridge b1 (20, 20) needs level 2.
    DressedWorld w("IslandWorld", {{"w90:20:0", 10}});
    ASSERT_TRUE(w.started) << w.f.lastError;
    auto* bar = w.Find<LevelProgressBar>();
    ASSERT_NE(bar, nullptr);
    SceneObject* hint = bar->hintPanel.get();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->activeSelf());
    // The island reaches from z 10 down to z -10, so the bee starts 3 units short of the side
    // where the bridge begins. Half a second of flight along +z then presses it against that side.
    w.PlaceBee({20, 0, 7}, "Island_1_0");
    w.Stick(0, 1);
    w.Frames(30);
    EXPECT_TRUE(hint->activeSelf()) << "pressed against the bridge";
    // The stick is reversed, not just released: the hint has to go because the bee no longer
    // pushes towards the bridge.
    w.Stick(0, -1);
    w.Frames(30);
    EXPECT_FALSE(hint->activeSelf()) << "and gone when the bee turns away";
}

TEST(GameLook, ABeeArrowTargetGetsTheArrowAndTheCompassWhileFarAway) {
    DressedWorld w("IslandWorld");
    ASSERT_TRUE(w.started) << w.f.lastError;
    auto* arrows = w.Find<BeeArrowVisual>();
    ASSERT_NE(arrows, nullptr);
    Lock* padlock = w.Find<Lock>();
    ASSERT_NE(padlock, nullptr);  // at (6, 6) on the start island
    SceneObject* compass = Bee::instance->object().Get<BeeModel>()->compassArrow();
    SceneObject* arrow = arrows->object().FindChild("Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->activeSelf());
    EXPECT_FALSE(compass->activeSelf());

    // The target is set before the bee is placed, so the two frames inside PlaceBee are what bring
    // out the arrow and the compass.
    padlock->SetAsBeeArrowTarget();
    w.PlaceBee({-8, 0, -8}, "Island_0_0");
    EXPECT_EQ(arrows->target(), padlock);
    EXPECT_TRUE(arrow->activeSelf());
    EXPECT_NEAR(arrow->position().x, 6.0f, 1e-4f);
    EXPECT_NEAR(arrow->position().z, 6.0f, 1e-4f);
    // The arrow's height is checked as a range, from its base up to base plus delta, so the result
    // doesn't depend on the moment at which it is read.
    EXPECT_GE(arrow->position().y, BeeArrowVisual::ARROW_BASE_Y);
    EXPECT_LE(arrow->position().y, BeeArrowVisual::ARROW_BASE_Y + BeeArrowVisual::ARROW_DELTA_Y);
    // From (-8, -8) to (6, 6) is 14 along both axes, or about 19.8 units.
    EXPECT_TRUE(compass->activeSelf()) << "the padlock is 20 units away";
    // Turned to (1, 1) on the ground: atan2(-1, 1) about y.
    const glm::vec3 pointing = compass->localRotation * glm::vec3(1, 0, 0);
    // A turn of -45 degrees about y takes (1, 0, 0) to (0.707, 0, 0.707), the direction from the
    // bee to the padlock.
    EXPECT_NEAR(pointing.x, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(pointing.z, std::sqrt(0.5f), 1e-3f);

    // Now 4 units remain along both axes, about 5.7 in all. The compass goes at this range, but
    // the arrow over the padlock stays.
    w.PlaceBee({2, 0, 2}, "Island_0_0");
    EXPECT_FALSE(compass->activeSelf()) << "within 8 units";
    EXPECT_TRUE(arrow->activeSelf());

    padlock->beeArrowTargetIdx = -1;  // what the padlock does when it opens
    w.Frames(1);
    EXPECT_EQ(arrows->target(), nullptr);
    EXPECT_FALSE(arrow->activeSelf());
}

// The padlock is at (6, 6). The bee first stands about 12.8 units from it, where no hint is due,
// then about 4.2 units away without the key, which brings the hint up.
TEST(GameLook, TheHintPanelsOfTheWorldShowTheirTextWhileAsked) {
    DressedWorld w("IslandWorld");
    ASSERT_TRUE(w.started) << w.f.lastError;
    SceneObject* padlockHint = w.engine().scene().FindObject("Hints/Padlock");
    ASSERT_NE(padlockHint, nullptr);
    auto* panel = padlockHint->Get<HintPanel>();
    ASSERT_NE(panel, nullptr);
    w.PlaceBee({-2, 0, -4}, "Island_0_0");  // in the padlock's check ring, outside its interact ring
    EXPECT_FALSE(padlockHint->activeSelf());
    w.PlaceBee({3, 0, 3}, "Island_0_0");  // in the padlock's interact ring, no key
    w.Frames(2);
    EXPECT_TRUE(padlockHint->activeSelf());
    ASSERT_NE(panel->label(), nullptr);
    EXPECT_EQ(panel->label()->text, panel->text);
    // Looks for one word only, so the rest of the sentence can be reworded without breaking the
    // test.
    EXPECT_NE(panel->text.find("key"), std::string::npos);
}

TEST(GameLook, AVideoLockedBridgeOffersItsVideoNearItsEdgeAndATapAsksForIt) {
    // The bridge r1 (20, 0) is bought; its far edge (z 10) stays shut until a video is watched.
    DressedWorld w("VideoBridgeWorld", {{"w90:20:0", 30}});
    ASSERT_TRUE(w.started) << w.f.lastError;
    auto* bridge = dynamic_cast<RVBridge*>(w.IslandAt("Island_1_0"));
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(bridge->ready);
    auto* popup = w.Find<RVSmallPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->object().activeSelf());
    auto services = std::make_shared<testing::RecordingServices>();
    // Replaces the services once the world runs, so that the test decides whether a video is
    // available and can count the requests.
    GameContext::Get().SetServices(services);

    // The island spans x 10 to 30, so the bee starts 4 units inside it and flies on along +x.
    w.PlaceBee({14, 0, 0}, "Island_1_0");
    w.Stick(1, 0);  // the bridge measures the bee against its edge as the bee moves over it
    w.Frames(10);
    w.Stick(0, 0);
    w.Frames(2);
    EXPECT_TRUE(bridge->videoPopupVisible);
    EXPECT_TRUE(popup->object().activeSelf());
    w.Frames(20);
    EXPECT_FLOAT_EQ(popup->counter, 1.0f) << "popped in";
    EXPECT_EQ(popup->caption->text, RVSmallPopup::Caption(RVSmallPopupType::Lock));

    // Set before the tap, so that the request finds a video to show.
    services->videoAvailable = true;
    popup->button->Click();
    EXPECT_EQ(services->videos, 1);
    // No frame runs between the tap and this check: the recording services report the video as
    // watched within the call itself.
    EXPECT_FALSE(bridge->lockedRV) << "the watched video opened the edge";
    // The bee hasn't moved since the offer appeared, so it is the opened edge that takes the popup
    // away, not the distance.
    w.Frames(20);
    EXPECT_FALSE(popup->object().activeSelf()) << "and the offer went away";
}

}  // namespace
}  // namespace zumbra::game
