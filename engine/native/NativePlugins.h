#pragma once
// Static calls into native plug-in classes by class name, as the game calls the publisher's
// plug-ins on the phone. Each stand-in registers the calls it answers. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zumbra {

// An object handed to a native call that the plug-in calls back by method name, as the phone's
// plug-ins call an object implementing one of their listener interfaces.
class NativeObject {
public:
    virtual ~NativeObject() = default;
    virtual std::string_view InterfaceName() const = 0;
    virtual void Call(std::string_view method, const std::vector<std::string>& arguments) = 0;
};

using NativeArgument = std::variant<bool, int, double, std::string, std::shared_ptr<NativeObject>>;
using NativeArguments = std::vector<NativeArgument>;

class NativePlugins {
public:
    using StaticMethod = std::function<void(const NativeArguments& arguments)>;

    // A later registration of the same class and method replaces the earlier one.
    static void RegisterStatic(std::string className, std::string method, StaticMethod call);
    static void UnregisterClass(std::string_view className);
    static bool HasStatic(std::string_view className, std::string_view method);

    // False, with a log line, when the class or method is unknown or the call fails (as a failing
    // native call it is not reported to the caller otherwise).
    static bool CallStatic(std::string_view className, std::string_view method,
                           const NativeArguments& arguments = {});
};

// Argument checks for the stand-ins: the text of every argument, or a description of the mismatch.
bool NativeTexts(const NativeArguments& arguments, std::size_t count, std::vector<std::string>& texts,
                 std::string& error);

}  // namespace zumbra
