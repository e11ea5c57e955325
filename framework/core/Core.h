#pragma once
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "framework/core/IService.h"

namespace vornix {

class Config;
class ConfigTools;

// The framework's entry point: the configuration, the services and their life cycle, kept by the
// current engine context (a new context starts a new core). Main thread.
class Core {
public:
    // The configuration in use, and the loader that keeps it and its patch.
    static vornix::Config& Config();
    static vornix::ConfigTools& ConfigTools();

    // Once, when the application has loaded: main-thread id, paths, "Core/config" with its stored patch,
    // then Initialize() when the "servicesFacade" node asks for it. False (logged, nothing initialised)
    // when the shipped configuration is corrupt.
    static bool StartUp(bool preferStreamingAssets = true);

    // Creates the remote-config handler, the configured services and the module services, initialises
    // them after the services they need, and raises InitializationSucceeded or InitializationFailed.
    static void Initialize();
    static void Deinitialize();
    static void ShutDown();
    // Offers the back request to the services, newest first; true when one handled it.
    static bool RequestBack();

    static bool IsInitialized();
    static bool IsInitializing();
    static bool IsDeinitializing();
    static bool IsShuttingDown();

    static zumbra::Event<>& WillInitialize();
    static zumbra::Event<>& InitializationSucceeded();
    static zumbra::Event<>& InitializationFailed();
    static zumbra::Event<>& WillDeinitialize();
    static zumbra::Event<>& Deinitialized();

    // The initialised service of type T (its interface or implementation), or null.
    template <class T>
    static std::shared_ptr<T> GetService() {
        for (const auto& service : InitializedServices()) {
            if (auto typed = std::dynamic_pointer_cast<T>(service)) return typed;
        }
        return nullptr;
    }
    // Initialised services, in the order they finished.
    static std::vector<std::shared_ptr<IService>> InitializedServices();
};

}  // namespace vornix
