// The small behaviours of the screens: the canvas fit by the screen's shape, the two rotators (one
// keeps turning while the game is paused), the spinning diamond mesh, the safe-area fitter, and
// the icon tags.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectFrame.h"
#include "game/ui/AssetsLabel.h"
#include "game/ui/ScreenBehaviours.h"

namespace zumbra::game {
namespace {

// 720x1280 divides to 0.5625 and takes the width, so its scale is 720 / 1080 = 0.667. 800x1400
// gives 0.571 and takes the height, 1400 / 1920 = 0.729. 1000x1775 lies on the threshold to seven
// digits, where the strict comparison decides.
TEST(ScreenBehaviours, TheCanvasMatchesTheWidthOnNarrowScreensAndTheHeightOnOthers) {
    Engine engine;
    SceneObject* o = engine.scene().CreateObject("Canvas");
    auto* canvas = o->AddBehaviour<Canvas>();
    auto* fit = o->AddBehaviour<ScalingScript>();
    struct Case {
        int w, h;
    } cases[] = {{720, 1280},  // 0.5625, just below 0.5633803: the width
                 {1080, 1920}, {600, 1300}, {1280, 720}, {800, 1400}, {1000, 1775}};
    for (const Case& c : cases) {
        engine.SetScreenSize(c.w, c.h);
        // One frame after a resize must settle both values: match, and the canvas scale that
        // depends on it.
        engine.Frame(0.016f);
        const bool narrow = float(c.w) / float(c.h) < ScalingScript::kRatio;
        EXPECT_FLOAT_EQ(fit->match, narrow ? 0.0f : 1.0f) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(canvas->scaleFactor, narrow ? float(c.w) / 1080.0f : float(c.h) / 1920.0f)
            << c.w << "x" << c.h;
    }
}

TEST(ScreenBehaviours, TheUIRotatorKeepsTurningWhileThePauseStopsTheGameOne) {
    Engine engine;
    SceneObject* a = engine.scene().CreateObject("A");
    RectFrame* fa = a->AddBehaviour<RectFrame>();
    a->AddBehaviour<RotateUIElement>();
    SceneObject* b = engine.scene().CreateObject("B");
    RectFrame* fb = b->AddBehaviour<RectFrame>();
    b->AddBehaviour<UIRotateObject>();
    engine.Frame(0.5f);
    // Both angles are read after a first frame, so whatever the rotators turn on creation stays
    // out of the measured differences.
    const float a0 = fa->rotation, b0 = fb->rotation;
    // Ten frames of 0.1 s make one second, in which the two turn 30 degrees in opposite
    // directions.
    for (int i = 0; i < 10; ++i) engine.Frame(0.1f);
    EXPECT_NEAR(fa->rotation - a0, 30.0f, 0.5f);
    EXPECT_NEAR(fb->rotation - b0, -30.0f, 0.5f);
    // The time scale is static, shared by the whole process, so it goes back to 1 before the
    // checks; left at 0 it could freeze game time in the tests that follow.
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) engine.Frame(0.1f);
    Time::SetTimeScale(1.0f);
    EXPECT_NEAR(fa->rotation - a0, 60.0f, 0.5f) << "real time";
    EXPECT_NEAR(fb->rotation - b0, -30.0f, 0.5f) << "game time stood still";
}

TEST(ScreenBehaviours, TheDiamondSpinsItsVerticesAndNormalsAboutTheVerticalAxis) {
    Engine engine;
    auto mesh = std::make_shared<Mesh>();
    // The first vertex starts on the x axis, at angle 0, so atan2 of its z and x reads the turned
    // angle directly. The second starts on the z axis and checks the sign of the sine term.
    mesh->positions = {{1, 2, 0}, {0, -1, 1}};
    mesh->normals = {{1, 0, 0}, {0, 1, 0}};
    auto* d = engine.scene().CreateObject("Diamond")->AddBehaviour<DiamondRotator>();
    d->Setup(mesh, 3.14159265f / 2.0f);  // a quarter turn a second
    const auto version = mesh->version;
    engine.Frame(1.0f / 60.0f);  // creation
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60.0f);
    EXPECT_GT(mesh->version, version);
    // x' = x cos a - z sin a, z' = x sin a + z cos a: every vertex and normal by the same angle,
    // about a quarter turn after a second.
    const float a = std::atan2(mesh->positions[0].z, mesh->positions[0].x);
    // One frame turns 1.571 / 60 = 0.026 radians, so the tolerance of 0.03 covers one frame more
    // or less.
    EXPECT_NEAR(a, 3.14159265f / 2.0f, 0.03f);
    EXPECT_FLOAT_EQ(mesh->positions[0].y, 2.0f);
    EXPECT_NEAR(mesh->positions[1].x, -std::sin(a), 1e-4f);
    EXPECT_NEAR(mesh->positions[1].z, std::cos(a), 1e-4f);
    EXPECT_NEAR(mesh->normals[0].x, std::cos(a), 1e-4f);
    EXPECT_NEAR(mesh->normals[0].z, std::sin(a), 1e-4f);
    EXPECT_FLOAT_EQ(mesh->normals[1].y, 1.0f);
}

TEST(ScreenBehaviours, ALabelTurnsToTheCameraThenByItsPostRotation) {
    Engine engine;
    SceneObject* camObj = engine.scene().CreateObject("Camera");
    camObj->AddBehaviour<Camera>();
    camObj->SetPosition({0, 10, -10});
    SceneObject* label = engine.scene().CreateObject("Label");
    auto* turn = label->AddBehaviour<RotateToCamera>();
    engine.Frame(0.016f);
    const glm::vec3 forward = label->rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(forward, glm::normalize(glm::vec3(0, 10, -10))), 1.0f, 1e-4f) << "it looks at the camera";
    // The half turn goes round the label's own vertical axis. Round the world's it would turn (0,
    // 0.71, -0.71) into (0, 0.71, 0.71), whose dot product with the camera direction is 0 and not
    // -1.
    turn->postRotation = {0, 180, 0};
    engine.Frame(0.016f);
    const glm::vec3 back = label->rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::dot(back, glm::normalize(glm::vec3(0, 10, -10))), -1.0f, 1e-4f) << "then turned half round";
}

TEST(ScreenBehaviours, TheNotchFitterFollowsTheSafeArea) {
    Engine engine;
    engine.SetScreenSize(1000, 2000);
    SceneObject* o = engine.scene().CreateObject("Top");
    RectFrame* f = o->AddBehaviour<RectFrame>();
    o->AddBehaviour<TopUINotchScript>();
    engine.Frame(0.016f);
    EXPECT_EQ(f->anchorMin, glm::vec2(0, 0));
    EXPECT_EQ(f->anchorMax, glm::vec2(1, 1));
    engine.SetSafeArea({0, 100, 1000, 1800});  // a notch at the top, a bar at the bottom
    engine.Frame(0.016f);
    // The anchors are fractions of the screen: the lower edge is 100 / 2000 = 0.05 and the upper
    // (100 + 1800) / 2000 = 0.95.
    EXPECT_FLOAT_EQ(f->anchorMin.y, 0.05f);
    EXPECT_FLOAT_EQ(f->anchorMax.y, 0.95f);
    EXPECT_FLOAT_EQ(f->anchorMax.x, 1.0f);
}

// The tags are compared by text, not by pointer. Their numbers have to agree with the order of the
// pictures in the sprite sheet; the video icon has a tag too but is no currency.
TEST(ScreenBehaviours, EachCurrencyHasTheIconTagOfTheSpriteSheet) {
    EXPECT_STREQ(AssetsLabel::GetIcon(Currency::Honey), "<sprite index=0>");
    EXPECT_STREQ(AssetsLabel::GetIcon(Currency::Diamonds), "<sprite index=1>");
    EXPECT_STREQ(AssetsLabel::GetIcon(Currency::Money), "<sprite index=2>");
    EXPECT_STREQ(AssetsLabel::VIDEO, "<sprite index=3>");
}

}  // namespace
}  // namespace zumbra::game
