#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "framework/core/SourceLocation.h"

#include "framework/core/LoggerOutput.h"
#include "framework/core/LoggerOutputConfig.h"
#include "framework/core/MessageArgs.h"
#include "framework/core/Severity.h"

namespace zumbra {
class SceneObject;
}

namespace vornix {

// Sends each message to every output whose configuration accepts it (by severity, category and
// priority). Safe to use from any thread: configurations are swapped as whole snapshots.
class Logger {
public:
    struct OutputConfiguration {
        OutputConfigPtr config;
        std::shared_ptr<ILoggerOutput> output;
        std::vector<CategoryConfig> sortedCategories;  // deepest first, no duplicate names
        std::int32_t typeFilter = kEverySeverity;
    };
    using OutputConfigurationPtr = std::shared_ptr<const OutputConfiguration>;
    using LoaderFactory = std::function<std::unique_ptr<ILoggerOutputConfigLoader>()>;

    // Starts with the built-in configuration only.
    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The current engine context's logger: created on first use with one loader of every registered
    // kind, destroyed with the context.
    static Logger& Instance();
    static bool IsCreated();
    // Loader kinds the program contains besides the built-in "logger" node loader. Register before first use.
    static void RegisterLoader(LoaderFactory factory);

    // Subscribes to each loader and adds what it loads; AutogenerateCategories becomes the OR of theirs
    // (true when there are none).
    void AttachLoaders(std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders);

    // site: who asked, for the categories of the logger's own warnings.
    void AddConfig(OutputConfigPtr config, SourceLocation site = SourceLocation::current());
    void RemoveConfig(const OutputConfigPtr& config);

    // The display test. categories: the message's own; derived caller categories are appended when
    // they are needed (callerFunction is a compiler function signature, or null).
    bool CanDisplayLog(const OutputConfiguration* configuration, std::uint32_t priority, Severity severity,
                       std::vector<std::string>& categories, const char* callerFunction = nullptr) const;
    bool CanDisplayLog(std::uint32_t priority, Severity severity, std::vector<std::string>& categories,
                       const char* callerFunction = nullptr) const;

    void Log(Severity severity, std::uint32_t priority, const MessageArgs& message,
             const zumbra::SceneObject* context, const char* callerFunction,
             std::vector<std::string> categories = {}) const;

    bool AutogenerateCategories() const { return autogenerate_.load(std::memory_order_relaxed); }
    void SetAutogenerateCategories(bool on) { autogenerate_.store(on, std::memory_order_relaxed); }

    OutputConfigurationPtr DefaultOutputConfiguration() const;
    std::vector<OutputConfigurationPtr> OutputConfigurations() const;
    OutputConfigPtr BuiltInOutputConfiguration() const { return builtIn_; }

private:
    using List = std::vector<OutputConfigurationPtr>;

    std::shared_ptr<const List> Snapshot() const;
    bool Test(const OutputConfiguration* configuration, std::uint32_t priority, Severity severity,
              std::vector<std::string>& categories, const char* callerFunction, bool& derived) const;
    void OnLoaderChanged(const OutputConfigPtr& newConfig, const OutputConfigPtr& oldConfig);
    void RecomputeAutogenerate();
    static OutputConfigurationPtr FindDefault(const List& list, const OutputConfigurationPtr& builtIn);

    mutable std::mutex mutex_;
    std::shared_ptr<const List> configurations_;
    OutputConfigurationPtr default_;
    OutputConfigPtr builtIn_;
    OutputConfigurationPtr builtInConfiguration_;
    std::atomic<bool> autogenerate_{true};
    std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders_;
};

}  // namespace vornix
