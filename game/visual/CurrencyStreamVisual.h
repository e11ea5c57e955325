#pragma once
#include <array>
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra::game {

// Currency items flying in an arc from a source to a target: up to 14 in the air, launched
// 1/14 of a flight apart, raised by 9 × (1 − (2t − 1)²). Both ends are read every frame.
class CurrencyStreamVisual : public Behaviour {
public:
    static constexpr int kSize = 14;
    static constexpr float kInterval = 0.053846154f;
    int currency = 0;  // 0 honey, 1 coins, 2 diamonds
    Ref<SceneObject> source, target;
    bool loop = false;  // keep launching (scenes and tools)
    float height = 9.0f;

    void Launch(int items);  // queue items to fly
    int flying() const { return count_; }
    int queued() const { return toLaunch_; }

    void LateFrameUpdate() override;
    void Draw(IRenderer& r) override;

private:
    std::array<float, kSize> progress_{};
    std::array<glm::mat4, kSize> matrices_{};
    int count_ = 0, toLaunch_ = 0;
    float accumulator_ = 0;
};

}  // namespace zumbra::game
