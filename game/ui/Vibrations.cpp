#include "game/ui/Vibrations.h"

#include <optional>

#include "engine/core/EngineContext.h"
#include "engine/core/Time.h"
#include "engine/device/Haptics.h"
#include "engine/storage/SettingsStore.h"
#include "game/core/BalanceManager.h"
#include "game/core/StoredKeys.h"

namespace zumbra::game {

namespace {
// The stopwatch of the throttle, started by the first pulse (real time, one per engine context).
struct VibrationClock {
    std::optional<double> last;
};
}  // namespace

void Vibrations::HoneyCollected() {
    if (Prefs::Get().GetInt(keys::kHaptics, 1) != 1) return;
    auto& clock = EngineContext::Get().Module<VibrationClock>();
    const double now = Time::realtimeSinceStartup();
    if (clock.last && (now - *clock.last) * 1000.0 <= double(GameValues::AndroidVibrationTimeoutMs)) return;
    clock.last = now;
    Haptics::Get().Pulse(HapticKind::RigidImpact);
}

}  // namespace zumbra::game
