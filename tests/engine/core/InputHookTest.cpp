/*
 * Checks that input hooks run by ascending order number and, within the same number, in the order
 * they were added, also when a hook adds or removes hooks as it runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace zumbra {
namespace {

TEST(InputHooks, RunByOrderAndSurviveHooksThatAddOrRemoveHooks) {
    Engine engine;
    std::vector<std::string> trace;
    int closer = -1, late = -1;
    engine.AddInputHook([&] { trace.push_back("game"); }, 1);
    // A tapped button that closes its own screen: its hook goes, the next one still runs.
    closer = engine.AddInputHook([&] {
        trace.push_back("ui");
        engine.RemoveInputHook(closer);
        late = engine.AddInputHook([&] { trace.push_back("new ui"); });
    });
    engine.AddInputHook([&] { trace.push_back("ui 2"); });
    engine.Frame(0.01f);
    EXPECT_EQ(trace, (std::vector<std::string>{"ui", "ui 2", "game"}));
    trace.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(trace, (std::vector<std::string>{"ui 2", "new ui", "game"})) << "added while running: from the next frame";
    trace.clear();
    engine.RemoveInputHook(late);
    engine.Frame(0.01f);
    EXPECT_EQ(trace, (std::vector<std::string>{"ui 2", "game"}));
}

}  // namespace
}  // namespace zumbra
