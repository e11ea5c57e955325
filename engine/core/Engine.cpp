/*
 * Runs the frame loop and owns the scenes, subsystems, scheduler and hooks that take part in it.
 * Frame advances scaled and real time, swaps in a scene whose load is due, then runs the steps in
 * a fixed order and purges both scenes at the end. Code called from a step may add or remove
 * things, so several lists are walked by index or changed only after the walk. The Time functions
 * read whichever engine is current.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

#include "engine/core/Time.h"

namespace zumbra {

namespace {
Engine* currentEngine = nullptr;
}

Engine::Engine(EngineOptions options)
    : options_(options),
      persistent_(std::make_unique<Scene>("Persistent", this)),
      scene_(std::make_unique<Scene>("Empty", this)),
      screenWidth_(options.screenWidth),
      screenHeight_(options.screenHeight) {
    // Frame subtracts this origin, so unscaled time starts at 0 whatever the clock's own zero is.
    if (options_.realTime) realTimeOrigin_ = options_.realTime();
    // Kept so that the destructor can make the earlier engine current again.
    previous_ = currentEngine;
    currentEngine = this;
    // The engine is already current here, so a part being installed can reach it through
    // Engine::Current().
    InstallStandardSubsystems(*this);
    scheduler_.onError = [](std::exception_ptr e) {
        try {
            // Rethrowing is how the message is reached; both catches end the exception here, so it
            // does not leave the handler.
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            fmt::print(stderr, "routine failed: {}\n", ex.what());
        } catch (...) {
            fmt::print(stderr, "routine failed with an unknown error\n");
        }
    };
}

Engine::~Engine() {
    // Routines refer to scene objects: end them before the objects go.
    scheduler_.Clear();
    // The current scene goes first, while the persistent one still exists for its OnDestroy hooks
    // to use.
    scene_.reset();
    persistent_.reset();
    // The parts outlive the scenes (behaviours leave physics and audio as they go); newest first.
    while (!subsystems_.empty()) subsystems_.pop_back();
    if (currentEngine == this) currentEngine = previous_;
}

Engine* Engine::Current() { return currentEngine; }

EngineSubsystem* Engine::FindSubsystem(const void* key) const {
    // A key is the address of a static variable that SubsystemKey holds once per type, so equal
    // pointers mean the same type.
    for (const auto& [k, s] : subsystems_)
        if (k == key) return s.get();
    return nullptr;
}

EngineSubsystem& Engine::AddSubsystem(const void* key, std::unique_ptr<EngineSubsystem> s) {
    subsystems_.emplace_back(key, std::move(s));
    // The reference is to the heap object, so it stays valid when the vector grows.
    return *subsystems_.back().second;
}

void Engine::StepSubsystems(void (EngineSubsystem::*step)(Engine&)) {
    // Index walk: a part made during a step joins the next one.
    for (std::size_t i = 0, n = subsystems_.size(); i < n; ++i) (subsystems_[i].second.get()->*step)(*this);
}

void Engine::SetScreenSize(int w, int h) {
    screenWidth_ = std::max(1, w);
    screenHeight_ = std::max(1, h);
}

SceneObject* Engine::FindObject(std::string_view path) const {
    // The current scene wins when both scenes have a match.
    if (SceneObject* o = scene_->FindObject(path)) return o;
    return persistent_->FindObject(path);
}

void Engine::Destroy(SceneObject* o, float delaySeconds) {
    if (!o) return;
    if (delaySeconds > 0) {
        // The delay counts in scaled time, so it stands still at time scale 0. The entry holds a
        // Ref, which lets RunDelayedDestroys drop it if the object has gone by then.
        delayed_.push_back({o, time_ + delaySeconds});
        return;
    }
    o->scene().Destroy(o);
}

void Engine::Destroy(Behaviour* b) {
    if (b) b->scene().Destroy(b);
}

Scene& Engine::ReplaceScene(const std::string& name) {
    for (SceneObject* root : scene_->roots())
        if (root->survivesLoad()) scene_->TransferTo(root, *persistent_);
    scene_.reset();  // runs OnDestroy of everything in the old scene
    scene_ = std::make_unique<Scene>(name, this);
    return *scene_;
}

void Engine::LoadSceneAsync(const std::string& name, SceneLoader loader) {
    // Takes the place of a load still pending, which then raises no event. With a count of 1, the
    // next Frame lowers it to 0 and goes on; the one after reaches -1 and loads.
    pendingLoad_ = std::make_unique<PendingLoad>(PendingLoad{name, std::move(loader), 1});
}

int Engine::AddFrameHook(std::function<void()> hook) {
    hooks_.emplace_back(++nextHook_, std::move(hook));
    return nextHook_;
}

void Engine::RemoveFrameHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](auto& h) { return h.first == id; }), hooks_.end());
}

int Engine::AddInputHook(std::function<void()> hook, int order) {
    InputHook h{++nextHook_, order, std::move(hook)};
    // Inserting now could move the elements RunInputHooks is walking, so the hook is parked until
    // the walk ends.
    if (runningInputHooks_)
        addedInputHooks_.push_back(std::move(h));
    else
        InsertInputHook(std::move(h));
    return nextHook_;
}

void Engine::InsertInputHook(InputHook h) {
    // upper_bound lands after equal orders, which keeps the order of adding: with orders 0, 0, 5,
    // a new 0 goes in at index 2.
    auto at = std::upper_bound(inputHooks_.begin(), inputHooks_.end(), h.order,
                               [](int order, const InputHook& o) { return order < o.order; });
    inputHooks_.insert(at, std::move(h));
}

void Engine::RemoveInputHook(int id) {
    // The parked list is searched too, since a hook may be added and removed within the same run.
    for (auto* list : {&inputHooks_, &addedInputHooks_})
        for (InputHook& h : *list)
            if (h.id == id) h.removed = true;
    if (!runningInputHooks_)
        std::erase_if(inputHooks_, [](const InputHook& h) { return h.removed; });
}

void Engine::RunInputHooks() {
    // The list stays put while hooks run: a hook may remove itself or others (a tapped button that
    // closes its screen) without the next one being skipped.
    runningInputHooks_ = true;
    for (const InputHook& h : inputHooks_)
        if (!h.removed) h.run();
    // Marked hooks are erased before the parked ones are merged by order; a parked hook already
    // marked is dropped by the clear.
    runningInputHooks_ = false;
    std::erase_if(inputHooks_, [](const InputHook& h) { return h.removed; });
    for (InputHook& h : addedInputHooks_)
        if (!h.removed) InsertInputHook(std::move(h));
    addedInputHooks_.clear();
}

void Engine::RunCreates() {
    // Objects created by an OnCreate begin in the same frame; the bound stops a runaway chain.
    for (int pass = 0; pass < 16; ++pass) {
        bool any = false;
        for (Scene* s : {persistent_.get(), scene_.get()}) {
            if (!s->hasNewBehaviours()) continue;
            any = true;
            for (Behaviour* b : s->TakeNewBehaviours()) {
                // An OnCreate earlier in this list may have destroyed this behaviour.
                if (!b->alive() || b->created_) continue;
                // Set before the call, so that SetEnabled inside OnCreate already runs the enable
                // and disable hooks.
                b->created_ = true;
                b->OnCreate();
            }
        }
        if (!any) break;
    }
}

void Engine::RunDelayedDestroys() {
    if (delayed_.empty()) return;
    for (std::size_t i = 0; i < delayed_.size();) {
        if (!delayed_[i].object) {
            // The last entry fills the gap and i stays put, so the moved entry is checked next;
            // the list's order does not matter.
            delayed_[i] = delayed_.back();
            delayed_.pop_back();
        } else if (time_ >= delayed_[i].at) {
            // The entry is removed before Destroy runs, so the list is already consistent if that
            // leads to another delayed Destroy.
            SceneObject* o = delayed_[i].object.get();
            delayed_[i] = delayed_.back();
            delayed_.pop_back();
            o->scene().Destroy(o);
        } else {
            ++i;
        }
    }
}

void Engine::Frame(float dt) {
    if (!(dt >= 0)) dt = 0;  // also rejects NaN
    // Only scaled time is clamped: a hitch must not launch the game forward, but real time waits
    // (time-outs, the services' retries) keep to the real clock.
    if (options_.realTime) {
        const double now = options_.realTime() - realTimeOrigin_;
        // A clock that steps back or returns a non-finite value counts as no time passed, so
        // unscaled time never decreases.
        const double step = std::isfinite(now) && now > unscaledTime_ ? now - unscaledTime_ : 0.0;
        unscaledDeltaTime_ = float(step);
        unscaledTime_ += step;
    } else {
        unscaledDeltaTime_ = std::isfinite(dt) ? dt : 0.0f;
        unscaledTime_ += unscaledDeltaTime_;
    }
    // The cap comes before the scale: with a cap of 0.1 and a scale of 0.5, a 2 s frame moves the
    // game 0.05 s.
    deltaTime_ = std::min(dt, options_.maximumDeltaTime) * timeScale_;
    time_ += deltaTime_;
    ++frameCount_;
    scheduler_.BeginFrame();
    // Set before the loader, input hooks and OnCreate run, as these may start routines ahead of
    // RunFrameStep.
    scheduler_.SetTimes(time_, unscaledTime_);

    if (pendingLoad_ && --pendingLoad_->framesToWait < 0) {
        // Moved out first, so the loader can itself request the next load.
        auto load = std::move(pendingLoad_);
        Scene& s = ReplaceScene(load->name);
        std::string error;
        // No loader counts as success with an empty scene. On failure the old scene is already
        // gone and the new one stays as the loader left it.
        if (load->loader && !load->loader(s, error)) {
            fmt::print(stderr, "scene \"{}\" failed to load: {}\n", load->name, error);
            onSceneLoadFailed.Raise(load->name, error);
        } else {
            onSceneLoaded.Raise(load->name);
        }
    }

    StepSubsystems(&EngineSubsystem::InputStep);
    RunInputHooks();
    RunDelayedDestroys();
    RunCreates();
    ForEachInPass(Behaviour::kUpdatePass, [](Behaviour* b) { b->FrameUpdate(); });
    scheduler_.RunFrameStep(time_, unscaledTime_);
    ForEachInPass(Behaviour::kLateUpdatePass, [](Behaviour* b) { b->LateFrameUpdate(); });
    scheduler_.RunEndOfFrameStep();
    StepSubsystems(&EngineSubsystem::TriggerStep);
    for (std::size_t i = 0; i < hooks_.size(); ++i) hooks_[i].second();

    if (drawing_) StepSubsystems(&EngineSubsystem::DrawStep);

    // Purging waits until here, so the lists walked above may still hold destroyed behaviours,
    // which their alive() checks pass over.
    persistent_->Purge();
    scene_->Purge();
}

float Time::deltaTime() { return currentEngine ? currentEngine->deltaTime() : 0.0f; }
float Time::unscaledDeltaTime() { return currentEngine ? currentEngine->unscaledDeltaTime() : 0.0f; }
float Time::timeScale() { return currentEngine ? currentEngine->timeScale() : 1.0f; }
void Time::SetTimeScale(float s) {
    if (currentEngine) currentEngine->SetTimeScale(s);
}
double Time::time() { return currentEngine ? currentEngine->time() : 0.0; }
double Time::unscaledTime() { return currentEngine ? currentEngine->unscaledTime() : 0.0; }
// Constant within a frame, since the real clock is read once in Frame, and counted from the
// engine's start.
double Time::realtimeSinceStartup() { return unscaledTime(); }
long Time::frameCount() { return currentEngine ? currentEngine->frameCount() : 0; }
float Time::maximumDeltaTime() { return currentEngine ? currentEngine->maximumDeltaTime() : 0.1f; }

}  // namespace zumbra
