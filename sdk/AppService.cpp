#include "sdk/AppService.h"

#include <fmt/core.h>

namespace zumbra::sdk {

namespace {
std::vector<AppService::AnalyticsEvent>& Events() {
    static std::vector<AppService::AnalyticsEvent> events;
    return events;
}
bool verbose = false;
}  // namespace

void AppService::SendEvent(const std::string& name, std::vector<std::pair<std::string, std::string>> parameters) {
    Events().push_back({name, std::move(parameters)});
    if (verbose) {
        std::string p;
        for (auto& [k, v] : Events().back().parameters) p += fmt::format(" {}={}", k, v);
        fmt::print("analytics: {}{}\n", name, p);
    }
    onEventSent().Raise(Events().back());
}

void AppService::SendLevelUp(int level, int worldId) {
    SendEvent("level_up", {{"level", std::to_string(level)}, {"world_id", std::to_string(worldId)}});
}

const std::vector<AppService::AnalyticsEvent>& AppService::sentEvents() { return Events(); }
void AppService::ClearSentEvents() { Events().clear(); }
void AppService::SetVerbose(bool v) { verbose = v; }
Event<const AppService::AnalyticsEvent&>& AppService::onEventSent() {
    static Event<const AnalyticsEvent&> e;
    return e;
}

}  // namespace zumbra::sdk
