#pragma once
#include <exception>
#include <functional>
#include <string_view>
#include <type_traits>

#include "framework/core/ConfigNode.h"

namespace vornix {

// The "diagnostics" configuration node.
class DiagnosticsConfigNode : public ConfigNode {
public:
    static constexpr std::string_view kKey = "diagnostics";
    // Off by default: a shipped game logs framework misuse and carries on.
    bool throwExceptions = false;

    void Deserialize(const nlohmann::ordered_json& data) override;
    bool WantsExternalUpdates() const override { return true; }
};

// The framework's switchable error raiser. With "diagnostics".throwExceptions on, Throw raises the
// error; otherwise it tells the WouldThrow listeners, writes "Exception has not been thrown! " and the
// error's text to the engine's error log, and returns so the caller can go on.
class Exceptions {
public:
    using Listener = std::function<void(const std::exception& error)>;

    template <class E>
    static void Throw(const E& error) {
        static_assert(std::is_base_of_v<std::exception, E>, "errors derive from std::exception");
        if (ThrowExceptions()) throw error;
        Report(error);
    }

    static bool ThrowExceptions();
    // Listeners may be called from any thread.
    static int SubscribeWouldThrow(Listener listener);
    static void UnsubscribeWouldThrow(int token);

private:
    static void Report(const std::exception& error);
};

}  // namespace vornix
