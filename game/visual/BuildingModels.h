#pragma once
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"

namespace zumbra::game {

// The parts of the buildings and their construction sites, each drawn at its object (the rules
// open the hive's roof, turn the windmill's top and rotor and scale the sign and the building):
//   "HiveBody"        honeycomb rings with the entrance, its top at y 4.5
//   "HiveRoofL"/"HiveRoofR" the roof halves in the modelling tool's axes (z up) from their hinge,
//                     along +y and -y: turned -90° about x they lie closed (the back half hinged
//                     at the back edge, the front half at the front edge), upright when open
//   "WindmillTower"   the tower with its door; "WindmillCap" the roof that turns on it;
//   "WindmillRotor"   the four sails about the hub, turning about z
//   "UpgradeHouse"    the bee upgrade shop with its arrow sign
//   "SiteGround"      the planks, posts and stones of a site; "SiteBoard" the price sign's board
//   "Hammer", "Saw"   the tools that swing while the bee is near a sign
// Unknown names draw nothing.
class BuildingModel : public Behaviour {
public:
    std::string model = "HiveBody";
    float scale = 1.0f;

    static std::shared_ptr<Mesh> MeshFor(const std::string& model);
    void Draw(IRenderer& r) override;

private:
    std::shared_ptr<Mesh> mesh_;
    std::string builtFor_;
};

// The light rays over an open hive: a fan of soft beams (one unit wide and high before the hive's
// scale of 8), slowly turning.
class HiveRaysVisual : public Behaviour {
public:
    void LateFrameUpdate() override;
    void Draw(IRenderer& r) override;

private:
    float spin_ = 0.0f;
};

// Water thrown from a windmill's spout in arcs towards +z for `reach` units, drops falling on the
// flowers; drawn while its object is active (the windmill runs).
class WaterSprayVisual : public Behaviour {
public:
    float reach = 5.0f;
    float height = 3.0f;
    int drops = 14;

    void LateFrameUpdate() override;
    void Draw(IRenderer& r) override;

private:
    float time_ = 0.0f;
};

}  // namespace zumbra::game
