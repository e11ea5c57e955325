// Obstacles, the joystick's touch path and the bee's flight out of a world.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/Bee.h"
#include "game/bee/Obstacle.h"
#include "game/bee/TouchJoystick.h"
#include "game/main/GameManager.h"
#include "game/world/Island.h"
#include "support/GameFixture.h"

namespace zumbra::game {
namespace {

TEST(ObstacleCircle, PushesPointsInsideItsRadiusOutToTheRim) {
    Engine engine;
    SceneObject* o = engine.scene().CreateObject("Tree");
    o->SetPosition({10, 3, 10});
    auto* c = o->AddBehaviour<ObstacleCircle>();
    c->radius = 6.5f;
    c->OnCreate();
    struct Case {
        glm::vec3 in, out;
    } cases[] = {{{10, 2, 13}, {10, 2, 16.5f}},      // inside: out along the way it came, height kept
                 {{4, 2, 10}, {3.5f, 2, 10}},        //
                 {{10, 2, 17}, {10, 2, 17}},         // outside: unchanged
                 {{16.5f, 0, 10}, {16.5f, 0, 10}}};  // on the rim: unchanged
    for (const auto& k : cases) {
        const glm::vec3 p = c->AvoidObstacle(k.in);
        EXPECT_NEAR(p.x, k.out.x, 1e-4f);
        EXPECT_EQ(p.y, k.out.y);
        EXPECT_NEAR(p.z, k.out.z, 1e-4f);
    }
    const glm::vec3 centre = c->AvoidObstacle({10, 2, 10});
    EXPECT_NEAR(glm::length(glm::vec2(centre.x - 10, centre.z - 10)), 6.5f, 1e-4f) << "even from dead centre";
}

TEST(ObstacleBox, HoldsPointsEightUnitsFromTheFarEdgeAlongItsLength) {
    Engine engine;
    SceneObject* outer = engine.scene().CreateObject("Isle");
    outer->SetPosition({0, 0, 0});
    auto* box = outer->AddBehaviour<Collider>();
    box->size = {20, 12, 20};
    auto* island = engine.scene().CreateObject("Island", outer)->AddBehaviour<Island>();
    island->Init();  // its rectangles from the box volume
    auto* o = engine.scene().CreateObject("Gate")->AddBehaviour<ObstacleBox>();
    island->SetObstacle(o);
    // Far edge: from (-10, 10) along +x; inward is -z.
    EXPECT_NEAR(o->pointA.x, -10.0f, 1e-5f);
    EXPECT_NEAR(o->pointA.y, 10.0f, 1e-5f);
    EXPECT_NEAR(o->normal.y, -1.0f, 1e-5f);
    struct Case {
        glm::vec3 in, out;
    } cases[] = {{{0, 2, 5}, {0, 2, 2}},            // 5 from the edge: back to 8
                 {{-10.5f, 2, 9}, {-10.5f, 2, 2}},  // along = -0.5: still within [-1, 21]
                 {{0, 2, 1}, {0, 2, 1}},            // 9 from the edge: free
                 {{-12, 2, 9}, {-12, 2, 9}},        // along -2: before the strip
                 {{10.5f, 2, 9}, {10.5f, 2, 2}},    // along 20.5: still in it
                 {{11.5f, 2, 9}, {11.5f, 2, 9}}};   // along 21.5: past it
    for (const auto& k : cases) {
        const glm::vec3 p = o->AvoidObstacle(k.in);
        EXPECT_NEAR(p.x, k.out.x, 1e-4f) << k.in.x << ", " << k.in.z;
        EXPECT_NEAR(p.z, k.out.z, 1e-4f) << k.in.x << ", " << k.in.z;
        EXPECT_EQ(p.y, k.in.y);
    }
    // The island applies it in MoveInside and to honey hexes, then clamps to its rectangles.
    EXPECT_NEAR(island->MoveInside({3, 2, 8}).z, 2.0f, 1e-4f);
    EXPECT_NEAR(island->MoveHexInside({30, 2, -30}).x, 9.5f, 1e-4f);
    EXPECT_NEAR(island->MoveHexInside({30, 2, -30}).z, -9.5f, 1e-4f);
}

TEST(TouchJoystick, TheRingFollowsAFingerThatGoesTooFar) {
    Engine engine;
    auto* j = engine.scene().CreateObject("Joystick")->AddBehaviour<TouchJoystick>();
    j->radius = 100;
    Input& in = engine.input();
    in.QueuePointer({0, PointerPhase::Down, {300, 300}});
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(j->isTouching);
    EXPECT_EQ(j->xy, glm::vec2(0, 0));
    in.QueuePointer({0, PointerPhase::Move, {350, 300}});
    engine.Frame(1.0f / 60);
    EXPECT_NEAR(j->xy.x, 0.5f, 1e-5f) << "strength";
    in.QueuePointer({0, PointerPhase::Move, {300, 550}});
    engine.Frame(1.0f / 60);
    EXPECT_NEAR(glm::length(j->xy), 1.0f, 1e-5f) << "at most 1";
    EXPECT_NEAR(j->xy.y, 1.0f, 1e-5f);
    EXPECT_NEAR(j->ringCenter.y, 450.0f, 1e-3f) << "dragged along by the 150 that were too far";
    in.QueuePointer({0, PointerPhase::Up, {300, 550}});
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(j->isTouching);
    EXPECT_EQ(j->xy, glm::vec2(0, 0));
    // A scripted stick (headless runs) wins over pointers and is limited to length 1.
    in.scriptedStick = glm::vec2(3, 4);
    engine.Frame(1.0f / 60);
    EXPECT_NEAR(j->xy.x, 0.6f, 1e-5f);
    EXPECT_NEAR(j->xy.y, 0.8f, 1e-5f);
}

TEST(BeeExit, TheBeeFliesOutAlongTheExitPathAndMovesTheWorldOn) {
    testing::GameFixture f({}, "BeeWorld");
    ASSERT_TRUE(f.Start()) << f.lastError;
    Bee* bee = Bee::instance;
    MovingOutsideTheExit path;
    path.points[0] = bee->object().position() + glm::vec3(0, 0, 30);  // over the sea
    path.points[1] = bee->object().position() + glm::vec3(0, 0, 60);
    bee->movingOutsideTheExit = &path;
    f.session->engine().input().scriptedStick = glm::vec2(1, 0);  // ignored while leaving
    f.session->Frames(30);
    EXPECT_EQ(bee->speed, 0.0f) << "stands still while the exit is still being paid";
    path.pointId = 0;
    int frames = 0;
    while (path.pointId < 2 && frames < 600) {
        f.session->Frame();
        ++frames;
    }
    EXPECT_EQ(path.pointId, 2);
    EXPECT_NEAR(bee->object().position().z, path.points[1].z, 0.5f) << "flew past the islands' edge";
    EXPECT_NEAR(bee->object().position().x, path.points[1].x, 0.5f);
    EXPECT_EQ(f.session->store().GetInt("LevelId"), 1) << "the next world is on its way";
    bee->movingOutsideTheExit = nullptr;
}

}  // namespace
}  // namespace zumbra::game
