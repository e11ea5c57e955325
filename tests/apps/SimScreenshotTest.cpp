#include <gtest/gtest.h>

#include <filesystem>

#include "apps/zumbra/Commands.h"
#include "support/GoldenImage.h"

namespace {

// The sim's offscreen render shows the world dressed in its look: grass islands on the sea.
TEST(SimScreenshot, RendersTheFinalFrameOffscreen) {
    {
        zumbra::Engine probe;
        std::string skip;
        if (!zumbra::testing::OffscreenPlatform(probe, skip)) GTEST_SKIP() << skip;
    }
    const auto dir = std::filesystem::temp_directory_path() / "zumbra-sim-shot";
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

}  // namespace
