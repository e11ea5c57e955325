#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSubsystem.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace zumbra {

class Input;
class Physics;
class IRenderer;
class IAudioBackend;
class Camera;

struct EngineOptions {
    float maximumDeltaTime = 0.1f;  // a hitch of longer frames still moves the game only this much
    int screenWidth = 720;
    int screenHeight = 1280;
    // Real time: seconds on a monotonic clock, read once per frame (MonotonicSeconds for the device's).
    // Without one, each frame advances real time by its dt, unclamped, so runs of fixed steps reproduce.
    std::function<double()> realTime;
};

// The main loop of the program. One engine runs at a time (its instance is global while it lives).
//
// Frame order: input → OnCreate of new behaviours → FrameUpdate → routines → LateFrameUpdate →
// end-of-frame routines → trigger events → frame hooks → draw → free destroyed objects.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    void Frame(float dt);

    // Scenes: the current world scene and the scene of objects that survive loads.
    Scene& scene() { return *scene_; }
    Scene& persistentScene() { return *persistent_; }
    const Scene& scene() const { return *scene_; }
    const Scene& persistentScene() const { return *persistent_; }
    // Replaces the current scene with a new empty one named `name` (objects marked to survive
    // loads move to the persistent scene first).
    Scene& ReplaceScene(const std::string& name);
    // Asynchronous load: the loader runs at the start of a later frame and fills the new scene.
    using SceneLoader = std::function<bool(Scene& scene, std::string& error)>;
    void LoadSceneAsync(const std::string& name, SceneLoader loader);
    bool sceneLoadPending() const { return pendingLoad_ != nullptr; }
    Event<const std::string&> onSceneLoaded;
    Event<const std::string&, const std::string&> onSceneLoadFailed;  // name, error

    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        auto out = scene_->FindAll<T>(includeInactive);
        auto more = persistent_->FindAll<T>(includeInactive);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        if (T* t = scene_->FindFirst<T>(includeInactive)) return t;
        return persistent_->FindFirst<T>(includeInactive);
    }
    SceneObject* FindObject(std::string_view pathOrName) const;

    void Destroy(SceneObject* o, float delaySeconds = 0.0f);
    void Destroy(Behaviour* b);

    Scheduler& scheduler() { return scheduler_; }

    // The parts that live above the core, one of each type T (an EngineSubsystem, complete where
    // this is used): the standard ones are installed with the engine, any other is made on first use.
    template <class T>
    T& subsystem() {
        if (EngineSubsystem* s = FindSubsystem(SubsystemKey<T>())) return static_cast<T&>(*s);
        return static_cast<T&>(AddSubsystem(SubsystemKey<T>(), std::make_unique<T>()));
    }
    template <class T>
    T* findSubsystem() const {
        return static_cast<T*>(FindSubsystem(SubsystemKey<T>()));
    }

    // The standard parts, defined by their own rooms (engine/input, physics, render, audio).
    Input& input();
    Physics& physics();
    IRenderer& renderer();
    IAudioBackend& audio();
    void SetRenderer(std::unique_ptr<IRenderer> r);
    void SetAudio(std::unique_ptr<IAudioBackend> a);
    // Off: frames run every update but skip the draw step (long waits a tool does not look at).
    void SetDrawing(bool on) { drawing_ = on; }

    // The camera the frame is drawn with: the first active camera tagged main.
    Camera* mainCamera() const;

    // Screen in pixels; the window or a test sets it.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int w, int h);
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    Rect safeArea() const { return safeArea_.width > 0 ? safeArea_ : Rect{0, 0, float(screenWidth_), float(screenHeight_)}; }
    void SetSafeArea(Rect r) { safeArea_ = r; }

    // Time (Time:: reads these).
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    long frameCount() const { return frameCount_; }
    float maximumDeltaTime() const { return options_.maximumDeltaTime; }

    // Called once per frame after the trigger step (main-thread dispatchers, plug-in messages).
    int AddFrameHook(std::function<void()> hook);
    void RemoveFrameHook(int id);
    // Called right after the frame's input is made current, before any OnCreate or FrameUpdate,
    // lowest `order` first, then in the order added. The UI takes the pointer events it hits at
    // order 0, so hooks after it and the game see them marked consumed. A hook added while the
    // hooks run waits for the next frame; one removed meanwhile is not called again.
    int AddInputHook(std::function<void()> hook, int order = 0);
    void RemoveInputHook(int id);

    // Application life: background / foreground / quit notifications.
    Event<> onApplicationPause;   // going to the background
    Event<> onApplicationResume;  // back in the foreground
    Event<> onApplicationQuit;
    void NotifyPause() { onApplicationPause.Raise(); }
    void NotifyResume() { onApplicationResume.Raise(); }
    void NotifyQuit() { onApplicationQuit.Raise(); }
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

    // Draw calls of the last frame (from the renderer).
    int lastFrameDrawCalls() const;

    // Calls fn(Behaviour*) for every created, active and enabled behaviour, the persistent scene's
    // first. Behaviours added meanwhile are skipped (not yet created), never invalidated.
    template <class Fn>
    void ForEachActive(Fn&& fn) {
        for (Scene* s : {persistent_.get(), scene_.get()}) {
            const auto& list = s->behaviours();
            const std::size_t n = list.size();
            for (std::size_t i = 0; i < n && i < list.size(); ++i) {
                Behaviour* b = list[i];
                if (b->alive() && b->created_ && b->isActiveAndEnabled()) fn(b);
            }
        }
    }

    // Calls fn(Behaviour*) like ForEachActive, but only for the behaviours that have a hook for
    // `pass`; those found without one are dropped from it afterwards.
    template <class Fn>
    void ForEachInPass(Behaviour::Pass pass, Fn&& fn) {
        for (Scene* s : {persistent_.get(), scene_.get()}) {
            const auto& list = s->passBehaviours(pass);
            const std::size_t n = list.size();
            bool skipped = false;
            for (std::size_t i = 0; i < n && i < list.size(); ++i) {
                Behaviour* b = list[i];
                if (!(b->created_ && b->isActiveAndEnabled() && b->alive())) continue;  // the flags at hand first
                fn(b);
                skipped |= b->skipsPass(pass);
            }
            if (skipped) s->DropSkipping(pass);
        }
    }

private:
    void RunCreates();
    template <class T>
    static const void* SubsystemKey() {
        static const char key = 0;
        return &key;
    }
    EngineSubsystem* FindSubsystem(const void* key) const;
    EngineSubsystem& AddSubsystem(const void* key, std::unique_ptr<EngineSubsystem> s);
    void StepSubsystems(void (EngineSubsystem::*step)(Engine&));
    void RunDelayedDestroys();

    EngineOptions options_;
    Engine* previous_ = nullptr;
    Scheduler scheduler_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::pair<const void*, std::unique_ptr<EngineSubsystem>>> subsystems_;  // install order
    struct PendingLoad {
        std::string name;
        SceneLoader loader;
        int framesToWait = 1;
    };
    std::unique_ptr<PendingLoad> pendingLoad_;
    struct DelayedDestroy {
        Ref<SceneObject> object;
        double at;
    };
    std::vector<DelayedDestroy> delayed_;
    std::vector<std::pair<int, std::function<void()>>> hooks_;
    struct InputHook {
        int id = 0, order = 0;
        std::function<void()> run;
        bool removed = false;
    };
    void RunInputHooks();
    void InsertInputHook(InputHook h);
    std::vector<InputHook> inputHooks_;  // by order
    std::vector<InputHook> addedInputHooks_;
    bool runningInputHooks_ = false;
    int nextHook_ = 0;
    int screenWidth_, screenHeight_;
    Rect safeArea_{};
    float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
    double time_ = 0, unscaledTime_ = 0;
    double realTimeOrigin_ = 0;  // of options_.realTime, when the engine started
    long frameCount_ = 0;
    bool quitRequested_ = false;
    bool drawing_ = true;
};

}  // namespace zumbra
