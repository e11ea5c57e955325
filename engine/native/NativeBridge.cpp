/*
 * Queues messages and callbacks under a mutex and runs them later from an engine frame hook.
 * SendMessage and Post add to the queue; Attach creates the driver whose hook calls Deliver.
 * Nothing is delivered until a driver is attached or Deliver is called directly, and items run in
 * the order they were queued.
 */
#include "engine/native/NativeBridge.h"

#include <fmt/core.h>

#include <mutex>
#include <variant>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Scene.h"

namespace zumbra {

namespace {

struct Message {
    std::string objectName, method, argument;
};
using Item = std::variant<Message, std::function<void()>>;

struct Queue {
    std::mutex mutex;
    std::vector<Item> items;
};

// One engine context's queue.
Queue& GetQueue() {
    return EngineContext::Get().Module<Queue>();
}

void Push(Item item) {
    auto& q = GetQueue();
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(item));
}

// Lives in the persistent scene; its frame hook goes with it when the engine is torn down.
class NativeBridgeDriver : public Behaviour {
public:
    void OnCreate() override {
        engine_ = scene().engine();
        if (!engine_) return;
        Engine* e = engine_;
        // Captures the engine pointer and not the driver, so the hook must be removed before the
        // engine goes away.
        hook_ = e->AddFrameHook([e] { NativeBridge::Deliver(*e); });
    }
    void OnDestroy() override {
        // A negative hook means none was registered, as when OnCreate found no engine.
        if (engine_ && hook_ >= 0) engine_->RemoveFrameHook(hook_);
        hook_ = -1;
    }

private:
    Engine* engine_ = nullptr;
    int hook_ = -1;
};

constexpr const char* kDriverObjectName = "NativeBridge";

void DeliverMessage(Engine& engine, const Message& m) {
    SceneObject* target = engine.FindObject(m.objectName);
    if (!target) {
        fmt::print(stderr, "native message {}(\"{}\") dropped: no object named \"{}\"\n", m.method,
                   m.argument, m.objectName);
        return;
    }
    // Handles keep the walk safe when a receiver destroys its object or adds behaviours.
    std::vector<Ref<Behaviour>> receivers;
    for (const auto& b : target->behaviours()) receivers.emplace_back(b.get());
    for (auto& r : receivers) {
        // A handle gives null once its behaviour is gone, so one destroyed by an earlier receiver
        // is skipped.
        if (Behaviour* b = r.get()) b->OnNativeMessage(m.method, m.argument);
    }
}

}  // namespace

void NativeBridge::SendMessage(std::string objectName, std::string method, std::string argument) {
    Push(Message{std::move(objectName), std::move(method), std::move(argument)});
}

void NativeBridge::Post(std::function<void()> callback) {
    // An empty function is dropped here, since calling it in Deliver would throw.
    if (callback) Push(std::move(callback));
}

bool NativeBridge::IsAttached(Engine& engine) {
    return engine.persistentScene().FindFirst<NativeBridgeDriver>(true) != nullptr;
}

void NativeBridge::Attach(Engine& engine) {
    // Makes repeated calls harmless: a second driver would add a second frame hook.
    if (IsAttached(engine)) return;
    SceneObject* o = engine.persistentScene().CreateObject(kDriverObjectName);
    o->AddBehaviour<NativeBridgeDriver>();
}

void NativeBridge::Deliver(Engine& engine) {
    std::vector<Item> items;
    {
        auto& q = GetQueue();
        std::lock_guard lock(q.mutex);
        // Takes the whole batch and releases the lock before anything runs. Receivers can
        // therefore queue more without deadlock, and what they add waits for the next Deliver.
        items.swap(q.items);
    }
    // One failing receiver must not take the frame (or the messages after it) down.
    for (auto& item : items) {
        // The try block wraps a single item, so if the second of three throws a std::exception,
        // the third still runs.
        try {
            if (auto* m = std::get_if<Message>(&item)) {
                DeliverMessage(engine, *m);
            } else {
                std::get<std::function<void()>>(item)();
            }
        } catch (const std::exception& e) {
            fmt::print(stderr, "native callback failed: {}\n", e.what());
        }
    }
}

std::size_t NativeBridge::pending() {
    auto& q = GetQueue();
    std::lock_guard lock(q.mutex);
    return q.items.size();
}

}  // namespace zumbra
