/*
 * Checks how the camera orders its stops, follows the bee and flies a tour to animation targets.
 * Rig builds a scene with a camera and a bee, and its Step runs an engine frame before the camera
 * manager's update. Point is a target that reports its animation finished from inside the play
 * call, so a stop adds no waiting time of its own.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "game/camera/CameraManager.h"

using namespace zumbra;
using namespace zumbra::game;

namespace {

struct Point : ICameraAnimatorTarget {
    glm::vec3 p;
    int plays = 0;
    explicit Point(glm::vec3 v) : p(v) {}
    glm::vec3 GetPosition() override { return p; }
    void CameraAnimatorPlay(CameraAnimator& a) override {
        ++plays;
        a.AnimationFinished();
    }
};

TEST(CameraAnimator, NearestFirstWithTiesInListOrder) {
    Point a({10, 0, 0}), b({-10, 0, 0}), c({-10, 0, 5}), d({30, 0, 0});
    std::vector<ICameraAnimatorTarget*> in{&d, &a, &b, &c};
    auto out = CameraAnimator::SortTargetsListByDistance(in);
    EXPECT_TRUE(in.empty());
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], &a) << "a and b are equally near the origin: a comes first in the list";
    // Each next target is the nearest to the one just chosen, not to the origin. From a at x = 10,
    // both d and b are 20 away and d comes first in the list; from d, b is 40 away and c about
    // 40.3.
    EXPECT_EQ(out[1], &d);
    EXPECT_EQ(out[2], &b);
    EXPECT_EQ(out[3], &c);
}

struct Rig {
    Engine engine;
    SceneObject* camObj;
    SceneObject* bee;
    // Declared last, so it is destroyed before the engine whose scene objects it was given.
    std::unique_ptr<CameraManager> cm;
    Rig() {
        camObj = engine.scene().CreateObject("cam");
        camObj->localPosition = {0, 40, -28};
        camObj->AddBehaviour<Camera>();
        bee = engine.scene().CreateObject("bee");
        bee->localPosition = {0, 2, 0};
        cm = std::make_unique<CameraManager>(camObj->Get<Camera>(), bee, glm::vec3(0, 99, -28));
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine.Frame(1.0f / 60);
            cm->FrameUpdate();
        }
    }
};

TEST(CameraManager, HeightComesFromTheSceneAndFollowIsRigid) {
    Rig r;
    // The 99 passed as height is ignored: camera at 40 minus bee at 2 gives 38.
    EXPECT_FLOAT_EQ(r.cm->cameraDelta.y, 38.0f);
    r.bee->localPosition = {5, 2, 7};
    r.Step();
    EXPECT_FLOAT_EQ(r.camObj->position().x, 5.0f);
    EXPECT_FLOAT_EQ(r.camObj->position().z, 7.0f - 28.0f);
}

TEST(CameraManager, MoveToItsOwnPointFinishesOnTheNextFrame) {
    Rig r;
    Point here(r.bee->position());
    bool done = false;
    r.cm->ShowAnimation(
        {&here}, [&] { done = true; }, nullptr);
    r.Step();  // arrives, plays, starts back
    EXPECT_EQ(here.plays, 1);
    r.Step();
    EXPECT_TRUE(done);
    EXPECT_TRUE(r.cm->followBee);
}

TEST(CameraManager, EmptyTourDoesNothing) {
    Rig r;
    bool done = false;
    r.cm->ShowAnimation(
        {}, [&] { done = true; }, nullptr);
    r.Step(10);
    EXPECT_TRUE(r.cm->followBee);
    EXPECT_FALSE(done);
}

TEST(CameraManager, FlightBowsTowardsMinusZAndKeepsHeight) {
    Rig r;
    Point far({60, 0, 0});
    r.cm->ShowAnimation({&far}, nullptr, nullptr);
    r.Step(30);  // halfway in time
    EXPECT_LT(r.camObj->position().z, -28.0f);
    EXPECT_FLOAT_EQ(r.camObj->position().y, 40.0f);
}

}  // namespace
