#pragma once
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"

namespace zumbra::game {

// Stand-in models for the island objects until their own models exist: "Hive", "Windmill"
// (turning blades), "UpgradeBuilding", "SwarmHive", "Chest", "Gift", "Cage", "Padlock", "Exit",
// "ConstructionSite". Unknown kinds draw a plain crate.
class BuildingPlaceholder : public Behaviour {
public:
    std::string kind = "Hive";
    float scale = 1.0f;
    float bladeSpeed = 60.0f;  // degrees per second (windmill)

    static std::shared_ptr<Mesh> MeshFor(const std::string& kind);
    void LateFrameUpdate() override;
    void Draw(IRenderer& r) override;

private:
    float bladeAngle_ = 0;
};

}  // namespace zumbra::game
