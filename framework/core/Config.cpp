/*
 * Holds the shipped and live JSON trees and the typed nodes read from them, all behind one
 * recursive mutex. A lookup returns the living cached node or fills a new one from the live tree
 * and, if the node supports caching, stores it with a refresh function for its type. Replacing a
 * tree swaps the pointer under the lock, then re-reads the living nodes in place and raises events
 * once the lock is released.
 */
#include "framework/core/Config.h"

#include <cxxabi.h>

#include <cstdlib>

#include "framework/core/JsonFields.h"
#include "framework/core/Log.h"

namespace vornix {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    // __cxa_demangle allocates its result with malloc, so it is released with free once name has
    // copied it; a null from a failed call is fine here.
    std::free(demangled);
    return name;
}

Config::Config()
    : shipped_(std::make_shared<const Json>(Json::object())),
      live_(std::make_shared<const Json>(Json::object())) {}

Config::~Config() = default;

PropertyTree Config::tree() const {
    std::lock_guard lock(mutex_);
    return PropertyTree(live_);
}

PropertyTree Config::shippedTree() const {
    std::lock_guard lock(mutex_);
    return PropertyTree(shipped_);
}

std::shared_ptr<ConfigNode> Config::Cached(std::string_view key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) return nullptr;
    return it->second.node.lock();
}

void Config::Store(std::string_view key, std::shared_ptr<ConfigNode> node, RefreshFn refresh) {
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(std::string(key), Entry{}).first;
    it->second.node = node;
    it->second.refresh = refresh;
}

bool Config::Fill(ConfigNode& node, std::string_view key) {
    // Both callers hold mutex_, so no other thread can replace live_ while data points into it.
    const Json* data = PropertyTree(live_).Find(key, true);
    if (!data) {
        Log::InfoFormat("Could not find property tree data under {0}. Defaulting values!", key);
        node.OnDeserialization();
        // An absent key counts as success: the defaults are the result, and nothing half-read
        // needs discarding.
        return true;
    }
    try {
        // Thrown into the catch below, so a value such as 5 or [1] is logged like any failed read;
        // false then makes the caller swap in a fresh node of defaults.
        if (!data->is_object()) {
            throw Json::type_error::create(
                302, "type must be object, but is " + std::string(data->type_name()), data);
        }
        node.Deserialize(*data);
        node.OnDeserialization();
        return true;
    } catch (const std::exception& e) {
        Log::ErrorFormat("Error while deserializing config for key {0}:\n{1}\n{2}\n{3}. Defaulting values",
                         key, TypeName(typeid(e)), e.what(), "(stack trace not available)");
        return false;
    }
}

void Config::LogIncompatible(const std::type_info& wanted, const std::type_info& cached) {
    Log::ErrorFormat(
        "Requested property tree as type '{0}' is incompatible with instance cache (type '{1}'). This error "
        "might "
        "be caused because an incorrect type or property tree key was selected for getting a deserialized "
        "property "
        "tree from Config.",
        TypeName(wanted), TypeName(cached));
}

void Config::SetTrees(const Json& shipped, const Json& live) {
    {
        std::lock_guard lock(mutex_);
        shipped_ = std::make_shared<const Json>(shipped);
        live_ = std::make_shared<const Json>(live);
    }
    // Called outside the block: the recursive mutex would otherwise stay held while RefreshLiving
    // runs its callbacks.
    RefreshLiving();
}

void Config::SetLiveTree(const Json& live) {
    {
        std::lock_guard lock(mutex_);
        live_ = std::make_shared<const Json>(live);
    }
    RefreshLiving();
}

void Config::RefreshLiving() {
    std::vector<std::shared_ptr<ConfigNode>> notify;
    {
        std::lock_guard lock(mutex_);
        for (auto it = cache_.begin(); it != cache_.end();) {
            auto node = it->second.node.lock();
            if (!node) {
                it = cache_.erase(it);
                continue;
            }
            it->second.refresh(*this, *node);
            node->isUpToDateWithConfig = true;
            if (node->WantsExternalUpdates()) notify.push_back(node);
            ++it;
        }
    }
    // Runs unlocked, so listeners do not block readers on other threads; the strong pointers in
    // notify keep these nodes alive meanwhile.
    for (auto& node : notify) {
        node->OnContentExternallyUpdated();
        node->UpdatedExternally.Raise();
    }
    ObjectChanged.Raise();
}

void Config::ResetCache() {
    std::lock_guard lock(mutex_);
    cache_.clear();
    ++generation_;
}

std::uint64_t Config::cacheGeneration() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

}  // namespace vornix
