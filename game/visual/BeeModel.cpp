/*
 * Builds a bee from primitive shapes as child objects and, when asked, flaps and bobs it.
 * EnsureBuilt makes the parts once, called from OnCreate or from the first accessor that needs
 * one, so other code can reach a part before OnCreate has run. Scale, colour and compass settings
 * are read during that build and have no effect if changed later; the offset is read again while
 * animating. Body and arrow meshes are shared between bees.
 */
#include "game/visual/BeeModel.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

namespace {

std::shared_ptr<Mesh> MakeBodyMesh(bool blue) {
    {
        // The swarm's bees are blue where the player's are yellow.
        const glm::vec4 yellow = blue ? glm::vec4(0.3f, 0.62f, 1.0f, 1) : glm::vec4(1.0f, 0.8f, 0.16f, 1), black(0.16f, 0.13f, 0.12f, 1), white(1.0f),
            pupil(0.08f, 0.08f, 0.1f, 1), pink(1.0f, 0.55f, 0.6f, 1);
        MeshBuilder b;
        b.Ellipsoid({-0.15f, 0, 0}, {1.35f, 1.0f, 1.0f}, 12, 8, yellow);
        b.Ellipsoid({-0.05f, 0, 0}, {0.26f, 1.04f, 1.04f}, 12, 6, black);
        b.Ellipsoid({-0.72f, 0, 0}, {0.24f, 0.9f, 0.9f}, 12, 6, black);
        // The zero top radius makes this a cone standing along +y. The transform, read right to
        // left, brings its base to the origin, turns +y to -x and sets it down at x -1.35, so the
        // 0.55 long stinger ends at x -1.9.
        b.Mark().Cylinder({-1.3f, 0, 0}, 0.32f, 0.0f, 0.55f, 6, black);
        b.Transform(glm::translate(glm::mat4(1.0f), glm::vec3(-1.35f, 0, 0)) *
                    glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 0, 1)) *
                    glm::translate(glm::mat4(1.0f), glm::vec3(1.3f, 0, 0)));
        b.Ellipsoid({1.2f, 0.1f, 0}, {0.72f, 0.7f, 0.74f}, 10, 7, yellow);
        for (float side : {-1.0f, 1.0f}) {
            b.Ellipsoid({1.6f, 0.3f, side * 0.36f}, {0.3f, 0.3f, 0.24f}, 8, 5, white);
            b.Ellipsoid({1.82f, 0.32f, side * 0.38f}, {0.13f, 0.16f, 0.12f}, 6, 4, pupil);
            b.Ellipsoid({1.6f, -0.12f, side * 0.5f}, {0.18f, 0.1f, 0.12f}, 6, 3, pink);
            b.Cylinder({1.2f, 0.6f, side * 0.25f}, 0.05f, 0.04f, 0.8f, 4, black);
            b.Ellipsoid({1.2f, 1.42f, side * 0.25f}, {0.13f, 0.13f, 0.13f}, 6, 4, black);
        }
        return b.Build(blue ? "BlueBeeBody" : "BeeBody");
    }
}

std::shared_ptr<Mesh> BodyMesh(bool blue) {
    // Both colours are built on the first call, whichever is asked for, and kept until the program
    // ends.
    static const std::shared_ptr<Mesh> yellowMesh = MakeBodyMesh(false);
    static const std::shared_ptr<Mesh> blueMesh = MakeBodyMesh(true);
    return blue ? blueMesh : yellowMesh;
}

std::shared_ptr<Mesh> WingMesh(float side) {
    MeshBuilder b;
    // The centre lies one half-length, 1.05, from the origin, so the wing's root sits on the pivot
    // and turning the wing object swings the tip.
    b.Ellipsoid({-0.1f, 0, side * 1.05f}, {0.55f, 0.04f, 1.05f}, 10, 4, glm::vec4(1.0f));
    return b.Build(side > 0 ? "BeeWingL" : "BeeWingR");
}

std::shared_ptr<Mesh> ArrowMesh() {
    static const std::shared_ptr<Mesh> mesh = [] {
        const glm::vec3 pts[7] = {{0.0f, 0, -0.45f}, {1.3f, 0, -0.45f}, {1.3f, 0, -0.95f}, {2.4f, 0, 0},
                                  {1.3f, 0, 0.95f},  {1.3f, 0, 0.45f},  {0.0f, 0, 0.45f}};
        MeshBuilder b;
        // The shaft and head as two convex parts.
        const glm::vec3 shaft[4] = {pts[0], pts[1], pts[5], pts[6]};
        const glm::vec3 head[3] = {pts[2], pts[3], pts[4]};
        const glm::vec4 orange(1.0f, 0.55f, 0.1f, 1.0f);
        b.Polygon(shaft, 4, orange).Polygon(head, 3, orange);
        // Pushes the arrow off its pivot: the tail starts 2.2 units out and the tip reaches 4.6,
        // so turning the object carries the arrow around the bee.
        b.Transform(glm::translate(glm::mat4(1.0f), glm::vec3(2.2f, 0, 0)), true);
        return b.Build("CompassArrow");
    }();
    return mesh;
}

}  // namespace

// Multiplies the beat onto the left of the rest pose, so it turns about the parent's z axis and
// not the tilted wing's own. The two sides get opposite signs. A full beat takes 2π / 22, about
// 0.29 s, and peaks at 30°.
glm::quat BeeModel::WingRotation(const glm::quat& rest, float t, bool left) {
    const float a = glm::radians((left ? 30.0f : -30.0f) * std::sin(22.0f * t));
    return glm::angleAxis(a, glm::vec3(0, 0, 1)) * rest;
}

void BeeModel::OnCreate() {
    EnsureBuilt();
}

void BeeModel::EnsureBuilt() {
    if (model_) return;
    const VisualAssets& a = VisualAssets::Get();
    model_ = scene().CreateObject("Model", &object());
    model_->localPosition = modelOffset;
    model_->localScale = glm::vec3(modelScale);
    auto* body = model_->AddBehaviour<MeshRenderer>();
    body->mesh = BodyMesh(blue);
    body->material = a.lit;
    for (bool left : {true, false}) {
        SceneObject* w = scene().CreateObject(left ? "LeftWing" : "RightWing", model_);
        w->localPosition = {-0.15f, 0.85f, left ? 0.2f : -0.2f};
        w->SetLocalEulerDegrees({left ? -38.0f : 38.0f, 0, 0});
        auto* mr = w->AddBehaviour<MeshRenderer>();
        mr->mesh = WingMesh(left ? 1.0f : -1.0f);
        mr->material = a.wings;
        (left ? left_ : right_) = w;
    }
    // Kept as the pose every beat starts from, so rotations do not add up from frame to frame.
    leftRest_ = left_->localRotation;
    rightRest_ = right_->localRotation;

    // The trail, compass and both anchors hang from the bee's object beside Model, so bobbing or
    // turning the model leaves them still.
    SceneObject* trail = scene().CreateObject("Trail", &object());
    trail->localPosition = modelOffset + glm::vec3(0, -0.2f, 0);
    trail_ = trail->AddBehaviour<ParticleSystem>();
    trail_->material = a.trail;
    trail_->rate = 18;
    trail_->lifetime = 0.7f;
    trail_->startSize = 0.7f;
    trail_->endSize = 0.15f;
    trail_->startColor = {1, 1, 1, 0.75f};
    trail_->endColor = {1, 1, 1, 0};
    trail_->spread = 0.35f;
    trail_->emitting = false;

    compass_ = scene().CreateObject("CompassArrow", &object());
    compass_->localPosition = {0, 0.3f, 0};
    auto* ar = compass_->AddBehaviour<MeshRenderer>();
    ar->mesh = ArrowMesh();
    ar->material = a.lit;
    compass_->SetActive(showCompass);

    stack_ = scene().CreateObject("HoneyStack", &object());
    stack_->localPosition = modelOffset + glm::vec3(0, 1.1f, 1.3f);
    target_ = scene().CreateObject("DiamondsTarget", &object());
    target_->localPosition = modelOffset + glm::vec3(0, 1.0f, 0);
}

void BeeModel::LateFrameUpdate() {
    if (!animate) return;
    EnsureBuilt();
    const float t = float(Time::realtimeSinceStartup());
    left_->localRotation = WingRotation(leftRest_, t, true);
    right_->localRotation = WingRotation(rightRest_, t, false);
    // Computed afresh from the offset, so the bob cannot drift. At half the wing rate, it makes
    // one cycle per two beats.
    model_->localPosition = modelOffset + glm::vec3(0, -0.1f * std::sin(11.0f * t), 0);
}

// The comma operator completes the build before the pointer is read; the accessors below work the
// same way.
SceneObject* BeeModel::model() {
    return EnsureBuilt(), model_;
}
SceneObject* BeeModel::leftWing() {
    return EnsureBuilt(), left_;
}
SceneObject* BeeModel::rightWing() {
    return EnsureBuilt(), right_;
}
SceneObject* BeeModel::compassArrow() {
    return EnsureBuilt(), compass_;
}
SceneObject* BeeModel::stackAnchor() {
    return EnsureBuilt(), stack_;
}
SceneObject* BeeModel::diamondsTarget() {
    return EnsureBuilt(), target_;
}
ParticleSystem* BeeModel::trail() {
    return EnsureBuilt(), trail_;
}

}  // namespace zumbra::game
