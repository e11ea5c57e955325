#pragma once

namespace zumbra::game {

// Flying honey hexes.
class HexManager {
public:
    static HexManager* instance;
    HexManager();
    ~HexManager();
    void FrameUpdate() {}
    int liveCount() const { return 0; }
};

}  // namespace zumbra::game
