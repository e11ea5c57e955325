/*
 * Pins the order of steps within a frame, how scaled and real time advance, when destroyed objects
 * disappear, and what survives a scene change. Small behaviours write tagged records into one
 * shared trace, and the tests drive the engine frame by frame with chosen time steps. The trace is
 * global, so a test that uses it clears it first and again before the frame it wants to look at.
 * Real time comes from the frame's own step unless the engine options supply a clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"

using namespace zumbra;

namespace {

std::vector<std::string> trace;

struct Recorder : Behaviour {
    std::string tag;
    void OnCreate() override {
        trace.push_back(tag + ".create");
        StartRoutine(Loop());
    }
    void FrameUpdate() override { trace.push_back(tag + ".update"); }
    void LateFrameUpdate() override { trace.push_back(tag + ".late"); }
    void OnTriggerEnter(Collider&) override { trace.push_back(tag + ".enter"); }
    void OnDestroy() override { trace.push_back(tag + ".destroy"); }
    // Shows where in the frame a routine resumes: NextFrame between the update and the late
    // update, EndOfFrame after the late update.
    Task<void> Loop() {
        for (;;) {
            co_await NextFrame{};
            trace.push_back(tag + ".routine");
            co_await EndOfFrame{};
            trace.push_back(tag + ".endOfFrame");
        }
    }
};

TEST(EngineFrame, StepsRunInTheirFixedOrder) {
    trace.clear();
    Engine engine;
    auto* o = engine.scene().CreateObject("a");
    // The tag can be set after attaching because OnCreate runs in the first frame, not inside
    // AddBehaviour.
    o->AddBehaviour<Recorder>()->tag = "a";
    auto* t = o->AddBehaviour<Collider>();
    t->isTrigger = true;
    auto* other = engine.scene().CreateObject("b");
    other->AddBehaviour<Collider>();

    engine.Frame(1.0f / 60);
    // The routine started in OnCreate is missing here, as its first wait ends in the following
    // frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"a.create", "a.update", "a.late", "a.enter"}));
    trace.clear();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.update", "a.routine", "a.late", "a.endOfFrame"}));
}

TEST(EngineFrame, InactiveObjectsGetNoStepButKeepTheirHandles) {
    trace.clear();
    Engine engine;
    auto* parent = engine.scene().CreateObject("parent");
    auto* child = engine.scene().CreateObject("child", parent);
    child->AddBehaviour<Recorder>()->tag = "c";
    engine.Frame(0.01f);
    trace.clear();
    // Only the parent's own switch changes. The child keeps its flag but counts as inactive
    // through the hierarchy, so it comes back by itself when the parent does.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    engine.Frame(0.01f);
    EXPECT_TRUE(trace.empty());
    parent->SetActive(true);
    engine.Frame(0.01f);
    // The first record is an update and not a second create: switching an object off and on does
    // not make it anew.
    EXPECT_EQ(trace.front(), "c.update");
}

TEST(EngineFrame, DestroyedHandlesTestEmptyAndDelayedDestroyWaitsScaledTime) {
    trace.clear();
    Engine engine;
    auto* o = engine.scene().CreateObject("o");
    auto* child = engine.scene().CreateObject("child", o);
    auto* rec = child->AddBehaviour<Recorder>();
    rec->tag = "r";
    // Both handles must turn empty although only the parent is destroyed, because the child and
    // its behaviour go with it.
    Ref<SceneObject> ref(o);
    Ref<Recorder> behaviourRef(rec);
    engine.Frame(0.01f);
    // The 0.5 s count in scaled time. 40 frames give 0.4 s, the 40 paused ones add nothing, and 20
    // more reach 0.6 s. If the pause counted, the object would be gone at the second check.
    engine.Destroy(o, 0.5f);
    for (int i = 0; i < 40; ++i) engine.Frame(0.01f);  // 0.4 s
    EXPECT_TRUE(ref);
    engine.SetTimeScale(0.0f);
    for (int i = 0; i < 40; ++i) engine.Frame(0.01f);  // paused: scaled time stands
    EXPECT_TRUE(ref);
    engine.SetTimeScale(1.0f);
    for (int i = 0; i < 20; ++i) engine.Frame(0.01f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(behaviourRef);
    EXPECT_EQ(trace.back(), "r.destroy");
    EXPECT_EQ(engine.scene().FindObject("o"), nullptr);
}

TEST(EngineFrame, ScaledTimeIsClampedRealTimeIsNotAndIgnoresTimeScale) {
    Engine engine;  // no real-time clock: each frame's dt is its real time
    engine.SetTimeScale(0.5f);
    engine.Frame(5.0f);  // a hitch
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 5.0f);
    // The step is clamped first and scaled afterwards. With a maximum of 0.1 and scale 0.5 this
    // gives 0.05; scaling first would turn 5 s into 2.5 s and then clamp that to 0.1.
    EXPECT_FLOAT_EQ(Time::deltaTime(), engine.maximumDeltaTime() * 0.5f);
    engine.Frame(0.02f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 5.02, 1e-6);
    EXPECT_DOUBLE_EQ(Time::unscaledTime(), Time::realtimeSinceStartup());
    // The hitch enters scaled time as the maximum step only: (0.1 + 0.02) * 0.5 = 0.06, against
    // 5.02 s of real time.
    EXPECT_NEAR(Time::time(), (engine.maximumDeltaTime() + 0.02) * 0.5, 1e-6);
}

TEST(EngineFrame, RealTimeFollowsTheMonotonicClockThroughAHitch) {
    double now = 100.0;  // the clock's reading when the engine starts is its zero
    EngineOptions options;
    // The clock reads the local by reference, so that variable is declared before the engine that
    // calls it.
    options.realTime = [&now] { return now; };
    Engine engine(options);
    bool waited = false;
    // A coroutine lambda reaches its captures through the lambda object, so the object is kept in
    // a named local instead of being called as a temporary.
    auto wait = [&]() -> Task<void> {
        co_await RealSeconds{2.5f};
        waited = true;
    };
    engine.scheduler().Start(wait());

    now += 1.0 / 60.0;
    engine.Frame(1.0f / 60.0f);
    const double before = Time::realtimeSinceStartup();
    const double scaledBefore = Time::time();
    EXPECT_NEAR(before, 1.0 / 60.0, 1e-9);

    now += 2.0;  // a 2 s hitch; the window passes the same elapsed time
    engine.Frame(2.0f);
    EXPECT_NEAR(Time::realtimeSinceStartup() - before, 2.0, 1e-9);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 2.0, 1e-6);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    EXPECT_NEAR(Time::time() - scaledBefore, 0.1, 1e-6);
    // Real time stands at 2 + 1/60 s, short of the 2.5 s asked for. The next half second takes it
    // to about 2.517 s.
    EXPECT_FALSE(waited);

    now += 0.5;  // the clock decides, not the dt a caller passes
    engine.Frame(0.0f);
    EXPECT_TRUE(waited) << "2.5 s of real time have passed";

    // The step for this frame is zero, not -10 s, and the total keeps the value it had.
    now -= 10.0;  // a clock that steps back does not run real time backwards
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.0f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.5 + 1.0 / 60.0, 1e-9);
}

TEST(EngineFrame, TheDeviceRealTimeClockIsMonotonic) {
    EngineOptions options;
    options.realTime = MonotonicSeconds;
    Engine engine(options);
    double last = 0;
    for (int i = 0; i < 20; ++i) {
        // The 20 frames claim 100 s in total. The final bound of 5 s would fail if even one of
        // these steps were taken at its word.
        engine.Frame(5.0f);  // whatever the caller claims, the clock barely moved
        EXPECT_GE(Time::realtimeSinceStartup(), last);
        last = Time::realtimeSinceStartup();
    }
    EXPECT_LT(last, 5.0);
}

TEST(EngineFrame, SurvivingObjectsOutliveSceneReplacement) {
    Engine engine;
    auto* keep = engine.scene().CreateObject("keep");
    keep->SetSurvivesLoad(true);
    auto* gone = engine.scene().CreateObject("gone");
    // Handles instead of plain pointers, since one of the two objects is destroyed by the load and
    // its pointer must not be used afterwards.
    Ref<SceneObject> keepRef(keep), goneRef(gone);
    bool loaded = false;
    engine.onSceneLoaded.Subscribe([&](const std::string& n) { loaded = n == "Next"; });
    // The loader fills the new scene. The request made here is still open after the next frame and
    // complete after the one that follows.
    engine.LoadSceneAsync("Next", [](Scene& s, std::string&) {
        s.CreateObject("fresh");
        return true;
    });
    engine.Frame(0.01f);
    EXPECT_FALSE(loaded) << "the load completes asynchronously, not in the frame that asked";
    engine.Frame(0.01f);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(goneRef);
    EXPECT_EQ(engine.scene().name(), "Next");
    // The search goes through the engine, which finds both the new scene's object and the one
    // carried over.
    EXPECT_NE(engine.FindObject("fresh"), nullptr);
    EXPECT_NE(engine.FindObject("keep"), nullptr);
}

// One hook each, or none: the passes call every hook there is, in attach order, frame after frame,
// while the behaviours without one drop out of that pass, a switched-off one is skipped and comes
// back, and a surviving object's behaviours keep theirs in the persistent scene.
struct UpdateOnly : Behaviour {
    std::string tag;
    void FrameUpdate() override { trace.push_back(tag + ".update"); }
};
struct LateOnly : Behaviour {
    std::string tag;
    void LateFrameUpdate() override { trace.push_back(tag + ".late"); }
};
struct DrawOnly : Behaviour {
    std::string tag;
    void Draw(IRenderer&) override { trace.push_back(tag + ".draw"); }
};
struct Quiet : Behaviour {};

TEST(EngineFrame, PassesCallTheHooksThereAreInAttachOrder) {
    trace.clear();
    Engine engine;
    auto* a = engine.scene().CreateObject("a");
    auto* u1 = a->AddBehaviour<UpdateOnly>();
    u1->tag = "u1";
    a->AddBehaviour<Quiet>();
    a->AddBehaviour<LateOnly>()->tag = "l1";
    auto* b = engine.scene().CreateObject("b");
    b->AddBehaviour<DrawOnly>()->tag = "d1";
    b->AddBehaviour<Quiet>();
    b->AddBehaviour<UpdateOnly>()->tag = "u2";
    // Passes run one after another over all objects, not object by object: u2 on the second object
    // updates before l1 on the first gets its late update.
    const std::vector<std::string> all{"u1.update", "u2.update", "l1.late", "d1.draw"};
    for (int frame = 0; frame < 3; ++frame) {
        trace.clear();
        engine.Frame(0.01f);
        EXPECT_EQ(trace, all) << "frame " << frame;
    }
    const Scene& s = engine.scene();
    // Six behaviours are attached, yet a pass keeps just those that override its hook: two for
    // update, one for late update, one for draw. Calling a base hook that does nothing is thus
    // spared in later frames.
    EXPECT_EQ(s.passBehaviours(Behaviour::kUpdatePass).size(), 2u);
    EXPECT_EQ(s.passBehaviours(Behaviour::kLateUpdatePass).size(), 1u);
    EXPECT_EQ(s.passBehaviours(Behaviour::kDrawPass).size(), 1u);

    u1->SetEnabled(false);
    trace.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(trace, (std::vector<std::string>{"u2.update", "l1.late", "d1.draw"}));
    u1->SetEnabled(true);
    trace.clear();
    engine.Frame(0.01f);
    // The behaviour switched off returns to its old place ahead of u2 instead of joining at the
    // end.
    EXPECT_EQ(trace, all);

    // Carries u1 and l1 over. The second object is not marked, so d1 and u2 end with the old
    // scene.
    a->SetSurvivesLoad(true);
    engine.LoadSceneAsync("Next", [](Scene& next, std::string&) {
        next.CreateObject("c")->AddBehaviour<UpdateOnly>()->tag = "u3";
        return true;
    });
    // The load needs two frames to complete. Their records are thrown away, and the third frame is
    // the first that runs wholly in the new scene.
    engine.Frame(0.01f);
    trace.clear();
    engine.Frame(0.01f);
    trace.clear();
    engine.Frame(0.01f);
    // In the update pass the surviving object's behaviour comes before the new scene's.
    EXPECT_EQ(trace, (std::vector<std::string>{"u1.update", "u3.update", "l1.late"}));
}

}  // namespace
