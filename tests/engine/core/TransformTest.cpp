#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/core/Engine.h"

namespace zumbra {
namespace {

// Scale first, then rotation, then position, from the child up through its parent.
TEST(TransformTest, APointGoesThroughScaleRotationAndPositionOfEveryParent) {
    Engine engine;
    SceneObject* parent = engine.scene().CreateObject("parent");
    parent->localPosition = {1, 2, 3};
    parent->localRotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
    parent->localScale = {2, 1, 1};
    SceneObject* child = engine.scene().CreateObject("child", parent);
    child->localPosition = {1, 0, 0};
    child->localScale = {1, 3, 1};
    struct Case {
        glm::vec3 local, world;
    };
    // In the parent: (1,0,0) + child-scaled point; x doubled; a quarter turn takes +x to -z.
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 1}},
        {{0, 1, 0}, {1, 5, 1}},
        {{1, 0, 0}, {1, 2, -1}},
        {{0, 0, 1}, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        const glm::vec3 w = child->TransformPoint(c.local);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], c.world[k], 1e-5f) << c.local[0] << c.local[1] << c.local[2];
        const glm::vec3 back = child->InverseTransformPoint(w);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], c.local[k], 1e-5f);
    }
    EXPECT_NEAR(child->position().z, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace zumbra
