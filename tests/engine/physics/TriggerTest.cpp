/*
 * Checks the engine's trigger events by running whole frames and recording what behaviours on the
 * colliders' objects hear. A test changes the scene between calls to Frame, and the next call is
 * expected to raise just the enters and exits that follow from the change. The recording
 * behaviours keep counts of their own or write through a pointer to a local of the test; one of
 * them also destroys an object from inside its callback. The last test makes random changes and
 * compares the recorded events with a plain pass over every pair.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"

using namespace zumbra;

namespace {
// Counts only the half of each event that is told to its own object, so one overlap can add one
// here and one on the other object's counter.
struct Counter : Behaviour {
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
};
// A box trigger of `size` on an object of its own at the origin.
Collider* TriggerVolume(Engine& engine, glm::vec3 size) {
    auto* box = engine.scene().CreateObject("volume")->AddBehaviour<Collider>();
    box->isTrigger = true;
    box->size = size;
    return box;
}
}  // namespace

// The counter sits on the volume, so it hears about both other colliders. The volume starts out
// reaching 1 from the origin while the sphere spans x from 9 to 11, so the first frame enters only
// the small box.
TEST(Trigger, EnterAndExitIncludingOverlapsThatExistAfterCreationOrResize) {
    Engine engine;
    Collider* box = TriggerVolume(engine, {2, 2, 2});
    auto* counter = box->object().AddBehaviour<Counter>();

    auto* inside = engine.scene().CreateObject("inside");
    inside->AddBehaviour<Collider>()->size = {0.5f, 0.5f, 0.5f};
    auto* far = engine.scene().CreateObject("far");
    far->localPosition = {10, 0, 0};
    auto* sphere = far->AddBehaviour<Collider>();
    sphere->shape = Collider::Shape::Sphere;
    sphere->radius = 1.0f;

    engine.Frame(0.01f);
    EXPECT_EQ(counter->enters, 1) << "an overlap that exists at creation raises enter";
    // Half of 20 is 10, which passes the sphere's near side at x = 9. The small box still overlaps
    // and must not enter a second time, so the total is 2 and not 3.
    box->size = {20, 2, 2};  // resize reaches the sphere
    engine.Frame(0.01f);
    EXPECT_EQ(counter->enters, 2);
    inside->localPosition = {0, 50, 0};
    engine.Frame(0.01f);
    EXPECT_EQ(counter->exits, 1);
    // A frame without changes must raise nothing: events mark the start and end of an overlap, not
    // its duration.
    engine.Frame(0.01f);
    EXPECT_EQ(counter->enters, 2);
    EXPECT_EQ(counter->exits, 1);
}

// A volume that destroys what enters it: the destroyed collider hears nothing more (not the enter
// that killed it, no exit later), the others' events go on, and the destroyed one is freed at the
// end of its frame while the volume's later steps never touch it.
TEST(Trigger, ACollidersDestroyedByAnEnterHearNothingMore) {
    struct Destroyer : Behaviour {
        std::string victim;
        int enters = 0, exits = 0;
        void OnTriggerEnter(Collider& other) override {
            ++enters;
            if (other.object().name() == victim) scene().engine()->Destroy(&other.object());
        }
        void OnTriggerExit(Collider&) override { ++exits; }
    };
    Engine engine;
    Collider* box = TriggerVolume(engine, {4, 4, 4});
    auto* destroyer = box->object().AddBehaviour<Destroyer>();
    destroyer->victim = "doomed";
    auto* doomed = engine.scene().CreateObject("doomed");
    doomed->AddBehaviour<Collider>();
    struct Tally : Behaviour {
        // Points at a local of the test, because the behaviour goes away with its object and a
        // count kept inside it could not be read afterwards.
        int* heard = nullptr;
        void OnTriggerEnter(Collider&) override { ++*heard; }
        void OnTriggerExit(Collider&) override { ++*heard; }
    };
    int doomedHeard = 0;
    doomed->AddBehaviour<Tally>()->heard = &doomedHeard;
    // The Ref can be tested after the frame has freed the object; the raw pointer must not be used
    // past that point.
    Ref<SceneObject> doomedRef(doomed);
    auto* survivor = engine.scene().CreateObject("survivor");
    survivor->AddBehaviour<Collider>();
    auto* survivorCounter = survivor->AddBehaviour<Counter>();

    engine.Frame(0.01f);
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(destroyer->enters, 2);
    EXPECT_EQ(survivorCounter->enters, 1);
    EXPECT_EQ(doomedHeard, 0) << "destroyed by the volume's half of the enter, before its own";
    for (int i = 0; i < 3; ++i) engine.Frame(0.01f);
    EXPECT_EQ(destroyer->exits, 0) << "no exit for a destroyed collider";
    // After the quiet frames the survivor leaves, which shows that the volume still tracks its
    // remaining overlap and that both sides hear the exit.
    survivor->localPosition = {0, 50, 0};
    engine.Frame(0.01f);
    EXPECT_EQ(destroyer->exits, 1);
    EXPECT_EQ(survivorCounter->exits, 1);
}

// No frame runs here, so the bounds have to follow from the transform as it stands. In x, size 10
// times scale 2 is 20 wide, and extents are half of that: 10.
TEST(Trigger, BoundsOfInactiveObjectsCanStillBeRead) {
    Engine engine;
    auto* o = engine.scene().CreateObject("island");
    o->localPosition = {5, 0, 5};
    o->localScale = {2, 1, 2};
    auto* c = o->AddBehaviour<Collider>();
    c->size = {10, 1, 10};
    o->SetActive(false);
    const Bounds b = c->bounds();
    EXPECT_FLOAT_EQ(b.extents.x, 10.0f);
    EXPECT_FLOAT_EQ(b.center.z, 5.0f);
}

namespace {

// Logs every trigger event of its object as (self, other, enter).
struct EventLog : Behaviour {
    // Owned by the test and shared by all its loggers. It has to be set before the first event,
    // since Record writes through it.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>>* log = nullptr;
    void OnTriggerEnter(Collider& other) override { Record(other, true); }
    void OnTriggerExit(Collider& other) override { Record(other, false); }
    void Record(Collider& other, bool enter) {
        // Naming the object's collider as self is clear only while the object holds a single one.
        // An overlap of ids 3 and 7 gives two entries, (3, 7, true) from one object and (7, 3,
        // true) from the other.
        log->emplace_back(object().Get<Collider>()->id(), other.id(), enter);
    }
};

// Gives the same key for either order of arguments: ids 7 and 3 put 3 in the upper 32 bits and 7
// in the lower. Keys therefore sort by the lower id, then by the higher. The widening has to come
// before the shift, which a 32-bit value could not hold.
std::uint64_t PairKey(const Collider& a, const Collider& b) {
    const std::uint32_t lo = std::min(a.id(), b.id()), hi = std::max(a.id(), b.id());
    return (std::uint64_t(lo) << 32) | hi;
}

}  // namespace

// Colliders under moving, rotating and scaled parents, resized, re-shaped, switched off and on,
// reparented and destroyed: the events equal those of testing every pair each frame.
TEST(Trigger, EventsEqualTestingEveryPair) {
    Engine engine;
    Scene& scene = engine.scene();
    std::mt19937 rng(7);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<SceneObject*> groups;
    for (int g = 0; g < 4; ++g) {
        SceneObject* o = scene.CreateObject("group" + std::to_string(g));
        o->localPosition = {uni(-40, 40), 0, uni(-40, 40)};
        o->localScale = glm::vec3(uni(0.5f, 2.0f));
        groups.push_back(o);
    }
    std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> log;
    std::vector<Collider*> colliders;
    for (int i = 0; i < 80; ++i) {
        // Every third collider is a root; the others hang under the four groups and are carried
        // along when those move.
        SceneObject* o =
            scene.CreateObject("c" + std::to_string(i), i % 3 ? groups[std::size_t(i) % 4] : nullptr);
        o->localPosition = {uni(-60, 60), uni(-2, 2), uni(-60, 60)};
        o->SetLocalEulerDegrees({0, uni(0, 360), 0});
        auto* c = o->AddBehaviour<Collider>();
        c->shape = i % 4 == 0 ? Collider::Shape::Sphere : Collider::Shape::Box;
        c->size = {uni(0.5f, 30), uni(0.5f, 4), uni(0.5f, 30)};
        c->radius = uni(0.5f, 6);
        c->isTrigger = i % 9 == 0;
        o->AddBehaviour<EventLog>()->log = &log;
        colliders.push_back(c);
    }
    colliders[1]->size = {900, 1, 900};  // wider than the grid takes

    // The overlaps found by the pair test one frame earlier. They never come from the log, so a
    // wrong event cannot leak into later expectations.
    std::set<std::uint64_t> previous;
    for (int frame = 0; frame < 300; ++frame) {
        for (std::size_t k = 0; k < colliders.size(); ++k) {
            Collider* c = colliders[k];
            if (!c) continue;
            SceneObject& o = c->object();
            // Of the 41 possible values only 0 to 8 name a change, so most colliders rest in a
            // given frame and overlaps can last.
            const int pick = std::uniform_int_distribution<int>(0, 40)(rng);
            if (pick == 0) o.localPosition += glm::vec3(uni(-5, 5), 0, uni(-5, 5));
            if (pick == 1) c->size *= uni(0.7f, 1.4f);
            if (pick == 2) c->radius *= uni(0.5f, 2.0f);
            if (pick == 3) o.SetActive(!o.activeSelf());
            if (pick == 4) c->enabled() ? c->SetEnabled(false) : c->SetEnabled(true);
            if (pick == 5) o.SetParent(groups[std::size_t(frame) % groups.size()], frame % 2 == 0);
            if (pick == 6) c->center = {uni(-3, 3), 0, uni(-3, 3)};
            // Spares the colliders that began as triggers and limits destruction to six of the 300
            // frames, so the scene does not empty. The slot is cleared because the object is freed
            // during the coming frame.
            if (pick == 7 && k % 9 != 0 && frame % 50 == 0) {
                engine.Destroy(&o);
                colliders[k] = nullptr;
            }
            if (pick == 8) c->isTrigger = !c->isTrigger;
        }
        // Moving a group shifts its children without a write to their own transforms or colliders,
        // so the engine has to pick the change up through the parent.
        for (SceneObject* g : groups) {
            if (frame % 5 == 0) g->localPosition += glm::vec3(uni(-1, 1), 0, uni(-1, 1));
            if (frame % 7 == 0)
                g->localRotation = glm::angleAxis(uni(0, 6.28f), glm::vec3(0, 1, 0)) * g->localRotation;
            if (frame % 11 == 0) g->localScale = glm::vec3(uni(0.5f, 2.0f));
        }
        log.clear();
        engine.Frame(0.01f);

        // What testing every pair says, right after the frame (nothing moves in between).
        std::set<std::uint64_t> now;
        std::map<std::uint64_t, std::pair<Collider*, Collider*>> live;
        for (Collider* a : colliders)
            for (Collider* b : colliders) {
                // The id comparison visits each unordered pair once and drops a collider paired
                // with itself.
                if (!a || !b || a->id() >= b->id() || !a->isActiveAndEnabled() || !b->isActiveAndEnabled())
                    continue;
                live[PairKey(*a, *b)] = {a, b};  // an ended overlap of these two is told
                // Comes after the pair is put in `live` on purpose: if an overlapping pair loses
                // its last trigger flag, both colliders are still active and an exit is expected.
                if (!a->isTrigger && !b->isTrigger) continue;
                if (&a->object() == &b->object()) continue;
                if (a->Overlaps(*b)) now.insert(PairKey(*a, *b));
            }
        std::set<std::uint64_t> wantEnter, wantExit, gotEnter, gotExit;
        std::set_difference(now.begin(), now.end(), previous.begin(), previous.end(),
                            std::inserter(wantEnter, wantEnter.end()));
        // An overlap that ends because a collider was destroyed or switched off is not in `live`,
        // so no exit is expected for it.
        for (std::uint64_t k : previous)
            if (!now.count(k) && live.count(k)) wantExit.insert(k);
        std::uint64_t lastEnter = 0;
        for (auto& [self, other, enter] : log) {
            const std::uint64_t k = (std::uint64_t(std::min(self, other)) << 32) | std::max(self, other);
            if (enter) {
                // Equal keys are allowed because both halves of one enter carry the same key.
                EXPECT_GE(k, lastEnter) << "enters come in pair order, frame " << frame;
                lastEnter = k;
            }
            (enter ? gotEnter : gotExit).insert(k);
        }
        ASSERT_EQ(gotEnter, wantEnter) << "frame " << frame;
        ASSERT_EQ(gotExit, wantExit) << "frame " << frame;
        previous = now;
    }
}
