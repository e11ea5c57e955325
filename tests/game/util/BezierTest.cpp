/*
 * Checks a Bezier curve with three control points at its start, middle and end, and its tangent
 * against a numeric derivative.
 */
#include "game/util/Bezier.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace zumbra::game {
namespace {

TEST(BezierTest, PointsAndTangents) {
    Bezier b;
    b.Set({0, 10, 0}, {15, 10, -7.5f}, {30, 10, 0});
    // The end tangents are twice the step to or from the middle control point: 2 * (15, 0, -7.5) =
    // (30, 0, -15).
    EXPECT_EQ(b.T0, glm::vec3(30, 0, -15));
    EXPECT_EQ(b.T1, glm::vec3(30, 0, 15));
    struct Case {
        float t;
        glm::vec3 point, tangent;
    };
    const Case cases[] = {
        {0, {0, 10, 0}, {30, 0, -15}},
        {0.5f, {15, 10, -3.75f}, {30, 0, 0}},
        {1, {30, 10, 0}, {30, 0, 15}},
    };
    for (const Case& c : cases) {
        EXPECT_LT(glm::distance(b.GetPoint(c.t), c.point), 1e-4f) << c.t;
        EXPECT_LT(glm::distance(b.GetTangent(c.t), c.tangent), 1e-4f) << c.t;
    }
    // The tangent is the derivative of the point.
    const float h = 1e-3f;
    glm::vec3 numeric = (b.GetPoint(0.3f + h) - b.GetPoint(0.3f - h)) / (2 * h);
    EXPECT_LT(glm::distance(numeric, b.GetTangent(0.3f)), 1e-2f);
}

}  // namespace
}  // namespace zumbra::game
