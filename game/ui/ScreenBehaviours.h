#pragma once
// Small behaviours of the screens, and the registration of every screen behaviour with the world
// files' registry.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace zumbra {
class Camera;
class Canvas;
class Mesh;
}  // namespace zumbra

namespace zumbra::game {

// Registers UIPopup, SettingsOverlay, PanelButton, the upgrade screens and panels, the heads-up
// display's UICounter, LevelProgressBar and RVSmallPopup, and the small behaviours below.
void RegisterScreenBehaviours();

// Fits a canvas to the screen's shape: the width on screens narrower than 0.5633803 (width over
// height), else the height.
class ScalingScript : public Behaviour {
public:
    static constexpr float kRatio = 0.5633803f;
    float baseRatio = kRatio;
    float currentRatio = 0.0f;
    Ref<Canvas> scaler;
    // 0 = match width, 1 = match height
    float match = 1.0f;

    void OnCreate() override;
    void FrameUpdate() override;

private:
    void Apply();
};

// Turns to face the main camera after all per-frame updates, then by `postRotation` (Euler degrees).
class RotateToCamera : public Behaviour {
public:
    glm::vec3 postRotation{0.0f};
    Ref<Camera> camera;
    void LateFrameUpdate() override;
};

// Keeps turning about z in real time (while the game is paused too), degrees per second.
class RotateUIElement : public Behaviour {
public:
    float rotationSpeed = 30.0f;
    float rotationDirection = 1.0f;
    void FrameUpdate() override;
};

// Turns about z by `rotationSpeed` degrees per second of game time.
class UIRotateObject : public Behaviour {
public:
    float rotationSpeed = -30.0f;
    float RotationSpeed() const { return rotationSpeed; }
    void FrameUpdate() override;
};

// Spins a mesh about the vertical axis by rewriting its vertices and normals.
class DiamondRotator : public Behaviour {
public:
    std::shared_ptr<Mesh> mesh;
    std::vector<glm::vec3> vertices, normals;
    float speed = 1.0f;  // radians per second
    void Setup(std::shared_ptr<Mesh> m, float speed_);
    void FrameUpdate() override;
};

// Keeps its frame's anchors on the screen's safe area, following changes.
class TopUINotchScript : public Behaviour {
public:
    Engine::Rect lastSafeArea{0, 0, 0, 0};
    void OnCreate() override { Apply(); }
    void FrameUpdate() override { Apply(); }

private:
    void Apply();
};

}  // namespace zumbra::game
