// Draw time of the largest world view: 720×1280 offscreen on software OpenGL (llvmpipe), 199 loose
// honey hexes with shadows and 300 falling petals, a 7×7 island world and the HUD. Each frame is
// waited for on the GPU side. The floor is what any frame costs on this surface: a clear and one
// full-screen quad with a trivial fragment shader. It is measured on its own first, and again
// between the frames of each world view, which reports its median as a multiple of that paired
// floor's (floor_ratio, floor_ms). The dynamic view draws
// its 3D at the render scale that holds a budget of two floors per frame. Run pinned to two cores:
//   taskset -c 0,1 env LP_NUM_THREADS=2 bench_render
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/GLShaders.h"
#include "game/visual/DemoScene.h"

namespace {

double floorMs = 0.0;  // median of BM_DrawFloor, for the ratios of the views measured after it

double Median(std::vector<double>& ms) {
    if (ms.empty()) return 0.0;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The platform's offscreen surface at the game's size, or a skipped benchmark.
std::unique_ptr<zumbra::Platform> Offscreen(benchmark::State& state, zumbra::Engine& engine) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    zumbra::PlatformOptions po;
    po.mode = zumbra::PlatformOptions::Mode::Offscreen;
    po.audio = false;
    std::string error;
    auto platform = zumbra::Platform::Create(engine, po, &error);
    if (!platform) state.SkipWithError(("no offscreen GL: " + error).c_str());
    return platform;
}

// A linked program, 0 when it does not build.
GLuint Program(const char* vertex, const char* fragment) {
    GLuint p = 0;
    std::string error;
    return zumbra::gl::LinkProgram(vertex, fragment, p, &error) ? p : 0;
}

// A clear and a full-screen quad (two triangles) with a constant colour, on the current surface.
class FloorQuad {
public:
    bool Make() {
        program_ = Program(
            "#version 330 core\n"
            "layout(location = 0) in vec2 p;\n"
            "void main() { gl_Position = vec4(p, 0.0, 1.0); }\n",
            "#version 330 core\n"
            "out vec4 color;\n"
            "void main() { color = vec4(0.2, 0.5, 0.8, 1.0); }\n");
        const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
        return program_ != 0;
    }
    // One frame of it, waited for.
    void Draw(int w, int h) const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glUseProgram(program_);
        glBindVertexArray(vao_);
        glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        glFinish();
    }
    ~FloorQuad() {
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
        if (program_) glDeleteProgram(program_);
    }

private:
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
};

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_DrawFloor(benchmark::State& state) {
    zumbra::Engine engine;
    auto platform = Offscreen(state, engine);
    if (!platform) return;
    FloorQuad floor;
    if (!floor.Make()) {
        state.SkipWithError("the floor's shader does not link");
        return;
    }
    const int w = engine.screenWidth(), h = engine.screenHeight();
    for (int i = 0; i < 30; ++i) floor.Draw(w, h);
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        floor.Draw(w, h);
        ms.push_back(Since(t0));
    }
    floorMs = Median(ms);
    state.counters["median_ms"] = floorMs;
    state.counters["width"] = w;
    state.counters["height"] = h;
}

// `dynamicBudget` > 0: the 3D at the dynamic render scale, holding that many floors per frame.
void DrawWorld(benchmark::State& state, bool instancing, float dynamicBudget = 0.0f) {
    zumbra::Engine engine;
    auto platform = Offscreen(state, engine);
    if (!platform) return;
    platform->renderer().SetInstancing(instancing);
    if (dynamicBudget > 0.0f && floorMs > 0.0)
        platform->renderer().renderScale().SetDynamic(float(floorMs) * dynamicBudget);
    else
        platform->renderer().renderScale().SetFixed(1.0f);
    zumbra::game::DemoOptions o;
    o.hexes = 199;
    o.petals = 300;
    o.islandsAcross = 7;
    zumbra::game::DemoScene::Build(engine.scene(), o, nullptr);
    // Long enough for the dynamic scale to settle.
    for (int i = 0; i < (dynamicBudget > 0.0f ? 240 : 30); ++i) {
        platform->Frame(1.0f / 60.0f);
        platform->renderer().Finish();
    }
    // The floor is drawn again between the frames, on the same surface: this machine's speed
    // drifts, and a memory-bound floor and a frame drift differently, so the ratio is of the two
    // measured side by side, frame by frame.
    FloorQuad floor;
    const bool withFloor = floor.Make();
    std::vector<double> ms, floors;
    ms.reserve(4096);
    floors.reserve(4096);
    for (auto _ : state) {
        if (withFloor) {
            // The first one warms the caches the frame before left cold; the second is timed.
            floor.Draw(engine.screenWidth(), engine.screenHeight());
            const auto f0 = std::chrono::steady_clock::now();
            floor.Draw(engine.screenWidth(), engine.screenHeight());
            floors.push_back(Since(f0));
        }
        const auto t0 = std::chrono::steady_clock::now();
        platform->Frame(1.0f / 60.0f);
        platform->renderer().Finish();
        ms.push_back(Since(t0));
    }
    const double median = Median(ms);
    state.counters["median_ms"] = median;
    const double pairedFloor = withFloor ? Median(floors) : floorMs;
    state.counters["floor_ms"] = pairedFloor;
    if (pairedFloor > 0) state.counters["floor_ratio"] = median / pairedFloor;
    state.counters["draw_calls"] = engine.lastFrameDrawCalls();
    state.counters["instances"] = platform->renderer().instancesLastFrame();
    state.counters["render_scale"] = platform->renderer().lastRenderScale();
}

void BM_DrawWorldView(benchmark::State& state) {
    DrawWorld(state, true);
}
void BM_DrawWorldViewWithoutInstancing(benchmark::State& state) {
    DrawWorld(state, false);
}
// The 3D at the dynamic render scale with a budget of two floors (the UI at full resolution).
void BM_DrawWorldViewDynamic(benchmark::State& state) {
    DrawWorld(state, true, 2.0f);
}

// What two parts of a frame cost on this surface, each against the floor drawn just before it:
//  - the upscale of the dynamic render scale alone: a half-resolution target drawn over the whole
//    screen with the nearest texel, as the renderer does it (upscale_floors);
//  - setting up triangles: 4 × 8,192 triangles of a grid too small to cover a pixel, against the
//    same grid collapsed to a point, which the vertex stage still runs but nothing sets up
//    (setup_us_per_triangle).
void BM_DrawPlatformCosts(benchmark::State& state) {
    zumbra::Engine engine;
    auto platform = Offscreen(state, engine);
    if (!platform) return;
    FloorQuad floor;
    if (!floor.Make()) {
        state.SkipWithError("the floor's shader does not link");
        return;
    }
    const int w = engine.screenWidth(), h = engine.screenHeight();
    const GLuint upscale = Program(
        "#version 330 core\nout vec2 uv;\n"
        "void main() { vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));\n"
        "  uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n",
        "#version 330 core\nin vec2 uv; uniform sampler2D t; out vec4 c;\n"
        "void main() { c = texture(t, uv); }\n");
    const GLuint flat = Program(
        "#version 330 core\nlayout(location = 0) in vec2 p; uniform float s;\n"
        "void main() { gl_Position = vec4(p * s, 0.5, 1.0); }\n",
        "#version 330 core\nout vec4 c; void main() { c = vec4(1.0); }\n");
    if (!upscale || !flat) {
        state.SkipWithError("the upscale or grid shader does not link");
        return;
    }
    GLuint tex = 0, empty = 0, grid = 0, vbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    std::vector<std::uint32_t> pixels(std::size_t(w / 2) * std::size_t(h / 2), 0xff996633u);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w / 2, h / 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenVertexArrays(1, &empty);
    constexpr int kCells = 64, kLayers = 4;
    std::vector<float> v;
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            const float x0 = -1 + 2.0f * x / kCells, x1 = -1 + 2.0f * (x + 1) / kCells;
            const float y0 = -1 + 2.0f * y / kCells, y1 = -1 + 2.0f * (y + 1) / kCells;
            v.insert(v.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
        }
    glGenVertexArrays(1, &grid);
    glBindVertexArray(grid);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    const GLint sizeAt = glGetUniformLocation(flat, "s");
    const int triangles = kCells * kCells * 2 * kLayers;
    auto drawUpscale = [&] {
        glUseProgram(upscale);
        glBindTexture(GL_TEXTURE_2D, tex);
        glBindVertexArray(empty);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glFinish();
    };
    auto drawGrid = [&](float size) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(flat);
        glUniform1f(sizeAt, size);
        glBindVertexArray(grid);
        for (int l = 0; l < kLayers; ++l) glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size() / 2));
        glFinish();
    };
    std::vector<double> floors, ups, tiny, none;
    for (auto _ : state) {
        floor.Draw(w, h);
        auto t0 = std::chrono::steady_clock::now();
        floor.Draw(w, h);
        floors.push_back(Since(t0));
        t0 = std::chrono::steady_clock::now();
        drawUpscale();  // over the floor's picture: no clear, as the renderer draws it
        ups.push_back(Since(t0));
        glEnable(GL_DEPTH_TEST);
        t0 = std::chrono::steady_clock::now();
        drawGrid(0.001f);
        tiny.push_back(Since(t0));
        t0 = std::chrono::steady_clock::now();
        drawGrid(0.0f);
        none.push_back(Since(t0));
        glDisable(GL_DEPTH_TEST);
    }
    const double f = Median(floors);
    state.counters["floor_ms"] = f;
    state.counters["upscale_ms"] = Median(ups);
    state.counters["upscale_floors"] = f > 0 ? Median(ups) / f : 0.0;
    state.counters["setup_us_per_triangle"] = (Median(tiny) - Median(none)) * 1000.0 / triangles;
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &grid);
    glDeleteVertexArrays(1, &empty);
    glDeleteTextures(1, &tex);
    glDeleteProgram(upscale);
    glDeleteProgram(flat);
}

BENCHMARK(BM_DrawFloor)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DrawWorldView)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DrawWorldViewDynamic)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DrawWorldViewWithoutInstancing)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DrawPlatformCosts)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
