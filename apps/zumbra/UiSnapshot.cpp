/*
 * Gathers the state of the user interface into one JSON object and returns it as compact text,
 * which SnapshotJson parses and nests. Haptic pulses and opened links come first because they need
 * no UIManager. Without a manager the result ends there, with an empty "shown" list. Otherwise
 * popups, heads-up display, upgrade panels and tappable buttons follow, and small helpers turn a
 * missing counter or panel into null.
 */
#include "apps/zumbra/UiSnapshot.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/device/Haptics.h"
#include "engine/device/SystemBrowser.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/ui/GameOverlay.h"
#include "game/ui/LevelProgressBar.h"
#include "game/ui/UICounter.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UpgradePanels.h"

namespace zumbra::app {

using nlohmann::json;
using namespace zumbra::game;

namespace {
double R(double v) { return std::round(v * 10000.0) / 10000.0; }

// A missing counter gives null, while a counter without a label still gives its count, with an
// empty text.
json CounterJson(const UICounter* c) {
    if (!c) return nullptr;
    const Text* t = c->label.get();
    return {{"count", c->currentCount}, {"text", t ? t->text : std::string()}, {"scale", R(c->scale)}};
}

json PanelJson(const UpgradePanel* p) {
    if (!p) return nullptr;
    return {{"shown", p->visible()},
            {"level", p->level()},
            {"price", p->price()},
            {"face", p->cashShown() ? "cash" : "video"}};
}
}  // namespace

std::string UiSnapshotJson(Engine& engine) {
    json ui;
    ui["hapticPulses"] = Haptics::Get().pulses();
    ui["openedLinks"] = SystemBrowser::Opened();
    UIManager* m = UIManager::instance;
    if (!m) {
        // Readers must expect "popups", "hud", "upgrades" and "buttons" to be absent in this case.
        ui["shown"] = json::array();
        return ui.dump();
    }
    ui["shown"] = m->Shown();
    json popups = json::object();
    // Entries are keyed by shown name, so popups sharing a name would share one entry, the last
    // one winning.
    for (const UIPopup* p : m->Popups())
        popups[p->shownName()] = {{"state", UIPopup::StateName(p->state())},
                                  {"shown", p->visible()},
                                  {"counter", R(p->counter())}};
    ui["popups"] = popups;
    const HudCanvas& hud = m->hud();
    json h;
    h["honey"] = CounterJson(hud.honey);
    h["coins"] = CounterJson(hud.coins);
    h["diamonds"] = CounterJson(hud.diamonds);
    // Without a level bar its keys are left out, not set to null as the counters are.
    if (const LevelProgressBar* bar = hud.levelBar) {
        const Text* level = bar->levelLabel.get();
        const Text* exp = bar->expLabel.get();
        h["level"] = level ? level->text : std::string();
        h["exp"] = exp ? exp->text : std::string();
        h["levelBarRatio"] = R(bar->ratio());
        const SceneObject* hint = bar->hintPanel.get();
        h["levelHint"] = hint && hint->activeSelf();
    }
    h["slide"] = R(m->gameInfoVisCounter);
    ui["hud"] = h;
    json upgrades;
    // Without this screen "bee" and "magnet" are left out, while "hive" is always written, as null
    // if need be.
    if (const BeeUpgradeScreen* s = m->beeUpgradeScreen.get()) {
        upgrades["bee"] = PanelJson(s->beePanel.get());
        upgrades["magnet"] = PanelJson(s->magnetPanel.get());
    }
    upgrades["hive"] = PanelJson(m->hiveUpgradeScreen.get());
    ui["upgrades"] = upgrades;
    ui["buttons"] = Canvas::TappableButtons(engine);
    return ui.dump();
}

}  // namespace zumbra::app
