/*
 * Keeps consent answers in the settings store, one key per type. Reads pass through a range check,
 * and writes change only the store's value until SaveConsentStatuses flushes it.
 */
#include "privacy/SettingsConsentStatusData.h"

#include "engine/storage/SettingsStore.h"
#include "framework/core/Log.h"

namespace vornix {

std::string SettingsConsentStatusData::Key(ConsentType type) {
    return std::string(kKeyPrefix) + ToString(type);
}

ConsentStatus StoredConsentStatus(int value, std::string_view key) {
    // The range is checked before the cast, so a stored 7 is logged and read as Unknown instead of
    // becoming an enum value without a name.
    if (value >= int(ConsentStatus::Unknown) && value <= int(ConsentStatus::Denied))
        return ConsentStatus(value);
    Log::WarningFormat("[Consent] Stored value {0} of '{1}' is not a consent status; reading it as Unknown.",
                       value, key);
    return ConsentStatus::Unknown;
}

zumbra::Task<void> SettingsConsentStatusData::WaitForInitialization() {
    co_return;
}

ConsentStatus SettingsConsentStatusData::GetConsentStatus(ConsentType type) {
    const std::string key = Key(type);
    auto& store = zumbra::Prefs::Get();
    // A type not answered yet is normal, so it returns here without the warning.
    if (!store.HasKey(key)) return ConsentStatus::Unknown;
    return StoredConsentStatus(store.GetInt(key, 0), key);
}

void SettingsConsentStatusData::SetConsentStatus(ConsentType type, ConsentStatus status) {
    zumbra::Prefs::Get().SetInt(Key(type), int(status));
}

// An answer reaches the disk at once: a kill before the game's next save must not bring the
// popup back.
zumbra::Task<bool> SettingsConsentStatusData::SaveConsentStatuses() {
    co_return zumbra::Prefs::Get().Flush();
}

}  // namespace vornix
