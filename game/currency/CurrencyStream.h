#pragma once
#include <array>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace zumbra {
struct Mesh;
struct Material;
}  // namespace zumbra

namespace zumbra::game {

// Currency items flying in an arc between two placements: at most `size` in the air, launched
// `timeInterval` of a flight apart. Fixed arrays, swap-with-last removal. Shown by
// CurrencyStreamVisual.
class CurrencyStream {
public:
    static constexpr int kSlots = 14;
    static constexpr float streamHeight = 9.0f;

    explicit CurrencyStream(int slots = kSlots, float interval = 0.053846154f);

    void Setup(int countToStream, SceneObject* source, SceneObject* target, std::shared_ptr<Mesh> mesh,
               std::shared_ptr<Material> material);
    // Advances flights and launches items.
    void Update(float dt);
    // Places the flying items between the ends as they are now, raised by `height` at mid-flight.
    // False (nothing to show) when none flies or an end is gone.
    bool UpdateMatrices(float height = streamHeight);

    int size;
    float speed;             // flight progress per second
    float timeInterval;      // progress between two launches
    float deltaTime = 0.0f;  // launch accumulator
    int count = 0;           // items in flight
    int countToStream = 0;   // items still to launch
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    std::array<float, kSlots> positions{};  // flight progress 0..1
    std::array<glm::mat4, kSlots> matrices{};
    Ref<SceneObject> sourceObject, targetObject;
};

}  // namespace zumbra::game
