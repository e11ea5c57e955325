#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "framework/core/ConfigNode.h"
#include "framework/core/PropertyTree.h"

namespace vornix {

// The parsed framework configuration and its typed nodes. The cache holds nodes weakly: a node lives
// as long as someone holds it, and while it lives a patch refreshes it in place.
// Node reads may come from any thread; patches are applied on the main thread.
class Config {
public:
    Config();
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // The configuration in use: the shipped tree with the stored patch applied.
    PropertyTree tree() const;
    // The tree as shipped, without any patch.
    PropertyTree shippedTree() const;

    // The typed node for key: the cached one while it lives, else a new one read from the tree
    // (defaults for what the tree leaves out, all defaults when the key is absent or unreadable).
    template <class T>
    std::shared_ptr<T> GetDeserializedPropertyTree(std::string_view key) {
        static_assert(std::is_base_of_v<ConfigNode, T>, "typed nodes derive from ConfigNode");
        static_assert(!std::is_abstract_v<T> && std::is_default_constructible_v<T>,
                      "a node type is a concrete class");
        std::lock_guard lock(mutex_);
        if (auto cached = Cached(key)) {
            if (auto typed = std::dynamic_pointer_cast<T>(cached)) return typed;
            const ConfigNode& held = *cached;
            LogIncompatible(typeid(T), typeid(held));
        }
        auto node = std::make_shared<T>();
        node->key_ = std::string(key);
        if (!Fill(*node, key)) {
            node = std::make_shared<T>();
            node->key_ = std::string(key);
        }
        if (node->SupportsCache()) Store(key, node, &Refresh<T>);
        return node;
    }

    // Replaces both trees (a fresh load) or only the live one (a patch); living nodes are re-read.
    void SetTrees(const nlohmann::ordered_json& shipped, const nlohmann::ordered_json& live);
    void SetLiveTree(const nlohmann::ordered_json& live);

    // Forgets every cached node (holders keep theirs, which are no longer refreshed).
    void ResetCache();
    // Changes whenever the cache is reset, so holders know to ask again.
    std::uint64_t cacheGeneration() const;

    // Raised on the thread that changed the tree, after living nodes were refreshed.
    zumbra::Event<> ObjectChanged;

private:
    using RefreshFn = void (*)(Config&, ConfigNode&);
    struct Entry {
        std::weak_ptr<ConfigNode> node;
        RefreshFn refresh = nullptr;
    };

    template <class T>
    static void Refresh(Config& config, ConfigNode& node) {
        T fresh;
        fresh.key_ = node.Key();
        if (!config.Fill(fresh, node.Key())) fresh = T{};
        static_cast<T&>(node) = fresh;
    }

    std::shared_ptr<ConfigNode> Cached(std::string_view key);
    void Store(std::string_view key, std::shared_ptr<ConfigNode> node, RefreshFn refresh);
    bool Fill(ConfigNode& node, std::string_view key);  // false when deserialisation failed (logged)
    void LogIncompatible(const std::type_info& wanted, const std::type_info& cached);
    void RefreshLiving();

    mutable std::recursive_mutex mutex_;
    std::shared_ptr<const nlohmann::ordered_json> shipped_;
    std::shared_ptr<const nlohmann::ordered_json> live_;
    std::map<std::string, Entry, std::less<>> cache_;
    std::uint64_t generation_ = 0;
};

// Readable name of a type for messages ("vornix::ConsentConfigNode").
std::string TypeName(const std::type_info& type);

}  // namespace vornix
