#include "engine/core/EngineContext.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>

namespace zumbra {

namespace {

std::atomic<EngineContext*> current{nullptr};
std::atomic<std::size_t> moduleCount{0};

// The contexts alive, oldest first: the newest one is current.
std::mutex& StackMutex() {
    static std::mutex m;
    return m;
}
std::vector<EngineContext*>& Stack() {
    static std::vector<EngineContext*> stack;
    return stack;
}

}  // namespace

EngineContext::EngineContext() {
    std::lock_guard lock(StackMutex());
    Stack().push_back(this);
    current.store(this, std::memory_order_release);
}

EngineContext::EngineContext(FallbackTag) : fallback_(true) {}

EngineContext::~EngineContext() {
    // Newest first; a module stays reachable while it is destroyed, so its destructor may still use
    // itself and the modules made before it. A module made meanwhile is destroyed in turn.
    for (;;) {
        Made m;
        {
            std::lock_guard lock(madeMutex_);
            if (made_.empty()) break;
            m = made_.back();
        }
        void* p = modules_[m.index].load(std::memory_order_acquire);
        m.destroy(p);
        modules_[m.index].store(nullptr, std::memory_order_release);
        std::lock_guard lock(madeMutex_);
        made_.erase(std::find_if(made_.begin(), made_.end(), [&](const Made& x) { return x.index == m.index; }));
    }
    if (fallback_) return;
    std::lock_guard lock(StackMutex());
    auto& stack = Stack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    current.store(stack.empty() ? nullptr : stack.back(), std::memory_order_release);
}

EngineContext* EngineContext::Current() { return current.load(std::memory_order_acquire); }

EngineContext& EngineContext::Get() {
    if (EngineContext* c = current.load(std::memory_order_acquire)) return *c;
    // Never destroyed: code may still run while the process exits.
    static EngineContext* fallback = new EngineContext(FallbackTag{});
    return *fallback;
}

std::size_t EngineContext::NewModuleIndex() {
    const std::size_t i = moduleCount.fetch_add(1);
    if (i >= kMaxModules) {
        fmt::print(stderr, "EngineContext: more than {} kinds of module\n", kMaxModules);
        std::abort();
    }
    return i;
}

void* EngineContext::Make(std::size_t index, void* (*create)(), void (*destroy)(void*)) {
    // Made outside the lock: a module's constructor may make the modules it builds on.
    void* made = create();
    void* existing = nullptr;
    {
        std::lock_guard lock(madeMutex_);
        existing = modules_[index].load(std::memory_order_acquire);
        if (!existing) {
            modules_[index].store(made, std::memory_order_release);
            made_.push_back({index, destroy});
            return made;
        }
    }
    destroy(made);  // another thread was first
    return existing;
}

}  // namespace zumbra
