#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace zumbra::sdk {

// The game's one door to the services SDK. Until the SDK starts, events are kept in order here
// (and printed when verbose) so runs and tests can see what the game reported.
class AppService {
public:
    struct AnalyticsEvent {
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;
    };

    static void SendEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters = {});
    // A new player level reached in a world.
    static void SendLevelUp(int level, int worldId);

    static const std::vector<AnalyticsEvent>& sentEvents();
    static void ClearSentEvents();
    static void SetVerbose(bool v);
    static Event<const AnalyticsEvent&>& onEventSent();
};

}  // namespace zumbra::sdk
