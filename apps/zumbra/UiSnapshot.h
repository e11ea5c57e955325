#pragma once
#include <string>

namespace zumbra {
class Engine;
}

namespace zumbra::app {

// The snapshot's "ui" object as JSON text: the screens and popups shown, each popup's state, the
// heads-up display's counters and level bar, the upgrade panels, the buttons a tap can press and
// the haptic pulses so far.
std::string UiSnapshotJson(Engine& engine);

}  // namespace zumbra::app
