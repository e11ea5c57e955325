#pragma once
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/physics/Bounds.h"

namespace zumbra {

// A box or sphere volume. Triggers report overlaps with other colliders as enter/exit events to
// the behaviours of both objects.
class Collider : public Behaviour {
public:
    enum class Shape { Box, Sphere };
    Shape shape = Shape::Box;
    glm::vec3 center{0.0f};  // local
    glm::vec3 size{1.0f};    // local, box
    float radius = 0.5f;     // local, sphere
    bool isTrigger = false;

    // World-space bounds; readable whether or not the object is active.
    Bounds bounds() const;
    glm::vec3 worldCenter() const;
    float worldRadius() const;
    bool Overlaps(const Collider& other) const;
    std::uint32_t id() const { return id_; }

    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class Physics;
    std::uint32_t id_;
    std::uint32_t physicsSlot_ = UINT32_MAX;  // index in the engine's collider list
    static std::uint32_t nextId_;

public:
    Collider();
};

}  // namespace zumbra
