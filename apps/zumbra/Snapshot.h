#pragma once
#include <string>

namespace zumbra {
class SettingsStore;
}

namespace zumbra::app {

class GameSession;

// The state of a run as JSON text: what QA and the scenario tests read.
std::string SnapshotJson(GameSession& session);
// Every stored key, typed: ints as integers, floats as numbers with a fraction, texts as strings.
std::string PrefsJson(const SettingsStore& store);

}  // namespace zumbra::app
