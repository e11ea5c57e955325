/*
 * Runs the label as a small state machine: Show stores the amount and asks for Placing, and
 * FrameUpdate then steps through Rising, Holding and Leaving to Hidden. All states share one
 * counter, which restarts at 0 on each change. Position, scale and alpha are worked out first and
 * written to the label at the end of the update.
 */
#include "game/ui/BeeReward.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "game/bee/Bee.h"
#include "game/core/GameUtil.h"
#include "game/ui/UIFrames.h"

namespace zumbra::game {

BeeReward* BeeReward::Build(Scene& s, SceneObject* parent) {
    SceneObject* root = s.CreateObject("BeeRewardCanvas", parent);
    auto* c = root->AddBehaviour<Canvas>();
    c->referenceResolution = {1080, 1920};
    RectFrame* frame = ui::Frame(s, "BeeReward", root, {0, 0}, {400, 120}, {0, 0});
    Text* t = ui::AddText(frame, 64, 1);
    t->color = glm::vec4(1.0f, 1.0f, 1.0f, 0.0f);
    auto* r = root->AddBehaviour<BeeReward>();
    r->canvas = c;
    r->labelFrame = frame;
    r->textMesh = t;
    // Only the label's frame is switched off. This behaviour sits on the root, which stays active,
    // so the root can go on updating.
    frame->object().SetActive(false);
    return r;
}

void BeeReward::Show(int v) {
    state = Placing;
    const double now = Time::time();
    // Show(5) and, a second later, Show(3) give "+8". Each call renews the timestamp, so a chain
    // of pick-ups keeps adding up as long as every gap is under the timeout.
    if (now - lastValueTimestamp < VALUE_TIMEOUT) v += value;
    value = v;
    lastValueTimestamp = now;
    if (RectFrame* f = labelFrame.get()) f->object().SetActive(true);
}

void BeeReward::FrameUpdate() {
    const float dt = Time::deltaTime();
    switch (state) {
        case Placing: {
            text = "+" + GameUtil::FormatNumber(value);
            if (Text* t = textMesh.get()) t->text = text;
            // The screen centre stands in when there is no camera or no bee.
            glm::vec2 viewport(0.5f);
            Engine* e = scene().engine();
            if (Camera* cam = e ? e->mainCamera() : nullptr; cam && Bee::instance)
                viewport = glm::vec2(cam->WorldToViewportPoint(Bee::instance->object().position()));
            glm::vec2 size(1080.0f, 1920.0f);
            if (Canvas* c = canvas.get()) {
                const glm::vec4 r = c->CanvasRect();
                if (r.z > 0.0f && r.w > 0.0f) size = {r.z, r.w};
            }
            // The extra 30 grows with height: at viewport y 0.5 on a 1920 high canvas the label
            // starts at 975, 15 above the middle.
            position = viewport * glm::vec2(size.x, size.y + 30.0f);
            deltaPos = {0.0f, 0.0f};
            state = Rising;
            counter = 0.0f;
            scale = 0.1f;
            alpha = 0.0f;
            break;
        }
        case Rising: {
            counter = std::min(1.0f, counter + 3.0f * dt);
            // Eases out over a third of a second: at counter 0.5, a is 0.75, so the offset is
            // 127.5 and the scale 0.775.
            const float a = 1.0f - (counter - 1.0f) * (counter - 1.0f);
            deltaPos.y = 30.0f + 130.0f * a;
            scale = 0.1f + 0.9f * a;
            alpha = a;
            if (counter >= 1.0f) {
                state = Holding;
                counter = 0.0f;
            }
            break;
        }
        case Holding:
            // Holds for about 3.3 seconds.
            counter += 0.3f * dt;
            if (counter >= 1.0f) {
                state = Leaving;
                counter = 0.0f;
            }
            break;
        case Leaving:
            counter = std::min(1.0f, counter + 3.0f * dt);
            // Starts from 160, where Rising ended (30 + 130), so the label doesn't jump.
            deltaPos.y = 160.0f + 300.0f * counter * counter;
            alpha = 1.0f - counter * counter;
            if (counter >= 1.0f) {
                state = Hidden;
                if (RectFrame* f = labelFrame.get()) f->object().SetActive(false);
            }
            break;
        default:
            return;
    }
    if (RectFrame* f = labelFrame.get()) {
        f->anchoredPosition = position + deltaPos;
        f->scale = glm::vec2(scale);
    }
    if (Text* t = textMesh.get()) t->color = glm::vec4(1.0f, 1.0f, 1.0f, alpha);
}

}  // namespace zumbra::game
