/*
 * Writes log messages to the engine console or to standard output, and makes outputs from type
 * names. EngineConsoleOutput forwards to the static Write, which prefers an installed writer over
 * standard error. The registry starts with the two output types defined here, and Register adds or
 * replaces entries. The writer and the registry have separate mutexes, each released before the
 * writer or factory is called.
 */
#include "framework/core/LoggerOutput.h"

#include <fmt/core.h>

#include <cstdio>
#include <map>

#include "engine/core/SceneObject.h"

namespace vornix {

const char* SeverityName(Severity severity) {
    switch (severity) {
        case Severity::None:
            return "None";
        case Severity::Info:
            return "Info";
        case Severity::Warning:
            return "Warning";
        case Severity::Error:
            return "Error";
        case Severity::All:
            return "All";
    }
    return "Unknown";
}

namespace {

std::mutex& ConsoleMutex() {
    static std::mutex m;
    return m;
}

EngineConsoleOutput::Writer& ConsoleWriter() {
    static EngineConsoleOutput::Writer writer;
    return writer;
}

struct OutputTypes {
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, LoggerOutputRegistry::Factory, std::less<>> factories{
        {std::string(EngineConsoleOutput::kTypeName), [] { return std::make_shared<EngineConsoleOutput>(); }},
        {std::string(ConsoleOutput::kTypeName), [] { return std::make_shared<ConsoleOutput>(); }},
    };
};

OutputTypes& Types() {
    static OutputTypes types;
    return types;
}

}  // namespace

void EngineConsoleOutput::Write(Severity severity, std::string_view message,
                                const zumbra::SceneObject* context) {
    const char* label = nullptr;
    switch (severity) {
        case Severity::Info:
            label = "info";
            break;
        case Severity::Warning:
            label = "warning";
            break;
        case Severity::Error:
            label = "error";
            break;
        // None, All and mixed values stop here, before an installed writer is consulted.
        default:
            return;
    }
    EngineConsoleOutput::Writer writer;
    {
        std::lock_guard lock(ConsoleMutex());
        // Copied so that the call happens without the lock: a writer may log or call SetWriter
        // itself. In return, an old writer can still be running after SetWriter returns, and
        // several threads may be in it at once.
        writer = ConsoleWriter();
    }
    if (writer) {
        writer(severity, message, context);
        return;
    }
    // One call per line, so lines from several threads do not interleave.
    if (context) {
        fmt::print(stderr, "[{}] {} (object '{}')\n", label, message, context->name());
    } else {
        fmt::print(stderr, "[{}] {}\n", label, message);
    }
    std::fflush(stderr);
}

void EngineConsoleOutput::SetWriter(Writer writer) {
    std::lock_guard lock(ConsoleMutex());
    ConsoleWriter() = std::move(writer);
}

void EngineConsoleOutput::Log(std::string_view message, std::uint32_t, Severity severity,
                              const zumbra::SceneObject* context) {
    Write(severity, message, context);
}

void ConsoleOutput::Log(std::string_view message, std::uint32_t, Severity severity,
                        const zumbra::SceneObject*) {
    if (severity != Severity::Info && severity != Severity::Warning && severity != Severity::Error) return;
    // Shared by all instances, because a line takes two writes and another thread's text could
    // fall between them.
    static std::mutex stdoutMutex;
    std::lock_guard lock(stdoutMutex);
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A name already present gets the new factory, which affects later Create calls but no output made
// before.
void LoggerOutputRegistry::Register(std::string typeName, Factory factory) {
    auto& types = Types();
    std::lock_guard lock(types.mutex);
    types.factories[std::move(typeName)] = std::move(factory);
}

std::shared_ptr<ILoggerOutput> LoggerOutputRegistry::Create(std::string_view typeName) {
    Factory factory;
    {
        auto& types = Types();
        std::lock_guard lock(types.mutex);
        auto it = types.factories.find(typeName);
        if (it == types.factories.end()) return nullptr;
        factory = it->second;
    }
    // Runs unlocked, so a factory may use the registry itself. AddConfig treats a null result like
    // an unknown type.
    return factory();
}

bool LoggerOutputRegistry::Contains(std::string_view typeName) {
    auto& types = Types();
    std::lock_guard lock(types.mutex);
    return types.factories.find(typeName) != types.factories.end();
}

}  // namespace vornix
