#pragma once
// The path by which native plug-ins call back into the game: a plug-in (on any thread) names a
// scene object, a method and a text argument; the object receives it through
// Behaviour::OnNativeMessage on the main thread at the next frame. Plug-ins that answer a call
// asynchronously post their callback the same way.
#include <cstddef>
#include <functional>
#include <string>

namespace zumbra {

class Engine;

class NativeBridge {
public:
    // Any thread. Delivered, in the order sent, by the next frame of the attached engine.
    static void SendMessage(std::string objectName, std::string method, std::string argument);
    // Any thread. Runs on the main thread with the next delivery.
    static void Post(std::function<void()> callback);

    // Main thread. Makes the engine deliver once per frame (a hidden object of its persistent scene
    // installs the frame hook on its first frame). Calling it again for the same engine does nothing.
    static void Attach(Engine& engine);
    static bool IsAttached(Engine& engine);

    // Main thread: delivers what was queued before this call; what the deliveries queue waits for the
    // next one. A message for an object that does not exist is dropped with a log line.
    static void Deliver(Engine& engine);

    static std::size_t pending();
};

}  // namespace zumbra
