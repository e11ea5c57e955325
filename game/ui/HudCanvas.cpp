/*
 * Instantiates the display's template and looks up its parts by path, handing them back as plain
 * pointers in a struct. The scene objects belong to the scene, not to the struct. The paths have
 * to match the object names in the template: a renamed object leaves its pointer null, with no
 * message.
 */
#include "game/ui/HudCanvas.h"

#include <fmt/core.h>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectFrame.h"
#include "engine/world/WorldLoader.h"
#include "game/ui/LevelProgressBar.h"
#include "game/ui/RVSmallPopup.h"
#include "game/ui/ScreenBehaviours.h"
#include "game/ui/UICounter.h"

namespace zumbra::game {

namespace {
// Gives null when the root, the object at the path or the behaviour on it is missing.
template <class T>
T* Part(SceneObject* root, const char* path) {
    SceneObject* o = root ? root->Find(path) : nullptr;
    return o ? o->Get<T>() : nullptr;
}
}  // namespace

HudCanvas HudCanvas::Build(Scene& s, SceneObject* parent) {
    HudCanvas h;
    // Has to come before the template is loaded and instantiated, since it registers the behaviour
    // types and fields that templates name.
    RegisterScreenBehaviours();
    std::string error;
    const Template t = WorldLoader::LoadTemplate("HudCanvas", &error);
    SceneObject* root = t ? WorldLoader::Instantiate(s, t, parent) : nullptr;
    if (!root) {
        fmt::print(stderr, "heads-up display: cannot build it from its template: {}\n",
                   error.empty() ? "bad template" : error);
        return h;
    }
    h.canvas = root->Get<Canvas>();
    h.leftGameInfo = root->Find("SafeArea/LeftGameInfo");
    h.rightGameInfo = root->Find("SafeArea/RightGameInfo");
    // The level bar sits on the LeftGameInfo object itself, not on a child.
    h.levelBar = Part<LevelProgressBar>(root, "SafeArea/LeftGameInfo");
    h.settingsButton = Part<Button>(root, "SafeArea/LeftGameInfo/SettingsButton");
    h.honey = Part<UICounter>(root, "SafeArea/RightGameInfo/Honey");
    h.coins = Part<UICounter>(root, "SafeArea/RightGameInfo/Coins");
    h.diamonds = Part<UICounter>(root, "SafeArea/RightGameInfo/Diamonds");
    h.smallPopup = Part<RVSmallPopup>(root, "SafeArea/RVSmallPopup");
    h.joystickRing = Part<RectFrame>(root, "SafeArea/JoystickRing");
    h.joystickHandle = Part<RectFrame>(root, "SafeArea/JoystickRing/Handle");
    return h;
}

}  // namespace zumbra::game
