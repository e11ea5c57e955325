/*
 * Keeps the list of service declarations for each engine context, with the implementation's type
 * name as the unique key. Every operation locks the context's mutex, and lookups hand out copies,
 * so results stay valid when the list changes later.
 */
#include "framework/core/ServiceRegistry.h"

#include <algorithm>
#include <mutex>

#include "engine/core/EngineContext.h"
#include "framework/core/PluginsRemoteConfigHandler.h"

namespace vornix {

namespace {

struct Registry {
    std::mutex mutex;
    // The remote configuration handler is present from the start, without a Register call.
    std::vector<ServiceDeclaration> declarations{PluginsRemoteConfigHandler::Declaration()};
};

// The service types of one engine context: the app registers each layer's types as it starts.
Registry& Get() {
    return zumbra::EngineContext::Get().Module<Registry>();
}

}  // namespace

void ServiceRegistry::Register(ServiceDeclaration declaration) {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    auto it = std::find_if(r.declarations.begin(), r.declarations.end(),
                           [&](const ServiceDeclaration& d) { return d.typeName == declaration.typeName; });
    // A replacement keeps its predecessor's position in the list.
    if (it != r.declarations.end()) {
        *it = std::move(declaration);
    } else {
        r.declarations.push_back(std::move(declaration));
    }
}

void ServiceRegistry::Unregister(std::string_view typeName) {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.declarations, [&](const ServiceDeclaration& d) { return d.typeName == typeName; });
}

std::optional<ServiceDeclaration> ServiceRegistry::Find(std::string_view typeName) {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    for (const auto& d : r.declarations) {
        // Matches the implementation name only; an interface name finds nothing here.
        if (d.typeName == typeName) return d;
    }
    return std::nullopt;
}

std::vector<ServiceDeclaration> ServiceRegistry::All() {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    return r.declarations;
}

}  // namespace vornix
