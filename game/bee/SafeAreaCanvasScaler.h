#pragma once
// Scales the UI canvas to the screen against a reference resolution and keeps notch-affected
// rectangles inside the safe area. Works on small plain records so any canvas can plug in.
#include <glm/vec2.hpp>
#include <vector>

namespace zumbra::game {

// Anchors of a UI rectangle, in 0-1 of its parent.
struct RectAnchors {
    glm::vec2 anchorMin{0.0f};
    glm::vec2 anchorMax{1.0f};
    bool operator==(const RectAnchors&) const = default;
};

// What the scaler writes on the canvas.
struct CanvasScaling {
    float scaleFactor = 1.0f;
    float referencePixelsPerUnit = 100.0f;
};

// The screen's safe area in pixels, origin bottom-left.
struct SafeAreaRect {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
    bool operator==(const SafeAreaRect&) const = default;
};

class SafeAreaCanvasScaler {
public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float referencePixelsPerUnit = 100.0f;
    CanvasScaling* canvas = nullptr;
    std::vector<RectAnchors*> notchAffectedObjects;

    void OnEnable(glm::vec2 screenSize, const SafeAreaRect& safeArea);
    // Re-applies the scale when the screen size changed, the anchors when the safe area changed.
    void FrameUpdate(glm::vec2 screenSize, const SafeAreaRect& safeArea);
    // Scale factor back to 1, pixels per unit to 100.
    void OnDisable();

    // Fits the width when the screen is narrower than the reference, else the height. 1 for an
    // empty screen or reference.
    static float ComputeScaleFactor(glm::vec2 screenSize, glm::vec2 referenceResolution);
    // Anchors of the safe area within the screen; full-screen anchors for an empty screen.
    static RectAnchors ComputeAnchors(const SafeAreaRect& safeArea, glm::vec2 screenSize);

    bool enabled() const { return enabled_; }
    // Writes made on the canvas and on rectangles, for checking that nothing is written needlessly.
    int canvasWrites() const { return canvasWrites_; }
    int anchorWrites() const { return anchorWrites_; }

private:
    void ApplyScale(glm::vec2 screenSize);
    void ApplySafeArea(const SafeAreaRect& safeArea, glm::vec2 screenSize);
    void WriteCanvas(float scaleFactor, float pixelsPerUnit);

    bool enabled_ = false;
    int canvasWrites_ = 0;
    int anchorWrites_ = 0;
    glm::vec2 lastScreenSize_{-1.0f};
    SafeAreaRect lastSafeArea_{glm::vec2(-1.0f), glm::vec2(-1.0f)};
};

}  // namespace zumbra::game
