#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

using namespace zumbra;

namespace {
struct Counter : Behaviour {
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
};
}  // namespace

TEST(Trigger, EnterAndExitIncludingOverlapsThatExistAfterCreationOrResize) {
    Engine engine;
    auto* vol = engine.scene().CreateObject("volume");
    auto* box = vol->AddBehaviour<Collider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    auto* counter = vol->AddBehaviour<Counter>();

    auto* inside = engine.scene().CreateObject("inside");
    inside->AddBehaviour<Collider>()->size = {0.5f, 0.5f, 0.5f};
    auto* far = engine.scene().CreateObject("far");
    far->localPosition = {10, 0, 0};
    auto* sphere = far->AddBehaviour<Collider>();
    sphere->shape = Collider::Shape::Sphere;
    sphere->radius = 1.0f;

    engine.Frame(0.01f);
    EXPECT_EQ(counter->enters, 1) << "an overlap that exists at creation raises enter";
    box->size = {20, 2, 2};  // resize reaches the sphere
    engine.Frame(0.01f);
    EXPECT_EQ(counter->enters, 2);
    inside->localPosition = {0, 50, 0};
    engine.Frame(0.01f);
    EXPECT_EQ(counter->exits, 1);
    engine.Frame(0.01f);
    EXPECT_EQ(counter->enters, 2);
    EXPECT_EQ(counter->exits, 1);
}

TEST(Trigger, BoundsOfInactiveObjectsCanStillBeRead) {
    Engine engine;
    auto* o = engine.scene().CreateObject("island");
    o->localPosition = {5, 0, 5};
    o->localScale = {2, 1, 2};
    auto* c = o->AddBehaviour<Collider>();
    c->size = {10, 1, 10};
    o->SetActive(false);
    const Bounds b = c->bounds();
    EXPECT_FLOAT_EQ(b.extents.x, 10.0f);
    EXPECT_FLOAT_EQ(b.center.z, 5.0f);
}
