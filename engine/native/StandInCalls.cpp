/*
 * Stamps each recorded call with the time, the consent state and a number, appends it to a list
 * held by the engine context, then raises an event with it. Time and consent come from functions
 * installed from outside, so these should be set before the first call worth auditing. The
 * counters scan the list afresh on each request.
 */
#include "engine/native/StandInCalls.h"

#include "engine/core/EngineContext.h"

namespace zumbra {

namespace {

struct State {
    std::vector<StandInCall> calls;
    std::function<StandInConsent()> probe;
    std::function<double()> time;
    Event<const StandInCall&> recorded;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

}  // namespace

void StandInCalls::Record(std::string_view standIn, std::string_view method, std::string_view detail,
                          bool carriesData) {
    State& s = S();
    StandInCall call;
    call.standIn = std::string(standIn);
    call.method = std::string(method);
    call.detail = std::string(detail);
    call.carriesData = carriesData;
    call.realTime = Now();
    call.consent = CurrentConsent();
    // Equals the call's index in the list, so numbering starts again at 0 after Clear.
    call.sequence = s.calls.size();
    s.calls.push_back(std::move(call));
    // A handler may record in turn: raise a copy, the vector may grow.
    const StandInCall copy = s.calls.back();
    s.recorded.Raise(copy);
}

// Refers to the live list: a later Record may move its elements, so do not hold iterators across
// calls.
const std::vector<StandInCall>& StandInCalls::All() {
    return S().calls;
}

std::size_t StandInCalls::Count(std::string_view standIn) {
    std::size_t n = 0;
    for (const auto& c : S().calls) n += c.standIn == standIn;
    return n;
}

std::size_t StandInCalls::Count(std::string_view standIn, std::string_view method) {
    std::size_t n = 0;
    for (const auto& c : S().calls) n += c.standIn == standIn && c.method == method;
    return n;
}

// Without a probe consent reads as unanswered, so every data-carrying call counts.
std::size_t StandInCalls::Violations() {
    std::size_t n = 0;
    for (const auto& c : S().calls) n += c.carriesData && !c.consent.answered;
    return n;
}

// The probe, the time source and the event's handlers stay in place.
void StandInCalls::Clear() {
    S().calls.clear();
}

void StandInCalls::SetConsentProbe(std::function<StandInConsent()> probe) {
    S().probe = std::move(probe);
}

void StandInCalls::SetTimeSource(std::function<double()> source) {
    S().time = std::move(source);
}

StandInConsent StandInCalls::CurrentConsent() {
    const State& s = S();
    return s.probe ? s.probe() : StandInConsent{};
}

double StandInCalls::Now() {
    const State& s = S();
    return s.time ? s.time() : 0.0;
}

Event<const StandInCall&>& StandInCalls::onRecorded() {
    return S().recorded;
}

}  // namespace zumbra
