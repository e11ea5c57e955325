/*
 * Counts draw calls and instances on a NullRenderer, with instancing switched on or off before the
 * frame begins. The counters are read after EndFrame, and a table covers both settings for several
 * instance counts, including zero.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/render/MeshBuilder.h"
#include "engine/render/Renderer.h"

namespace zumbra {
namespace {

TEST(NullRendererInstancingTest, InstancedDrawsCountOnceOrOncePerInstance) {
    auto mesh = MeshBuilder().Box({0, 0, 0}, {1, 1, 1}, glm::vec4(1)).Build("box");
    Material mat;
    // The matrices stay zero, because the expected counts depend on the count passed and not on
    // the contents.
    std::array<glm::mat4, 200> matrices{};
    struct Case {
        bool instancing;
        int count;
        int draws;
    };
    const Case cases[] = {{true, 200, 1}, {false, 200, 200}, {true, 1, 1},
                          {false, 7, 7},  {true, 0, 0},      {false, 0, 0}};
    for (const Case& c : cases) {
        NullRenderer r;
        r.SetInstancing(c.instancing);
        r.BeginFrame(nullptr, 720, 1280);
        r.DrawMeshInstanced(*mesh, mat, matrices.data(), c.count);
        r.EndFrame();
        EXPECT_EQ(r.lastFrameDrawCalls(), c.draws) << "instancing " << c.instancing << ", " << c.count;
        EXPECT_EQ(r.instances(), c.count);
    }
}

TEST(NullRendererInstancingTest, ColouredInstancesFallBackToPlainInstances) {
    auto mesh = MeshBuilder().Box({0, 0, 0}, {1, 1, 1}, glm::vec4(1)).Build("box");
    Material mat;
    std::array<glm::mat4, 10> matrices{};
    std::array<glm::vec4, 10> colors{};
    NullRenderer r;
    // With instancing off, the coloured call also costs one draw per instance, so 10 instances
    // give 10 draws.
    r.SetInstancing(false);
    r.BeginFrame(nullptr, 720, 1280);
    r.DrawMeshInstancedColored(*mesh, mat, matrices.data(), colors.data(), 10);
    r.EndFrame();
    EXPECT_EQ(r.lastFrameDrawCalls(), 10);
}

}  // namespace
}  // namespace zumbra
