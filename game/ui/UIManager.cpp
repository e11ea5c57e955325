/*
 * Builds the heads-up display and the popups, opens and closes them on request, and each frame
 * slides the display, pulses the level badge and picks the video offer to show. Build does its
 * work once, whether OnCreate or Init reaches it first. Init then connects the finished screens to
 * the game context, the joystick and the bee's vault, and OnDestroy takes back the context and bee
 * links. Screens are held in Refs that are tested at each use, so one that failed to load simply
 * does not open.
 */
#include "game/ui/UIManager.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectFrame.h"
#include "engine/world/WorldLoader.h"
#include "game/bee/Bee.h"
#include "game/bee/TouchJoystick.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/ui/GameOverlay.h"
#include "game/ui/LevelProgressBar.h"
#include "game/ui/PanelButton.h"
#include "game/ui/RVPopup.h"
#include "game/ui/RVSmallPopup.h"
#include "game/ui/ScreenBehaviours.h"
#include "game/ui/SettingsOverlay.h"
#include "game/ui/UICounter.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UpgradePanels.h"
#include "game/ui/Vibrations.h"
#include "game/util/TweenMath.h"
#include "game/world/Bridge.h"
#include "game/world/Cage.h"

namespace zumbra::game {

namespace {
// Instantiates a template under the manager and returns the T found on its root. If the template
// does not load or its root has no T, this logs the reason and returns null, which the caller's
// Ref then holds.
template <class T>
T* Screen(UIManager& m, const char* templateName) {
    std::string error;
    const Template t = WorldLoader::LoadTemplate(templateName, &error);
    SceneObject* root = t ? WorldLoader::Instantiate(m.scene(), t, &m.object()) : nullptr;
    T* screen = root ? root->Get<T>() : nullptr;
    if (!screen) fmt::print(stderr, "UIManager: no screen \"{}\" ({})\n", templateName, error.empty() ? "no such behaviour" : error);
    return screen;
}
}  // namespace

void UIManager::OnCreate() { Build(); }

void UIManager::Build() {
    if (built_) return;
    built_ = true;
    RegisterScreenBehaviours();  // the screens' templates name them
    hud_ = HudCanvas::Build(scene(), &object());
    gameInfoCanvas = Ref<Canvas>(hud_.canvas);
    leftGameInfo = Ref<SceneObject>(hud_.leftGameInfo);
    rightGameInfo = Ref<SceneObject>(hud_.rightGameInfo);
    rvSmallPopup = Ref<RVSmallPopup>(hud_.smallPopup);
    // The resting positions are remembered before anything slides, since PlaceGameInfo overwrites
    // anchoredPosition and measures each offset from these.
    if (RectFrame* f = hud_.leftGameInfo ? hud_.leftGameInfo->Get<RectFrame>() : nullptr) leftBase_ = f->anchoredPosition;
    if (RectFrame* f = hud_.rightGameInfo ? hud_.rightGameInfo->Get<RectFrame>() : nullptr)
        rightBase_ = f->anchoredPosition;
    if (Button* b = hud_.settingsButton)
        b->onClick.Subscribe([self = Ref<UIManager>(this)] {
            if (self) self->ShowSettings();
        });

    settingsOverlay = Ref<SettingsOverlay>(Screen<SettingsOverlay>(*this, "SettingsOverlay"));
    beeUpgradeScreen = Ref<BeeUpgradeScreen>(Screen<BeeUpgradeScreen>(*this, "BeeUpgradeScreen"));
    hiveUpgradeScreen = Ref<HiveUpgradeScreen>(Screen<HiveUpgradeScreen>(*this, "HiveUpgradeScreen"));
    noAd = Ref<UIPopup>(Screen<UIPopup>(*this, "NoVideoPopup"));
    if (UIPopup* p = noAd.get())
        for (const char* name : {"Panel/OkButton", "BlackOverlay"})
            if (SceneObject* o = p->object().Find(name))
                if (Button* b = o->Get<Button>())
                    b->onClick.Subscribe([popup = Ref<UIPopup>(p)] {
                        if (popup) popup->Hide();
                    });
    finishBuildingScreen = Ref<RVPopup>(Screen<RVPopup>(*this, "FinishBuildingPopup"));
    if (RVPopup* p = finishBuildingScreen.get()) {
        Ref<RVPopup> popup(p);
        auto bind = [&](const char* name, std::function<void()> fn) {
            if (SceneObject* o = p->object().Find(name))
                if (Button* b = o->Get<Button>()) b->onClick.Subscribe(std::move(fn));
        };
        bind("Panel/FinishButton", [popup] {
            if (popup) popup->OnClick();
        });
        bind("Panel/CloseButton", [popup] {
            if (popup) popup->Hide();
        });
    }
    SceneObject* tutorials = scene().CreateObject("TutorialsCanvas", &object());
    tutorialsCanvas = Ref<SceneObject>(tutorials);

    // Without a registered instance, the overlay is looked up on the manager's own object.
    // Attaching comes last, when the display has been built.
    GameOverlay* overlay = GameOverlay::instance;
    if (!overlay) overlay = object().Get<GameOverlay>();
    if (overlay) overlay->Attach(hud_);
}

// Calls Build first, because the links made below use the parts held in hud_.
void UIManager::Init() {
    Build();
    // The rules open the screens through the world's context.
    if (GameContext* c = GameContext::Current()) {
        c->SetScreens(this);
        // The context is kept together with its life record, so that OnDestroy can check that it
        // still exists before touching it.
        screensOf_ = c;
        screensLife_ = c->life();
    }
    if (TouchJoystick* joystick = TouchJoystick::instance) joystick->SetImages(hud_.joystickRing, hud_.joystickHandle);
    if (Bee* bee = Bee::instance) {
        bee->onHoneyCollected = [](int) { Vibrations::HoneyCollected(); };
        if (bee->vault) {
            // The vault keeps this handler, so it captures a Ref and does nothing once the manager
            // is gone.
            Ref<UIManager> self(this);
            bee->vault->onCounter = [self](Currency cur, int value, bool animate) {
                UIManager* m = self.get();
                if (!m) return;
                // A currency other than Honey or Money goes to the diamonds counter.
                UICounter* counter = cur == Currency::Honey   ? m->hud_.honey
                                     : cur == Currency::Money ? m->hud_.coins
                                                              : m->hud_.diamonds;
                if (counter) {
                    // Only an animated change goes through SetCount, which can bump the label;
                    // otherwise the amount is just set.
                    if (animate)
                        counter->SetCount(value);
                    else
                        counter->SetInitialValue(value);
                }
                // A change of money also reaches the upgrade screens, which otherwise would not
                // hear of it from here.
                if (cur == Currency::Money) m->ForceCashUpdate();
            };
            // The refresh follows the assignment of onCounter, so that the handler is in place to
            // receive the current amounts.
            bee->vault->RefreshCounters();
        }
    }
}

void UIManager::OnDestroy() {
    // The order of the tests matters: the life record is checked before the context is
    // dereferenced. The last test leaves the context alone when another set of screens has since
    // been registered.
    if (screensOf_ && screensLife_ && screensLife_->alive && &screensOf_->screens() == this)
        screensOf_->SetScreens(nullptr);
    screensOf_ = nullptr;
    if (Bee* bee = Bee::instance) {
        // The callbacks are cleared so that the bee and its vault stop calling into the display
        // being torn down.
        if (bee->vault) bee->vault->onCounter = nullptr;
        bee->onHoneyCollected = nullptr;
    }
}

void UIManager::ForceCashUpdate() {
    if (BeeUpgradeScreen* s = beeUpgradeScreen.get()) s->ForceCashUpdate();
    if (HiveUpgradeScreen* s = hiveUpgradeScreen.get()) s->ForceCashUpdate();
}

void UIManager::PlaceGameInfo() {
    // The counter runs from 0 for shown to 1 for hidden. It is eased into one distance that moves
    // the left block left and the right block right.
    const float dx = GAME_INFO_MOVE_DELTA_X * TweenMath::TweenIn(gameInfoVisCounter);
    if (SceneObject* o = leftGameInfo.get())
        if (RectFrame* f = o->Get<RectFrame>()) f->anchoredPosition = leftBase_ + glm::vec2(-dx, 0.0f);
    if (SceneObject* o = rightGameInfo.get())
        if (RectFrame* f = o->Get<RectFrame>()) f->anchoredPosition = rightBase_ + glm::vec2(dx, 0.0f);
}

// Jumps to the shown state at once; setting the state to None also stops a slide under way.
void UIManager::ShowGameInfo() {
    gameInfoVisCounter = 0.0f;
    PlaceGameInfo();
    if (Canvas* c = gameInfoCanvas.get()) c->SetEnabled(true);
    gameInfoVisState = GameInfoShowState::None;
}

void UIManager::HideGameInfo() {
    gameInfoVisCounter = 1.0f;
    PlaceGameInfo();
    if (Canvas* c = gameInfoCanvas.get()) c->SetEnabled(false);
    gameInfoVisState = GameInfoShowState::None;
}

void UIManager::ShowGameInfoAnimated() {
    // The canvas goes on before the slide, or the blocks would move back unseen. The counter is
    // not reset, so reversing a half-finished hide continues from where the blocks are.
    if (Canvas* c = gameInfoCanvas.get()) c->SetEnabled(true);
    gameInfoVisState = gameInfoVisCounter <= 0.0f ? GameInfoShowState::None : GameInfoShowState::Show;
}

void UIManager::HideGameInfoAnimated() {
    Canvas* c = gameInfoCanvas.get();
    // Already fully out, so there is nothing to animate and the canvas can go off now. Otherwise
    // it stays on during the slide and FrameUpdate turns it off at the end.
    if (gameInfoVisCounter >= 1.0f) {
        if (c) c->SetEnabled(false);
        gameInfoVisState = GameInfoShowState::None;
    } else {
        if (c) c->SetEnabled(true);
        gameInfoVisState = GameInfoShowState::Hide;
    }
}

// Replaces the current hint, so at most one exists. An empty template still hides the display and
// removes the old hint, but puts nothing in its place.
void UIManager::ShowTutorialHint(const Template& hint) {
    HideGameInfoAnimated();
    if (SceneObject* old = tutorialHint_.get()) scene().Destroy(old);
    tutorialHint_.reset();
    if (hint) tutorialHint_ = Ref<SceneObject>(WorldLoader::Instantiate(scene(), hint, tutorialsCanvas.get()));
}

void UIManager::HideTutorialHint() {
    ShowGameInfoAnimated();
    if (SceneObject* old = tutorialHint_.get()) scene().Destroy(old);
    tutorialHint_.reset();
}

void UIManager::ShowLevelProgressBarHint() {
    // The flag is set even when there is no level bar; FrameUpdate reads it to drive the badge's
    // pulse.
    showLevelHint = true;
    if (LevelProgressBar* bar = hud_.levelBar)
        if (SceneObject* h = bar->hintPanel.get()) h->SetActive(true);
}

void UIManager::HideLevelProgressBarHint() {
    showLevelHint = false;
    if (LevelProgressBar* bar = hud_.levelBar)
        if (SceneObject* h = bar->hintPanel.get()) h->SetActive(false);
}

void UIManager::ShowBeeUpgradeScreen(const void* owner) {
    if (BeeUpgradeScreen* s = beeUpgradeScreen.get()) s->ShowFor(owner);
}

void UIManager::HideBeeUpgradeScreen(const void* owner) {
    if (BeeUpgradeScreen* s = beeUpgradeScreen.get()) s->HideFor(owner);
}

void UIManager::ShowHiveUpgradeScreen(const void* owner, int hiveLevel, std::function<void()> hiveUpgradeAction) {
    HiveUpgradeScreen* s = hiveUpgradeScreen.get();
    if (!s) return;
    s->Show(hiveLevel, std::move(hiveUpgradeAction));
    s->ShowFor(owner);
}

void UIManager::HideHiveUpgradeScreen(const void* owner) {
    if (HiveUpgradeScreen* s = hiveUpgradeScreen.get()) s->HideFor(owner);
}

// Returns false when the popup does not exist; the callback is then discarded and will not run.
bool UIManager::ShowFinishBuildingPopup(std::function<void()> onVideoWatched) {
    RVPopup* p = finishBuildingScreen.get();
    if (!p) return false;
    if (SceneObject* o = p->object().Find("Panel/FinishButton"))
        if (auto* face = o->Get<PanelButton>()) face->SetupVisibility(false, o->Get<Button>());
    p->Show(std::move(onVideoWatched));
    return true;
}

void UIManager::HideFinishBuildingPopup() {
    if (RVPopup* p = finishBuildingScreen.get()) p->Hide();
}

void UIManager::ShowSettings() {
    if (SettingsOverlay* s = settingsOverlay.get()) s->Show();
}

void UIManager::ShowNoVideo() {
    if (UIPopup* p = noAd.get()) p->Show();
}

// Lists the popups that exist, shown or not. The bee upgrade screen contributes its two panels
// instead of itself.
std::vector<UIPopup*> UIManager::Popups() const {
    std::vector<UIPopup*> out;
    if (SettingsOverlay* s = settingsOverlay.get()) out.push_back(s);
    if (BeeUpgradeScreen* s = beeUpgradeScreen.get()) {
        if (s->beePanel) out.push_back(s->beePanel.get());
        if (s->magnetPanel) out.push_back(s->magnetPanel.get());
    }
    if (HiveUpgradeScreen* s = hiveUpgradeScreen.get()) out.push_back(s);
    if (RVPopup* p = finishBuildingScreen.get()) out.push_back(p);
    if (UIPopup* p = noAd.get()) out.push_back(p);
    return out;
}

std::vector<std::string> UIManager::Shown() const {
    std::vector<std::string> out;
    if (const Canvas* c = gameInfoCanvas.get(); c && c->isActiveAndEnabled()) out.push_back("GameOverlay");
    if (const RVSmallPopup* p = rvSmallPopup.get(); p && p->shown && p->object().activeInHierarchy())
        out.push_back("RVSmallPopup");
    // The bee upgrade screen is added by name here because Popups returns only its panels, so the
    // screen and a panel can both be listed.
    if (const BeeUpgradeScreen* s = beeUpgradeScreen.get(); s && s->visible()) out.push_back("BeeUpgradeScreen");
    for (const UIPopup* p : Popups())
        if (p->visible()) out.push_back(p->shownName());
    if (tutorialHint_) out.push_back("TutorialHint");
    return out;
}

void UIManager::FollowBridges() {
    // A bridge the bee presses against below its level asks for the level bar's hint; a
    // video-locked bridge near its edge offers its video.
    bool levelHint = false;
    RVBridge* offer = nullptr;
    for (Bridge* b : GameContext::Get().bridges) {
        if (!b || !b->alive()) continue;
        // One bridge that meets all three conditions is enough to ask for the hint.
        levelHint = levelHint || (b->locked && b->inNearbyList && b->levelHintShown);
        // With several bridges offering a video, the last in the list wins; for cages below, the
        // search stops at the first.
        if (auto* rv = dynamic_cast<RVBridge*>(b); rv && rv->videoPopupVisible) offer = rv;
    }
    // A cage near the bee offers its video too: to open it, or to end its reload.
    Cage* cageOffer = nullptr;
    // Cages are searched only when no bridge has an offer, so a bridge takes precedence for the
    // single small popup.
    if (!offer)
        for (InteractiveObject* o : GameContext::Get().interactiveObjects)
            if (auto* c = dynamic_cast<Cage*>(o); c && c->alive() && c->videoPopupVisible) {
                cageOffer = c;
                break;
            }
    // Only a change of the bridges' ask moves the hint, so others may show it too.
    if (levelHint != bridgesAskHint_) {
        bridgesAskHint_ = levelHint;
        if (levelHint)
            ShowLevelProgressBarHint();
        else
            HideLevelProgressBarHint();
    }
    if (RVSmallPopup* popup = rvSmallPopup.get()) {
        if (offer) {
            // The popup keeps the action until it is pressed, by which time the bridge may be
            // gone, hence the tested Ref.
            Ref<RVBridge> target(offer);
            popup->SetVisibility(RVSmallPopupType::Lock, true, [target] {
                if (target) target->WatchVideo();
            });
        } else if (cageOffer) {
            Ref<Cage> target(cageOffer);
            const auto type = cageOffer->videoPopupType == 1 ? RVSmallPopupType::Cage1 : RVSmallPopupType::Cage2;
            popup->SetVisibility(type, true, [target] {
                if (target) target->WatchVideo();
            });
        } else if (popup->shown) {
            // Hides the popup only if it is showing, so idle frames do not repeat the call.
            popup->SetVisibility(RVSmallPopupType::Lock, false, nullptr);
        }
    }
}

void UIManager::FrameUpdate() {
    // Runs before the pulse below, so a hint requested by a bridge starts animating in this same
    // frame.
    FollowBridges();
    const float dt = Time::deltaTime();
    if (gameInfoVisState != GameInfoShowState::None) {
        // Hiding drives the counter up towards 1, and showing drives it down towards 0.
        const float d = (gameInfoVisState == GameInfoShowState::Hide ? GAME_INFO_MOVE_SPEED : -GAME_INFO_MOVE_SPEED) * dt;
        // A true result is taken as the end of the slide; only a finished hide turns the canvas
        // off.
        if (TweenMath::UpdateIn01Range(gameInfoVisCounter, d)) {
            if (gameInfoVisState == GameInfoShowState::Hide)
                if (Canvas* c = gameInfoCanvas.get()) c->SetEnabled(false);
            gameInfoVisState = GameInfoShowState::None;
        }
        // Placed after the end check so that the final counter value is also applied on the last
        // frame.
        PlaceGameInfo();
    }
    // The level badge pulses while the hint is asked for, and finishes the pulse under way after.
    if (showLevelHint || levelHintAnimCounter > 0.0f) {
        levelHintAnimCounter += dt;
        // A pulse lasts one second. While the hint is on, the excess carries over, so 1.03 becomes
        // 0.03 and the rhythm holds; once it is off, the counter drops to exactly 0 and the
        // pulsing stops.
        if (levelHintAnimCounter >= 1.0f) {
            levelHintAnimCounter -= 1.0f;
            if (!showLevelHint) levelHintAnimCounter = 0.0f;
        }
        if (LevelProgressBar* bar = hud_.levelBar)
            if (RectFrame* badge = bar->rightCircle.get())
                badge->scale = glm::vec2(1.0f + 0.75f * TweenMath::TweenInOutSS(levelHintAnimCounter));
    }
}

}  // namespace zumbra::game
