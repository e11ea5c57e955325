// Renders the showcase scenes of the game's look, offscreen to PNG or in a window.
//   render_demo [--view world|bee|flowers|ui|settings|upgrade|hive|novideo] [--frames N] [--out FILE.png] [--window]
//               [--hexes N] [--petals N] [--no-instancing]
#include <fmt/core.h>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/gl/GLRenderer.h"
#include "game/visual/DemoScene.h"

// Turns the arguments into scene options, creates the platform around the engine, then builds the
// demo scene before any frame is drawn. With a window, control passes to Run and its result
// becomes the exit code; otherwise a fixed number of frames is drawn and a screenshot saved. Bad
// arguments or a failed scene build exit with 2, a failed platform or screenshot with 1.
int main(int argc, char** argv) {
    using namespace zumbra;
    game::DemoOptions demo;
    int frames = 30;
    std::string out = "render_demo.png";
    bool window = false, instancing = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Captures i by reference, so taking a value also moves the loop past it: for "--frames
        // 60" at i = 1 it returns argv[2], and parsing resumes at 3.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                fmt::print(stderr, "{} needs a value\n", a);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--view")
            demo.view = next();
        else if (a == "--frames")
            frames = std::atoi(next().c_str());
        else if (a == "--out")
            out = next();
        else if (a == "--window")
            window = true;
        else if (a == "--hexes")
            demo.hexes = std::atoi(next().c_str());
        else if (a == "--petals")
            demo.petals = std::atoi(next().c_str());
        else if (a == "--no-instancing")
            instancing = false;
        else {
            fmt::print(stderr, "unknown argument {}\n", a);
            return 2;
        }
    }
    // Declared before platform, so it is destroyed after it.
    Engine engine;
    PlatformOptions po;
    po.mode = window ? PlatformOptions::Mode::Window : PlatformOptions::Mode::Offscreen;
    po.multisamples = window ? 4 : 0;
    std::string error;
    auto platform = Platform::Create(engine, po, &error);
    if (!platform) {
        fmt::print(stderr, "render_demo: {}\n", error);
        return 1;
    }
    platform->renderer().SetInstancing(instancing);
    if (!game::DemoScene::Build(engine.scene(), demo, &error)) {
        fmt::print(stderr, "render_demo: {}\n", error);
        return 2;
    }
    // Returns before the code that uses frames and out, so --frames and --out have no effect with
    // --window.
    if (window) return platform->Run();
    // The step is constant, not measured: the default 30 frames add up to half a second.
    for (int f = 0; f < frames; ++f) platform->Frame(1.0f / 60.0f);
    if (!platform->SaveScreenshot(out)) return 1;
    fmt::print("{}: {} frames on {}, {} draw calls, {} instances -> {}\n", demo.view, frames,
               platform->videoDriver(), engine.lastFrameDrawCalls(),
               platform->renderer().instancesLastFrame(), out);
    return 0;
}
