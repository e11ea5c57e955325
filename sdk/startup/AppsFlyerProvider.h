#pragma once
// The attribution object: starts the attribution SDK once the analytics consent is decided and
// reports its conversion data (or its failure, or the 10-second real-time limit) once.
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace zumbra {
class Engine;
struct Life;
}  // namespace zumbra

namespace zumbra::sdk {

class AppsFlyerProvider {
public:
    static constexpr double kConversionTimeout = 10.0;  // real seconds

    explicit AppsFlyerProvider(Engine& engine);
    ~AppsFlyerProvider();
    AppsFlyerProvider(const AppsFlyerProvider&) = delete;
    AppsFlyerProvider& operator=(const AppsFlyerProvider&) = delete;

    void Initialize(const std::string& appId, const std::string& devKey);
    void SetConsent(bool consent) { hasGdprConsent = consent; }
    void ChangeConsent(bool consent) { hasGdprConsent = consent; }
    bool HasConversionData() const { return hasConversionData_; }
    // The first answer: "data", "fail" or "timeout"; empty before one.
    const std::string& conversionResult() const { return result_; }

    // Raised with the data, with the failure or at the time-out; a late answer raises it again.
    Event<> ReceivedConversionData;
    bool hasGdprConsent = false;

    void onConversionDataSuccess(const std::string& json);
    void onConversionDataFail(const std::string& error);

private:
    class Receiver;
    Engine& engine_;
    std::shared_ptr<Life> life_;
    std::shared_ptr<Receiver> receiver_;
    bool hasConversionData_ = false;
    bool received_ = false;  // a real answer came (not only the time-out)
    std::string result_;
};

}  // namespace zumbra::sdk
