#pragma once
#include <nlohmann/json_fwd.hpp>

namespace zumbra::app {

// The sim snapshot's "helperBees" (count, each live bee's age and state, the stored bees to use,
// symbols out, the add-bee button) and "swarmHives" (each swarm site's state, level, bees and
// diamonds waiting) of the running world; nothing without a world.
void AddBeeSnapshot(nlohmann::json& snapshot);

// The helper-bee intervals as the rules use them now (the remote values or their defaults, a
// minimum above its maximum swapped), for `zumbra balance`.
nlohmann::json HelperBeeIntervalsJson();

}  // namespace zumbra::app
