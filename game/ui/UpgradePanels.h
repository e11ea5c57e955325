#pragma once
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/ui/RVPopup.h"

namespace zumbra {
class Button;
class Text;
}  // namespace zumbra

namespace zumbra::game {

class PanelButton;

// What the bee, magnet and hive panels share: a level, its price, a buy button that pays with
// money the bee has stored and offers a video when the money it shows is short. Parts default to
// "Panel/LevelLabel" and the PanelButton (with a Button) among the panel's children.
class UpgradePanel : public RVPopup {
public:
    Ref<Text> levelLabel;
    Ref<PanelButton> panelButton;
    Ref<Button> button;

    void OnCreate() override;
    // The buy button: pays when the stored money covers the price, else asks for the video.
    void Buy();
    // Shows the button again for the money the bee shows now (while the panel is up).
    void ForceCashUpdate();
    void OnVideoWatched() { Increment(false); }

    int level() const { return level_; }
    int price() const { return price_; }
    bool cashShown() const;

protected:
    void FindParts();
    void SetupButton();
    void Increment(bool pay);
    virtual int PriceOf(int level) const = 0;
    virtual int ShownLevel(int level) const { return level + 1; }
    virtual void Bought() = 0;  // the level went up: what else follows
    int level_ = 0;
    int price_ = 0;

private:
    bool subscribed_ = false;
};

// The eating-speed upgrade ("HoneyCollectionLevel").
class BeeUpgradePanel : public UpgradePanel {
public:
    using RVPopup::Show;
    void Show() override;
    void BuyBeeLevel() { Buy(); }
    const char* className() const override { return "BeeUpgradePanel"; }

protected:
    int PriceOf(int level) const override;
    void Bought() override;
};

// The magnet upgrade ("MagnetLevel").
class MagnetUpgradePanel : public UpgradePanel {
public:
    using RVPopup::Show;
    void Show() override;
    void BuyMagnetLevel() { Buy(); }
    const char* className() const override { return "MagnetUpgradePanel"; }

protected:
    int PriceOf(int level) const override;
    void Bought() override;
};

// A swarm hive's upgrade: the hive says its level and what a bought level does, and stores it.
class HiveUpgradeScreen : public UpgradePanel {
public:
    using RVPopup::Show;
    void Show(int hiveLevel, std::function<void()> hiveUpgradeAction);
    void BuyHiveLevel() { Buy(); }
    const char* className() const override { return "HiveUpgradeScreen"; }

protected:
    int PriceOf(int level) const override;
    int ShownLevel(int level) const override { return level; }
    void Bought() override;

private:
    std::function<void()> hiveUpgradeAction_;
};

// The screen of the upgrade building: the bee and magnet panels together.
class BeeUpgradeScreen : public Behaviour {
public:
    Ref<BeeUpgradePanel> beePanel;
    Ref<MagnetUpgradePanel> magnetPanel;

    void OnCreate() override;
    void Show();
    void Hide();
    void ShowFor(const void* owner);
    void HideFor(const void* owner);  // only when `owner` opened it last (or nobody did)
    void ForceCashUpdate();
    bool visible() const;

private:
    void FindParts();
    const void* owner_ = nullptr;
};

}  // namespace zumbra::game
