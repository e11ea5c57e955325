#pragma once
#include <functional>

namespace vornix {

// A framework service, created and initialised by Core.
class IService {
public:
    using Done = std::function<void(bool succeeded)>;
    virtual ~IService() = default;
    // Called on the main thread once the services it needs are initialised. Call done exactly once,
    // now or later on the main thread.
    virtual void Initialize(Done done) = 0;
    virtual void Deinitialize() {}
};

// A service that wants the platform's back request (Core::RequestBack).
class IBackRequestHandler {
public:
    virtual ~IBackRequestHandler() = default;
    virtual bool OnBackRequested() = 0;  // true: handled
};

}  // namespace vornix
