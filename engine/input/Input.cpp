#include "engine/input/Input.h"

#include <algorithm>

namespace zumbra {

void Input::BeginFrame() {
    events_.clear();
    std::swap(events_, queued_);
    if (!multiTouchEnabled) {
        // Only the first finger counts.
        events_.erase(std::remove_if(events_.begin(), events_.end(), [](const PointerEvent& e) { return e.id != 0; }),
                      events_.end());
    }
    keys_.clear();
    std::swap(keys_, queuedKeys_);
}

bool Input::KeyPressed(Key k) const { return std::find(keys_.begin(), keys_.end(), k) != keys_.end(); }

}  // namespace zumbra
