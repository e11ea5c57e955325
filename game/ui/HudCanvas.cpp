#include "game/ui/HudCanvas.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "engine/ui/SafeAreaFitter.h"
#include "game/ui/LevelProgressBar.h"
#include "game/ui/RVSmallPopup.h"
#include "game/ui/UICounter.h"
#include "game/ui/UIFrames.h"

namespace zumbra::game {

using ui::AddImage;
using ui::AddText;
using ui::Frame;

HudCanvas HudCanvas::Build(Scene& s, SceneObject* parent) {
    HudCanvas h;
    SceneObject* root = s.CreateObject("HudCanvas", parent);
    h.canvas = root->AddBehaviour<Canvas>();
    h.canvas->referenceResolution = {1080, 1920};
    SceneObject* safe = s.CreateObject("SafeArea", root);
    safe->AddBehaviour<RectFrame>()->SetStretch();
    safe->AddBehaviour<SafeAreaFitter>();

    // Left: level bar and badge, settings below.
    RectFrame* left = Frame(s, "LeftGameInfo", safe, {0, 1}, {560, 330}, {30, -30}, {0, 1});
    h.leftGameInfo = &left->object();
    RectFrame* barBack = Frame(s, "LevelBar", &left->object(), {0, 1}, {420, 64}, {20, -40}, {0, 1});
    AddImage(barBack, "rounded", {0.18f, 0.16f, 0.32f, 0.55f});
    RectFrame* fill = Frame(s, "Fill", &barBack->object(), {0, 0.5f}, {404, 48}, {8, 0}, {0, 0.5f});
    AddImage(fill, "rounded", {1.0f, 0.78f, 0.16f, 1.0f});
    RectFrame* exp = Frame(s, "ExpLabel", &barBack->object(), {0.5f, 0.5f}, {420, 64}, {0, 0});
    Text* expText = AddText(exp, 38, 1);
    RectFrame* badge = Frame(s, "LevelBadge", &barBack->object(), {1, 0.5f}, {112, 112}, {30, 0});
    AddImage(badge, "circle", {0.98f, 0.5f, 0.22f, 1.0f});
    RectFrame* badgeRim = Frame(s, "Rim", &badge->object(), {0.5f, 0.5f}, {112, 112}, {0, 0});
    AddImage(badgeRim, "ring", {1, 1, 1, 0.9f});
    RectFrame* level = Frame(s, "LevelLabel", &badge->object(), {0.5f, 0.5f}, {112, 112}, {0, 2});
    Text* levelText = AddText(level, 54, 1);
    RectFrame* hint = Frame(s, "HintPanel", &left->object(), {0, 1}, {460, 70}, {20, -120}, {0, 1});
    AddImage(hint, "rounded", {0.18f, 0.16f, 0.32f, 0.7f});
    Text* hintText = AddText(Frame(s, "Text", &hint->object(), {0.5f, 0.5f}, {460, 70}, {0, 0}), 32, 1);
    hintText->text = "Reach the next level!";
    hint->object().SetActive(false);

    h.levelBar = left->object().AddBehaviour<LevelProgressBar>();
    h.levelBar->progressBar = Ref<RectFrame>(fill);
    h.levelBar->rightCircle = Ref<RectFrame>(badge);
    h.levelBar->hintPanel = Ref<SceneObject>(&hint->object());
    h.levelBar->levelLabel = Ref<Text>(levelText);
    h.levelBar->expLabel = Ref<Text>(expText);

    RectFrame* settings = Frame(s, "SettingsButton", &left->object(), {0, 1}, {104, 104}, {20, -210}, {0, 1});
    AddImage(settings, "circle", {0.18f, 0.16f, 0.32f, 0.55f}, true);
    AddImage(Frame(s, "Icon", &settings->object(), {0.5f, 0.5f}, {72, 72}, {0, 0}), "gear", glm::vec4(1.0f));
    h.settingsButton = settings->object().AddBehaviour<Button>();

    // Right: the three counters.
    RectFrame* right = Frame(s, "RightGameInfo", safe, {1, 1}, {400, 360}, {-30, -30}, {1, 1});
    h.rightGameInfo = &right->object();
    const char* names[3] = {"Honey", "Coins", "Diamonds"};
    const int icons[3] = {0, 2, 1};
    const char* sprites[4] = {"honey", "diamond", "coin", "video"};
    UICounter* counters[3];
    for (int i = 0; i < 3; ++i) {
        RectFrame* pill =
            Frame(s, names[i], &right->object(), {1, 1}, {300, 84}, {-10, -20 - 104.0f * float(i)}, {1, 1});
        AddImage(pill, "rounded", {0.18f, 0.16f, 0.32f, 0.5f});
        RectFrame* icon = Frame(s, "Icon", &pill->object(), {0, 0.5f}, {96, 96}, {-10, 0}, {0, 0.5f});
        AddImage(icon, sprites[icons[i]], glm::vec4(1.0f));
        RectFrame* label = Frame(s, "Label", &pill->object(), {1, 0.5f}, {200, 84}, {-24, 0}, {1, 0.5f});
        Text* t = AddText(label, 44, 2);
        t->text = "0";
        auto* c = pill->object().AddBehaviour<UICounter>();
        c->label = Ref<Text>(t);
        c->icon = Ref<RectFrame>(icon);
        counters[i] = c;
    }
    h.honey = counters[0];
    h.coins = counters[1];
    h.diamonds = counters[2];

    // The small video offer, above where the thumb steers.
    RectFrame* offer = Frame(s, "RVSmallPopup", safe, {0.5f, 0}, {620, 170}, {0, 420});
    AddImage(offer, "rounded", {0.18f, 0.16f, 0.32f, 0.85f}, true);
    AddImage(Frame(s, "Icon", &offer->object(), {0, 0.5f}, {120, 120}, {30, 0}, {0, 0.5f}), "video",
             glm::vec4(1.0f));
    Text* caption = AddText(Frame(s, "Caption", &offer->object(), {1, 0.5f}, {440, 150}, {-24, 0}, {1, 0.5f}), 40, 1);
    h.smallPopup = offer->object().AddBehaviour<RVSmallPopup>();
    h.smallPopup->frame = Ref<RectFrame>(offer);
    h.smallPopup->caption = Ref<Text>(caption);
    h.smallPopup->button = Ref<Button>(offer->object().AddBehaviour<Button>());
    offer->object().SetActive(false);

    // Last, so it draws over the rest. Neither image takes pointers: the finger steers through them.
    RectFrame* ring = Frame(s, "JoystickRing", safe, {0, 0}, {330, 330}, {0, 0});
    AddImage(ring, "ring", glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    RectFrame* handle = Frame(s, "Handle", &ring->object(), {0.5f, 0.5f}, {150, 150}, {0, 0});
    AddImage(handle, "circle", glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    h.joystickRing = ring;
    h.joystickHandle = handle;
    return h;
}

}  // namespace zumbra::game
