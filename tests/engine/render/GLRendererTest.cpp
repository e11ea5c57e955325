/*
 * Draws small scenes through the GL renderer on an offscreen platform and judges them by pixels,
 * draw call counts or log text. The tests build a Stage, directly or inside a Floor, and skip if
 * it could not get a platform; those that draw then add a camera and objects, run frames and read
 * the result. The shader tests change materials, features or shaders between calls to Floor's
 * Middle, which draws a new frame before it samples, so each change shows in the next call.
 */
#include "engine/render/gl/GLRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "support/GoldenImage.h"

namespace zumbra {
namespace {

// Makes a new material on each call, so changing one object's material leaves the others alone.
std::shared_ptr<Material> Lit() {
    auto m = std::make_shared<Material>();
    m->SetShader("lit");
    return m;
}

// Draws a grid of boxes from one caller-owned array.
class BoxField : public Behaviour {
public:
    std::shared_ptr<Mesh> mesh =
        MeshBuilder().Box({0, 0, 0}, {1.5f, 1.5f, 1.5f}, {0.9f, 0.5f, 0.2f, 1}).Build("box");
    std::shared_ptr<Material> material = Lit();
    // Kept as a member so that the pointer passed in Draw stays valid after Draw returns.
    std::array<glm::mat4, 50> matrices{};
    // Lays out ten columns with x from -9 to 9 and five rows with z from 0 to 8. Index 23 is
    // column 3, row 2, and lands at (-3, 0, 4).
    BoxField() {
        for (int i = 0; i < 50; ++i)
            matrices[std::size_t(i)] =
                glm::translate(glm::mat4(1.0f), glm::vec3(float(i % 10) * 2 - 9, 0, float(i / 10) * 2));
    }
    void Draw(IRenderer& r) override { r.DrawMeshInstanced(*mesh, *material, matrices.data(), 50); }
};

// The platform is made for the engine, so it is declared after it and destroyed before it. When no
// platform can be made the pointer is null and `skip` carries the reason, so a test has to check
// it before running frames.
struct Stage {
    Engine engine;
    std::unique_ptr<Platform> platform;
    std::string skip;
    // Done in the body and not in an initializer, because `skip` is declared last and must be
    // constructed before it is handed over.
    Stage() { platform = testing::OffscreenPlatform(engine, skip); }
    void Camera(glm::vec3 pos, glm::vec3 euler) {
        SceneObject* o = engine.scene().CreateObject("Camera");
        o->localPosition = pos;
        o->SetLocalEulerDegrees(euler);
        // The qualified name is needed because plain `Camera` means this method inside Stage.
        o->AddBehaviour<zumbra::Camera>()->fieldOfView = 50;
    }
    void Frames(int n) {
        // A fixed step instead of the clock, so the same number of frames always covers the same
        // simulated time.
        for (int i = 0; i < n; ++i) platform->Frame(1.0f / 60.0f);
    }
};

// Also checks that the engine's own screen width agrees with the platform's drawable.
TEST(GLRendererTest, OffscreenDriverIsTheOneAskedFor) {
    Stage s;
    if (!s.platform) GTEST_SKIP() << s.skip;
    EXPECT_EQ(s.platform->videoDriver(), "offscreen");
    EXPECT_EQ(s.platform->drawableWidth(), 720);
    EXPECT_EQ(s.platform->drawableHeight(), 1280);
    EXPECT_EQ(s.engine.screenWidth(), 720);
}

TEST(GLRendererTest, PrimitivesLightParticlesAndTextMatchTheGolden) {
    Stage s;
    if (!s.platform) GTEST_SKIP() << s.skip;
    s.Camera({0, 8, -14}, {28, 0, 0});
    Scene& sc = s.engine.scene();
    auto add = [&](std::shared_ptr<Mesh> mesh, glm::vec3 pos) {
        SceneObject* o = sc.CreateObject(mesh->name);
        o->localPosition = pos;
        auto* mr = o->AddBehaviour<MeshRenderer>();
        mr->mesh = mesh;
        mr->material = Lit();
    };
    add(MeshBuilder().Box({0, -0.5f, 0}, {20, 1, 20}, {0.5f, 0.8f, 0.4f, 1}).Build("ground"), {0, 0, 0});
    add(MeshBuilder().HexPrism({0, 1, 0}, 1, 0.6f, 2, {1, 0.7f, 0.1f, 1}, {1, 0.85f, 0.3f, 1}).Build("hex"),
        {-3, 0, 0});
    add(MeshBuilder().Ellipsoid({0, 1.2f, 0}, {1.2f, 1.2f, 1.2f}, 12, 8, {0.3f, 0.6f, 1, 1}).Build("ball"),
        {0, 0, 0});
    add(MeshBuilder().Cylinder({0, 0, 0}, 1, 0, 2.5f, 8, {0.9f, 0.3f, 0.3f, 1}).Build("cone"), {3, 0, 0});
    SceneObject* fx = sc.CreateObject("Particles");
    fx->localPosition = {0, 3, 2};
    auto* ps = fx->AddBehaviour<ParticleSystem>();
    ps->material = std::make_shared<Material>();
    ps->material->SetShader("particle");
    ps->velocity = {0, 2, 0};
    ps->rate = 40;
    SceneObject* ui = sc.CreateObject("Canvas");
    ui->AddBehaviour<Canvas>();
    SceneObject* label = sc.CreateObject("Label", ui);
    label->AddBehaviour<RectFrame>()->SetAnchored({0.5f, 1}, {900, 160}, {0, -140});
    auto* t = label->AddBehaviour<Text>();
    // The line break and the sprite tags bring markup handling into the picture along with plain
    // glyphs.
    t->text = "Zumbra 123<br>honey <sprite index=0> coin <sprite index=2>";
    t->fontSize = 60;
    // Twenty frames are a third of a second, which gives the particles time to appear and move.
    // The golden image belongs to this count, so changing it changes the picture.
    s.Frames(20);
    testing::ExpectMatchesGolden(*s.platform, "engine_primitives");
}

// Draws the same 50 boxes on a new Stage for each mode, so nothing carries over from the instanced
// run to the other.
TEST(GLRendererTest, FallbackWithoutInstancingDrawsTheSamePictureOneByOne) {
    std::vector<unsigned char> images[2];
    int calls[2] = {0, 0};
    for (int mode = 0; mode < 2; ++mode) {
        Stage s;
        if (!s.platform) GTEST_SKIP() << s.skip;
        s.platform->renderer().SetInstancing(mode == 0);
        s.Camera({0, 12, -16}, {35, 0, 0});
        s.engine.scene().CreateObject("Boxes")->AddBehaviour<BoxField>();
        s.Frames(2);
        calls[mode] = s.engine.lastFrameDrawCalls();
        int w = 0, h = 0;
        ASSERT_TRUE(s.platform->renderer().ReadPixels(images[mode], w, h));
    }
    // The two counts prove that the modes really took different paths; without them, equal
    // pictures could come from drawing the same way twice.
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 50);
    // The buffers hold four bytes per pixel, so a quarter of the size is the pixel count.
    const testing::ImageDiff d = testing::Compare(images[0], images[1].data(), images[0].size() / 4);
    EXPECT_LT(d.meanAbs, 0.01);
}

// The camera looks at the origin, so of the boxes at x = 0, 500 and -500 only the first is in
// view, and one draw call must remain.
TEST(GLRendererTest, MeshesOutsideTheViewAreNotDrawn) {
    Stage s;
    if (!s.platform) GTEST_SKIP() << s.skip;
    s.Camera({0, 10, -10}, {45, 0, 0});
    auto mesh = MeshBuilder().Box({0, 0, 0}, {1, 1, 1}, glm::vec4(1)).Build("box");
    for (float x : {0.0f, 500.0f, -500.0f}) {
        SceneObject* o = s.engine.scene().CreateObject("Box");
        o->localPosition = {x, 0, 0};
        auto* mr = o->AddBehaviour<MeshRenderer>();
        mr->mesh = mesh;
        mr->material = Lit();
    }
    s.Frames(1);
    EXPECT_EQ(s.engine.lastFrameDrawCalls(), 1);
}

// A flat white floor filling the middle of the view, drawn unlit so its colour is what the
// shaders make of it.
struct Floor {
    Stage s;
    std::shared_ptr<Material> material = std::make_shared<Material>();
    Floor() {
        // Leaves the scene empty without a platform; the test sees the same null pointer and skips
        // before it calls Middle.
        if (!s.platform) return;
        s.Camera({0, 10, -10}, {45, 0, 0});
        material->SetShader("unlit");
        SceneObject* o = s.engine.scene().CreateObject("Floor");
        auto* mr = o->AddBehaviour<MeshRenderer>();
        mr->mesh = MeshBuilder().Box({0, -0.5f, 0}, {40, 1, 40}, glm::vec4(1)).Build("floor");
        mr->material = material;
    }
    ShaderLibrary& shaders() { return s.engine.renderer().shaders(); }
    // Draws one frame and returns the red, green and blue of the centre pixel. At 720 by 1280 that
    // is pixel 640 * 720 + 360 = 461160, at byte 1844640. A failed read returns -1 in each
    // channel, which no real colour can equal.
    glm::ivec3 Middle() {
        s.Frames(1);
        std::vector<unsigned char> rgba;
        int w = 0, h = 0;
        if (!s.platform->renderer().ReadPixels(rgba, w, h)) return glm::ivec3(-1);
        const std::size_t i = (std::size_t(h / 2) * std::size_t(w) + std::size_t(w / 2)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

TEST(GLRendererTest, RegisteredFeaturesShadersAndGlobalValuesReachThePicture) {
    Floor f;
    if (!f.s.platform) GTEST_SKIP() << f.s.skip;
    // This frame is needed as more than a baseline: it gets the programs built, so the
    // registrations below have to replace ones already in use.
    EXPECT_EQ(f.Middle(), glm::ivec3(255, 255, 255));
    // Registered after the first frame: the programs are made again before the next one.
    f.shaders().RegisterGlobal({"Tint", "uTint", glm::vec4(0, 0, 1, 1)});
    f.shaders().RegisterFeature({"Tinted", "_Tinted", "c = mix(c, uTint.rgb, amount);"});
    EXPECT_EQ(f.Middle(), glm::ivec3(255, 255, 255)) << "off until the material asks for it";
    f.material->SetFloat("_Tinted", 1);
    EXPECT_EQ(f.Middle(), glm::ivec3(0, 0, 255)) << "the global's fallback before it is set";
    f.s.engine.renderer().SetGlobalColor("Tint", glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(f.Middle(), glm::ivec3(255, 0, 0));
    // Half way from white to red is (1, 0.5, 0.5): red stays at 255 and green falls to about 128.
    f.material->SetFloat("_Tinted", 0.5f);
    const glm::ivec3 half = f.Middle();
    EXPECT_EQ(half.r, 255);
    EXPECT_NEAR(half.g, 128, 2);
    f.material->SetFloat("_Tinted", 0);
    // A registered shader supplies the body that returns the final colour, where a feature only
    // alters `c`.
    f.shaders().RegisterShader({"green", "return vec4(0.0, 1.0, 0.0, base.a);"});
    f.material->SetShader("green");
    EXPECT_EQ(f.Middle(), glm::ivec3(0, 255, 0));
}

// A per-vertex feature reaches the picture as a fragment one does, and runs before them.
TEST(GLRendererTest, PerVertexFeaturesRunBeforeTheFragmentOnes) {
    Floor f;
    if (!f.s.platform) GTEST_SKIP() << f.s.skip;
    f.material->SetShader("unlit");
    // The last argument, true, makes this a per-vertex feature.
    f.shaders().RegisterFeature({"Red", "_Red", "c = mix(c, vec3(1.0, 0.0, 0.0), amount);", true});
    f.shaders().RegisterFeature({"Half", "_Half", "c *= 0.5;"});
    f.material->SetFloat("_Red", 1);
    EXPECT_EQ(f.Middle(), glm::ivec3(255, 0, 0));
    f.material->SetFloat("_Half", 1);
    const glm::ivec3 both = f.Middle();
    // The value tells the order apart: red then halved gives 128, while halving first and then
    // mixing fully to red would give 255.
    EXPECT_NEAR(both.r, 128, 2) << "red first, then halved";
    EXPECT_EQ(both.g, 0);
    f.material->SetFloat("_Red", 0);
    const glm::ivec3 half = f.Middle();
    // Green is the channel to look at: it would be 0 if the red step still ran, and is half of
    // white without it.
    EXPECT_NEAR(half.g, 128, 2) << "the vertex step is off again";
}

TEST(GLRendererTest, BrokenRegisteredShaderCodeIsLoggedAndDrawnWithout) {
    Floor f;
    if (!f.s.platform) GTEST_SKIP() << f.s.skip;
    f.material->SetShader("lit");
    // Taken before the broken shader is registered, as the reference for what its replacement must
    // look like.
    const glm::ivec3 lit = f.Middle();
    f.shaders().RegisterShader({"broken", "return not_glsl;"});
    f.material->SetShader("broken");
    ::testing::internal::CaptureStderr();
    // The capture has to surround the frame, because the message is expected when the program is
    // built for drawing, not when the code is registered. Reading the captured text also ends the
    // capture, so a second one can start further down.
    const glm::ivec3 broken = f.Middle();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(broken, lit) << "drawn as lit";
    EXPECT_NE(log.find("shader \"broken\" does not build, drawn as \"lit\""), std::string::npos) << log;

    f.material->SetShader("unlit");
    f.shaders().RegisterFeature({"Red", "_Red", "c = vec3(amount, 0.0, 0.0);"});
    f.material->SetFloat("_Red", 1);
    // Shows that the good feature works on its own, so the white expected below can only mean that
    // it was dropped along with the bad one.
    EXPECT_EQ(f.Middle(), glm::ivec3(255, 0, 0));
    f.shaders().RegisterFeature({"Bad", "_Bad", "c = nope;"});
    ::testing::internal::CaptureStderr();
    // The material never sets `_Bad`, yet its code still spoils the build, since features are
    // compiled in whether or not a material uses them.
    EXPECT_EQ(f.Middle(), glm::ivec3(255, 255, 255)) << "every feature is left out, the rest still draws";
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("shader features left out"), std::string::npos) << log;
}

// A face without texture or features takes its fog in the vertex stage; a textured one and one
// with a feature mix it per fragment. A white texture and a feature that keeps the colour must
// give the same fogged colour, and so must the 3D drawn at half the resolution and upscaled.
TEST(GLRendererTest, FogIsTheSameWhereverItIsWorkedOut) {
    Floor f;
    if (!f.s.platform) GTEST_SKIP() << f.s.skip;
    GLRenderer& r = f.s.platform->renderer();
    r.fogStart = 0.0f;  // the middle of the floor is about 30 away: about half fogged
    r.fogEnd = 60.0f;
    const glm::ivec3 plain = f.Middle();
    // The bounds keep the comparison meaningful. Unfogged white is 255 and the background's red is
    // int(0.45 * 255) = 114, so a value between 119 and 250 shows a real mix of the two.
    EXPECT_LT(plain.r, 250) << "fogged towards the camera's background";
    EXPECT_GT(plain.r, int(0.45f * 255) + 5) << "but not all the way";

    auto white = std::make_shared<Texture>();
    white->width = white->height = 1;
    white->rgba = {255, 255, 255, 255};
    // Both features multiply by their amount, so 1 keeps the colour. At 0 they have to be skipped
    // and not run, or the floor would turn black in the other cases.
    f.shaders().RegisterFeature({"Keep", "_Keep", "c *= amount;"});
    f.shaders().RegisterFeature({"KeepPerVertex", "_KeepPerVertex", "c *= amount;", true});
    const struct {
        const char* what;
        std::function<void()> set, unset;
        float scale;  // the 3D's scale the frame was drawn at
    } cases[] = {
        {"textured", [&] { f.material->SetTexture("_MainTex", white); },
         [&] { f.material->SetTexture("_MainTex", nullptr); }, 1.0f},
        {"with a feature", [&] { f.material->SetFloat("_Keep", 1); }, [&] { f.material->SetFloat("_Keep", 0); },
         1.0f},
        {"with a per-vertex feature", [&] { f.material->SetFloat("_KeepPerVertex", 1); },
         [&] { f.material->SetFloat("_KeepPerVertex", 0); }, 1.0f},
        {"at half the resolution", [&] { r.renderScale().SetFixed(0.5f); }, [&] { r.renderScale().SetFixed(1); },
         0.5f},
    };
    // Each case is undone before its colours are compared, so the next one starts from the plain
    // state and differs from it in one way only.
    for (const auto& c : cases) {
        c.set();
        const glm::ivec3 other = f.Middle();
        // Makes sure the frame was drawn at the scale asked for; otherwise the half resolution
        // case could match simply by being drawn in full.
        EXPECT_FLOAT_EQ(r.lastRenderScale(), c.scale) << c.what;
        c.unset();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(other[i], plain[i], 2) << c.what << " channel " << i;
    }
}

TEST(GLRendererTest, ScreenshotIsAPngOfTheScreen) {
    Stage s;
    if (!s.platform) GTEST_SKIP() << s.skip;
    s.Camera({0, 5, -5}, {45, 0, 0});
    EXPECT_FALSE(
        s.platform->SaveScreenshot(std::filesystem::path(ZUMBRA_BINARY_DIR) / "none.png"));  // nothing drawn
    s.Frames(1);
    const auto file = std::filesystem::path(ZUMBRA_BINARY_DIR) / "screenshot-test" / "shot.png";
    // Clears the result of an earlier run, so that the load below can only succeed on a file
    // written now. Removing a file that does not exist is not an error.
    std::filesystem::remove(file);
    ASSERT_TRUE(s.platform->SaveScreenshot(file));
    int w = 0, h = 0, c = 0;
    // The 4 asks for RGBA whatever the file holds, while `c` receives the file's own channel
    // count. The buffer belongs to the caller and has to go back through stbi_image_free.
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &c, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1280);
    // The camera's background colour fills an empty scene.
    EXPECT_NEAR(px[0], int(0.45f * 255), 2);
    stbi_image_free(px);
}

}  // namespace
}  // namespace zumbra
