#pragma once

namespace zumbra::game {

// Haptic feedback of the game: one rigid-impact pulse when honey reaches the bee, at most one per
// 75 ms, only while the stored "Haptics" is 1.
class Vibrations {
public:
    static void HoneyCollected();
};

}  // namespace zumbra::game
