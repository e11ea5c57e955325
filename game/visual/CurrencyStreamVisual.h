#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/currency/CurrencyStream.h"

namespace zumbra::game {

class Bee;

// Currency items flying in an arc from a source to a target: up to 14 in the air, launched
// 1/14 of a flight apart, raised by 9 × (1 − (2t − 1)²). Both ends are read every frame.
// Bound to a bee it shows the stream of the bee's wallet instead, while a transfer shows one.
class CurrencyStreamVisual : public Behaviour {
public:
    static constexpr int kSize = CurrencyStream::kSlots;
    static constexpr float kInterval = 0.053846154f;
    int currency = 0;  // 0 honey, 1 coins, 2 diamonds
    Ref<SceneObject> source, target;
    bool loop = false;  // keep launching (scenes and tools)
    float height = CurrencyStream::streamHeight;
    Ref<Bee> bee;

    void Launch(int items);  // queue items to fly
    int flying() const { return own_.count; }
    int queued() const { return own_.countToStream; }

    void LateFrameUpdate() override;
    void Draw(IRenderer& r) override;

private:
    CurrencyStream own_{kSize, kInterval};  // when no bee is bound
};

}  // namespace zumbra::game
