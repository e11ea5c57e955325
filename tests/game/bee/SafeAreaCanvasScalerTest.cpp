/*
 * Checks how a canvas scale and a set of anchors follow the screen size and its safe area. The
 * first two tests call the static calculations directly. The others build a Rig and feed it screen
 * sizes through OnEnable, FrameUpdate and OnDisable, then read what arrived in the canvas and the
 * anchors. Write counters show whether an update really changed something or was skipped.
 */
#include "game/bee/SafeAreaCanvasScaler.h"

#include <gtest/gtest.h>

namespace zumbra::game {
namespace {

// The scale is the smaller of the width and height ratios, so the reference area always fits: 1536
// × 2048 against 1080 × 1920 gives 1.42 and 1.07, and 1.07 wins. A zero in either size gives 1 and
// no division.
TEST(SafeAreaCanvasScalerTest, ScaleFitsWidthOnNarrowerScreens) {
    struct Case {
        glm::vec2 screen, reference;
        float scale;
    };
    const Case cases[] = {
        {{1080, 2400}, {1080, 1920}, 1.0f},        // narrower than the reference: fit width
        {{720, 1280}, {1080, 1920}, 0.6666667f},   // same ratio: fit height, same answer
        {{1536, 2048}, {1080, 1920}, 1.0666667f},  // tablet, wider: fit height
        {{1080, 1920}, {1920, 1080}, 0.5625f},
        {{2400, 1080}, {1920, 1080}, 1.0f},
        {{0, 0}, {1080, 1920}, 1.0f},
        {{1080, 1920}, {0, 1920}, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SafeAreaCanvasScaler::ComputeScaleFactor(c.screen, c.reference), c.scale)
            << c.screen.x << 'x' << c.screen.y;
}

TEST(SafeAreaCanvasScalerTest, AnchorsAreTheSafeAreaInScreenFractions) {
    // The rectangle is a corner and a size, so the top is (100 + 1800) / 2000 = 0.95.
    RectAnchors a = SafeAreaCanvasScaler::ComputeAnchors({{0, 100}, {1000, 1800}}, {1000, 2000});
    EXPECT_EQ(a.anchorMin, glm::vec2(0, 0.05f));
    EXPECT_EQ(a.anchorMax, glm::vec2(1, 0.95f));
    EXPECT_EQ(SafeAreaCanvasScaler::ComputeAnchors({{0, 0}, {10, 10}}, {0, 0}), RectAnchors{});
}

// The scaler keeps pointers to its neighbours here, so a Rig has to stay where it was built; a
// copy would still write to the first one.
struct Rig {
    CanvasScaling canvas;
    RectAnchors top, bottom;
    SafeAreaCanvasScaler scaler;
    Rig() {
        scaler.referenceResolution = {1920, 1080};
        scaler.canvas = &canvas;
        scaler.notchAffectedObjects = {&top, &bottom};
    }
};

TEST(SafeAreaCanvasScalerTest, RotatingToLandscapeSwitchesToFittingHeight) {
    Rig r;
    r.scaler.OnEnable({1080, 2340}, {{0, 0}, {1080, 2250}});
    EXPECT_FLOAT_EQ(r.canvas.scaleFactor, 1080.0f / 1920.0f);
    EXPECT_EQ(r.top.anchorMax, glm::vec2(1, 2250.0f / 2340.0f));

    r.scaler.FrameUpdate({2340, 1080}, {{90, 0}, {2160, 1080}});
    // The ratios are now 2340 / 1920 = 1.22 and 1080 / 1080 = 1, so height decides.
    EXPECT_FLOAT_EQ(r.canvas.scaleFactor, 1.0f);
    EXPECT_EQ(r.bottom.anchorMin, glm::vec2(90.0f / 2340.0f, 0));
    EXPECT_EQ(r.bottom.anchorMax, glm::vec2(2250.0f / 2340.0f, 1));
}

TEST(SafeAreaCanvasScalerTest, WritesOnlyWhatChanged) {
    Rig r;
    const SafeAreaRect full{{0, 0}, {1080, 1920}};
    r.scaler.OnEnable({1080, 1920}, full);
    EXPECT_EQ(r.scaler.canvasWrites(), 1);
    EXPECT_EQ(r.scaler.anchorWrites(), 0);  // full-screen anchors were already there

    r.scaler.FrameUpdate({1080, 1920}, full);
    EXPECT_EQ(r.scaler.canvasWrites(), 1);
    EXPECT_EQ(r.scaler.anchorWrites(), 0);

    const SafeAreaRect notch{{0, 0}, {1080, 1820}};
    r.scaler.FrameUpdate({1080, 1920}, notch);
    EXPECT_EQ(r.scaler.canvasWrites(), 1);
    // One write for each of the two objects.
    EXPECT_EQ(r.scaler.anchorWrites(), 2);

    // Same scale on a taller screen; the anchors move because they are screen fractions.
    r.scaler.FrameUpdate({1080, 2400}, notch);
    EXPECT_EQ(r.scaler.canvasWrites(), 1);
    EXPECT_EQ(r.scaler.anchorWrites(), 4);
    EXPECT_FLOAT_EQ(r.top.anchorMax.y, 1820.0f / 2400.0f);

    r.scaler.FrameUpdate({0, 0}, notch);  // minimised: keep the layout
    EXPECT_EQ(r.scaler.anchorWrites(), 4);
    // A zero screen would compute to 1, so the old 0.5625 shows that the update was skipped.
    EXPECT_FLOAT_EQ(r.canvas.scaleFactor, 0.5625f);
}

TEST(SafeAreaCanvasScalerTest, DisablingRestoresTheCanvasDefaults) {
    Rig r;
    r.scaler.referencePixelsPerUnit = 50;
    r.scaler.OnEnable({1080, 1920}, {{0, 0}, {1080, 1920}});
    EXPECT_EQ(r.canvas.referencePixelsPerUnit, 50);
    r.scaler.OnDisable();
    EXPECT_FALSE(r.scaler.enabled());
    EXPECT_EQ(r.canvas.scaleFactor, 1);
    EXPECT_EQ(r.canvas.referencePixelsPerUnit, 100);
    r.scaler.FrameUpdate({2340, 1080}, {{0, 0}, {2340, 1080}});  // disabled: nothing happens
    EXPECT_EQ(r.canvas.scaleFactor, 1);
    // Same screen as before disabling, yet the scale has to be written again because the canvas
    // was reset.
    r.scaler.OnEnable({1080, 1920}, {{0, 0}, {1080, 1920}});
    EXPECT_FLOAT_EQ(r.canvas.scaleFactor, 0.5625f);
}

}  // namespace
}  // namespace zumbra::game
