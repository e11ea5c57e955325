#pragma once

namespace zumbra {

// How much of the screen's resolution the 3D is drawn at (UI and text are always drawn at full
// resolution). Fixed, or dynamic: chosen from the frames' draw times to hold a frame budget, lower
// while the frames take longer than the budget, higher again while they take well under it.
class RenderScale {
public:
    static constexpr float kMin = 0.5f;  // below this the upscaled picture turns to mush

    // A fixed scale (clamped to kMin..1); 1 draws the 3D at the screen's resolution.
    void SetFixed(float scale);
    // Chosen per frame to keep each frame's draw within `budgetMs`; starts at full resolution.
    void SetDynamic(float budgetMs);
    bool dynamic() const { return dynamic_; }
    float budgetMs() const { return budgetMs_; }
    float scale() const { return scale_; }

    // The time a frame took to draw at the scale it was drawn at (a few frames late is fine).
    void Report(float frameMs);

private:
    bool dynamic_ = false;
    float budgetMs_ = 1000.0f / 60.0f;
    float scale_ = 1.0f;
    float smoothed_ = -1.0f;  // recent draw time; < 0 until the first report
    int settle_ = 0;          // reports to skip after a change (they measured the old scale)
};

}  // namespace zumbra
