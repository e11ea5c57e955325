#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/Severity.h"

namespace zumbra {
class SceneObject;
}

namespace vornix {

// A sink of log messages. Sinks may be called from any thread at once.
class ILoggerOutput {
public:
    virtual ~ILoggerOutput() = default;
    // context: the scene object the message is about, or null.
    virtual void Log(std::string_view message, std::uint32_t priority, Severity severity,
                     const zumbra::SceneObject* context) = 0;
    void Log(std::string_view message, std::uint32_t priority, Severity severity) {
        Log(message, priority, severity, nullptr);
    }
};

// The engine's console: info, warning and error logs (standard error, one line each, a message about a
// scene object names it). Other severities write nothing.
class EngineConsoleOutput : public ILoggerOutput {
public:
    static constexpr std::string_view kTypeName = "vornix.EngineConsoleOutput";
    // The name the type had before it moved into the framework's namespace; old configurations still
    // hold it.
    static constexpr std::string_view kFormerTypeName = "EngineConsoleOutput";

    using Writer =
        std::function<void(Severity, std::string_view message, const zumbra::SceneObject* context)>;

    void Log(std::string_view message, std::uint32_t priority, Severity severity,
             const zumbra::SceneObject* context) override;
    using ILoggerOutput::Log;

    // The engine console itself, shared by every instance (also the target of Exceptions' fallback).
    static void Write(Severity severity, std::string_view message,
                      const zumbra::SceneObject* context = nullptr);
    // Redirects the console (tests, or an engine that shows it on screen); an empty writer restores stderr.
    static void SetWriter(Writer writer);
};

// One line per info, warning or error message on the process's standard output.
class ConsoleOutput : public ILoggerOutput {
public:
    static constexpr std::string_view kTypeName = "vornix.ConsoleOutput";

    void Log(std::string_view message, std::uint32_t priority, Severity severity,
             const zumbra::SceneObject* context) override;
    using ILoggerOutput::Log;
};

// Output types by full name, as configurations name them.
class LoggerOutputRegistry {
public:
    using Factory = std::function<std::shared_ptr<ILoggerOutput>()>;
    static void Register(std::string typeName, Factory factory);
    static std::shared_ptr<ILoggerOutput> Create(std::string_view typeName);  // null when unknown
    static bool Contains(std::string_view typeName);
};

}  // namespace vornix
