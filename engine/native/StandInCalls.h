#pragma once
// What the stand-ins of the native SDKs (ads, attribution, remote configuration, analytics, crash
// reporting, push, social) were asked, in order, with the real time and the player's consent state
// at that moment: the one record every stand-in writes to, kept by the current engine context.
// Main thread only.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace zumbra {

// The player's consent as the layers above see it when a call is made. The engine cannot ask the
// privacy services itself, so the app installs a probe (SetConsentProbe).
struct StandInConsent {
    bool answered = false;   // the privacy popup was answered (or consent was known from before)
    bool analytics = false;  // data processing for analytics granted
    bool ads = false;        // personalised ads granted
};

struct StandInCall {
    std::string standIn;  // "ads", "attribution", "remoteConfig", "analytics", "crash", "push", "social"
    std::string method;
    std::string detail;     // arguments worth keeping, as text
    bool carriesData = true;  // false for calls that send nothing off the device (an early init)
    double realTime = 0;      // seconds of real time, from the time source
    StandInConsent consent;
    std::size_t sequence = 0;  // 0 for the first call of the context
};

class StandInCalls {
public:
    static void Record(std::string_view standIn, std::string_view method, std::string_view detail = {},
                       bool carriesData = true);

    static const std::vector<StandInCall>& All();
    static std::size_t Count(std::string_view standIn);
    static std::size_t Count(std::string_view standIn, std::string_view method);
    // Calls that carry data made before the player answered the privacy popup.
    static std::size_t Violations();
    static void Clear();

    // Null probe: consent unanswered. Null time source: 0 (the sdk installs the engine's real time).
    static void SetConsentProbe(std::function<StandInConsent()> probe);
    static void SetTimeSource(std::function<double()> source);
    static StandInConsent CurrentConsent();
    static double Now();

    // Raised after each call is recorded (the audit log listens).
    static Event<const StandInCall&>& onRecorded();
};

}  // namespace zumbra
