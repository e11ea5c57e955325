#include "game/visual/CurrencyStreamVisual.h"

#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

namespace {
constexpr float kSpeed = 1.0f / (CurrencyStreamVisual::kSize * CurrencyStreamVisual::kInterval);
constexpr float kTimeInterval = kSpeed * CurrencyStreamVisual::kInterval;
}  // namespace

void CurrencyStreamVisual::Launch(int items) {
    if (items > 0) toLaunch_ += items;
}

void CurrencyStreamVisual::LateFrameUpdate() {
    const float step = kSpeed * Time::deltaTime();
    accumulator_ += step;
    for (int i = 0; i < count_;) {
        progress_[std::size_t(i)] += step;
        if (progress_[std::size_t(i)] >= 1.0f) {
            progress_[std::size_t(i)] = progress_[std::size_t(--count_)];
            continue;
        }
        ++i;
    }
    if (loop && toLaunch_ == 0) toLaunch_ = kSize;
    while (accumulator_ >= kTimeInterval && count_ < kSize && toLaunch_ > 0) {
        accumulator_ -= kTimeInterval;
        progress_[std::size_t(count_++)] = accumulator_;
        --toLaunch_;
    }
    if (toLaunch_ == 0 && accumulator_ > kTimeInterval) accumulator_ = kTimeInterval;
}

void CurrencyStreamVisual::Draw(IRenderer& r) {
    SceneObject* s = source.get();
    SceneObject* t = target.get();
    if (count_ == 0 || !s || !t) return;
    const glm::vec3 a = s->position(), d = t->position() - a;
    for (int i = 0; i < count_; ++i) {
        const float p = progress_[std::size_t(i)];
        const float k = 2.0f * p - 1.0f;
        glm::mat4 m(1.0f);
        m[3] = glm::vec4(a + d * p + glm::vec3(0, height * (1.0f - k * k), 0), 1.0f);
        matrices_[std::size_t(i)] = m;
    }
    const VisualAssets& v = VisualAssets::Get();
    r.DrawMeshInstanced(*v.CurrencyMesh(currency), currency == 0 ? *v.honey : *v.lit, matrices_.data(),
                        count_);
}

}  // namespace zumbra::game
