/*
 * Keeps the application identifier per engine context, behind a mutex.
 */
#include "engine/device/AppIdentity.h"

#include <mutex>

#include "engine/core/EngineContext.h"

namespace zumbra {

namespace {

struct State {
    std::mutex mutex;
    std::string identifier = AppIdentity::kDefaultIdentifier;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

}  // namespace

std::string AppIdentity::ApplicationIdentifier() {
    std::lock_guard lock(S().mutex);
    // Copied while the lock is held, so a later set cannot change the caller's string.
    return S().identifier;
}

void AppIdentity::SetApplicationIdentifier(std::string identifier) {
    std::lock_guard lock(S().mutex);
    S().identifier = std::move(identifier);
}

}  // namespace zumbra
