#pragma once
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornix {

enum class JsonKind { Null, Boolean, Number, String };

// A scalar of the tree: its text (a string's content, or the JSON literal) and its kind.
struct JsonProperty {
    std::string text;
    JsonKind kind = JsonKind::Null;
};

// A parsed JSON object (an immutable snapshot). Keys are compared exactly; dots are part of keys
// ("CrossPromo.Quenta" is one key). A path "A/B" that is not itself a key resolves through nested objects.
class PropertyTree {
public:
    PropertyTree();  // an empty object
    explicit PropertyTree(std::shared_ptr<const nlohmann::ordered_json> root);
    PropertyTree(std::shared_ptr<const nlohmann::ordered_json> root, const nlohmann::ordered_json* node);

    bool ContainsPropertyTreeKey(std::string_view path) const;  // a nested object
    bool ContainsPropertyKey(std::string_view path) const;      // a scalar
    bool ContainsContainerKey(std::string_view path) const;     // an array
    // Nothing (and a warning) when the path cannot be resolved.
    std::optional<PropertyTree> GetPropertyTree(std::string_view path) const;
    std::optional<JsonProperty> GetProperty(std::string_view path) const;
    std::vector<std::string> PropertyKeys() const;
    std::vector<std::string> PropertyTreeKeys() const;
    std::vector<std::string> ContainerKeys() const;
    bool HasSequentialLayout() const { return true; }  // keys keep their order in the text

    std::string ToJson(int indent = -1) const;
    const nlohmann::ordered_json& json() const { return *node_; }
    // The value under path, or null; warn: log when a path with "/" cannot be resolved.
    const nlohmann::ordered_json* Find(std::string_view path, bool warn = false) const;

private:
    std::shared_ptr<const nlohmann::ordered_json> root_;
    const nlohmann::ordered_json* node_;
};

// Parses a JSON text, refusing nesting deeper than maxDepth (deep input would exhaust the stack
// in recursive tree walks). Throws std::exception subclasses on any error.
nlohmann::ordered_json ParseJsonText(std::string_view text, int maxDepth = 64);

}  // namespace vornix
