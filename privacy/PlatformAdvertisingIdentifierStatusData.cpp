/*
 * Derives the AdvertisingIdentifier status from the platform's tracking flag and caches it in
 * Prefs. Construction starts a request; its answer updates the cache and raises an event if the
 * status differs. Reads come from the cache and start a request only when it holds no known
 * status. A shared life object ties callbacks and the delayed event to this object's lifetime.
 */
#include "privacy/PlatformAdvertisingIdentifierStatusData.h"

#include "engine/native/AdvertisingIdentifierQuery.h"
#include "engine/storage/SettingsStore.h"
#include "framework/core/Log.h"
#include "privacy/SettingsConsentStatusData.h"

namespace vornix {

namespace {

const std::string& CacheKey() {
    static const std::string key = SettingsConsentStatusData::Key(ConsentType::AdvertisingIdentifier);
    return key;
}

}  // namespace

PlatformAdvertisingIdentifierStatusData::PlatformAdvertisingIdentifierStatusData() {
    RequestStatus();
}

PlatformAdvertisingIdentifierStatusData::~PlatformAdvertisingIdentifierStatusData() {
    life_->alive = false;
}

bool PlatformAdvertisingIdentifierStatusData::Cached(ConsentStatus& status) const {
    auto& store = zumbra::Prefs::Get();
    if (!store.HasKey(CacheKey())) return false;
    status = StoredConsentStatus(store.GetInt(CacheKey(), 0), CacheKey());
    // A stored Unknown counts as no cached value, so callers either get Granted or Denied or are
    // told there is none.
    return status != ConsentStatus::Unknown;
}

void PlatformAdvertisingIdentifierStatusData::Cache(ConsentStatus status) {
    zumbra::Prefs::Get().SetInt(CacheKey(), int(status));
}

void PlatformAdvertisingIdentifierStatusData::RequestStatus() {
    if (requestRunning()) return;  // one request at a time
    auto request = std::make_shared<Request>();
    request_ = request;
    std::weak_ptr<zumbra::Life> life = life_;
    const bool asked = zumbra::AdvertisingIdentifierQuery::RequestAdvertisingIdentifierAsync(
        [this, life, request](const std::string&, bool trackingEnabled, const std::string&) {
            auto alive = life.lock();
            // The callback may arrive after destruction, so the life flag is tested before this is
            // touched. Locking alone isn't enough, as another holder could keep the life object in
            // existence.
            if (!alive || !alive->alive || request->answered) return;  // the first answer only
            request->answered = true;
            OnAnswer(trackingEnabled);
            // Set after OnAnswer so that whoever waits on done finds the new status already
            // cached.
            request->done = true;
        });
    // The request could not be started, so Denied is cached and the request is marked done here;
    // otherwise WaitForInitialization would wait forever.
    if (!asked) {
        OnUnavailable();
        request->done = true;
    }
}

void PlatformAdvertisingIdentifierStatusData::OnUnavailable() {
    ConsentStatus old = ConsentStatus::Unknown;
    const bool had = Cached(old);
    Cache(ConsentStatus::Denied);
    if (!had || old != ConsentStatus::Denied) ConsentStatusChanged.Raise(ConsentStatus::Denied);
}

void PlatformAdvertisingIdentifierStatusData::OnAnswer(bool trackingEnabled) {
    const ConsentStatus status = trackingEnabled ? ConsentStatus::Granted : ConsentStatus::Denied;
    ConsentStatus old = ConsentStatus::Unknown;
    const bool had = Cached(old);
    // Granted cached and tracking still enabled ends here without an event. With nothing cached,
    // the first answer is stored and announced even if it is Denied.
    if (had && old == status) return;
    Cache(status);
    RaiseChangedSoon(status);
}

void PlatformAdvertisingIdentifierStatusData::RaiseChangedSoon(ConsentStatus status) {
    auto* scheduler = zumbra::Scheduler::Current();
    if (!scheduler) {
        ConsentStatusChanged.Raise(status);
        return;
    }
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine frame. Captures would live in the lambda object, which is gone when the routine
    // resumes after the delay.
    auto raise = [](PlatformAdvertisingIdentifierStatusData* self, ConsentStatus s) -> zumbra::Task<void> {
        co_await zumbra::RealSeconds{0.001f};
        self->ConsentStatusChanged.Raise(s);
    };
    // Owned by life_: never resumed once this object is gone.
    scheduler->Start(raise(this, status), life_);
}

zumbra::Task<void> PlatformAdvertisingIdentifierStatusData::WaitForInitialization() {
    // Waits on the request current at the time of the call, holding it by shared_ptr so the
    // condition never reads through this.
    auto request = request_;
    if (!request || request->done) co_return;
    // A named awaiter: g++ 12 mishandles lambda temporaries with captures inside co_await.
    zumbra::Until answered{[request] { return request->done; }};
    co_await answered;
}

ConsentStatus PlatformAdvertisingIdentifierStatusData::GetConsentStatus() {
    ConsentStatus status = ConsentStatus::Unknown;
    if (Cached(status)) return status;
    // The answer may come later, so this call still returns Unknown; the result arrives through
    // ConsentStatusChanged or a later read.
    RequestStatus();
    return ConsentStatus::Unknown;
}

void PlatformAdvertisingIdentifierStatusData::SetConsentStatus(ConsentStatus) {
    Log::Warning("You can't set advertising identifier consent status. This action will have no effect!");
}

}  // namespace vornix
