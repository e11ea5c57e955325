/*
 * Gives read-only, path-based access to a parsed JSON object. Lookups go through Find and Resolve,
 * and the callers then check whether the value is an object, a scalar or an array. A subtree is a
 * pointer into the same document plus a share of its root, so taking one copies no JSON.
 * ParseJsonText produces such documents with a limit on nesting.
 */
#include "framework/core/PropertyTree.h"

#include <stdexcept>

#include "framework/core/JsonFields.h"
#include "framework/core/Log.h"

namespace vornix {

namespace {

// Static, so node_ can point at it for any lifetime; trees without data use it and node_ is never
// null.
const Json& EmptyObject() {
    static const Json empty = Json::object();
    return empty;
}

// An exact key wins over a split at the first slash, at every level. For "A/B/C" in {"A": {"B/C":
// 1}}, the full key is absent, "A" is an object, and the remainder "B/C" is then found there as
// one key.
const Json* Resolve(const Json& node, std::string_view path) {
    if (!node.is_object()) return nullptr;
    if (auto it = node.find(path); it != node.end()) return &*it;
    auto slash = path.find('/');
    if (slash == std::string_view::npos) return nullptr;
    auto it = node.find(path.substr(0, slash));
    if (it == node.end() || !it->is_object()) return nullptr;
    return Resolve(*it, path.substr(slash + 1));
}

class DepthExceeded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

PropertyTree::PropertyTree() : node_(&EmptyObject()) {}

PropertyTree::PropertyTree(std::shared_ptr<const Json> root)
    : root_(std::move(root)), node_(root_ ? root_.get() : &EmptyObject()) {}

// A non-null node must lie inside root, since root_ is what keeps it alive.
PropertyTree::PropertyTree(std::shared_ptr<const Json> root, const Json* node)
    : root_(std::move(root)), node_(node ? node : &EmptyObject()) {}

const Json* PropertyTree::Find(std::string_view path, bool warn) const {
    const Json* found = Resolve(*node_, path);
    // Only paths with a slash are reported; a missing plain key stays silent even with warn set.
    if (!found && warn && path.find('/') != std::string_view::npos) {
        Log::WarningFormat("Requested path {0} cannot be resolved in property tree ", path);
    }
    return found;
}

bool PropertyTree::ContainsPropertyTreeKey(std::string_view path) const {
    const Json* j = Find(path);
    return j && j->is_object();
}

// JSON null counts as a scalar, so a key set to null is contained.
bool PropertyTree::ContainsPropertyKey(std::string_view path) const {
    const Json* j = Find(path);
    return j && j->is_primitive();
}

bool PropertyTree::ContainsContainerKey(std::string_view path) const {
    const Json* j = Find(path);
    return j && j->is_array();
}

std::optional<PropertyTree> PropertyTree::GetPropertyTree(std::string_view path) const {
    const Json* j = Find(path, true);
    if (!j || !j->is_object()) return std::nullopt;
    return PropertyTree(root_, j);
}

std::optional<JsonProperty> PropertyTree::GetProperty(std::string_view path) const {
    const Json* j = Find(path, true);
    if (!j || !j->is_primitive()) return std::nullopt;
    JsonProperty p;
    // A string gives its content without quotes or escapes; dump() would add both.
    if (j->is_string()) {
        p.kind = JsonKind::String;
        p.text = j->get<std::string>();
    } else {
        p.kind = j->is_null() ? JsonKind::Null : j->is_boolean() ? JsonKind::Boolean : JsonKind::Number;
        p.text = j->dump();
    }
    return p;
}

namespace {

template <class Pred>
std::vector<std::string> KeysWhere(const Json& node, Pred pred) {
    std::vector<std::string> keys;
    if (!node.is_object()) return keys;
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (pred(it.value())) keys.push_back(it.key());
    }
    return keys;
}

}  // namespace

std::vector<std::string> PropertyTree::PropertyKeys() const {
    return KeysWhere(*node_, [](const Json& j) { return j.is_primitive(); });
}

std::vector<std::string> PropertyTree::PropertyTreeKeys() const {
    return KeysWhere(*node_, [](const Json& j) { return j.is_object(); });
}

std::vector<std::string> PropertyTree::ContainerKeys() const {
    return KeysWhere(*node_, [](const Json& j) { return j.is_array(); });
}

std::string PropertyTree::ToJson(int indent) const {
    // Invalid UTF-8 inside strings is written as the replacement character; the default handler
    // would throw.
    return node_->dump(indent, ' ', false, Json::error_handler_t::replace);
}

Json ParseJsonText(std::string_view text, int maxDepth) {
    Json::parser_callback_t limit = [maxDepth](int depth, Json::parse_event_t event, Json&) {
        // The outermost container has depth 0, so maxDepth 2 accepts {"a": {"b": 1}} and refuses a
        // third level. Throwing matters: returning false would just discard the value and go on
        // parsing.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= maxDepth) {
            throw DepthExceeded("JSON nested deeper than " + std::to_string(maxDepth) + " levels");
        }
        return true;
    };
    return Json::parse(text.begin(), text.end(), limit);
}

}  // namespace vornix
