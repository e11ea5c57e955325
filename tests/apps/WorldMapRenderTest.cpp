// Each shipped world seen from straight above, offscreen: once as it starts and once with every
// island bought and risen. The pictures are written to $ZUMBRA_MAP_DIR (default: a temp folder)
// for a person to look at; the test checks that the risen map shows far more land than the start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "apps/zumbra/GameSession.h"
#include "apps/zumbra/Presentation.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GLRenderer.h"
#include "game/camera/CameraManager.h"
#include "game/main/GameManager.h"
#include "game/world/Island.h"
#include "support/GameFixture.h"
#include "support/GoldenImage.h"

namespace zumbra {
namespace {

struct MapView {
    glm::vec3 center{0.0f};
    float height = 100.0f;
};

// The whole map in the picture: the camera straight above the islands' centre, the visibility
// volume over everything.
MapView FrameTheMap(app::GameSession& s) {
    glm::vec3 mn(1e9f), mx(-1e9f);
    for (game::Island* i : game::GameManager::instance->islands) {
        mn = glm::min(mn, i->bounds.min());
        mx = glm::max(mx, i->bounds.max());
    }
    MapView v;
    v.center = {(mn.x + mx.x) * 0.5f, 0.0f, (mn.z + mx.z) * 0.5f};
    Camera* cam = s.engine().mainCamera();
    const float halfV = glm::radians(cam->fieldOfView) * 0.5f;
    const float halfH = std::atan(std::tan(halfV) * cam->aspect());
    v.height =
        1.1f * std::max((mx.z - mn.z) * 0.5f / std::tan(halfV), (mx.x - mn.x) * 0.5f / std::tan(halfH));
    cam->farClip = std::max(cam->farClip, v.height + 200.0f);
    // The game's haze starts 90 units out; from this high it would hide everything.
    if (auto* gl = dynamic_cast<GLRenderer*>(&s.engine().renderer())) {
        gl->fogStart = v.height + 100.0f;
        gl->fogEnd = v.height + 200.0f;
    }
    if (SceneObject* vis = s.engine().scene().FindObject("Visibility"))
        if (auto* c = vis->Get<Collider>())
            c->size = glm::vec3(4000.0f);  // tours move it with the (lifted) camera
    return v;
}

double LandShare(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!px) return -1;
    long land = 0;
    for (long i = 0; i < long(w) * h; ++i) {
        const int r = px[i * 4], g = px[i * 4 + 1], b = px[i * 4 + 2];
        if (g > b + 20 && r + g > 2 * b) ++land;  // grass and sand, not sea
    }
    stbi_image_free(px);
    return double(land) / (double(w) * h);
}

class WorldMap : public ::testing::TestWithParam<const char*> {};

TEST_P(WorldMap, FromAboveAtTheStartAndFullyRisen) {
    {
        Engine probe;
        std::string skip;
        if (!testing::OffscreenPlatform(probe, skip)) GTEST_SKIP() << skip;
    }
    const std::string world = GetParam();
    const char* env = std::getenv("ZUMBRA_MAP_DIR");
    const auto dir =
        env ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / "zumbra-maps";
    std::filesystem::create_directories(dir);

    app::InstallPresentation();
    app::SessionOptions o;
    testing::GameFixture f(o, world, ZUMBRA_CONTENT_DIR);
    std::string error;
    auto view = app::OffscreenView::Attach(*f.session, &error);
    if (!view) GTEST_SKIP() << error;
    ASSERT_TRUE(f.Start()) << f.lastError;
    const MapView map = FrameTheMap(*f.session);
    Camera* cam = f.session->engine().mainCamera();
    const int hook = f.session->engine().AddFrameHook([&] {
        cam->object().SetPosition(map.center + glm::vec3(0.0f, map.height, 0.0f));
        cam->object().SetRotation(glm::quat(glm::radians(glm::vec3(90.0f, 0.0f, 0.0f))));
    });
    f.session->Frames(10);
    const auto start = dir / (world + "_start.png");
    ASSERT_TRUE(view->Save(start));

    for (game::Island* i : game::GameManager::instance->islands)
        if (i->locked) i->UlockedByVideo();
    // Level-ups fly the camera over the bridges they open; the sea follows the tour, so wait it
    // out. Nobody looks at those frames: they step headless, and the last few are drawn again.
    view->SetDrawing(false);
    f.session->Frames(90);
    for (int i = 0; i < 120 * 60 && !game::CameraManager::instance->followBee; ++i) f.session->Frames(1);
    view->SetDrawing(true);
    f.session->Frames(5);
    for (game::Island* i : game::GameManager::instance->islands) EXPECT_TRUE(i->ready) << i->outer().name();
    const auto risen = dir / (world + "_risen.png");
    ASSERT_TRUE(view->Save(risen));
    f.session->engine().RemoveFrameHook(hook);

    const double before = LandShare(start), after = LandShare(risen);
    EXPECT_GT(before, 0.0) << start;
    EXPECT_GT(after, before * 2) << "every island up: " << risen;
    RecordProperty("start", start.string());
    RecordProperty("risen", risen.string());
}

INSTANTIATE_TEST_SUITE_P(Shipped, WorldMap, ::testing::Values("World_C", "World_D", "World_A", "World_B"));

}  // namespace
}  // namespace zumbra
