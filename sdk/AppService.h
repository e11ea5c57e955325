#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace zumbra::sdk {

// The game's one door to the services SDK. Until the SDK starts, the recent events are kept in order
// here (and printed when verbose) so runs and tests can see what the game reported. The events belong
// to the current engine context.
class AppService {
public:
    struct AnalyticsEvent {
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;
    };
    // A long run reports events for ever; only this many of the newest are kept.
    static constexpr std::size_t kKeptEvents = 256;

    static void SendEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters = {});
    // A new player level reached in a world.
    static void SendLevelUp(int level, int worldId);

    // The kept events, oldest first.
    static std::vector<AnalyticsEvent> sentEvents();
    // Events sent but no longer kept (the oldest ones, beyond kKeptEvents).
    static std::size_t droppedEvents();
    // Forgets the kept events (a scenario that looks only at what comes next).
    static void ClearSentEvents();
    static void SetVerbose(bool v);
    static Event<const AnalyticsEvent&>& onEventSent();
};

}  // namespace zumbra::sdk
