/*
 * Assembles shapes with MeshBuilder and checks the finished geometry for winding, normals, bounds
 * and matching attribute counts. Parts accumulate in a builder through chained calls until Build
 * returns the mesh. The convex shapes go through one table and a shared helper that inspects their
 * triangles, while flat shapes are checked by their normals alone.
 */
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>

namespace zumbra {
namespace {

// Every triangle of a convex part faces away from the part's centre, and the stored normal
// agrees with the winding.
void ExpectOutward(const Mesh& m, const glm::vec3& center) {
    ASSERT_EQ(m.indices.size() % 3, 0u);
    ASSERT_FALSE(m.indices.empty());
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                        c = m.positions[m.indices[i + 2]];
        // The cross product follows the winding a, b, c. A triangle with no area gives a zero
        // vector, so the strict comparisons below reject it too.
        const glm::vec3 n = glm::cross(b - a, c - a);
        const glm::vec3 mid = (a + b + c) / 3.0f;
        EXPECT_GT(glm::dot(n, mid - center), 0.0f) << "triangle " << i / 3;
        EXPECT_GT(glm::dot(n, m.normals[m.indices[i]]), 0.0f) << "triangle " << i / 3;
    }
}

TEST(MeshBuilderTest, ConvexPartsFaceOutwards) {
    const glm::vec4 white(1.0f);
    struct Case {
        const char* name;
        std::function<void(MeshBuilder&)> add;
        glm::vec3 center;
    };
    const Case cases[] = {
        {"box",
         [&](MeshBuilder& b) {
             b.Box({1, 2, 3}, {2, 4, 6}, white);
         },
         {1, 2, 3}},
        {"hex lying",
         [&](MeshBuilder& b) {
             b.HexPrism({0, 0, 0}, 1, 0.5f, 1, white, white);
         },
         {0, 0, 0}},
        {"hex standing",
         [&](MeshBuilder& b) {
             b.HexPrism({0, 1, 0}, 0.8f, 0.5f, 2, white, white);
         },
         {0, 1, 0}},
        {"cylinder",
         [&](MeshBuilder& b) {
             // The box and prisms are placed by their centre, but here the expected centre is half
             // the height above the given point: 0 + 2 / 2 = 1.
             b.Cylinder({0, 0, 0}, 1, 0.5f, 2, 8, white);
         },
         {0, 1, 0}},
        {"ellipsoid",
         [&](MeshBuilder& b) {
             b.Ellipsoid({0, 0, 0}, {2, 1, 1}, 10, 6, white);
         },
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshBuilder b;
        c.add(b);
        auto m = b.Build(c.name);
        ExpectOutward(*m, c.center);
    }
}

TEST(MeshBuilderTest, BoundsAndTransformFollowTheParts) {
    MeshBuilder b;
    b.Box({0, 0, 0}, {2, 2, 2}, glm::vec4(1)).Mark().Box({0, 0, 0}, {2, 2, 2}, glm::vec4(1));
    b.Transform(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)));
    auto m = b.Build("two");
    // Transform moves just what was added after Mark: the first box still spans -1 to 1 in x, and
    // the second moves from -1..1 to 9..11.
    EXPECT_FLOAT_EQ(m->bounds.min().x, -1.0f);
    EXPECT_FLOAT_EQ(m->bounds.max().x, 11.0f);
    EXPECT_EQ(m->positions.size(), m->colors.size());
    EXPECT_EQ(m->positions.size(), m->normals.size());
}

TEST(MeshBuilderTest, FlatPartsFaceUp) {
    MeshBuilder b;
    b.Quad({0, 0, 0}, {2, 2}, glm::vec4(1))
        .Ring({0, 0, 0}, 1, 2, 12, glm::vec4(1))
        .Disc({0, 0, 0}, 1, 12, glm::vec4(1), glm::vec4(0));
    auto m = b.Build("flat");
    for (const glm::vec3& n : m->normals) EXPECT_NEAR(n.y, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace zumbra
