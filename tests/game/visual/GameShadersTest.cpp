/*
 * Registers the game's shaders in a fresh library and checks how the shared materials resolve in
 * it: which shader and base they get, and how strongly each surface feature applies. Registration
 * has to come before the lookups and may be repeated without changing the library's version.
 */
#include "game/visual/GameShaders.h"

#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "engine/render/ShaderLibrary.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {
namespace {

TEST(GameShaders, TheGameLooksMaterialsFindTheirShaderAndFeatures) {
    ShaderLibrary lib;
    RegisterGameShaders(lib);
    const auto version = lib.version();
    RegisterGameShaders(lib);
    EXPECT_EQ(lib.version(), version) << "every world load registers again; the programs stay";

    const VisualAssets& a = VisualAssets::Get();
    const ResolvedMaterial& water = lib.Resolve(*a.water);
    EXPECT_EQ(water.shader, lib.FindShader("water"));
    EXPECT_EQ(water.base, ShaderBase::Mesh);
    ASSERT_EQ(lib.features().size(), 2u);
    EXPECT_EQ(lib.features()[0].materialFloat, "_ReceiveBeeShadow") << "the bee's shadow first, then the tint";
    EXPECT_FALSE(lib.features()[0].perVertex) << "a soft disc: per pixel";
    EXPECT_TRUE(lib.features()[1].perVertex) << "linear over the sides: per vertex";
    // Amounts stand in the order of the features, shadow and then tint: {1, 1} takes both, {0, 1}
    // the tint alone.
    EXPECT_EQ(lib.Resolve(*a.islandGroundUnderBee).amounts, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(lib.Resolve(*a.islandGround).amounts, (std::vector<float>{0.0f, 1.0f}))
        << "islands out of the shadow's reach";
    EXPECT_EQ(lib.Resolve(*a.lit).amounts, (std::vector<float>{0.0f, 0.0f}));

    // No shadow anywhere until the bee says where it is.
    const int bee = lib.FindGlobal("Vector4_28401C60");
    ASSERT_GE(bee, 0);
    // The starting position lies beyond x 100000, out of reach of the world's ground.
    EXPECT_GT(lib.Global(bee).x, 1e5f);
    EXPECT_GE(lib.FindGlobal("Color_8B1F0DCE"), 0);
}

}  // namespace
}  // namespace zumbra::game
