#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/IService.h"

namespace vornix {

// What the program knows of one service type: its names, what it needs and how to make one.
// Services are created by these names from the "servicesFacade" node, never by loading code.
struct ServiceDeclaration {
    std::string typeName;             // the implementation's full name, e.g. "vornix.ConsentService"
    std::string identifyingTypeName;  // the interface it is found under, e.g. "vornix.IConsentService"
    // Services (by either name) that must be initialised before this one; without them it fails.
    std::vector<std::string> requiredServices;
    // Services initialised before this one when they are present.
    std::vector<std::string> initializeAfterServices;
    // A failure of this service fails the whole core start (unless its name is listed in the
    // "servicesFacade" node's ignoredInitializationFailureTypes).
    bool failCoreInitializationOnServiceInitializationFail = false;
    // Module services have no slot in the configuration: Core creates one at every start.
    bool createAutomatically = false;
    std::function<std::shared_ptr<IService>()> factory;

    bool Answers(std::string_view name) const { return name == typeName || name == identifyingTypeName; }
};

// The service types the program contains, kept by the current engine context. Register them before
// Core starts (the app does this for each layer as its context starts); a registration under a known
// type name replaces it.
class ServiceRegistry {
public:
    static void Register(ServiceDeclaration declaration);
    template <class Impl>
    static void Register(ServiceDeclaration declaration) {
        if (!declaration.factory) declaration.factory = [] { return std::make_shared<Impl>(); };
        Register(std::move(declaration));
    }
    static void Unregister(std::string_view typeName);
    static std::optional<ServiceDeclaration> Find(std::string_view typeName);
    static std::vector<ServiceDeclaration> All();
};

}  // namespace vornix
