#pragma once
// The SDK's deferred steps: at the end of the current frame, or after seconds of real time (so they
// end while an ad holds the game's time scale at 0). Dropped when their owner is gone. Without a
// running engine they wait for the next frame of one. Main thread.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Ref.h"

namespace zumbra::sdk {

// An owner's token: steps it scheduled are dropped once it is destroyed.
class AdsLife {
public:
    AdsLife() : life_(std::make_shared<Life>()) {}
    ~AdsLife() { life_->alive = false; }
    AdsLife(const AdsLife&) = delete;
    AdsLife& operator=(const AdsLife&) = delete;
    std::shared_ptr<const Life> token() const { return life_; }

private:
    std::shared_ptr<Life> life_;
};

void AtEndOfFrame(const AdsLife& owner, std::function<void()> step);
void AfterRealSeconds(const AdsLife& owner, double seconds, std::function<void()> step);

// A plain line of the engine's log, as the SDK writes them ("START Init MoPub").
void EngineLog(std::string_view line);

}  // namespace zumbra::sdk
