#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/zumbra/Commands.h"
#include "engine/core/Paths.h"
#include "support/GoldenImage.h"

namespace {

// The sim's offscreen render shows the world dressed in its look: grass islands on the sea.
TEST(SimScreenshot, RendersTheFinalFrameOffscreen) {
    {
        zumbra::Engine probe;
        std::string skip;
        if (!zumbra::testing::OffscreenPlatform(probe, skip)) GTEST_SKIP() << skip;
    }
    // Per process: another build running this test at the same time must not clear it.
    const auto dir = std::filesystem::temp_directory_path() / ("zumbra-sim-shot-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const auto file = dir / "final.png";
    const auto series = dir / "series";
    ASSERT_EQ(zumbra::app::Main({"sim", "--world", "World_C", "--frames", "20", "--screenshot", file.string(),
                                 "--screenshot-every", "10", series.string(), "--snapshot",
                                 (dir / "snap.json").string()}),
              0);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1280);
    long grass = 0, sea = 0;
    for (long i = 0; i < long(w) * h; ++i) {
        const int r = px[i * 4], g = px[i * 4 + 1], b = px[i * 4 + 2];
        if (g > r + 30 && g > b + 30) ++grass;
        if (b > r + 60 && b > g + 10) ++sea;
    }
    stbi_image_free(px);
    EXPECT_GT(grass, long(w) * h / 20) << "the start island is drawn";
    EXPECT_GT(sea, long(w) * h / 50) << "the sea around it too";
    EXPECT_TRUE(std::filesystem::exists(series / "frame_000010.png"));
    EXPECT_TRUE(std::filesystem::exists(series / "frame_000020.png"));
    std::filesystem::remove_all(dir);
}

// What a player sees of a finger and of what waits on the islands (the fixture LookWorld, its
// camera farther out): the joystick's ring and handle under a touch held and dragged to the
// right, a key on the start island, the padlock over the key-locked island's far edge, and the
// sign of the island paid 11 of its 20 honey, reading "11/20" with the honey icon below.
TEST(SimScreenshot, ShowsTheHeldJoystickAKeyALockMarkerAndAPartPaidSign) {
    {
        zumbra::Engine probe;
        std::string skip;
        if (!zumbra::testing::OffscreenPlatform(probe, skip)) GTEST_SKIP() << skip;
    }
    struct Content {
        std::filesystem::path previous = zumbra::Paths::ContentDir();
        Content() { zumbra::Paths::SetContentDir(std::filesystem::path(ZUMBRA_TEST_FIXTURES) / "content"); }
        ~Content() { zumbra::Paths::SetContentDir(previous); }
    } content;
    const auto dir = std::filesystem::temp_directory_path() / ("zumbra-sim-look-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    // The key-locked island (0, 20) is bought and risen, the one at (20, 20) paid 11 of 20.
    const auto prefs = write("prefs.json", R"({"w90:0:20": 15, "w90:20:20": 11})");
    // Two seconds in all, so the key and the padlock, turning half a turn a second, face the camera.
    const auto script = write("script.json", R"([{"frames": 65}, {"frames": 10, "touch": [170, 260]},
                                                 {"frames": 45, "touch": [250, 262]}])");
    const auto shot = dir / "look.png";
    const auto snap = dir / "snap.json";
    ASSERT_EQ(zumbra::app::Main({"sim", "--world", "LookWorld", "--prefs", prefs, "--script", script, "--screenshot",
                                 shot.string(), "--snapshot", snap.string()}),
              0);
    const auto s = nlohmann::json::parse(std::ifstream(snap));
    EXPECT_GT(s["bee"]["x"].get<double>(), 5.0) << "the dragged touch steered the bee to the right";
    EXPECT_GT(s["bee"]["speed"].get<double>(), 0.0) << "the finger is still down";
    ASSERT_EQ(s["objects"].size(), 1u);
    EXPECT_EQ(s["objects"][0]["state"], "idle") << "the key still lies there";
    zumbra::testing::ExpectFileMatchesGolden(shot, "sim_look");
    std::filesystem::remove_all(dir);
}

}  // namespace
