#pragma once
#include "engine/core/Scene.h"

namespace zumbra {
class Canvas;
class Button;
class RectFrame;
}  // namespace zumbra

namespace zumbra::game {

class UICounter;
class LevelProgressBar;
class RVSmallPopup;

// The heads-up display, from its template (content/templates/HudCanvas.json): level bar with its
// badge (top left), the honey, coin and diamond counters (top right) and a settings button, inside
// the safe area; the small video offer (low in the middle, hidden) and the floating joystick's
// ring and handle (hidden until a finger is down). Reference 1080×1920. Without its template every
// part is null (and the reason logged).
struct HudCanvas {
    Canvas* canvas = nullptr;
    UICounter* honey = nullptr;
    UICounter* coins = nullptr;
    UICounter* diamonds = nullptr;
    LevelProgressBar* levelBar = nullptr;
    Button* settingsButton = nullptr;
    SceneObject* leftGameInfo = nullptr;
    SceneObject* rightGameInfo = nullptr;
    RVSmallPopup* smallPopup = nullptr;
    RectFrame* joystickRing = nullptr;
    RectFrame* joystickHandle = nullptr;

    static HudCanvas Build(Scene& scene, SceneObject* parent = nullptr);
};

}  // namespace zumbra::game
