#pragma once
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra {
class Canvas;
class RectFrame;
class Text;
}  // namespace zumbra

namespace zumbra::game {

// The floating "+N" over the bee that shows the honey it just collected: it pops up, rises, holds
// and leaves upward while fading. Pick-ups less than three seconds apart add up on one label.
class BeeReward : public Behaviour {
public:
    static constexpr float VALUE_TIMEOUT = 3.0f;
    enum State { Placing = 0, Rising = 1, Holding = 2, Leaving = 3, Hidden = 4 };

    Ref<RectFrame> labelFrame;
    Ref<Text> textMesh;
    Ref<Canvas> canvas;
    int state = Hidden;
    float counter = 0.0f;
    glm::vec2 position{0.0f}, deltaPos{0.0f};
    float scale = 1.0f;
    float alpha = 0.0f;
    int value = 0;
    double lastValueTimestamp = -1e9;
    std::string text;

    // Its own canvas over the game, with the label on it.
    static BeeReward* Build(Scene& scene, SceneObject* parent);
    void Show(int v);
    void FrameUpdate() override;
};

}  // namespace zumbra::game
