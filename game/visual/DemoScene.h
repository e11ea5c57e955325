#pragma once
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace zumbra::game {

// Showcase scenes of the game's look, built from the visual behaviours alone (no rules): the
// render demo, the screenshot tests and the draw benchmark use them.
//   "world"   islands (two locked with prices), sea, bee with stack, flowers, honey, stream, buildings, HUD
//   "bee"     the bee close up with a full honey stack and its trail
//   "flowers" the three flower types at several petal counts, falling petals
//   "ui"      the HUD and a panel of rich text, icons, fills and buttons
//   "settings", "upgrade", "hive", "novideo"  one of the game's screens on its own, opened
struct DemoOptions {
    std::string view = "world";
    int hexes = 30;  // loose honey hexes (up to 199)
    int petals = 0;  // falling petals kept in the air
    bool hud = true;
    int islandsAcross = 3;  // world view: islands per side of the square
};

class DemoScene {
public:
    static std::vector<std::string> Views();
    // False (and a message) for an unknown view.
    static bool Build(Scene& scene, const DemoOptions& options, std::string* error);
};

}  // namespace zumbra::game
