#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "framework/core/Severity.h"

namespace vornix {

// One category's filter. Categories are dotted names (namespace.Type.Function and its prefixes).
struct CategoryConfig {
    std::string category;
    std::int32_t logTypeFilter = kEverySeverity;
    std::uint32_t minimumPriority = 0;
    bool readOnlyCategory = false;  // a hint for editing tools

    bool operator==(const CategoryConfig&) const = default;
};

// What one output writes. Implementations are immutable once handed to the logger (it reads them
// from any thread); a changed configuration is a new object.
class ILoggerOutputConfig {
public:
    virtual ~ILoggerOutputConfig() = default;
    virtual std::vector<CategoryConfig> Categories() const = 0;
    virtual std::int32_t TypeFilter() const = 0;
    virtual std::string OutputProviderType() const = 0;  // an output type's full name
    virtual bool DisableBuiltInOutput() const = 0;
    // Names the configuration in warnings.
    virtual std::string ConfigTypeName() const = 0;
};

// The logger's built-in configuration: everything to the engine console.
class DefaultOutputConfig final : public ILoggerOutputConfig {
public:
    std::vector<CategoryConfig> Categories() const override { return {}; }
    std::int32_t TypeFilter() const override { return kEverySeverity; }
    std::string OutputProviderType() const override;
    bool DisableBuiltInOutput() const override { return false; }
    std::string ConfigTypeName() const override { return "vornix.DefaultOutputConfig"; }
};

// A configuration made of plain values, for code that builds one itself.
class OutputConfig final : public ILoggerOutputConfig {
public:
    std::vector<CategoryConfig> categories;
    std::int32_t typeFilter = kEverySeverity;
    std::string outputProviderType;
    bool disableBuiltInOutput = false;
    std::string typeName = "vornix.OutputConfig";

    std::vector<CategoryConfig> Categories() const override { return categories; }
    std::int32_t TypeFilter() const override { return typeFilter; }
    std::string OutputProviderType() const override { return outputProviderType; }
    bool DisableBuiltInOutput() const override { return disableBuiltInOutput; }
    std::string ConfigTypeName() const override { return typeName; }
};

using OutputConfigPtr = std::shared_ptr<const ILoggerOutputConfig>;

// Supplies a configuration and tells when it changes. Main thread.
class ILoggerOutputConfigLoader {
public:
    virtual ~ILoggerOutputConfigLoader() = default;
    virtual OutputConfigPtr Load() = 0;  // null when there is none
    virtual bool AutogenerateCategories() const = 0;
    // (new configuration, old configuration)
    zumbra::Event<OutputConfigPtr, OutputConfigPtr> LoggerOutputConfigChangedFrom;
};

}  // namespace vornix
