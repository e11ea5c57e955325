#pragma once
#include <nlohmann/json_fwd.hpp>

namespace zumbra::app {

// The sim snapshot's "crosspromo" (ads queued per unit and placement, prefetched files, impressions
// and clicks sent) and "assets" (the cache's entries) of the running core; nothing when the core
// has neither service.
void AddPublisherSnapshot(nlohmann::json& snapshot);

}  // namespace zumbra::app
