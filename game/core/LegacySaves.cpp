/*
 * Compares the stored build version with a threshold, deletes the old progress keys when it is
 * lower, then stores the running version.
 */
#include "game/core/LegacySaves.h"

#include "engine/storage/SettingsStore.h"
#include "game/core/StoredKeys.h"
#include "sdk/Helpers.h"

#ifndef ZUMBRA_VERSION
#error "ZUMBRA_VERSION must be defined by the build"
#endif

namespace zumbra::game {

namespace {
constexpr float kFirstCurrentVersion = 0.15f;
}

std::string LegacySaves::ShortenVersion(std::string_view version) {
    // For "1.2.3" the dots are at 1 and 3, so the first three characters, "1.2", are kept.
    std::size_t first = version.find('.');
    if (first == std::string_view::npos) return std::string(version);
    std::size_t second = version.find('.', first + 1);
    if (second == std::string_view::npos) return std::string(version);
    return std::string(version.substr(0, second));
}

float LegacySaves::VersionNumber(std::string_view version) {
    return sdk::Helpers::ParseFloat(ShortenVersion(version)).value_or(0.0f);
}

std::string_view LegacySaves::AppVersion() {
    return ZUMBRA_VERSION;
}

void LegacySaves::HandleLegacySaves() {
    HandleLegacySaves(Prefs::Get(), AppVersion());
}

bool LegacySaves::HandleLegacySaves(SettingsStore& store, std::string_view appVersion) {
    bool cleared = false;
    // A store without a version reads as "0", which is below 0.15, so a new player also takes this
    // branch and gets true.
    if (VersionNumber(store.GetString(keys::kBuildVersion, "0")) < kFirstCurrentVersion) {
        for (std::string_view key : LegacyKeys) store.DeleteKey(key);
        cleared = true;
    }
    // Must follow the comparison, which needs the previous build's version.
    store.SetString(keys::kBuildVersion, ShortenVersion(appVersion));
    return cleared;
}

}  // namespace zumbra::game
