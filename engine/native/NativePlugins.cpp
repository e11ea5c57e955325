/*
 * Keeps, per engine context, a map from class name to method name to callable, and runs an entry
 * when given both names. The registry's constructor fills it with the privacy popup's and the web
 * view's calls, so these are found without a separate setup step; RegisterStatic adds to the same
 * map. Access to the map is under the registry's mutex, while the callable itself runs outside it.
 */
#include "engine/native/NativePlugins.h"

#include <fmt/core.h>

#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/core/EngineContext.h"

#include "engine/native/PrivacyPopupPlugin.h"
#include "engine/native/WebViewPlugin.h"

namespace zumbra {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::map<std::string, NativePlugins::StaticMethod, std::less<>>, std::less<>>
        classes;
    Registry() {
        // The stand-ins this program ships; they are part of the "device".
        for (auto& [method, call] : PrivacyPopupPlugin::StaticCalls())
            classes[std::string(PrivacyPopupPlugin::kClassName)][method] = std::move(call);
        for (auto& c : WebViewPlugin::StaticCalls()) classes[c.className][c.method] = std::move(c.call);
    }
};

// The classes of one engine context: the shipped stand-ins, and what the run registered.
Registry& Get() {
    return EngineContext::Get().Module<Registry>();
}

}  // namespace

void NativePlugins::RegisterStatic(std::string className, std::string method, StaticMethod call) {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    r.classes[std::move(className)][std::move(method)] = std::move(call);
}

void NativePlugins::UnregisterClass(std::string_view className) {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    // Found by view and erased by iterator, so no std::string key is built. An unknown class
    // changes nothing.
    if (auto it = r.classes.find(className); it != r.classes.end()) r.classes.erase(it);
}

bool NativePlugins::HasStatic(std::string_view className, std::string_view method) {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    auto c = r.classes.find(className);
    return c != r.classes.end() && c->second.find(method) != c->second.end();
}

bool NativePlugins::CallStatic(std::string_view className, std::string_view method,
                               const NativeArguments& arguments) {
    // A copy, so the callable stays alive even if the call unregisters its own class.
    StaticMethod call;
    {
        auto& r = Get();
        std::lock_guard lock(r.mutex);
        auto c = r.classes.find(className);
        if (c == r.classes.end()) {
            fmt::print(stderr, "native class {} not found\n", className);
            return false;
        }
        auto m = c->second.find(method);
        if (m == c->second.end()) {
            fmt::print(stderr, "native method {}.{} not found\n", className, method);
            return false;
        }
        call = m->second;  // called unlocked: a call may register or call others
    }
    try {
        // An entry registered with an empty function throws std::bad_function_call here, which
        // ends as a failed call like any other std::exception.
        call(arguments);
    } catch (const std::exception& e) {
        fmt::print(stderr, "native call {}.{} failed: {}\n", className, method, e.what());
        return false;
    }
    return true;
}

// The count is checked first, and a wrong count leaves texts untouched. With a wrong type, texts
// keeps what came before it: if the third of eight arguments is an int, the error reads "argument
// 3 is not a text" and texts holds two entries.
bool NativeTexts(const NativeArguments& arguments, std::size_t count, std::vector<std::string>& texts,
                 std::string& error) {
    if (arguments.size() != count) {
        error = fmt::format("expected {} arguments, got {}", count, arguments.size());
        return false;
    }
    texts.clear();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto* text = std::get_if<std::string>(&arguments[i]);
        if (!text) {
            error = fmt::format("argument {} is not a text", i + 1);
            return false;
        }
        texts.push_back(*text);
    }
    return true;
}

}  // namespace zumbra
