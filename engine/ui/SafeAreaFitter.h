#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace zumbra {

// Keeps its RectFrame's anchors on the screen's safe area (Engine::SetSafeArea simulates a notch).
class SafeAreaFitter : public Behaviour {
public:
    void OnCreate() override { Apply(); }
    void FrameUpdate() override { Apply(); }

private:
    void Apply();
    Engine::Rect last_{-1, -1, -1, -1};
};

}  // namespace zumbra
