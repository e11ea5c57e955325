/*
 * Fits a canvas to the screen and keeps chosen rectangles inside the safe area. Each frame's sizes
 * are compared with the last ones, and scale and anchors are recomputed only on a change. OnEnable
 * must come first, because FrameUpdate does nothing while disabled.
 */
#include "game/bee/SafeAreaCanvasScaler.h"

namespace zumbra::game {

namespace {

// The negated comparisons also count NaN as empty, so the divisions below never see it.
bool IsEmpty(glm::vec2 size) {
    return !(size.x > 0.0f) || !(size.y > 0.0f);
}

}  // namespace

// Picks the smaller of the two axis ratios, so the whole reference area fits. For a 1920x1080
// reference, a 1024x768 screen is narrower in shape and gives 1024/1920, about 0.53; 2400x1080
// gives 1080/1080 = 1.
float SafeAreaCanvasScaler::ComputeScaleFactor(glm::vec2 screenSize, glm::vec2 referenceResolution) {
    if (IsEmpty(screenSize) || IsEmpty(referenceResolution)) return 1.0f;
    float baseRatio = referenceResolution.x / referenceResolution.y;
    float screenRatio = screenSize.x / screenSize.y;
    return baseRatio > screenRatio ? screenSize.x / referenceResolution.x
                                   : screenSize.y / referenceResolution.y;
}

RectAnchors SafeAreaCanvasScaler::ComputeAnchors(const SafeAreaRect& safeArea, glm::vec2 screenSize) {
    if (IsEmpty(screenSize)) return RectAnchors{};
    // On a 1000x2000 screen, a safe area at (0, 100) sized 1000x1800 gives anchors (0, 0.05) and
    // (1, 0.95).
    return RectAnchors{safeArea.position / screenSize, (safeArea.position + safeArea.size) / screenSize};
}

void SafeAreaCanvasScaler::OnEnable(glm::vec2 screenSize, const SafeAreaRect& safeArea) {
    enabled_ = true;
    // No usable screen size is negative, so the update below applies the scale and the anchors
    // afresh.
    lastScreenSize_ = glm::vec2(-1.0f);
    lastSafeArea_ = SafeAreaRect{glm::vec2(-1.0f), glm::vec2(-1.0f)};
    FrameUpdate(screenSize, safeArea);
}

void SafeAreaCanvasScaler::FrameUpdate(glm::vec2 screenSize, const SafeAreaRect& safeArea) {
    if (!enabled_ || IsEmpty(screenSize)) return;  // a minimised window keeps the last layout
    bool screenChanged = screenSize != lastScreenSize_;
    if (screenChanged) ApplyScale(screenSize);
    // The anchors are fractions of the screen, so a new screen size moves them too.
    if (screenChanged || !(safeArea == lastSafeArea_)) ApplySafeArea(safeArea, screenSize);
    lastScreenSize_ = screenSize;
    lastSafeArea_ = safeArea;
}

void SafeAreaCanvasScaler::OnDisable() {
    enabled_ = false;
    WriteCanvas(1.0f, 100.0f);
    lastScreenSize_ = glm::vec2(-1.0f);
    lastSafeArea_ = SafeAreaRect{glm::vec2(-1.0f), glm::vec2(-1.0f)};
}

void SafeAreaCanvasScaler::ApplyScale(glm::vec2 screenSize) {
    WriteCanvas(ComputeScaleFactor(screenSize, referenceResolution), referencePixelsPerUnit);
}

void SafeAreaCanvasScaler::ApplySafeArea(const SafeAreaRect& safeArea, glm::vec2 screenSize) {
    RectAnchors anchors = ComputeAnchors(safeArea, screenSize);
    for (RectAnchors* rect : notchAffectedObjects) {
        // Null entries are skipped, and equal anchors are not rewritten, so the counter tells real
        // changes.
        if (!rect || *rect == anchors) continue;
        *rect = anchors;
        ++anchorWrites_;
    }
}

void SafeAreaCanvasScaler::WriteCanvas(float scaleFactor, float pixelsPerUnit) {
    if (!canvas) return;
    // Leaves an unchanged canvas untouched, keeping canvasWrites_ a count of actual changes.
    if (canvas->scaleFactor == scaleFactor && canvas->referencePixelsPerUnit == pixelsPerUnit) return;
    canvas->scaleFactor = scaleFactor;
    canvas->referencePixelsPerUnit = pixelsPerUnit;
    ++canvasWrites_;
}

}  // namespace zumbra::game
