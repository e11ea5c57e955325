/*
 * Pins where engine parts, hooks, behaviours and routines take their turn within a frame, and what
 * is destroyed first when the engine ends. A probe part and a recording behaviour append to one
 * shared trace, which the tests compare as a whole. The trace outlives the engines, so each test
 * clears it at the start, and the first one also between frames.
 */
#include "engine/core/EngineSubsystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"

namespace zumbra {
namespace {

std::vector<std::string> trace;

// A part of its own, made on first use: it joins the frame after the standard ones.
struct Probe : EngineSubsystem {
    void InputStep(Engine& e) override {
        // The suffix shows whether the frame's pointer events can already be read in the input
        // step. An event queued before a frame is seen in that frame and is gone in the next.
        trace.push_back("probe.input" + std::string(e.input().pointerEvents().empty() ? "" : "+event"));
    }
    void TriggerStep(Engine&) override { trace.push_back("probe.trigger"); }
    void DrawStep(Engine&) override { trace.push_back("probe.draw"); }
    ~Probe() override { trace.push_back("probe.gone"); }
};

struct Recorder : Behaviour {
    void OnCreate() override {
        trace.push_back("create");
        StartRoutine(Loop());
    }
    void FrameUpdate() override { trace.push_back("update"); }
    void LateFrameUpdate() override { trace.push_back("late"); }
    void OnTriggerEnter(Collider&) override { trace.push_back("enter"); }
    void Draw(IRenderer& r) override { trace.push_back(r.isNull() ? "draw" : "draw.real"); }
    void OnDestroy() override {
        // Parts are still there while the scenes go.
        if (Engine* e = scene().engine()) e->physics();
        trace.push_back("destroy");
    }
    // Waits before its first record, so it adds nothing in the frame that creates the behaviour.
    // From the next frame on it records twice per frame, once on each side of the late update.
    Task<void> Loop() {
        for (;;) {
            co_await NextFrame{};
            trace.push_back("routine");
            co_await EndOfFrame{};
            trace.push_back("endOfFrame");
        }
    }
};

TEST(EngineSubsystems, EachPartStepsAtItsPlaceInTheFrame) {
    trace.clear();
    {
        Engine engine;
        // Must come before the first frame, because a part joins the frame only once it has been
        // asked for.
        engine.subsystem<Probe>();
        EXPECT_EQ(&engine.subsystem<Probe>(), engine.findSubsystem<Probe>()) << "one of each";
        engine.AddInputHook([] { trace.push_back("inputHook"); });
        engine.AddFrameHook([] { trace.push_back("frameHook"); });
        SceneObject* o = engine.scene().CreateObject("a");
        o->AddBehaviour<Recorder>();
        // Both objects are left at their default place, so the two colliders overlap from the
        // start and the first frame reports the contact.
        o->AddBehaviour<Collider>()->isTrigger = true;
        engine.scene().CreateObject("b")->AddBehaviour<Collider>();
        engine.input().QueuePointer({0, PointerPhase::Down, {1, 1}});

        engine.Frame(1.0f / 60);
        // OnCreate runs inside the frame, after the input hooks, and not when the behaviour is
        // attached. The enter call comes from the standard trigger step, ahead of the probe's own.
        EXPECT_EQ(trace, (std::vector<std::string>{"probe.input+event", "inputHook", "create", "update", "late",
                                                   "enter", "probe.trigger", "frameHook", "draw", "probe.draw"}));
        trace.clear();
        engine.Frame(1.0f / 60);
        // No "enter" this time: the colliders still overlap, and only the beginning of a contact
        // is reported.
        EXPECT_EQ(trace, (std::vector<std::string>{"probe.input", "inputHook", "update", "routine", "late",
                                                   "endOfFrame", "probe.trigger", "frameHook", "draw",
                                                   "probe.draw"}));
        // Drops the second frame's records so that only those of the engine's end remain.
        trace.clear();
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"destroy", "probe.gone"})) << "parts go after the scenes";
}

TEST(EngineSubsystems, ANewEngineDrawsAndCountsBeforeAnyoneAsksForItsRenderer) {
    trace.clear();
    Engine engine;
    engine.scene().CreateObject("a")->AddBehaviour<Recorder>();
    engine.Frame(1.0f / 60);
    // Searches instead of comparing the whole trace, since the other records of the frame do not
    // matter here.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "draw"), trace.end()) << "the null renderer's draw step";
    EXPECT_EQ(engine.lastFrameDrawCalls(), 0);
    EXPECT_TRUE(engine.renderer().isNull());
    EXPECT_EQ(engine.findSubsystem<Probe>(), nullptr) << "only the standard parts come with the engine";
}

}  // namespace
}  // namespace zumbra
