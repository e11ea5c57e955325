#pragma once
#include <array>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/currency/IHoneyStack.h"

namespace zumbra {
struct Mesh;
struct Material;
}  // namespace zumbra

namespace zumbra::game {

// The honeycomb tower of hexes on the bee's back: one hex per honey hex picked up, at most 51,
// shrinking in proportion when honey is paid out. The count is stored as "StackSize". Shown by
// HoneyStackVisual.
class HoneyStack : public IHoneyStack {
public:
    static constexpr int totalCount = 51;
    static constexpr int STACK_LEVELS = 10;

    HoneyStack();

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    int count = 0;
    std::array<glm::vec3, totalCount> positions{};  // offsets from the stack's position, world axes
    std::array<glm::mat4, totalCount> matrices{};
    Ref<SceneObject> anchor;  // where the stack stands (the bee when unset)

    void Load() override;
    void Add();
    void Remove(int c) override;
    void Set(int v);
    void Clear();
    // Stack hexes that go with paying out c honey: trunc(c × count / shown honey), at least 1
    // while the stack is not empty, never more than the stack holds.
    int GetHexesFromHoneyStack(int c) const override;
    // Places the first `count` matrices at `base` (the anchor's position when drawn).
    void UpdateMatrices(const glm::vec3& base);

private:
    void Store() const;
};

}  // namespace zumbra::game
