/*
 * Binds the names a world file may use to C++ types and their data members, so that a behaviour
 * can be made by type name and filled from authored values. Each Register call starts an entry in
 * the shared registry, and each chained Add appends a setter built from a member pointer. The
 * setters run only later, when a value is assigned. This has to happen before any of these types
 * is looked up, since Find returns null for a name that is not registered.
 */
#include "engine/ui/UIBehaviours.h"

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "engine/ui/SafeAreaFitter.h"
#include "engine/ui/WorldText.h"
#include "engine/world/BehaviourRegistry.h"

namespace zumbra {

// Calling this twice does not double the fields, because Register empties an entry's list before
// the Adds refill it. FieldInfo pointers taken before the second call do not survive it.
void RegisterUIBehaviours() {
    auto& r = BehaviourRegistry::Instance();
    // The strings are what files are matched against, exactly and by case. Renaming a member needs
    // only the pointer changed, while renaming a string makes files that use the old key miss the
    // field.
    r.Register<Canvas>("Canvas")
        .Add("referenceResolution", &Canvas::referenceResolution)
        .Add("autoScale", &Canvas::autoScale)
        .Add("scaleFactor", &Canvas::scaleFactor)
        .Add("sortOrder", &Canvas::sortOrder);
    r.Register<RectFrame>("RectFrame")
        .Add("anchorMin", &RectFrame::anchorMin)
        .Add("anchorMax", &RectFrame::anchorMax)
        .Add("pivot", &RectFrame::pivot)
        .Add("sizeDelta", &RectFrame::sizeDelta)
        .Add("anchoredPosition", &RectFrame::anchoredPosition)
        .Add("scale", &RectFrame::scale)
        .Add("rotation", &RectFrame::rotation);
    r.Register<Image>("Image")
        .Add("sprite", &Image::sprite)
        .Add("color", &Image::color)
        .Add("raycastTarget", &Image::raycastTarget)
        .Add("fill", &Image::fill)
        .Add("fillAmount", &Image::fillAmount)
        .Add("fillClockwise", &Image::fillClockwise)
        .Add("preserveAspect", &Image::preserveAspect);
    r.Register<Text>("Text")
        .Add("text", &Text::text)
        .Add("fontSize", &Text::fontSize)
        .Add("color", &Text::color)
        .Add("alignment", &Text::alignment)
        .Add("verticalAlignment", &Text::verticalAlignment)
        .Add("lineSpacing", &Text::lineSpacing)
        .Add("shadowColor", &Text::shadowColor)
        .Add("shadowOffset", &Text::shadowOffset)
        .Add("raycastTarget", &Text::raycastTarget);
    r.Register<Button>("Button")
        .Add("interactable", &Button::interactable)
        .Add("normalColor", &Button::normalColor)
        .Add("pressedColor", &Button::pressedColor)
        .Add("disabledColor", &Button::disabledColor)
        .Add("targetGraphic", &Button::targetGraphic);
    // Both colours are glm::vec4, so "#rrggbb", [r, g, b] and [r, g, b, a] are all accepted.
    // `alignment` is an int, so 2 is taken and 2.0 refused. `visible` has no entry and can only be
    // set from code.
    r.Register<WorldText>("WorldText")
        .Add("text", &WorldText::text)
        .Add("fontSize", &WorldText::fontSize)
        .Add("color", &WorldText::color)
        .Add("outlineColor", &WorldText::outlineColor)
        .Add("alignment", &WorldText::alignment);
    // With no fields added, the type can be created by name but every field lookup on it returns
    // null.
    r.Register<SafeAreaFitter>("SafeAreaFitter");
    r.Register<ParticleSystem>("ParticleSystem")
        .Add("emitting", &ParticleSystem::emitting)
        .Add("rate", &ParticleSystem::rate)
        .Add("lifetime", &ParticleSystem::lifetime)
        .Add("startSize", &ParticleSystem::startSize)
        .Add("endSize", &ParticleSystem::endSize)
        .Add("startColor", &ParticleSystem::startColor)
        .Add("endColor", &ParticleSystem::endColor)
        .Add("velocity", &ParticleSystem::velocity)
        .Add("spread", &ParticleSystem::spread)
        .Add("gravity", &ParticleSystem::gravity);
}

}  // namespace zumbra
