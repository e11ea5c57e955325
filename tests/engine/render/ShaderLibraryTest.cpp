/*
 * Checks how ShaderLibrary registers features, shaders and global values, and how it resolves a
 * Material into the settings used for drawing. The library's version tells when shaders have
 * changed: the tests compare it before and after each kind of registration. Resolved materials are
 * cached, so other tests change the material or the library and look for a fresh result. Renderers
 * reach the same global values by name and can share one library.
 */
#include "engine/render/ShaderLibrary.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace zumbra {
namespace {

TEST(ShaderLibrary, RegisteringUnchangedChangesNothingAndAChangeMakesANewVersion) {
    ShaderLibrary lib;
    const auto v0 = lib.version();
    const int f = lib.RegisterFeature({"Glow", "_Glow", "c += amount;"});
    const auto v1 = lib.version();
    EXPECT_NE(v1, v0);
    EXPECT_EQ(lib.RegisterFeature({"Glow", "_Glow", "c += amount;"}), f);
    EXPECT_EQ(lib.version(), v1) << "a second registration of the same feature";
    // The same name with other code keeps its index, so an index already held stays valid, but the
    // version moves on because the shader source differs.
    EXPECT_EQ(lib.RegisterFeature({"Glow", "_Glow", "c += 2.0 * amount;"}), f) << "replaced in place";
    EXPECT_NE(lib.version(), v1);
    EXPECT_EQ(lib.features().size(), 1u);

    const int s = lib.RegisterShader({"waves", "return base;"});
    EXPECT_EQ(lib.FindShader("waves"), s);
    EXPECT_EQ(lib.shaders()[std::size_t(s)].base, ShaderBase::Mesh);
    const auto v2 = lib.version();
    // Registering over a built-in name returns the existing shader's index and leaves both its
    // base and the version alone.
    EXPECT_EQ(lib.RegisterShader({"lit", "return base;"}), lib.FindShader("lit"));
    EXPECT_EQ(lib.shaders()[std::size_t(lib.FindShader("lit"))].base, ShaderBase::Lit) << "built-ins stay";
    EXPECT_EQ(lib.version(), v2);
    EXPECT_EQ(lib.FindShader("nothing"), -1);
    EXPECT_NE(ShaderLibrary().version(), ShaderLibrary().version()) << "no two libraries share a version";
}

TEST(ShaderLibrary, GlobalValuesReadTheirFallbackUntilSetAndKeepAValueSetBeforeRegistration) {
    ShaderLibrary lib;
    const auto v0 = lib.version();
    // Asking for the id of an unknown name reserves it, so a value can be set before a shader
    // declares the global.
    const int early = lib.GlobalId("Position");
    EXPECT_EQ(lib.version(), v0) << "a value no shader reads yet changes no shader";
    EXPECT_FALSE(lib.IsSet(early));
    lib.SetGlobal(early, {1, 2, 3, 4});
    EXPECT_EQ(lib.RegisterGlobal({"Position", "uPosition", glm::vec4(9)}), early);
    EXPECT_NE(lib.version(), v0) << "now a shader reads it";
    // The value set early wins over the fallback of 9 given at registration.
    EXPECT_EQ(lib.Global(early), glm::vec4(1, 2, 3, 4));

    const int tint = lib.RegisterGlobal({"Tint", "uTint", glm::vec4(0.5f)});
    EXPECT_FALSE(lib.IsSet(tint));
    EXPECT_EQ(lib.Global(tint), glm::vec4(0.5f));
    lib.SetGlobal(tint, glm::vec4(1));
    EXPECT_EQ(lib.Global(tint), glm::vec4(1));
    // Ids from elsewhere are ignored, not a crash.
    lib.SetGlobal(99, glm::vec4(1));
    lib.SetGlobal(-1, glm::vec4(1));
    // An id out of range reads as zero, since it has no registered fallback.
    EXPECT_EQ(lib.Global(99), glm::vec4(0));
    EXPECT_FALSE(lib.IsSet(-1));
}

TEST(ShaderLibrary, RenderersReadGlobalsByNameAndHandTheirLibraryOn) {
    NullRenderer a;
    EXPECT_FALSE(a.HasGlobal("Tint"));
    // For a name the library does not know, the caller's own default comes back.
    EXPECT_EQ(a.GetGlobalVector("Tint", glm::vec4(7)), glm::vec4(7));
    a.shaders().RegisterGlobal({"Tint", "uTint", glm::vec4(0.5f)});
    EXPECT_FALSE(a.HasGlobal("Tint")) << "registered, not set";
    a.SetGlobalColor("Tint", glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(a.GetGlobalVector("Tint"), glm::vec4(1, 0, 0, 1));
    NullRenderer b;
    b.UseShaders(a.sharedShaders());
    // Reads the value that was set through the other renderer, because both now use one library.
    EXPECT_EQ(b.GetGlobalVector("Tint"), glm::vec4(1, 0, 0, 1));
    b.UseShaders(nullptr);
    EXPECT_EQ(&b.shaders(), &a.shaders()) << "no library keeps the one it has";
}

TEST(ShaderLibrary, AMaterialIsResolvedOnceUntilItOrTheLibraryChanges) {
    ShaderLibrary lib;
    Material m;
    m.SetColor("_Color", {1, 0, 0, 1});
    // The address is kept so that a later call can be shown to return the same cached result, not
    // just an equal one.
    const ResolvedMaterial* r = &lib.Resolve(m);
    EXPECT_EQ(r->color, glm::vec4(1, 0, 0, 1));
    const auto version = m.version();
    m.SetColor("_Color", {1, 0, 0, 1});
    EXPECT_EQ(m.version(), version) << "setting the same value is no change";
    EXPECT_EQ(&lib.Resolve(m), r);
    m.SetColor("_Color", {0, 1, 0, 1});
    EXPECT_EQ(lib.Resolve(m).color, glm::vec4(0, 1, 0, 1));
    EXPECT_TRUE(lib.Resolve(m).amounts.empty());
    // Registering a feature alters the library, so the cached result is out of date even before
    // the material changes.
    lib.RegisterFeature({"Glow", "_Glow", "c += amount;"});
    m.SetFloat("_Glow", 0.25f);
    ASSERT_EQ(lib.Resolve(m).amounts.size(), 1u);
    EXPECT_EQ(lib.Resolve(m).amounts[0], 0.25f);
    // Another library sees the material afresh.
    ShaderLibrary other;
    // This library has no Glow feature, so the material's _Glow number gives no amount here.
    EXPECT_TRUE(other.Resolve(m).amounts.empty());
    EXPECT_EQ(lib.Resolve(m).amounts.size(), 1u);
    // A copy resolves on its own.
    Material copy = m;
    copy.SetFloat("_Glow", 1);
    EXPECT_EQ(lib.Resolve(copy).amounts[0], 1.0f);
    // Resolving the changed copy must not overwrite the result belonging to the original.
    EXPECT_EQ(lib.Resolve(m).amounts[0], 0.25f);
}

TEST(ShaderLibrary, PassCullingAndFogFollowTheShaderAndTheMaterialsNumbers) {
    ShaderLibrary lib;
    lib.RegisterShader({"waves", "return base;"});
    // Pass 0 is opaque, 1 transparent and 2 the ui shader's own. For example, unlit with the
    // transparent flag lands in pass 1, while particle gets there without it. A _Cull of 0 turns
    // off culling for lit, and a _FogOff of 1 turns off fog for text.
    struct Case {
        const char* shader;
        bool transparent;
        float cull;  // < 0: not set
        float fogOff;
        int pass;
        bool culled, fog;
    } cases[] = {
        {"lit", false, -1, -1, 0, true, true},     {"unlit", true, -1, -1, 1, true, true},
        {"lit", false, 0, -1, 0, false, true},     {"particle", false, -1, -1, 1, false, true},
        {"text", false, -1, 1, 1, false, false},   {"ui", true, -1, -1, 2, false, true},
        {"waves", false, -1, -1, 0, true, true},   {"no such shader", false, -1, -1, 0, true, true},
    };
    for (const Case& c : cases) {
        Material m;
        m.SetShader(c.shader);
        m.SetTransparent(c.transparent);
        // Negative table entries leave the property unset, so the shader's own default decides.
        if (c.cull >= 0) m.SetFloat("_Cull", c.cull);
        if (c.fogOff >= 0) m.SetFloat("_FogOff", c.fogOff);
        const ResolvedMaterial& r = lib.Resolve(m);
        EXPECT_EQ(r.pass, c.pass) << c.shader;
        EXPECT_EQ(r.cull, c.culled) << c.shader;
        EXPECT_EQ(r.fog, c.fog) << c.shader;
        const int expected = lib.FindShader(c.shader);
        // An unknown shader name falls back to lit, which is why that row expects pass 0 with
        // culling and fog.
        EXPECT_EQ(r.shader, expected < 0 ? lib.FindShader("lit") : expected) << c.shader;
    }
}

}  // namespace
}  // namespace zumbra
