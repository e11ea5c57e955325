/*
 * Sells upgrades for money or for a watched video. Showing a panel sets its level and price,
 * paints the button and hands RVPopup a callback for the video. A tap goes through Buy, the video
 * through OnVideoWatched, and both end in Increment, which raises the level, reprices the next one
 * and lets the derived panel's Bought apply the effect. BeeUpgradeScreen is no popup itself: it
 * forwards to its bee and magnet panels and keeps one owner for the pair.
 */
#include "game/ui/UpgradePanels.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/bee/Bee.h"
#include "game/core/BalanceManager.h"
#include "game/core/GameAudioSource.h"
#include "game/core/GameContext.h"
#include "game/core/GameServices.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtil.h"
#include "game/core/PlayerData.h"
#include "game/core/StoredKeys.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/ui/AssetsLabel.h"
#include "game/ui/PanelButton.h"
#include "sdk/AppService.h"

namespace zumbra::game {

namespace {
// Null when there is no bee or it has no vault, so callers check before use.
CurrencyVault* BeeMoney() {
    Bee* bee = Bee::instance;
    return bee && bee->vault ? &bee->vault->money : nullptr;
}

void SendUpgrade(const char* name, int level) {
    sdk::AppService::SendEvent(name, {{"world_id", std::to_string(GameContext::Get().worldId)},
                                      {"level_id", std::to_string(level)}});
}
}  // namespace

// Not virtual: the calls inside UIPopup reach only the base version, so OnCreate and SetupButton
// call this one themselves. Parts already set are kept, which makes repeated calls harmless to
// authored references.
void UpgradePanel::FindParts() {
    UIPopup::FindParts();
    if (!levelLabel)
        if (SceneObject* o = object().Find("Panel/LevelLabel")) levelLabel = Ref<Text>(o->Get<Text>());
    if (!panelButton)
        if (SceneObject* p = object().Find("Panel"))
            for (SceneObject* c : p->children())
                if (auto* b = c->Get<PanelButton>()) {
                    // The first direct child with a PanelButton wins; deeper descendants are not
                    // searched.
                    panelButton = Ref<PanelButton>(b);
                    break;
                }
    if (!button && panelButton) button = Ref<Button>(panelButton->object().Get<Button>());
}

void UpgradePanel::OnCreate() {
    UIPopup::OnCreate();
    FindParts();
    // The flag keeps a repeated OnCreate from subscribing twice, which would make one tap buy two
    // levels.
    if (Button* b = button.get(); b && !subscribed_) {
        subscribed_ = true;
        b->onClick.Subscribe([self = Ref<UpgradePanel>(this)] {
            if (self) self->Buy();
        });
    }
}

bool UpgradePanel::cashShown() const {
    const PanelButton* p = panelButton.get();
    return p && p->cashShown();
}

void UpgradePanel::SetupButton() {
    FindParts();
    // Bee and magnet levels count from 0 but read from 1, so stored level 0 shows "Level 1"; the
    // hive overrides ShownLevel to show its number unchanged.
    if (Text* t = levelLabel.get()) t->text = "Level " + std::to_string(ShownLevel(level_));
    const CurrencyVault* money = BeeMoney();
    // The face follows the money on screen, which lags the stored money while a transfer counts.
    const bool cash = money && money->labelValue >= price_;
    if (PanelButton* p = panelButton.get()) {
        p->SetupVisibility(cash, button.get());
        p->SetPriceLabel(GameUtil::FormatNumber(price_) + AssetsLabel::COIN);
    }
}

void UpgradePanel::Buy() {
    const CurrencyVault* money = BeeMoney();
    // Stored money decides here, not the shown amount that chose the button's face. With a price
    // of 50, 60 stored and 40 shown, the face is not the cash one, yet the tap pays.
    if (!money || money->realValue < price_) {
        OnClick();
        return;
    }
    Increment(true);
    // Reached only after a paid purchase; a level earned by video goes straight to Increment and
    // skips this request.
    GameContext::Get().services().RequestInterstitial(placements::kDefaultInterstitial);
}

void UpgradePanel::Increment(bool pay) {
    // The order matters: the old price is taken before price_ is overwritten, and Bought runs last
    // so that it sees the new level. Going from level 2 to 3 costs PriceOf(2), leaves PriceOf(3)
    // on the button and reports level 3.
    if (pay)
        if (CurrencyVault* money = BeeMoney()) money->Add(-price_);
    ++level_;
    price_ = PriceOf(level_);
    SetupButton();
    Bought();
}

void UpgradePanel::ForceCashUpdate() {
    // A panel that is off can be skipped, because opening it runs SetupButton anyway.
    if (object().activeInHierarchy()) SetupButton();
}

// Rereads the stored level on each opening, a missing key counting as 0; level_ is only the
// panel's working copy. Level and price must be set before SetupButton, which displays both.
void BeeUpgradePanel::Show() {
    level_ = Prefs::Get().GetInt(keys::kHoneyCollectionLevel, 0);
    price_ = PriceOf(level_);
    SetupButton();
    Ref<BeeUpgradePanel> self(this);
    // The callback holds a Ref and tests it, since the panel may be gone by the time the video
    // ends.
    RVPopup::Show([self] {
        if (self) self->OnVideoWatched();
    });
}

int BeeUpgradePanel::PriceOf(int level) const { return BalanceManager::CalculateHoneyCollectionUpgradePrice(level); }

void BeeUpgradePanel::Bought() {
    if (PlayerData* pd = PlayerData::instance) pd->UpgradeHoneyCollectionSpeed();
    // Sound counts as on when the key has not been stored yet.
    if (Prefs::Get().GetInt(keys::kSound, 1) == 1) PlaySound(GameSettings::Get().UpgradeEating);
    SendUpgrade("upgrade_eating", level_);
    Prefs::Get().Flush();
}

void MagnetUpgradePanel::Show() {
    level_ = Prefs::Get().GetInt(keys::kMagnetLevel, 0);
    price_ = PriceOf(level_);
    SetupButton();
    Ref<MagnetUpgradePanel> self(this);
    RVPopup::Show([self] {
        if (self) self->OnVideoWatched();
    });
}

int MagnetUpgradePanel::PriceOf(int level) const { return BalanceManager::CalculateMagnetUpgradePrice(level); }

void MagnetUpgradePanel::Bought() {
    if (PlayerData* pd = PlayerData::instance) pd->UpgradeHoneyMagnet();
    if (Prefs::Get().GetInt(keys::kSound, 1) == 1) PlaySound(GameSettings::Get().UpgradeMagnet);
    SendUpgrade("upgrade_magnet", level_);
    Prefs::Get().Flush();
}

// Unlike the bee and magnet panels, the level comes from the caller and is not read from Prefs.
// The action is kept after a purchase, so further levels bought in the same opening run it again.
void HiveUpgradeScreen::Show(int hiveLevel, std::function<void()> hiveUpgradeAction) {
    level_ = hiveLevel;
    price_ = PriceOf(level_);
    hiveUpgradeAction_ = std::move(hiveUpgradeAction);
    SetupButton();
    Ref<HiveUpgradeScreen> self(this);
    RVPopup::Show([self] {
        if (self) self->OnVideoWatched();
    });
}

int HiveUpgradeScreen::PriceOf(int level) const {
    return BalanceManager::CalculateSecondaryHiveUpgradePrice(level);
}

void HiveUpgradeScreen::Bought() {
    if (hiveUpgradeAction_) {
        // Runs a copy, because the action may open this screen again and replace
        // hiveUpgradeAction_, which would destroy the function while it is still executing.
        auto action = hiveUpgradeAction_;
        action();
    }
}

void BeeUpgradeScreen::FindParts() {
    if (!beePanel)
        if (SceneObject* o = object().Find("SafeArea/BeePanel")) beePanel = Ref<BeeUpgradePanel>(o->Get<BeeUpgradePanel>());
    if (!magnetPanel)
        if (SceneObject* o = object().Find("SafeArea/MagnetPanel"))
            magnetPanel = Ref<MagnetUpgradePanel>(o->Get<MagnetUpgradePanel>());
}

void BeeUpgradeScreen::OnCreate() { FindParts(); }

void BeeUpgradeScreen::Show() {
    FindParts();
    // The parent must be active first: a panel under an inactive object is not active in the
    // hierarchy and would not count as visible.
    if (!object().activeSelf()) object().SetActive(true);
    if (BeeUpgradePanel* p = beePanel.get()) p->Show();
    if (MagnetUpgradePanel* p = magnetPanel.get()) p->Show();
}

// Only the panels are told to hide; the screen's own object stays active, which is why visible()
// asks the panels instead.
void BeeUpgradeScreen::Hide() {
    FindParts();
    if (BeeUpgradePanel* p = beePanel.get()) p->Hide();
    if (MagnetUpgradePanel* p = magnetPanel.get()) p->Hide();
}

void BeeUpgradeScreen::ShowFor(const void* owner) {
    owner_ = owner;
    Show();
}

void BeeUpgradeScreen::HideFor(const void* owner) {
    // Same ownership rule as UIPopup::HideFor. If A opens and then B opens, A's call returns here
    // and B's closes the screen.
    if (owner_ != nullptr && owner_ != owner) return;
    owner_ = nullptr;
    Hide();
}

void BeeUpgradeScreen::ForceCashUpdate() {
    if (BeeUpgradePanel* p = beePanel.get()) p->ForceCashUpdate();
    if (MagnetUpgradePanel* p = magnetPanel.get()) p->ForceCashUpdate();
}

bool BeeUpgradeScreen::visible() const {
    const BeeUpgradePanel* b = beePanel.get();
    const MagnetUpgradePanel* m = magnetPanel.get();
    return (b && b->visible()) || (m && m->visible());
}

}  // namespace zumbra::game
