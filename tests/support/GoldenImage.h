#pragma once
// Offscreen renders compared with stored PNGs. Set ZUMBRA_UPDATE_GOLDENS=1 to rewrite them on
// purpose; a failing comparison leaves the render next to the build for a look.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/gl/GLRenderer.h"

namespace zumbra::testing {

inline std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(ZUMBRA_TEST_FIXTURES) / "golden" / (name + ".png");
}

// An offscreen platform for the test, or a skip when this machine has no EGL offscreen GL.
inline std::unique_ptr<Platform> OffscreenPlatform(Engine& engine, std::string& skipReason) {
    PlatformOptions o;
    o.mode = PlatformOptions::Mode::Offscreen;
    o.audio = false;
    std::string error;
    auto p = Platform::Create(engine, o, &error);
    if (!p) skipReason = "offscreen OpenGL is not available here: " + error;
    return p;
}

struct ImageDiff {
    double meanAbs = 0;    // mean absolute channel difference, 0..255
    double differing = 0;  // share of pixels with a channel off by more than 8
    bool sameSize = false;
};

inline ImageDiff Compare(const std::vector<unsigned char>& a, const unsigned char* b, std::size_t pixels) {
    ImageDiff d;
    d.sameSize = true;
    std::size_t off = 0;
    double sum = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int v = std::abs(int(a[i * 4 + std::size_t(c)]) - int(b[i * 4 + std::size_t(c)]));
            sum += v;
            worst = std::max(worst, v);
        }
        if (worst > 8) ++off;
    }
    d.meanAbs = sum / double(pixels * 3);
    d.differing = double(off) / double(pixels);
    return d;
}

// Checks an image (RGBA rows) against the golden `name` (0.5 % of pixels may differ).
inline void ExpectMatchesGolden(const std::vector<unsigned char>& rgba, int w, int h, const std::string& name) {
    const auto golden = GoldenPath(name);
    const char* update = std::getenv("ZUMBRA_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        ASSERT_TRUE(stbi_write_png(golden.string().c_str(), w, h, 4, rgba.data(), w * 4));
        GTEST_SKIP() << "golden " << golden << " rewritten";
    }
    int gw = 0, gh = 0, gc = 0;
    unsigned char* g = stbi_load(golden.string().c_str(), &gw, &gh, &gc, 4);
    ASSERT_NE(g, nullptr) << "no golden at " << golden << " (render with ZUMBRA_UPDATE_GOLDENS=1)";
    ImageDiff d;
    if (gw == w && gh == h) d = Compare(rgba, g, std::size_t(w) * std::size_t(h));
    stbi_image_free(g);
    const auto actual = std::filesystem::path(ZUMBRA_BINARY_DIR) / "golden-actual" / (name + ".png");
    const bool ok = d.sameSize && d.differing <= 0.005 && d.meanAbs <= 1.5;
    if (!ok) {
        std::filesystem::create_directories(actual.parent_path());
        stbi_write_png(actual.string().c_str(), w, h, 4, rgba.data(), w * 4);
    }
    EXPECT_TRUE(ok) << name << ": size " << w << "x" << h << " vs " << gw << "x" << gh << ", "
                    << d.differing * 100 << "% of pixels differ, mean difference " << d.meanAbs
                    << "; render kept at " << actual;
}

// Reads the last frame and checks it against the golden `name`.
inline void ExpectMatchesGolden(Platform& platform, const std::string& name) {
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(platform.renderer().ReadPixels(rgba, w, h));
    ExpectMatchesGolden(rgba, w, h, name);
}

// Checks a PNG file (a `zumbra sim --screenshot`) against the golden `name`.
inline void ExpectFileMatchesGolden(const std::filesystem::path& file, const std::string& name) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr) << "cannot read " << file;
    std::vector<unsigned char> rgba(px, px + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(px);
    ExpectMatchesGolden(rgba, w, h, name);
}

}  // namespace zumbra::testing
