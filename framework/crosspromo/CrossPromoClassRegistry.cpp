/*
 * Maps type names to factories for waterfall sources, impression targets and click targets, and
 * creates objects from them on request. The three maps live in one registry inside the engine
 * context, start with the built-in types and share one mutex. Creation copies the factories out
 * under the lock and runs them after releasing it.
 */
#include "framework/crosspromo/CrossPromoClassRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/core/EngineContext.h"
#include "framework/crosspromo/ImpressionAndClickTargets.h"
#include "framework/crosspromo/QuentaImpressionTarget.h"
#include "framework/crosspromo/QuentaWaterfallSource.h"

namespace vornix {

namespace {

struct Registry {
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, CrossPromoClassRegistry::SourceFactory, std::less<>> sources;
    std::map<std::string, CrossPromoClassRegistry::ImpressionTargetFactory, std::less<>> impressions;
    std::map<std::string, CrossPromoClassRegistry::ClickTargetFactory, std::less<>> clicks;

    Registry() { AddBuiltIns(); }
    // Takes no lock itself: the constructor runs before the registry can be shared, and Reset
    // already holds the mutex, which must not be locked twice.
    void AddBuiltIns() {
        sources[QuentaWaterfallSource::kTypeName] = [] { return std::make_shared<QuentaWaterfallSource>(); };
        impressions[DefaultImpressionTarget::kTypeName] = [] {
            return std::make_shared<DefaultImpressionTarget>();
        };
        impressions[QuentaImpressionTarget::kTypeName] = [] {
            return std::make_shared<QuentaImpressionTarget>();
        };
        clicks[RedirectAndOpenStoreClickTarget::kTypeName] = [] {
            return std::make_shared<RedirectAndOpenStoreClickTarget>();
        };
        clicks[DefaultClickTarget::kTypeName] = [] { return std::make_shared<DefaultClickTarget>(); };
    }
};

Registry& R() {
    return zumbra::EngineContext::Get().Module<Registry>();
}

}  // namespace

void CrossPromoClassRegistry::RegisterWaterfallsSource(std::string typeName, SourceFactory factory) {
    std::lock_guard lock(R().mutex);
    // Assignment replaces an earlier factory of the same name, built-in ones included; the other
    // two Register methods work alike.
    R().sources[std::move(typeName)] = std::move(factory);
}

void CrossPromoClassRegistry::RegisterImpressionTarget(std::string typeName,
                                                       ImpressionTargetFactory factory) {
    std::lock_guard lock(R().mutex);
    R().impressions[std::move(typeName)] = std::move(factory);
}

void CrossPromoClassRegistry::RegisterClickTarget(std::string typeName, ClickTargetFactory factory) {
    std::lock_guard lock(R().mutex);
    R().clicks[std::move(typeName)] = std::move(factory);
}

// The name is removed from each of the three maps where it occurs; an unknown name changes
// nothing.
void CrossPromoClassRegistry::Unregister(std::string_view typeName) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    if (auto it = r.sources.find(typeName); it != r.sources.end()) r.sources.erase(it);
    if (auto it = r.impressions.find(typeName); it != r.impressions.end()) r.impressions.erase(it);
    if (auto it = r.clicks.find(typeName); it != r.clicks.end()) r.clicks.erase(it);
}

void CrossPromoClassRegistry::Reset() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    r.sources.clear();
    r.impressions.clear();
    r.clicks.clear();
    // Refilled under the same lock as the clearing, so other threads never see the registry empty.
    r.AddBuiltIns();
}

std::shared_ptr<IWaterfallsSource> CrossPromoClassRegistry::CreateWaterfallsSource(
    std::string_view typeName) {
    // The copy lets the factory run unlocked, so it may itself use the registry without deadlock,
    // and it stays valid if the name is unregistered meanwhile.
    SourceFactory factory;
    {
        auto& r = R();
        std::lock_guard lock(r.mutex);
        auto it = r.sources.find(typeName);
        if (it == r.sources.end()) return nullptr;
        factory = it->second;
    }
    // An empty factory gives null, just as an unknown name does.
    return factory ? factory() : nullptr;
}

std::vector<std::shared_ptr<IImpressionTarget>> CrossPromoClassRegistry::CreateImpressionTargets() {
    std::vector<ImpressionTargetFactory> factories;
    {
        auto& r = R();
        std::lock_guard lock(r.mutex);
        // std::map iterates in key order, so targets are created in order of type name, not of
        // registration.
        for (auto& [name, f] : r.impressions) factories.push_back(f);
    }
    std::vector<std::shared_ptr<IImpressionTarget>> out;
    // Empty factories and null results are left out, so callers get no null entries and the list
    // may be shorter than the map.
    for (auto& f : factories)
        if (auto t = f ? f() : nullptr) out.push_back(std::move(t));
    return out;
}

// Works as CreateImpressionTargets does; each call runs the factories again and keeps none of the
// results.
std::vector<std::shared_ptr<IClickTarget>> CrossPromoClassRegistry::CreateClickTargets() {
    std::vector<ClickTargetFactory> factories;
    {
        auto& r = R();
        std::lock_guard lock(r.mutex);
        for (auto& [name, f] : r.clicks) factories.push_back(f);
    }
    std::vector<std::shared_ptr<IClickTarget>> out;
    for (auto& f : factories)
        if (auto t = f ? f() : nullptr) out.push_back(std::move(t));
    return out;
}

}  // namespace vornix
