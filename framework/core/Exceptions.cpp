/*
 * Caches the throwExceptions switch per engine context, so that deciding whether to raise looks
 * the node up again only when the configuration's cache generation has changed. When an error is
 * not raised, Report hands it first to the subscribed listeners and then to the engine's error
 * output. Node, subscription and listeners share one State behind one mutex; the flag is atomic
 * because the node's update callback writes it without taking that mutex.
 */
#include "framework/core/Exceptions.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/EngineContext.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/JsonFields.h"
#include "framework/core/LoggerOutput.h"

namespace vornix {

void DiagnosticsConfigNode::Deserialize(const Json& data) {
    ReadField(data, "throwExceptions", throwExceptions);
}

namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<DiagnosticsConfigNode> node;  // held so patches refresh it in place
    std::uint64_t generation = ~std::uint64_t{0};
    std::atomic<bool> throwExceptions{false};
    zumbra::Event<>::Token token = 0;  // read from any thread; the node itself is main-thread data
    std::map<int, Exceptions::Listener> listeners;
    int lastToken = 0;
};

// One engine context's: its core's configuration decides.
State& GetState() {
    return zumbra::EngineContext::Get().Module<State>();
}

}  // namespace

bool Exceptions::ThrowExceptions() {
    auto& state = GetState();
    auto& config = Core::Config();
    const auto generation = config.cacheGeneration();
    {
        std::lock_guard lock(state.mutex);
        if (state.node && state.generation == generation) return state.throwExceptions.load();
    }
    // Fetched with the mutex released, so two threads may both get here; the comparison below lets
    // the later one keep the subscription if it got the same node.
    auto node = config.GetDeserializedPropertyTree<DiagnosticsConfigNode>(DiagnosticsConfigNode::kKey);
    std::lock_guard lock(state.mutex);
    if (state.node != node) {
        // The old node may outlive its replacement here, and a later update of it would overwrite
        // the flag.
        if (state.node) state.node->UpdatedExternally.Unsubscribe(state.token);
        state.node = node;
        state.throwExceptions.store(node->throwExceptions);
        // A strong capture would sit in the node's own event and keep the node alive for good.
        std::weak_ptr<DiagnosticsConfigNode> weak = node;
        state.token = node->UpdatedExternally.Subscribe([weak, &state] {
            if (auto n = weak.lock()) state.throwExceptions.store(n->throwExceptions);
        });
    }
    state.generation = generation;
    return state.throwExceptions.load();
}

int Exceptions::SubscribeWouldThrow(Listener listener) {
    std::lock_guard lock(GetState().mutex);
    int token = ++GetState().lastToken;
    GetState().listeners.emplace(token, std::move(listener));
    return token;
}

void Exceptions::UnsubscribeWouldThrow(int token) {
    std::lock_guard lock(GetState().mutex);
    GetState().listeners.erase(token);
}

void Exceptions::Report(const std::exception& error) {
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(GetState().mutex);
        // Copied in token order, which is subscription order. The calls run unlocked because
        // std::mutex is not recursive and a listener may subscribe or unsubscribe; one removed
        // after the copy can still be called once.
        for (auto& [token, listener] : GetState().listeners) listeners.push_back(listener);
    }
    for (auto& listener : listeners) listener(error);
    EngineConsoleOutput::Write(Severity::Error,
                               std::string("Exception has not been thrown! ") + error.what());
}

}  // namespace vornix
