// `zumbra sim` scripts a finger as well as a joystick value: a step with "touch" holds a pointer at
// a screen point (down on its first frame, a drag when the point moves), and the first step
// without one lifts it. The joystick reads that pointer as it reads the window's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/zumbra/Commands.h"

using nlohmann::json;

namespace {

struct TouchRun {
    std::filesystem::path dir;
    TouchRun() {
        dir = std::filesystem::temp_directory_path() /
              ("zumbra-touch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~TouchRun() { std::filesystem::remove_all(dir); }
    // The bee after the script, or null when the run failed.
    json Bee(const std::string& script, int* exitCode = nullptr) {
        std::ofstream(dir / "script.json") << script;
        const auto snap = dir / "snap.json";
        std::filesystem::remove(snap);
        const int rc = zumbra::app::Main(
            {"sim", "--world", "World_C", "--script", (dir / "script.json").string(), "--snapshot", snap.string()});
        if (exitCode) *exitCode = rc;
        if (rc != 0) return nullptr;
        return json::parse(std::ifstream(snap))["bee"];
    }
};

TEST(SimTouch, AHeldFingerSteersWhenItDragsAndTheBeeGlidesToAStopWhenItLifts) {
    TouchRun run;
    const json start = run.Bee(R"([{"frames": 5}])");
    ASSERT_FALSE(start.is_null());
    struct Case {
        const char* what;
        const char* script;
        double dx, dz;  // the bee's way from the start, sign only (0 = none)
        bool moving;
    } cases[] = {
        {"a finger held still does not steer", R"([{"frames": 5, "touch": [360, 300]}])", 0, 0, false},
        {"dragged to the right, the bee flies to +x",
         R"([{"frames": 5, "touch": [360, 300]}, {"frames": 30, "touch": [460, 300]}])", 1, 0, true},
        {"dragged up the screen, the bee flies to +z",
         R"([{"frames": 5, "touch": [360, 300]}, {"frames": 30, "touch": [360, 400]}])", 0, 1, true},
        {"lifted, the bee stops",
         R"([{"frames": 5, "touch": [360, 300]}, {"frames": 30, "touch": [460, 300]}, {"frames": 30}])", 1, 0,
         false},
        {"a joystick step after a lift steers again",
         R"([{"frames": 5, "touch": [360, 300]}, {"frames": 20, "touch": [460, 300]},
             {"frames": 30, "joystick": [0, -1]}])",
         1, -1, true},
    };
    for (const Case& c : cases) {
        const json bee = run.Bee(c.script);
        ASSERT_FALSE(bee.is_null()) << c.what;
        const double dx = bee["x"].get<double>() - start["x"].get<double>();
        const double dz = bee["z"].get<double>() - start["z"].get<double>();
        auto sign = [](double v) { return v > 0.5 ? 1 : v < -0.5 ? -1 : 0; };
        EXPECT_EQ(sign(dx), c.dx) << c.what << ": dx " << dx;
        EXPECT_EQ(sign(dz), c.dz) << c.what << ": dz " << dz;
        EXPECT_EQ(bee["speed"].get<double>() > 0.0, c.moving) << c.what;
    }
}

TEST(SimTouch, ABadTouchStepGetsExitCodeTwo) {
    TouchRun run;
    for (const char* script : {R"([{"frames": 5, "touch": [1]}])", R"([{"frames": 5, "touch": "here"}])",
                               R"([{"frames": 5, "touch": [1, 2], "joystick": [1, 0]}])"}) {
        int rc = 0;
        EXPECT_TRUE(run.Bee(script, &rc).is_null()) << script;
        EXPECT_EQ(rc, 2) << script;
    }
}

}  // namespace
