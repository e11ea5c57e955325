/*
 * Turns the engine's safe area from screen units into 0..1 anchors on the RectFrame of the same
 * object, writing them only after the area has changed.
 */
#include "engine/ui/SafeAreaFitter.h"

#include "engine/ui/RectFrame.h"

namespace zumbra {

void SafeAreaFitter::Apply() {
    Engine* e = scene().engine();
    RectFrame* f = object().Get<RectFrame>();
    if (!e || !f) return;
    const Engine::Rect sa = e->safeArea();
    if (sa == last_) return;
    last_ = sa;
    const float w = float(e->screenWidth()), h = float(e->screenHeight());
    if (w <= 0 || h <= 0) return;
    // An area at x 50, 900 wide on a 1000 wide screen, gives anchors 0.05 and 0.95.
    f->anchorMin = {sa.x / w, sa.y / h};
    f->anchorMax = {(sa.x + sa.width) / w, (sa.y + sa.height) / h};
}

}  // namespace zumbra
