/*
 * Maps class names to factories in three lists, one per kind of class, all guarded by one mutex.
 * Registering and finding take the lock and go through the shared Put and Lookup templates.
 * Finders hand out copies of the factories, so callers create the object after the lock is
 * released and a factory may itself use the registry.
 */
#include "privacy/ConsentClassRegistry.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "privacy/AdvertisingIdentifierConsentView.h"
#include "privacy/DataServiceConsentStatusData.h"
#include "privacy/PlatformAdvertisingIdentifierStatusData.h"
#include "privacy/PrivacyPolicyView.h"
#include "privacy/SettingsConsentStatusData.h"

namespace vornix {

namespace {

// A vector keeps the order of registration, which FirstAdvertisingIdentifierStatusData depends on;
// a sorted map would lose it.
template <class F>
using Entries = std::vector<std::pair<std::string, F>>;

struct Registry {
    std::mutex mutex;
    Entries<ConsentClassRegistry::ViewFactory> views;
    Entries<ConsentClassRegistry::StatusDataFactory> stores;
    Entries<ConsentClassRegistry::AdvertisingIdentifierStatusDataFactory> advertising;

    Registry() { Shipped(); }

    // Assigns whole lists, so everything registered before is dropped. It takes no lock itself:
    // Reset holds the mutex, and the constructor runs before anyone else can reach the object.
    void Shipped() {
        views = {
            {std::string(PrivacyPolicyView::kTypeName), [] { return std::make_shared<PrivacyPolicyView>(); }},
            {std::string(AdvertisingIdentifierConsentView::kTypeName),
             [] { return std::make_shared<AdvertisingIdentifierConsentView>(); }}};
        stores = {{std::string(SettingsConsentStatusData::kTypeName),
                   [] { return std::make_shared<SettingsConsentStatusData>(); }},
                  {std::string(DataServiceConsentStatusData::kTypeName),
                   [] { return std::make_shared<DataServiceConsentStatusData>(); }}};
        advertising = {{std::string(PlatformAdvertisingIdentifierStatusData::kTypeName),
                        [] { return std::make_shared<PlatformAdvertisingIdentifierStatusData>(); }}};
    }
};

// Built on first use, and the language makes that thread-safe, so registrations during static
// initialisation find the shipped entries already in place.
Registry& Get() {
    static Registry registry;
    return registry;
}

// Replacing a known name keeps its place in the list, so a replaced first entry is still the
// first. The caller holds the mutex.
template <class F>
void Put(Entries<F>& entries, std::string name, F factory) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == name; });
    if (it != entries.end()) {
        it->second = std::move(factory);
    } else {
        entries.emplace_back(std::move(name), std::move(factory));
    }
}

// Returns a copy, since a reference could dangle once another thread changes the list.
template <class F>
std::optional<F> Lookup(const Entries<F>& entries, std::string_view name) {
    for (const auto& e : entries) {
        if (e.first == name) return e.second;
    }
    return std::nullopt;
}

}  // namespace

void ConsentClassRegistry::RegisterView(std::string typeName, ViewFactory factory) {
    std::lock_guard lock(Get().mutex);
    Put(Get().views, std::move(typeName), std::move(factory));
}

void ConsentClassRegistry::RegisterStatusData(std::string typeName, StatusDataFactory factory) {
    std::lock_guard lock(Get().mutex);
    Put(Get().stores, std::move(typeName), std::move(factory));
}

void ConsentClassRegistry::RegisterAdvertisingIdentifierStatusData(
    std::string typeName, AdvertisingIdentifierStatusDataFactory factory) {
    std::lock_guard lock(Get().mutex);
    Put(Get().advertising, std::move(typeName), std::move(factory));
}

// Removes the name from all three lists, shipped classes included; an unknown name changes
// nothing.
void ConsentClassRegistry::Unregister(std::string_view typeName) {
    auto& r = Get();
    std::lock_guard lock(r.mutex);
    auto named = [&](const auto& e) { return e.first == typeName; };
    std::erase_if(r.views, named);
    std::erase_if(r.stores, named);
    std::erase_if(r.advertising, named);
}

void ConsentClassRegistry::Reset() {
    std::lock_guard lock(Get().mutex);
    Get().Shipped();
}

std::optional<ConsentClassRegistry::ViewFactory> ConsentClassRegistry::FindView(std::string_view typeName) {
    std::lock_guard lock(Get().mutex);
    return Lookup(Get().views, typeName);
}

std::optional<ConsentClassRegistry::StatusDataFactory> ConsentClassRegistry::FindStatusData(
    std::string_view typeName) {
    std::lock_guard lock(Get().mutex);
    return Lookup(Get().stores, typeName);
}

// Gives the name and factory at the front, or nothing when the list is empty. The shipped entry
// stands first, so one added under another name is returned only after the shipped one is
// unregistered.
std::optional<std::pair<std::string, ConsentClassRegistry::AdvertisingIdentifierStatusDataFactory>>
ConsentClassRegistry::FirstAdvertisingIdentifierStatusData() {
    std::lock_guard lock(Get().mutex);
    if (Get().advertising.empty()) return std::nullopt;
    return Get().advertising.front();
}

}  // namespace vornix
