/*
 * Routes log messages to outputs through an immutable list of configurations that is replaced as a
 * whole under mutex_. Log takes the current list, lets Test judge each configuration and passes
 * the text to the outputs that accept. AddConfig and RemoveConfig build a new list and recompute
 * default_ with it, so the two change together. Instance attaches the loaders on first use, and
 * their change events come back through OnLoaderChanged as a removal followed by an addition.
 */
#include "framework/core/Logger.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/EngineContext.h"
#include "framework/core/CallerCategories.h"
#include "framework/core/LoggerConfiguratorConfigNode.h"

namespace vornix {

namespace {

// The logger of one engine context: the outputs the run's configuration added live and die with it.
struct LoggerModule {
    Logger logger;
    std::atomic<int> loaders{0};  // 0 none yet, 1 attaching, 2 attached
};

std::mutex& LoaderKindsMutex() {
    static std::mutex m;
    return m;
}

// Hold LoaderKindsMutex while using the returned reference. The list is built on first call, so
// registrations made during static initialization work in any order.
std::vector<Logger::LoaderFactory>& LoaderKinds() {
    static std::vector<Logger::LoaderFactory> kinds;
    return kinds;
}

// Counts dots plus one: "a.b.c" gives 3, "a" gives 1, and an empty name also gives 1.
std::size_t Depth(const std::string& category) {
    return static_cast<std::size_t>(std::count(category.begin(), category.end(), '.')) + 1;
}

}  // namespace

std::string DefaultOutputConfig::OutputProviderType() const {
    return std::string(EngineConsoleOutput::kTypeName);
}

// From here on configurations_ and default_ are never null. builtInConfiguration_ keeps the object
// so that RemoveConfig can put the same one back.
Logger::Logger() : builtIn_(std::make_shared<DefaultOutputConfig>()) {
    auto configuration = std::make_shared<OutputConfiguration>();
    configuration->config = builtIn_;
    configuration->output = std::make_shared<EngineConsoleOutput>();
    configuration->typeFilter = builtIn_->TypeFilter();
    builtInConfiguration_ = configuration;
    configurations_ = std::make_shared<const List>(List{builtInConfiguration_});
    default_ = builtInConfiguration_;
}

Logger::~Logger() {
    // The handlers set in AttachLoaders capture this, so they are dropped before the members go
    // away.
    for (auto& loader : loaders_) loader->LoggerOutputConfigChangedFrom.Clear();
}

Logger& Logger::Instance() {
    auto& module = zumbra::EngineContext::Get().Module<LoggerModule>();
    int none = 0;
    // Just the caller that moves the state from 0 to 1 goes on to attach. One that finds 1 gets
    // the logger without waiting; one that finds 2 also sees what the attaching thread wrote,
    // through the acquire and release pair.
    if (module.loaders.load(std::memory_order_acquire) == 2 || !module.loaders.compare_exchange_strong(none, 1))
        return module.logger;
    // The loaders attach after the logger is reachable: whatever they log meanwhile goes out through
    // the built-in configuration instead of making the logger again.
    {
        std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders;
        loaders.push_back(std::make_unique<LoggerConfiguratorOutputLoader>());
        std::vector<LoaderFactory> kinds;
        {
            std::lock_guard lock(LoaderKindsMutex());
            // A copy, so that the factories below run without the lock and may themselves call
            // RegisterLoader.
            kinds = LoaderKinds();
        }
        for (auto& kind : kinds) {
            if (auto loader = kind()) loaders.push_back(std::move(loader));
        }
        module.logger.AttachLoaders(std::move(loaders));
    }
    module.loaders.store(2, std::memory_order_release);
    return module.logger;
}

bool Logger::IsCreated() {
    return zumbra::EngineContext::Get().FindModule<LoggerModule>() != nullptr;
}

// Instance copies the kinds once per logger, so a factory registered after that copy reaches only
// loggers created later.
void Logger::RegisterLoader(LoaderFactory factory) {
    std::lock_guard lock(LoaderKindsMutex());
    LoaderKinds().push_back(std::move(factory));
}

void Logger::AttachLoaders(std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders) {
    if (loaders.empty()) {
        if (loaders_.empty()) SetAutogenerateCategories(true);
        return;
    }
    for (auto& loader : loaders) {
        loader->LoggerOutputConfigChangedFrom.Subscribe(
            [this](OutputConfigPtr newConfig, OutputConfigPtr oldConfig) {
                OnLoaderChanged(newConfig, oldConfig);
            });
        loaders_.push_back(std::move(loader));
    }
    bool autogenerate = false;
    for (auto& loader : loaders_) {
        if (auto config = loader->Load()) AddConfig(config);
        // Asked after Load, because the node loader answers with the defaults until it has its
        // node.
        autogenerate = autogenerate || loader->AutogenerateCategories();
    }
    SetAutogenerateCategories(autogenerate);
}

// Fixes the config's severity mask, output and category order at this moment; a config that
// changes later must be removed and added again to take effect.
void Logger::AddConfig(OutputConfigPtr config, SourceLocation site) {
    if (!config) return;
    // Warnings wait here until the lock is released: Log takes mutex_ through Snapshot, and one
    // thread cannot lock a std::mutex twice.
    std::vector<std::string> warnings;
    {
        std::lock_guard lock(mutex_);
        const List& current = *configurations_;
        bool alreadyLoaded =
            std::any_of(current.begin(), current.end(),
                        [&](const OutputConfigurationPtr& c) { return c->config == config; });
        if (alreadyLoaded) {
            warnings.push_back("You are trying to load already loaded config.");
        } else {
            auto configuration = std::make_shared<OutputConfiguration>();
            configuration->config = config;
            configuration->typeFilter = config->TypeFilter();

            const std::string type = config->OutputProviderType();
            // Configurations that name the same type share one output object. This covers unknown
            // types too: while the first such config is loaded, a second one takes over its
            // console fallback without another warning.
            for (const auto& c : current) {
                if (c->config->OutputProviderType() == type) {
                    configuration->output = c->output;
                    break;
                }
            }
            if (!configuration->output) configuration->output = LoggerOutputRegistry::Create(type);
            if (!configuration->output) {
                warnings.push_back("Output type '" + type + "' of output config '" +
                                   config->ConfigTypeName() +
                                   "' is unknown; its messages go to the engine console.");
                configuration->output = std::make_shared<EngineConsoleOutput>();
            }

            auto categories = config->Categories();
            // Deeper names come first because Test stops at the first match. The sort is stable,
            // so the first of several equal names survives below: "a", "a.b", "a" ends as "a.b",
            // "a", with "a" reported once.
            std::stable_sort(categories.begin(), categories.end(),
                             [](const CategoryConfig& a, const CategoryConfig& b) {
                                 return Depth(a.category) > Depth(b.category);
                             });
            std::unordered_set<std::string> seen;
            std::vector<std::string> duplicated;
            for (const auto& entry : categories) {
                if (seen.insert(entry.category).second) {
                    configuration->sortedCategories.push_back(entry);
                } else if (std::find(duplicated.begin(), duplicated.end(), entry.category) ==
                           duplicated.end()) {
                    duplicated.push_back(entry.category);
                }
            }
            if (!duplicated.empty()) {
                std::string text =
                    "Output config '" + config->ConfigTypeName() + "' contains duplicate categories:";
                for (const auto& name : duplicated) text += "\n" + name;
                text +=
                    "\nFirst found category will be used and duplicates will be removed. Remove duplicates "
                    "from "
                    "config to get rid of this warning.";
                warnings.push_back(std::move(text));
            }

            List next;
            for (const auto& c : current) {
                if (config->DisableBuiltInOutput() && c == builtInConfiguration_) continue;
                next.push_back(c);
            }
            next.push_back(configuration);
            default_ = FindDefault(next, builtInConfiguration_);
            // current refers into the list replaced here, so nothing may read it afterwards. A Log
            // call under way keeps the old list alive through its own pointer.
            configurations_ = std::make_shared<const List>(std::move(next));
        }
    }
    for (const auto& text : warnings) {
        Log(Severity::Warning, 0, MessageArgs(text), nullptr, site.function_name());
    }
}

void Logger::RemoveConfig(const OutputConfigPtr& config) {
    if (!config) return;
    std::lock_guard lock(mutex_);
    const List& current = *configurations_;
    auto it = std::find_if(current.begin(), current.end(),
                           [&](const OutputConfigurationPtr& c) { return c->config == config; });
    if (it == current.end()) return;
    List next;
    for (const auto& c : current) {
        if (c != *it) next.push_back(c);
    }
    bool builtInPresent = std::find(next.begin(), next.end(), builtInConfiguration_) != next.end();
    bool anyDisables = std::any_of(next.begin(), next.end(), [](const OutputConfigurationPtr& c) {
        return c->config->DisableBuiltInOutput();
    });
    // The built-in configuration returns when the last config that disabled it leaves. If that was
    // the only entry, next is empty here and becomes a list of just the built-in one.
    if (config->DisableBuiltInOutput() && !anyDisables && !builtInPresent) {
        next.insert(next.begin(), builtInConfiguration_);
    }
    default_ = FindDefault(next, builtInConfiguration_);
    configurations_ = std::make_shared<const List>(std::move(next));
}

Logger::OutputConfigurationPtr Logger::FindDefault(const List& list, const OutputConfigurationPtr& builtIn) {
    // List order decides, so of several disabling configurations the one added first is the
    // default until it is removed.
    for (const auto& c : list) {
        if (c->config->DisableBuiltInOutput()) return c;
    }
    return builtIn;
}

std::shared_ptr<const Logger::List> Logger::Snapshot() const {
    std::lock_guard lock(mutex_);
    return configurations_;
}

Logger::OutputConfigurationPtr Logger::DefaultOutputConfiguration() const {
    std::lock_guard lock(mutex_);
    return default_;
}

std::vector<Logger::OutputConfigurationPtr> Logger::OutputConfigurations() const {
    return *Snapshot();
}

// The severity mask can reject at once. After it, a configuration without entries or a message
// without categories is accepted whatever the priority.
bool Logger::Test(const OutputConfiguration* configuration, std::uint32_t priority, Severity severity,
                  std::vector<std::string>& categories, const char* callerFunction, bool& derived) const {
    if (!configuration) return true;
    if (!MaskHas(configuration->typeFilter, severity)) return false;
    if (configuration->sortedCategories.empty()) return true;
    if (categories.empty()) {
        if (!AutogenerateCategories()) return true;
        // derived records that the signature was already tried, so Log parses it at most once per
        // message, even when it yields nothing.
        if (!derived && callerFunction) {
            derived = true;
            for (auto& c : CallerCategories(callerFunction)) categories.push_back(std::move(c));
        }
        if (categories.empty()) return true;
    }
    // Names must match exactly and the first match is final. With "a.b" at minimum 5 ahead of "a"
    // at minimum 0, a message in both with priority 3 is refused, although "a" alone would take
    // it.
    for (const auto& entry : configuration->sortedCategories) {
        if (std::find(categories.begin(), categories.end(), entry.category) != categories.end()) {
            return MaskHas(entry.logTypeFilter, severity) && priority >= entry.minimumPriority;
        }
    }
    return true;
}

bool Logger::CanDisplayLog(const OutputConfiguration* configuration, std::uint32_t priority,
                           Severity severity, std::vector<std::string>& categories,
                           const char* callerFunction) const {
    bool derived = false;
    return Test(configuration, priority, severity, categories, callerFunction, derived);
}

bool Logger::CanDisplayLog(std::uint32_t priority, Severity severity, std::vector<std::string>& categories,
                           const char* callerFunction) const {
    auto configuration = DefaultOutputConfiguration();
    return CanDisplayLog(configuration.get(), priority, severity, categories, callerFunction);
}

// categories is a copy that Test may extend, so names derived for one configuration are there for
// the next. Outputs run without mutex_ held, so a slow one does not block AddConfig.
void Logger::Log(Severity severity, std::uint32_t priority, const MessageArgs& message,
                 const zumbra::SceneObject* context, const char* callerFunction,
                 std::vector<std::string> categories) const {
    auto list = Snapshot();
    bool derived = false;
    for (const auto& configuration : *list) {
        if (!Test(configuration.get(), priority, severity, categories, callerFunction, derived)) continue;
        configuration->output->Log(message.GetMessage(), priority, severity, context);
    }
}

// Either pointer may be null, which makes this a plain add or remove. Between the two calls other
// threads may log through the built-in output, if the old config was the last to disable it.
void Logger::OnLoaderChanged(const OutputConfigPtr& newConfig, const OutputConfigPtr& oldConfig) {
    RemoveConfig(oldConfig);
    AddConfig(newConfig);
    RecomputeAutogenerate();
}

void Logger::RecomputeAutogenerate() {
    bool autogenerate = loaders_.empty();
    for (auto& loader : loaders_) autogenerate = autogenerate || loader->AutogenerateCategories();
    SetAutogenerateCategories(autogenerate);
}

}  // namespace vornix
