/*
 * Checks what the game's look is made from, and then the look itself. The first tests compare
 * generated data with its rules: stack slots, petal meshes, synthesized clips, and the baked
 * sounds and atlas against freshly made ones. The next ones count draws, or log their materials,
 * without a graphics device. The last group renders demo views offscreen and compares them with
 * stored images, and is skipped where no offscreen platform can be had.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/BakedClips.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIAtlas.h"
#include "game/core/GameSettings.h"
#include "game/visual/DemoScene.h"
#include "game/visual/GameSounds.h"
#include "game/visual/GameShaders.h"
#include "game/visual/HoneyStackVisual.h"
#include "game/visual/IslandVisual.h"
#include "game/visual/VisualAssets.h"
#include "support/GoldenImage.h"

namespace zumbra::game {
namespace {

// The cases fit rows 1.2 apart: one slot at the bottom, then rows of two and three by turns.
// Twenty rows above the first hold 10 × (2 + 3) = 50 slots, so slot 50 is the last of row 20, at
// height 20 × 1.2 = 24.
TEST(VisualsTest, StackSlotsFormAHoneycombUpToHeight24) {
    struct Case {
        int slot;
        glm::vec3 offset;
    };
    const Case cases[] = {{0, {0, 0, 0}},
                          {1, {-0.6928203f, 1.2f, 0}},
                          {2, {0.6928203f, 1.2f, 0}},
                          {3, {0, 2.4f, 0}},
                          {4, {-1.3856406f, 2.4f, 0}},
                          {5, {1.3856406f, 2.4f, 0}},
                          {6, {-0.6928203f, 3.6f, 0}},
                          {50, {1.3856406f, 24.0f, 0}}};
    for (const Case& c : cases) {
        const glm::vec3 o = HoneyStackVisual::SlotOffset(c.slot);
        EXPECT_NEAR(o.x, c.offset.x, 1e-5f) << c.slot;
        EXPECT_NEAR(o.y, c.offset.y, 1e-4f) << c.slot;
        EXPECT_EQ(o.z, 0.0f);
    }
}

// Model l of a type holds petals 0 to l, even ones shaped like petalA and odd ones like petalB. A
// head that loses a petal can therefore switch to the model before it, and the thrown petal has to
// start where the lost one was.
TEST(VisualsTest, HeadModelsHoldOnePetalMoreEachAndMatchThePetalOrientations) {
    const VisualAssets& a = VisualAssets::Get();
    for (int type = 0; type < 3; ++type) {
        const FlowerTypeLook& f = a.Flower(type);
        ASSERT_EQ(int(f.models.size()), f.petalsCount);
        ASSERT_EQ(int(f.petalOrientation.size()), f.petalsCount);
        std::size_t expected = 0;
        for (int l = 0; l < f.petalsCount; ++l) {
            // Running sum of vertices: model 2 must have those of A, B and A again.
            expected += (l % 2 == 0 ? f.petalA : f.petalB)->positions.size();
            EXPECT_EQ(f.models[std::size_t(l)]->positions.size(), expected);
        }
        // The thrown petal i, placed by its orientation, lies where the full model has it.
        const Mesh& full = *f.models.back();
        // Index of petal i's first vertex in the full model. It relies on the petals being joined
        // in order with their vertices unchanged.
        std::size_t first = 0;
        for (int i = 0; i < f.petalsCount; ++i) {
            const Mesh& p = i % 2 == 0 ? *f.petalA : *f.petalB;
            // One vertex, the fourth, stands for the whole petal, so both petal meshes need at
            // least four.
            const glm::vec3 placed =
                glm::vec3(f.petalOrientation[std::size_t(i)] * glm::vec4(p.positions[3], 1.0f));
            const glm::vec3 inModel = full.positions[first + 3];
            EXPECT_NEAR(glm::length(placed - inModel), 0.0f, 1e-4f) << "type " << type << " petal " << i;
            // The outward direction points from the centre towards the petal.
            EXPECT_GT(glm::dot(glm::vec3(inModel.x, 0, inModel.z), f.petalDirection[std::size_t(i)]), 0.0f);
            first += p.positions.size();
        }
    }
}

// The bounds catch a recipe that yields next to nothing or runs on far too long. Equal counts of
// names then show that there are no recipes beyond the clips the settings list.
TEST(VisualsTest, EverySettingsClipIsSynthesizedWithALength) {
    for (std::string_view name : GameSettings::kClipNames) {
        auto clip = GameSounds::Clip(std::string(name));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_FALSE(clip->samples.empty()) << name;
        EXPECT_GT(clip->length(), 0.05f) << name;
        EXPECT_LT(clip->length(), 20.0f) << name;
    }
    EXPECT_EQ(GameSounds::Names().size(), GameSettings::kClipNames.size());
    EXPECT_NEAR(GameSounds::Clip("Music")->length(), 16.0f, 1e-3f);
    EXPECT_NEAR(GameSounds::Clip("BeeMovement")->length(), 2.0f, 1e-3f);
    EXPECT_EQ(GameSounds::Clip("NoSuchSound"), nullptr);
    EXPECT_EQ(GameSounds::Clip("Honey"), GameSounds::Clip("Honey"));  // cached
}

// The program carries its sounds and UI atlas baked at build time; they are what the recipes and
// the painter make now (a stale bake would play or show something else).
TEST(VisualsTest, BakedSoundsAndAtlasAreWhatTheGameMakes) {
    for (const std::string& name : GameSounds::Names()) {
        auto baked = BakedClips::Find(name);
        // Asserted before the comparison, since the lines below read through the pointer.
        ASSERT_NE(baked, nullptr) << name << " is not baked into the program";
        auto made = GameSounds::Make(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(baked->sampleRate, made->sampleRate) << name;
        EXPECT_EQ(baked->channels, made->channels) << name;
        EXPECT_TRUE(baked->samples == made->samples) << name;
        // Clip is what the game asks for, so it has to hand out these same samples as well,
        // whichever source it takes them from.
        EXPECT_TRUE(GameSounds::Clip(name)->samples == made->samples) << name;
    }
    const UIAtlas& atlas = UIAtlas::Get();
    // The equality below would hold for an atlas painted at start too, so where it came from is
    // checked separately.
    EXPECT_TRUE(atlas.fromBaked()) << "the atlas was painted at start";
    const std::vector<unsigned char> painted = UIAtlas::Bake();
    EXPECT_TRUE(UIAtlas::BakedCopy() == painted) << "the baked atlas is not the painted one";
}

TEST(VisualsTest, WorldViewStaysWithinTheDrawBudgetWithAndWithoutInstancing) {
    for (bool instancing : {true, false}) {
        Engine engine;
        // The cast relies on a newly made engine holding the null renderer, as no platform has
        // been attached to it.
        auto* r = static_cast<NullRenderer*>(&engine.renderer());
        r->SetInstancing(instancing);
        DemoOptions o;
        o.hexes = 199;
        o.petals = 300;
        ASSERT_TRUE(DemoScene::Build(engine.scene(), o, nullptr));
        for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
        if (instancing) {
            EXPECT_LE(engine.lastFrameDrawCalls(), 60);  // no view culling on the null renderer
        } else {
            // 199 hexes and 300 petals alone make 499 draws. The shadows come on top, so the count
            // has to be above that sum.
            EXPECT_GT(engine.lastFrameDrawCalls(), 199 + 300);  // one per hex, shadow and petal
        }
    }
}

// Which material each draw of a frame is made with.
class MaterialLog final : public IRenderer {
public:
    // Both kinds of draw append here in the order they are made, so the first entry is the
    // material of the first draw.
    std::vector<std::string> materials;
    void BeginFrame(const Camera*, int, int) override {}
    void DrawMesh(const Mesh&, const Material& m, const glm::mat4&) override { materials.push_back(m.name); }
    void DrawMeshInstanced(const Mesh&, const Material& m, const glm::mat4*, int) override {
        materials.push_back(m.name);
    }
    void EndFrame() override {}
};

// The bee's shadow is worked out per pixel, so only the islands it can reach (2.6 units around
// the bee's ground position) are drawn with the material that has it.
TEST(VisualsTest, OnlyIslandsWithinTheBeesShadowDrawIt) {
    Engine engine;
    SceneObject* o = engine.scene().CreateObject("Island");
    auto* island = o->AddBehaviour<IslandVisual>();  // 20 × 20 around the origin
    MaterialLog log;
    // The log has a shader library of its own, so the game's shaders, and with them the bee's
    // global position, have to be registered there before drawing.
    RegisterGameShaders(log.shaders());
    // Draws the island straight into the log, without an engine frame, and returns the material of
    // its first draw. An empty string means that nothing was drawn.
    auto drawnWith = [&] {
        log.materials.clear();
        island->Draw(log);
        return log.materials.empty() ? std::string() : log.materials.front();
    };
    // The registered default puts the bee far away, so the plain ground is used before a position
    // is set.
    EXPECT_EQ(drawnWith(), "IslandGround") << "no bee yet";
    const struct {
        glm::vec2 bee;
        const char* material;
    } cases[] = {{{0, 0}, "IslandGroundUnderBee"},
                 {{12, -9}, "IslandGroundUnderBee"},  // beside the edge, the shadow's rim on it
                 {{13, 0}, "IslandGround"},
                 {{0, -40}, "IslandGround"}};
    // The island ends at x 10. A bee at x 12 is 2 units outside, within the 2.6 of the shadow; at
    // x 13 it is 3 units outside and the plain material is back.
    for (const auto& c : cases) {
        // The second number of a case is the bee's z, so it goes into the third component.
        log.SetGlobalVector("Vector4_28401C60", {c.bee.x, 0, c.bee.y, 0});
        EXPECT_EQ(drawnWith(), c.material) << c.bee.x << ", " << c.bee.y;
    }
}

// Build reports an unknown view by returning false and names it in the message. The other tests
// pass null there, so the message is optional.
TEST(VisualsTest, UnknownViewIsRefused) {
    Engine engine;
    std::string error;
    DemoOptions o;
    o.view = "nowhere";
    EXPECT_FALSE(DemoScene::Build(engine.scene(), o, &error));
    EXPECT_NE(error.find("nowhere"), std::string::npos);
}

class VisualsGoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(VisualsGoldenTest, ViewMatchesItsGolden) {
    Engine engine;
    std::string skip;
    auto platform = zumbra::testing::OffscreenPlatform(engine, skip);
    // A machine that can't render offscreen skips the test and reports the reason; it doesn't
    // fail.
    if (!platform) GTEST_SKIP() << skip;
    DemoOptions o;
    o.view = GetParam();
    ASSERT_TRUE(DemoScene::Build(engine.scene(), o, nullptr));
    // Thirty fixed steps, half a second of game time, so that moving parts stand at the same point
    // in each run.
    for (int i = 0; i < 30; ++i) platform->Frame(1.0f / 60.0f);
    if (o.view == "world") {
        // Tighter than the 60 allowed on the null renderer, which draws without view culling.
        EXPECT_LE(engine.lastFrameDrawCalls(), 40);
    }
    // The stored image is found by the view's name, view_world for "world", so a view added to the
    // list below needs an image of its own.
    zumbra::testing::ExpectMatchesGolden(*platform, "view_" + o.view);
}

// The game's screens on their own: each one opened, readable and inside the screen.
INSTANTIATE_TEST_SUITE_P(Views, VisualsGoldenTest,
                         ::testing::Values("world", "bee", "flowers", "ui", "settings", "upgrade", "hive", "novideo"));

}  // namespace
}  // namespace zumbra::game
