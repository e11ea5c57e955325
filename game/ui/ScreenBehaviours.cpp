/*
 * Holds the small behaviours that screen templates use for canvas scaling, turning objects and
 * fitting the safe area, and registers these and the other screen types by name. Each behaviour
 * works on its own object and reads the engine's screen or time values when it updates.
 * Registration has to run before a template naming these types is instantiated.
 */
#include "game/ui/ScreenBehaviours.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "engine/ui/UIBehaviours.h"
#include "engine/world/BehaviourRegistry.h"
#include "game/ui/LevelProgressBar.h"
#include "game/ui/PanelButton.h"
#include "game/ui/RVPopup.h"
#include "game/ui/RVSmallPopup.h"
#include "game/ui/SettingsOverlay.h"
#include "game/ui/UICounter.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UpgradePanels.h"

namespace zumbra::game {

void ScalingScript::OnCreate() { Apply(); }
void ScalingScript::FrameUpdate() { Apply(); }

// Fits the canvas by width on screens narrower than baseRatio and by height otherwise. With a
// reference of 1080×1920 and a baseRatio of 0.5625, a 1080×2400 screen (0.45) scales by 1080/1080
// = 1, and a 1536×2048 screen (0.75) by 2048/1920, about 1.07.
void ScalingScript::Apply() {
    Canvas* c = scaler ? scaler.get() : object().Get<Canvas>();
    Engine* e = scene().engine();
    if (!c || !e || e->screenWidth() <= 0 || e->screenHeight() <= 0) return;
    const float w = float(e->screenWidth()), h = float(e->screenHeight());
    // The choice is made again only when the screen's ratio changes, but the scale factor below is
    // set on every call, so a resize at the same ratio still counts.
    if (w / h != currentRatio) {
        currentRatio = w / h;
        match = currentRatio < baseRatio ? 0.0f : 1.0f;
    }
    // The factor is set by hand here, so the canvas's own scaling is turned off.
    c->autoScale = false;
    const glm::vec2 ref = c->referenceResolution;
    if (ref.x > 0 && ref.y > 0) c->scaleFactor = match == 0.0f ? w / ref.x : h / ref.y;
}

void RotateToCamera::LateFrameUpdate() {
    Camera* cam = camera.get();
    // Without an assigned camera the first main one is searched for on each update and not stored,
    // so a change of main camera is followed.
    if (!cam)
        if (Engine* e = scene().engine())
            for (Camera* c : e->FindAll<Camera>())
                if (c->isMain) {
                    cam = c;
                    break;
                }
    if (!cam) return;
    object().LookAt(cam->object().position());
    // Multiplied on the right, so the extra turn, in degrees, is about the object's own axes after
    // it faces the camera.
    object().SetRotation(object().rotation() * glm::quat(glm::radians(postRotation)));
}

// Uses unscaled time, so it keeps turning while game time is stopped; UIRotateObject below uses
// scaled time and stops with it.
void RotateUIElement::FrameUpdate() {
    if (RectFrame* f = object().Get<RectFrame>())
        f->rotation += rotationSpeed * rotationDirection * Time::unscaledDeltaTime();
}

void UIRotateObject::FrameUpdate() {
    if (RectFrame* f = object().Get<RectFrame>()) f->rotation += rotationSpeed * Time::deltaTime();
}

// Takes its own copies of the positions and normals, which FrameUpdate turns and writes back. The
// mesh itself is shared, so everything drawing it turns too.
void DiamondRotator::Setup(std::shared_ptr<Mesh> m, float speed_) {
    mesh = std::move(m);
    speed = speed_;
    if (!mesh) return;
    vertices = mesh->positions;
    normals = mesh->normals;
}

void DiamondRotator::FrameUpdate() {
    if (!mesh) return;
    // Speed is in radians per second. The copies keep the turn so far, so only this frame's step
    // is added.
    const float a = speed * Time::deltaTime();
    const float c = std::cos(a), s = std::sin(a);
    auto turn = [c, s](std::vector<glm::vec3>& v) {
        // Turns about the mesh's y axis: a quarter turn takes (1, y, 0) to (0, y, 1).
        for (glm::vec3& p : v) p = {p.x * c - p.z * s, p.y, p.x * s + p.z * c};
    };
    turn(vertices);
    turn(normals);
    mesh->positions = vertices;
    // Skipped when the mesh no longer has as many normals as were copied.
    if (mesh->normals.size() == normals.size()) mesh->normals = normals;
    mesh->MarkChanged();
}

// Anchors the frame to the safe area as fractions of the screen. On a 1000×2000 screen, a safe
// area from y 100 with height 1800 and full width gives anchors (0, 0.05) to (1, 0.95).
void TopUINotchScript::Apply() {
    Engine* e = scene().engine();
    RectFrame* f = object().Get<RectFrame>();
    if (!e || !f) return;
    const Engine::Rect sa = e->safeArea();
    if (sa == lastSafeArea) return;
    const float w = float(e->screenWidth()), h = float(e->screenHeight());
    if (w <= 0 || h <= 0) return;
    // Remembered only once the screen has a size; stored earlier, the same area would be skipped
    // later and the anchors never set.
    lastSafeArea = sa;
    f->anchorMin = {sa.x / w, sa.y / h};
    f->anchorMax = {(sa.x + sa.width) / w, (sa.y + sa.height) / h};
}

// Ties the names used in templates to types and fields. A field a template should set needs its
// own Add, and inherited ones such as panelScale are listed again for each type. HudCanvas::Build
// calls this every time, so it can run more than once.
void RegisterScreenBehaviours() {
    RegisterUIBehaviours();  // the frames, images, texts and buttons the screens are made of
    auto& r = BehaviourRegistry::Instance();
    r.Register<UIPopup>("UIPopup").Add("panelScale", &UIPopup::panelScale).Add("shownAs", &UIPopup::shownAs);
    r.Register<SettingsOverlay>("SettingsOverlay").Add("panelScale", &SettingsOverlay::panelScale);
    // Registered without fields: it finds its faces and price by child name.
    r.Register<PanelButton>("PanelButton");
    r.Register<RVPopup>("RVPopup")
        .Add("panelScale", &RVPopup::panelScale)
        .Add("adVariant", &RVPopup::adVariant)
        .Add("shownAs", &RVPopup::shownAs);
    r.Register<BeeUpgradePanel>("BeeUpgradePanel")
        .Add("panelScale", &BeeUpgradePanel::panelScale)
        .Add("adVariant", &BeeUpgradePanel::adVariant);
    r.Register<MagnetUpgradePanel>("MagnetUpgradePanel")
        .Add("panelScale", &MagnetUpgradePanel::panelScale)
        .Add("adVariant", &MagnetUpgradePanel::adVariant);
    r.Register<HiveUpgradeScreen>("HiveUpgradeScreen")
        .Add("panelScale", &HiveUpgradeScreen::panelScale)
        .Add("adVariant", &HiveUpgradeScreen::adVariant);
    r.Register<BeeUpgradeScreen>("BeeUpgradeScreen");
    r.Register<ScalingScript>("ScalingScript").Add("baseRatio", &ScalingScript::baseRatio);
    r.Register<RotateToCamera>("RotateToCamera").Add("postRotation", &RotateToCamera::postRotation);
    r.Register<RotateUIElement>("RotateUIElement")
        .Add("rotationSpeed", &RotateUIElement::rotationSpeed)
        .Add("rotationDirection", &RotateUIElement::rotationDirection);
    r.Register<UIRotateObject>("UIRotateObject").Add("rotationSpeed", &UIRotateObject::rotationSpeed);
    r.Register<DiamondRotator>("DiamondRotator").Add("speed", &DiamondRotator::speed);
    r.Register<TopUINotchScript>("TopUINotchScript");
    r.Register<UICounter>("UICounter")
        .Add("label", &UICounter::label)
        .Add("icon", &UICounter::icon)
        .Add("addScale", &UICounter::addScale)
        .Add("addInterval", &UICounter::addInterval)
        .Add("returnInterval", &UICounter::returnInterval);
    r.Register<LevelProgressBar>("LevelProgressBar")
        .Add("progressBar", &LevelProgressBar::progressBar)
        .Add("rightCircle", &LevelProgressBar::rightCircle)
        .Add("hintPanel", &LevelProgressBar::hintPanel)
        .Add("levelLabel", &LevelProgressBar::levelLabel)
        .Add("expLabel", &LevelProgressBar::expLabel)
        .Add("minimumBarWidth", &LevelProgressBar::minimumBarWidth);
    r.Register<RVSmallPopup>("RVSmallPopup")
        .Add("frame", &RVSmallPopup::frame)
        .Add("button", &RVSmallPopup::button)
        .Add("caption", &RVSmallPopup::caption);
}

}  // namespace zumbra::game
