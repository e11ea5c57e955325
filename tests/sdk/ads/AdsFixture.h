#pragma once
// A running engine on fixed steps with the simulated ad network, for the SDK's ad scenarios.
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/EngineContext.h"
#include "engine/native/AdEngine.h"
#include "engine/native/StandInCalls.h"

namespace zumbra::sdk::adstest {

class AdsFixture {
public:
    static constexpr float kStep = 0.05f;

    explicit AdsFixture(const char* settings = "") {
        engine = std::make_unique<Engine>();
        AdEngineSettings s;
        s.initSeconds = 0.1;
        s.latencySeconds = 0.5;
        s.durationSeconds = 2;
        s.Parse(settings);
        AdEngine::Configure(s);
        StandInCalls::SetTimeSource([] { return Engine::Current() ? Engine::Current()->unscaledTime() : 0.0; });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(kStep);
    }
    void Seconds(double s) { Frames(int(s / kStep + 0.5)); }
    double now() const { return engine->unscaledTime(); }
    // Real times of the recorded ad calls of this method, oldest first.
    static std::vector<double> CallTimes(const std::string& method) {
        std::vector<double> out;
        for (const auto& c : StandInCalls::All())
            if (c.standIn == "ads" && c.method == method) out.push_back(c.realTime);
        return out;
    }

    EngineContext context;  // a network, a store and calls of this test's own
    std::unique_ptr<Engine> engine;
};

}  // namespace zumbra::sdk::adstest
