/*
 * Checks how UI frames are placed, drawn and clicked on a 1080 × 1920 screen. RectFrame turns
 * anchors, pivot, size and offset into a screen matrix, Canvas gathers the graphics below it into
 * one batch, and Button turns queued pointer events into clicks. Placement is read straight from
 * the frames and drawing from the batch after BuildBatch, while pointer events and the safe area
 * take effect when the engine runs a frame.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "engine/ui/SafeAreaFitter.h"

namespace zumbra {
namespace {

TEST(UILayoutTest, CanvasFitsWidthOrHeight) {
    struct Case {
        glm::vec2 screen, reference;
        float scale;
    };
    // The scale is the smaller of the two ratios, so the whole reference fits: 1280 / 1080 is
    // about 1.19 and 720 / 1920 is 0.375, which gives 0.375. An empty screen gives 1 rather than
    // 0.
    const Case cases[] = {
        {{720, 1280}, {1080, 1920}, 720.0f / 1080.0f},    // same shape
        {{720, 1600}, {1080, 1920}, 720.0f / 1080.0f},    // narrower: the width fits
        {{1280, 720}, {1080, 1920}, 720.0f / 1920.0f},    // landscape: the height fits
        {{1080, 1920}, {1920, 1080}, 1080.0f / 1920.0f},  // wide reference on a phone: the width
        {{0, 0}, {1080, 1920}, 1.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Canvas::FitScale(c.screen, c.reference), c.scale);
}

// The screen has the size at which layout runs at scale 1, so one unit is one pixel in the
// expected values. The scene owns the objects; canvas only points at one of them.
struct UiScene {
    Engine engine{EngineOptions{0.1f, 1080, 1920, {}}};
    Canvas* canvas;
    UiScene() {
        SceneObject* root = engine.scene().CreateObject("Canvas");
        canvas = root->AddBehaviour<Canvas>();
    }
    // Without a parent the frame goes directly below the canvas.
    RectFrame* Frame(const char* name, SceneObject* parent) {
        SceneObject* o = engine.scene().CreateObject(name, parent ? parent : &canvas->object());
        return o->AddBehaviour<RectFrame>();
    }
};

TEST(UILayoutTest, AnchorsPivotSizeAndPositionPlaceAFrame) {
    UiScene s;
    s.engine.Frame(0.016f);
    RectFrame* f = s.Frame("Box", nullptr);
    struct Case {
        glm::vec2 anchorMin, anchorMax, pivot, size, pos;
        glm::vec2 screenMin, screenMax;  // at scale 1 (1080 × 1920 screen)
    };
    // Y grows upwards. In the second case the anchor is the top left corner (0, 1920), and the
    // offset moves the frame's own top left to (30, 1890); 200 × 100 to the right and down gives
    // (30, 1790) to (230, 1890). With stretched anchors the size is added to the anchored span:
    // 1080 - 20 = 1060 wide, from 10 to 1070.
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {490, 935}, {590, 985}},
        {{0, 1}, {0, 1}, {0, 1}, {200, 100}, {30, -30}, {30, 1790}, {230, 1890}},
        {{1, 0}, {1, 0}, {1, 0}, {100, 100}, {0, 0}, {980, 0}, {1080, 100}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {10, 20}, {1070, 1900}},  // stretched with margins
    };
    for (const Case& c : cases) {
        f->anchorMin = c.anchorMin;
        f->anchorMax = c.anchorMax;
        f->pivot = c.pivot;
        f->sizeDelta = c.size;
        f->anchoredPosition = c.pos;
        const glm::mat3 m = f->ScreenMatrix();
        // The rectangle holds a corner in x and y and the extent in z and w. The third coordinate
        // of 1 lets the matrix apply its translation.
        const glm::vec4 r = f->LocalRect();
        const glm::vec2 mn = glm::vec2(m * glm::vec3(r.x, r.y, 1)),
                        mx = glm::vec2(m * glm::vec3(r.x + r.z, r.y + r.w, 1));
        EXPECT_NEAR(mn.x, c.screenMin.x, 1e-3f);
        EXPECT_NEAR(mn.y, c.screenMin.y, 1e-3f);
        EXPECT_NEAR(mx.x, c.screenMax.x, 1e-3f);
        EXPECT_NEAR(mx.y, c.screenMax.y, 1e-3f);
    }
}

TEST(UILayoutTest, ChildrenFollowTheParentsScaleAndRotation) {
    UiScene s;
    s.engine.Frame(0.016f);
    RectFrame* parent = s.Frame("Parent", nullptr);
    parent->SetAnchored({0.5f, 0.5f}, {200, 200}, {0, 0});
    parent->rotation = 90;
    parent->scale = {2, 2};
    RectFrame* child = s.Frame("Child", &parent->object());
    child->SetAnchored({1, 0.5f}, {10, 10}, {0, 0});  // the parent's right edge
    const glm::vec2 c = glm::vec2(child->ScreenMatrix() * glm::vec3(0, 0, 1));
    // Right edge (100 units) turned to straight up, doubled: 200 px above the centre.
    EXPECT_NEAR(c.x, 540.0f, 1e-3f);
    EXPECT_NEAR(c.y, 960.0f + 200.0f, 1e-3f);
    EXPECT_TRUE(child->ContainsScreenPoint({540, 1160}));
    // The child's 10 units are 20 px at the doubled scale, so a point 30 px to the side misses it.
    EXPECT_FALSE(child->ContainsScreenPoint({540 + 30, 1160}));
}

TEST(UILayoutTest, SafeAreaMovesTheFittedFrame) {
    UiScene s;
    RectFrame* f = s.Frame("Safe", nullptr);
    f->object().AddBehaviour<SafeAreaFitter>();
    // Set before the frame runs, because the fitter turns it into anchors during that frame: 1800
    // of 1920 px gives 0.9375.
    s.engine.SetSafeArea({0, 0, 1080, 1800});  // a 120 px notch at the top
    s.engine.Frame(0.016f);
    EXPECT_FLOAT_EQ(f->anchorMax.y, 1800.0f / 1920.0f);
    EXPECT_FLOAT_EQ(f->anchorMin.y, 0.0f);
}

TEST(UILayoutTest, RadialFillDrawsOnlyItsShare) {
    UiScene s;
    RectFrame* f = s.Frame("Dial", nullptr);
    auto* img = f->object().AddBehaviour<Image>();
    img->fill = Image::Fill::Radial360;
    struct Case {
        float amount;
        bool empty;
    };
    for (const Case c : {Case{0.0f, true}, Case{0.25f, false}, Case{1.0f, false}}) {
        img->fillAmount = c.amount;
        // Each new amount needs its own BuildBatch before the mesh is read. An amount of 0 must
        // leave no triangles at all.
        s.canvas->BuildBatch();
        EXPECT_EQ(s.canvas->batch().mesh().indices.empty(), c.empty) << c.amount;
    }
    img->fillAmount = 0.25f;
    s.canvas->BuildBatch();
    // A quarter from the top clockwise covers the upper-right quadrant only.
    for (const glm::vec3& p : s.canvas->batch().mesh().positions) {
        // The frame sits in the middle of the screen, so its centre (540, 960) bounds the quadrant
        // on the left and below.
        EXPECT_GE(p.x, 540.0f - 1e-3f);
        EXPECT_GE(p.y, 960.0f - 1e-3f);
    }
}

// The canvas keeps what it found below it while nothing is added, moved or destroyed: each change
// shows in the next layout, and what is only switched off or on needs none.
TEST(UILayoutTest, TheBatchFollowsTheHierarchyBetweenLayouts) {
    UiScene s;
    RectFrame* panel = s.Frame("Panel", nullptr);
    panel->SetAnchored({0.5f, 0.5f}, {200, 200}, {0, 0});
    panel->object().AddBehaviour<Image>();
    RectFrame* a = s.Frame("A", &panel->object());
    a->object().AddBehaviour<Image>();
    // Builds the batch again before counting, so each count reflects the hierarchy at the moment
    // of the call.
    auto quads = [&] {
        s.canvas->BuildBatch();
        return s.canvas->batch().quads();
    };
    EXPECT_EQ(quads(), 2);
    RectFrame* b = s.Frame("B", &a->object());
    b->SetAnchored({0, 0}, {10, 10}, {0, 0});
    auto* bImage = b->object().AddBehaviour<Image>();
    EXPECT_EQ(quads(), 3) << "a graphic added below";
    panel->object().SetActive(false);
    // Switching off the panel hides A and B as well, since both are below it.
    EXPECT_EQ(quads(), 0) << "switched off";
    panel->object().SetActive(true);
    bImage->SetEnabled(false);
    EXPECT_EQ(quads(), 2) << "on again, one image off";
    bImage->SetEnabled(true);
    b->object().SetParent(&s.canvas->object(), false);  // the canvas's lower left corner
    EXPECT_EQ(quads(), 3) << "moved to the root";
    // Refers into the batch, which the next quads() builds again, so it has to be read before that
    // call.
    const auto& at = s.canvas->batch().mesh().positions;
    ASSERT_EQ(at.size(), 12u);
    // Each quad has four vertices, so the third one starts at 8. B is 10 wide around the canvas's
    // left edge, from -5 to 5, and the middle of its two corners is 0.
    EXPECT_NEAR((at[8].x + at[9].x) * 0.5f, 0.0f, 1e-3f) << "placed by its new parent, drawn last";
    // B has left A by now, so it outlives A and is counted together with the panel.
    s.engine.Destroy(&a->object());
    EXPECT_EQ(quads(), 2) << "destroyed";
    panel->object().AddBehaviour<Canvas>();
    // The panel's image goes to the new canvas, which leaves only B here.
    EXPECT_EQ(quads(), 1) << "a nested canvas draws its own";
}

// A 200 × 100 button in the middle of the screen, covering 440 to 640 across and 910 to 1010 up.
// The click handler holds this, so the scene must stay where it was built.
struct ButtonScene : UiScene {
    Button* button;
    int clicks = 0;
    ButtonScene() {
        RectFrame* f = Frame("Button", nullptr);
        f->SetAnchored({0.5f, 0.5f}, {200, 100}, {0, 0});
        f->object().AddBehaviour<Image>();
        button = f->object().AddBehaviour<Button>();
        button->onClick.Subscribe([this] { ++clicks; });
        engine.Frame(0.016f);  // lays out and draws once
    }
};

TEST(UILayoutTest, ButtonsClickAndTakeThePointer) {
    struct Case {
        const char* name;
        glm::vec2 down, up;
        int clicks;
        // Tells whether the UI took the press. The release has no part in it: a press on the
        // button is taken even if it ends elsewhere without a click.
        bool downConsumed;
    };
    const Case cases[] = {
        {"tap inside", {540, 960}, {545, 962}, 1, true},
        {"released outside", {540, 960}, {100, 100}, 0, true},
        {"outside", {100, 100}, {100, 100}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonScene s;
        bool consumed = false;
        // A behaviour created after the canvas sees the events the UI left for the game.
        struct Probe : Behaviour {
            bool* out;
            // Notes the flag as it stands when this behaviour runs; a frame without a press leaves
            // the last value alone.
            void FrameUpdate() override {
                for (auto& e : scene().engine()->input().pointerEvents())
                    if (e.phase == PointerPhase::Down) *out = e.consumed;
            }
        };
        s.engine.scene().CreateObject("Probe")->AddBehaviour<Probe>()->out = &consumed;
        s.engine.Frame(0.016f);
        s.engine.input().QueuePointer({0, PointerPhase::Down, c.down});
        s.engine.Frame(0.016f);
        EXPECT_EQ(consumed, c.downConsumed);
        // The release comes a frame later than the press, so the button has to remember the press
        // in between.
        s.engine.input().QueuePointer({0, PointerPhase::Up, c.up});
        s.engine.Frame(0.016f);
        EXPECT_EQ(s.clicks, c.clicks);
    }
}

TEST(UILayoutTest, DisabledButtonsDoNotClick) {
    ButtonScene s;
    s.button->interactable = false;
    s.engine.input().QueuePointer({0, PointerPhase::Down, {540, 960}});
    s.engine.Frame(0.016f);
    // Both points lie on the button, so only interactable can keep the click from happening.
    s.engine.input().QueuePointer({0, PointerPhase::Up, {540, 960}});
    s.engine.Frame(0.016f);
    EXPECT_EQ(s.clicks, 0);
}

}  // namespace
}  // namespace zumbra
