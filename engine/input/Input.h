#pragma once
#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace zumbra {

enum class PointerPhase { Down, Move, Up, Cancel };

// A mouse button or finger. Positions are screen pixels with the origin at the bottom left.
struct PointerEvent {
    int id = 0;
    PointerPhase phase = PointerPhase::Down;
    glm::vec2 position{0.0f};
    bool consumed = false;  // taken by the UI; the game ignores it
};

enum class Key { Escape, F12, Space, Other, F3 };

// The input of one frame. The window (or a test) queues events; the engine makes them current at
// the start of a frame.
class Input {
public:
    void QueuePointer(PointerEvent e) { queued_.push_back(e); }
    void QueueKey(Key k) { queuedKeys_.push_back(k); }
    void BeginFrame();

    std::vector<PointerEvent>& pointerEvents() { return events_; }
    const std::vector<Key>& keys() const { return keys_; }
    bool KeyPressed(Key k) const;

    bool multiTouchEnabled = true;
    // Headless runs steer with a scripted joystick value in [-1, 1]² instead of pointers.
    std::optional<glm::vec2> scriptedStick;

private:
    std::vector<PointerEvent> queued_, events_;
    std::vector<Key> queuedKeys_, keys_;
};

}  // namespace zumbra
