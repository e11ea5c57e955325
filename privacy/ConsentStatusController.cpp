/*
 * Builds the two status stores from ConsentClassRegistry factories and passes each read and write
 * to one of them by consent type. A store that can't be created is logged and left null, so
 * construction still succeeds: reads through it give Unknown, writes do nothing and a save reports
 * false. Changes raised by the advertising-identifier store are re-raised here with their type
 * added, while writes to the status store raise nothing here.
 */
#include "privacy/ConsentStatusController.h"

#include <exception>

#include "framework/core/Log.h"
#include "privacy/ConsentClassRegistry.h"
#include "privacy/IConsentStatusData.h"

namespace vornix {

ConsentStatusController::ConsentStatusController(std::string_view statusDataTypeName) {
    if (auto factory = ConsentClassRegistry::FindStatusData(statusDataTypeName)) {
        try {
            // The factory may throw; DataServiceConsentStatusData does so when no data service is
            // registered. Catching it here keeps the advertising-identifier half of the controller
            // usable.
            consentStatusData_ = (*factory)();
        } catch (const std::exception& e) {
            Log::Error(e.what());
            consentStatusData_.reset();
        }
    }
    // Reached both for a type name the registry doesn't know and for a factory that threw, so the
    // second case logs two errors.
    if (!consentStatusData_) {
        Log::ErrorFormat(
            "{0} could not create instance of '{1}'. Consent statuses won't be saved. Check '{2}'",
            "ConsentStatusController", statusDataTypeName, "ConsentConfigNode");
    }

    auto platform = ConsentClassRegistry::FirstAdvertisingIdentifierStatusData();
    if (!platform) {
        Log::WarningFormat(
            "{0} could not find implementation of '{1}' for current platform. Status of "
            "AdvertisingIdentifier "
            "consent will stay Unknown.",
            "ConsentStatusController", "IAdvertisingIdentifierStatusData");
        return;
    }
    try {
        advertisingIdentifierStatusData_ = platform->second();
    } catch (const std::exception& e) {
        Log::ErrorFormat("{0} could not create instance of '{1}': {2}", "ConsentStatusController",
                         platform->first, e.what());
    }
    if (advertisingIdentifierStatusData_) {
        forwardToken_ =
            advertisingIdentifierStatusData_->ConsentStatusChanged.Subscribe([this](ConsentStatus status) {
                ConsentStatusChanged.Raise(ConsentType::AdvertisingIdentifier, status);
            });
    }
}

ConsentStatusController::~ConsentStatusController() {
    // The handler captures this, and a running WaitForInitialization can keep the store alive
    // longer than the controller. Without this call a later change would reach a destroyed object.
    if (advertisingIdentifierStatusData_)
        advertisingIdentifierStatusData_->ConsentStatusChanged.Unsubscribe(forwardToken_);
}

ConsentStatus ConsentStatusController::GetConsentStatus(ConsentType type) const {
    if (type == ConsentType::AdvertisingIdentifier) {
        return advertisingIdentifierStatusData_ ? advertisingIdentifierStatusData_->GetConsentStatus()
                                                : ConsentStatus::Unknown;
    }
    return consentStatusData_ ? consentStatusData_->GetConsentStatus(type) : ConsentStatus::Unknown;
}

void ConsentStatusController::SetConsentStatus(ConsentType type, ConsentStatus status) {
    if (type == ConsentType::AdvertisingIdentifier) {
        if (advertisingIdentifierStatusData_) advertisingIdentifierStatusData_->SetConsentStatus(status);
        return;
    }
    if (consentStatusData_) consentStatusData_->SetConsentStatus(type, status);
}

zumbra::Task<void> ConsentStatusController::WaitForInitialization() {
    // Held here: the stores must outlive the waits even if the controller goes meanwhile.
    auto advertising = advertisingIdentifierStatusData_;
    auto status = consentStatusData_;
    if (advertising) co_await advertising->WaitForInitialization();
    if (status) co_await status->WaitForInitialization();
}

// Covers the status store only, since the advertising-identifier interface has no save call. The
// local shared_ptr keeps the store alive until its save finishes.
zumbra::Task<bool> ConsentStatusController::SaveConsentStatuses() {
    auto status = consentStatusData_;
    if (!status) co_return false;
    co_return co_await status->SaveConsentStatuses();
}

}  // namespace vornix
