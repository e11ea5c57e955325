#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace zumbra {
class Button;
class Text;
}  // namespace zumbra

namespace zumbra::game {

// A buy button with two faces: the price in money, or a video offer when the money shown is short.
// Faces default to the children "CashFace" and "VideoFace", the price to "CashFace/PriceLabel".
class PanelButton : public Behaviour {
public:
    Ref<SceneObject> buttonVideo;
    Ref<SceneObject> buttonCash;
    Ref<Text> priceLabel;

    void OnCreate() override;
    // The cash face when showCash, else the video face; a given button presses the visible face.
    void SetupVisibility(bool showCash, Button* button);
    void SetPriceLabel(const std::string& text);
    bool cashShown() const { return cashShown_; }
    std::string price() const;

private:
    void FindParts();
    bool cashShown_ = true;
};

}  // namespace zumbra::game
