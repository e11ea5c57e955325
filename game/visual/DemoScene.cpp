/*
 * Fills an empty scene with one of several named demonstration views: the island world, a bee,
 * flowers, interface pieces or a single game screen. DemoScene::Build sets up the shaders and
 * shadow tint, then hands over to one builder, which puts down a camera and sea before its own
 * content through the small Make helpers. Layout comes from fixed positions and a fixed-seed
 * generator. DemoMotion keeps hexes and petals moving, so the drawing load stays steady. Only the
 * single screens and an unknown name can make the build fail.
 */
#include "game/visual/DemoScene.h"

#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectFrame.h"
#include "game/visual/IslandMaterials.h"
#include "game/ui/LevelProgressBar.h"
#include "game/ui/UICounter.h"
#include "game/visual/BeeModel.h"
#include "game/visual/BuildingPlaceholder.h"
#include "game/visual/CurrencyStreamVisual.h"
#include "game/visual/FlowerVisual.h"
#include "game/visual/GameShaders.h"
#include "game/visual/HoneyHexesVisual.h"
#include "game/visual/HoneyStackVisual.h"
#include "game/ui/AssetsLabel.h"
#include "game/ui/HudCanvas.h"
#include "game/ui/PanelButton.h"
#include "game/ui/ScreenBehaviours.h"
#include "game/ui/SettingsOverlay.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UpgradePanels.h"
#include "engine/world/WorldLoader.h"
#include "game/core/GameUtil.h"
#include "game/visual/IslandVisual.h"
#include "game/visual/SeaVisual.h"
#include "game/visual/VisualAssets.h"

namespace zumbra::game {

namespace {

// Deterministic numbers for the scene's layout and motion.
struct Lcg {
    std::uint32_t s;
    // The unsigned state wraps at 2^32. Its top 24 bits divided by 2^24 give a value from 0 up to
    // but not including 1; 24 bits fit a float exactly, so nothing rounds up to 1.
    float Next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1u << 24);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Keeps loose hexes bouncing and petals falling so every frame has the same amount of work.
class DemoMotion : public Behaviour {
public:
    // OnCreate reads these four fields to place everything, so they have to be set before it runs.
    // A later change of center moves nothing, as it is used only there.
    HoneyHexesVisual* hexes = nullptr;
    glm::vec3 center{0.0f};
    int hexCount = 0;
    int petalCount = 0;

    void OnCreate() override {
        Lcg r{7};
        // Stops at the capacity as well, so a larger requested count cannot run past the array.
        for (int i = 0; i < hexCount && i < HoneyHexesVisual::kCapacity; ++i) {
            hex_[std::size_t(i)] = {center + glm::vec3(r.Range(-8, 8), r.Range(0.9f, 6.0f), r.Range(-8, 8)),
                                    glm::vec3(r.Range(-3, 3), r.Range(-2, 8), r.Range(-3, 3))};
        }
        const VisualAssets& a = VisualAssets::Get();
        for (int i = 0; i < petalCount && i < int(petals_.size()); ++i) {
            // Type changes with each petal and the odd flag after every three, so six petals in a
            // row cover all six meshes: petal 4 is type 1, odd 1.
            const int type = i % 3;
            const FlowerTypeLook& f = a.Flower(type);
            Petal& p = petals_[std::size_t(i)];
            p.type = type;
            p.odd = (i / 3) % 2;
            p.pos = center + glm::vec3(r.Range(-9, 9), r.Range(2, 8), r.Range(-9, 9));
            // The index wraps around, so there may be more petals than stored directions or
            // orientations.
            p.vel = f.petalDirection[std::size_t(i) % f.petalDirection.size()] * 3.0f +
                    glm::vec3(0, r.Range(-1, 1), 0);
            p.spin = r.Range(0.5f, 1.0f);
            p.place = glm::translate(glm::mat4(1.0f), p.pos) *
                      f.petalOrientation[std::size_t(i) % f.petalOrientation.size()];
        }
        // A step of zero moves nothing but hands the starting positions and the count to the hex
        // visual before the first frame.
        Update(0);
    }
    void LateFrameUpdate() override { Update(Time::deltaTime()); }

    void Draw(IRenderer& r) override {
        const VisualAssets& a = VisualAssets::Get();
        // One instanced draw per petal mesh, as the petal renderers do.
        for (int type = 0; type < 3; ++type)
            for (int odd = 0; odd < 2; ++odd) {
                int n = 0;
                // Six buckets, two per type: type 2 with odd 1 goes to bucket 5. Each has room for
                // all 450 petals, so no split between them can overflow one.
                auto& out = matrices_[std::size_t(type * 2 + odd)];
                for (int i = 0; i < petalCount && i < int(petals_.size()); ++i) {
                    const Petal& p = petals_[std::size_t(i)];
                    if (p.type == type && p.odd == odd) out[std::size_t(n++)] = p.place;
                }
                const FlowerTypeLook& f = a.Flower(type);
                // The odd flag picks between the type's two falling meshes, and an empty bucket
                // costs no draw call.
                if (n > 0) r.DrawMeshInstanced(odd ? *f.fallingB : *f.fallingA, *a.flowers, out.data(), n);
            }
    }

private:
    struct Hex {
        glm::vec3 pos, vel;
    };
    // The place matrix is both what is drawn and the store of the petal's rotation so far; its
    // translation is copied from pos on each update.
    struct Petal {
        int type = 0, odd = 0;
        glm::vec3 pos{0.0f}, vel{0.0f};
        float spin = 1;
        glm::mat4 place{1.0f};
    };
    // Moves hexes and petals on by dt seconds. Hexes feel gravity and bounce, while petals keep a
    // constant velocity and tumble.
    void Update(float dt) {
        for (int i = 0; i < hexCount && i < HoneyHexesVisual::kCapacity; ++i) {
            Hex& h = hex_[std::size_t(i)];
            h.pos += h.vel * dt;
            h.vel.y -= 30.0f * dt;
            if (h.pos.y < 0.9f) {
                h.pos.y = 0.9f;
                // A landing drops the sideways speed and halves the fall speed, but never below 6
                // upwards: landing at 20 leaves at 10, landing at 8 leaves at 6. At 6 the bounce
                // rises 0.6 and lasts 0.4 s, then repeats, so the hexes never come to rest.
                h.vel = glm::vec3(0, std::max(6.0f, -h.vel.y * 0.5f), 0);
            }
            hexes->Set(i, h.pos, 1.0f);
        }
        if (hexes) hexes->SetCount(std::min(hexCount, int(HoneyHexesVisual::kCapacity)));
        for (int i = 0; i < petalCount && i < int(petals_.size()); ++i) {
            Petal& p = petals_[std::size_t(i)];
            p.pos += p.vel * dt;
            // A petal that sinks below 0.5 comes back at height 8 with the same x, z and velocity.
            if (p.pos.y < 0.5f) p.pos.y = 8.0f;
            const glm::mat4 spin = glm::rotate(glm::mat4(1.0f), p.spin * dt * 3.0f, glm::vec3(1, 0, 1));
            // Multiplying on the left turns the petal about world axes, but also swings its
            // translation around the origin. The next line therefore writes the true position
            // back.
            p.place = spin * p.place;
            p.place[3] = glm::vec4(p.pos, 1.0f);
        }
    }
    std::array<Hex, HoneyHexesVisual::kCapacity> hex_{};
    std::array<Petal, 450> petals_{};
    std::array<std::array<glm::mat4, 450>, 6> matrices_{};
};

SceneObject* MakeCamera(Scene& s, glm::vec3 pos, glm::vec3 euler, float fov) {
    SceneObject* o = s.CreateObject("Main Camera");
    o->localPosition = pos;
    o->SetLocalEulerDegrees(euler);
    auto* c = o->AddBehaviour<Camera>();
    c->fieldOfView = fov;
    c->backgroundColor = {0.47f, 0.78f, 0.93f, 1.0f};
    return o;
}

// Takes only x and z from the center; the surface lies at y -5 whatever its height. The sea is
// stretched to 1.6 times `half` in depth.
void MakeSea(Scene& s, glm::vec3 center, float half) {
    SceneObject* c = s.CreateObject("SeaContainer");
    c->localPosition = {center.x, 0, center.z};
    SceneObject* sea = s.CreateObject("Sea", c);
    sea->localPosition = {0, -5, 0};
    sea->localScale = {half, 1, half * 1.6f};
    sea->AddBehaviour<SeaVisual>();
}

IslandVisual* MakeIsland(Scene& s, glm::vec3 pos, int set, int variant, bool locked,
                         const std::string& price) {
    SceneObject* o = s.CreateObject("Island");
    // A locked island is put at y -21, below the sea's -5, and its given height is ignored.
    o->localPosition = locked ? glm::vec3(pos.x, -21.0f, pos.z) : pos;
    auto* v = o->AddBehaviour<IslandVisual>();
    v->topSet = set;
    v->topVariant = variant;
    v->locked = locked;
    v->priceText = price;
    return v;
}

void MakeFlower(Scene& s, glm::vec3 pos, int type, bool big, int petals, float yaw) {
    SceneObject* o = s.CreateObject("Flower");
    o->localPosition = pos;
    o->SetLocalEulerDegrees({0, yaw, 0});
    auto* f = o->AddBehaviour<FlowerVisual>();
    f->flowerType = type;
    f->isBig = big;
    f->petalsShown = petals;
}

// Returns the bee so that a caller can attach things to it. Asking for model() builds the parts at
// once, so the settings that follow have objects to act on.
BeeModel* MakeBee(Scene& s, glm::vec3 pos, float yaw, int stack) {
    SceneObject* bee = s.CreateObject("Bee");
    bee->localPosition = pos;
    auto* m = bee->AddBehaviour<BeeModel>();
    m->animate = true;
    // This turn lasts, because the bee's own animation rewrites only the model's position and the
    // wings' rotations.
    m->model()->SetLocalEulerDegrees({0, yaw, -12.0f});
    m->trail()->emitting = true;
    m->compassArrow()->SetLocalEulerDegrees({0, -35.0f, 0});
    auto* st = m->stackAnchor()->AddBehaviour<HoneyStackVisual>();
    st->count = stack;
    // The bee's ground position goes to the shaders once, from its starting place; a scene without
    // an engine has no renderer to tell and skips it.
    if (Engine* e = s.engine())
        e->renderer().SetGlobalVector("Vector4_28401C60", glm::vec4(pos.x, 0, pos.z, 0));
    return m;
}

void BuildWorld(Scene& s, const DemoOptions& o) {
    // At least one island is built, even for a zero or negative option.
    const int n = std::max(1, o.islandsAcross);
    // Islands are 20 apart, so this offset centres the grid on the origin: three across stand at
    // -20, 0 and 20.
    const float half = float(n - 1) * 10.0f;
    MakeCamera(s, {0, 40, -28}, {55, 0, 0}, 40);
    MakeSea(s, {0, 0, 0}, 60 + half);
    Lcg r{11};
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const glm::vec3 p(float(x) * 20.0f - half, 0, float(z) * 20.0f - half);
            // From three across, the far row has two locked islands, the middle and the rightmost;
            // with n = 3 these are x 1 and 2 at z 2.
            const bool locked = (n >= 3) && z == n - 1 && (x == n / 2 || x == n - 1);
            // Set 3 first appears with four across, at x 3, z 3, because smaller grids never reach
            // a sum of 6.
            const int set = (x + z) % 7 == 6 ? 3 : 0;
            MakeIsland(s, p, set, x * 3 + z, locked,
                       x == n / 2 ? "25<sprite index=0>" : "120<sprite index=2>");
        }
    // Flowers on the near islands, three types and both sizes.
    const glm::vec3 spots[] = {{-6, 0, -4},  {5, 0, 6},     {-5, 0, 7},  {7, 0, -6},
                               {-16, 0, -6}, {14, 0, 4},    {-24, 0, 6}, {24, 0, -5},
                               {16, 0, -14}, {-14, 0, -16}, {2, 0, -15}};
    int i = 0;
    for (const glm::vec3& p : spots) {
        // Leaves out spots beyond the grid. One island gives a limit of 9 and keeps four flowers;
        // three across give 29 and keep all eleven.
        if (std::abs(p.x) > half + 9 || std::abs(p.z) > half + 9) continue;
        MakeFlower(s, p, i % 3, i % 4 == 3, i == 1 ? 2 : -1, r.Range(0, 360));
        // Counts placed flowers only, so the cycle of types, the big one in every four and the
        // second flower's two petals do not depend on what was skipped.
        ++i;
    }
    BeeModel* bee = MakeBee(s, {0, 2, 0}, 20.0f, 17);
    SceneObject* hexObj = s.CreateObject("Hexes");
    auto* hexes = hexObj->AddBehaviour<HoneyHexesVisual>();
    auto* motion = hexObj->AddBehaviour<DemoMotion>();
    motion->hexes = hexes;
    motion->center = {3, 0, 4};
    motion->hexCount = o.hexes;
    motion->petalCount = o.petals;
    // These buildings stand 14 to 16 units out along an axis, which is outside the single 20-unit
    // cell of a one-island world.
    if (n >= 2) {
        SceneObject* hive = s.CreateObject("Hive");
        hive->localPosition = {-14, 0, 4};
        hive->AddBehaviour<BuildingPlaceholder>()->kind = "Hive";
        SceneObject* mill = s.CreateObject("Windmill");
        mill->localPosition = {15, 0, -4};
        mill->SetLocalEulerDegrees({0, -20, 0});
        mill->AddBehaviour<BuildingPlaceholder>()->kind = "Windmill";
        SceneObject* chest = s.CreateObject("Chest");
        chest->localPosition = {-3, 0, -16};
        chest->AddBehaviour<BuildingPlaceholder>()->kind = "Chest";
        // A looping stream of coins from the hive to the bee. With no bee bound to it, the visual
        // runs its own queue and refills it when empty.
        auto* stream = hive->AddBehaviour<CurrencyStreamVisual>();
        stream->currency = 1;
        stream->source = Ref<SceneObject>(hive);
        stream->target = Ref<SceneObject>(bee->diamondsTarget());
        stream->loop = true;
    }
    if (o.hud) {
        HudCanvas hud = HudCanvas::Build(s);
        // The values are filled in only when all four pieces of the HUD were found.
        if (hud.honey && hud.coins && hud.diamonds && hud.levelBar) {
            hud.honey->SetInitialValue(1250);
            hud.coins->SetInitialValue(87);
            hud.diamonds->SetInitialValue(3);
            hud.levelBar->SetProgressAndLevel(34, 50, 4);
        }
    }
}

// Close view of one bee carrying a full honey stack, above the middle of three islands in a row.
void BuildBee(Scene& s) {
    MakeCamera(s, {0, 21, -26}, {28, 0, 0}, 40);
    MakeSea(s, {0, 0, 0}, 80);
    MakeIsland(s, {0, 0, 0}, 0, 1, false, "");
    MakeIsland(s, {-20, 0, 0}, 0, 3, false, "");
    MakeIsland(s, {20, 0, 0}, 0, 4, false, "");
    MakeFlower(s, {-7, 0, 4}, 1, false, -1, 30);
    MakeFlower(s, {7, 0, 5}, 2, false, -1, 70);
    MakeBee(s, {0, 2, -4}, 25.0f, HoneyStackVisual::kCapacity);
}

// Shows the three flower types side by side at x -5, 0 and 5, each as a small flower and, nearer
// the camera, a big one that is partly eaten.
void BuildFlowers(Scene& s, const DemoOptions& o) {
    MakeCamera(s, {0, 22, -27}, {36, 0, 0}, 40);
    MakeSea(s, {0, 0, 0}, 80);
    MakeIsland(s, {0, 0, 0}, 0, 0, false, "");
    MakeIsland(s, {-20, 0, 0}, 1, 2, false, "");
    MakeIsland(s, {20, 0, 0}, 2, 1, false, "");
    for (int t = 0; t < 3; ++t) {
        const int n = VisualAssets::Get().Flower(t).petalsCount;
        MakeFlower(s, {-5.0f + 5.0f * float(t), 0, 4}, t, false, -1, 0);
        // Half the petals, rounded down but at least one: 5 become 2, and a flower with a single
        // petal still shows it.
        MakeFlower(s, {-5.0f + 5.0f * float(t), 0, -3}, t, true, std::max(1, n / 2), 0);
    }
    SceneObject* hexObj = s.CreateObject("Hexes");
    auto* hexes = hexObj->AddBehaviour<HoneyHexesVisual>();
    auto* motion = hexObj->AddBehaviour<DemoMotion>();
    motion->hexes = hexes;
    motion->center = {0, 0, 0};
    // Keeps the hexes to a dozen at most and the petals to 24 at least, which puts four or more
    // petals in each of the six meshes.
    motion->hexCount = std::min(o.hexes, 12);
    motion->petalCount = std::max(o.petals, 24);
}

// Puts the HUD and a hand-made popup on one screen to exercise rich text, icons, tinted sprites, a
// radial fill and buttons. Its numbers are fixed, including a seven-digit one for a long counter.
void BuildUi(Scene& s) {
    MakeCamera(s, {0, 40, -28}, {55, 0, 0}, 40);
    MakeSea(s, {0, 0, 0}, 80);
    HudCanvas hud = HudCanvas::Build(s);
    if (hud.honey && hud.coins && hud.diamonds && hud.levelBar) {
        hud.honey->SetInitialValue(999);
        hud.coins->SetInitialValue(1234567);
        hud.diamonds->SetInitialValue(1500);
        hud.levelBar->SetProgressAndLevel(12, 40, 2);
        // The hint panel is switched on explicitly so that it appears in this still view.
        if (SceneObject* hint = hud.levelBar->hintPanel.get()) hint->SetActive(true);
    }

    // A popup-like panel: rich text with icons, a radial fill, price and video buttons.
    SceneObject* root = s.CreateObject("PopupCanvas");
    auto* canvas = root->AddBehaviour<Canvas>();
    canvas->sortOrder = 1;
    // Creates a child with an anchored frame; the other helper and most pieces below build on it.
    auto frame = [&](const char* name, SceneObject* parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 pos) {
        SceneObject* o = s.CreateObject(name, parent);
        auto* f = o->AddBehaviour<RectFrame>();
        f->SetAnchored(anchor, size, pos);
        return f;
    };
    SceneObject* dim = s.CreateObject("Dim", root);
    dim->AddBehaviour<RectFrame>()->SetStretch();
    auto* dimImage = dim->AddBehaviour<Image>();
    dimImage->color = {0, 0, 0, 0.35f};
    RectFrame* panel = frame("Panel", root, {0.5f, 0.5f}, {860, 900}, {0, -60});
    panel->object().AddBehaviour<Image>()->sprite = "panel";
    panel->object().Get<Image>()->color = {1.0f, 0.97f, 0.9f, 1.0f};
    // Adds a text centred on its parent, with the position counted from the parent's middle.
    auto text = [&](const char* name, SceneObject* parent, glm::vec2 pos, glm::vec2 size, float fs,
                    const char* str, glm::vec4 col) {
        RectFrame* f = frame(name, parent, {0.5f, 0.5f}, size, pos);
        auto* t = f->object().AddBehaviour<Text>();
        t->fontSize = fs;
        t->text = str;
        t->color = col;
        return t;
    };
    const glm::vec4 ink(0.32f, 0.2f, 0.12f, 1);
    text("Title", &panel->object(), {0, 360}, {800, 90}, 64, "Bee upgrade", ink);
    text("Body", &panel->object(), {0, 200}, {800, 200}, 42,
         "Eat faster: +10%<br>Honey <sprite index=0>  Coins <sprite index=2><br>Diamonds <sprite index=1>  "
         "Video <sprite index=3>",
         ink);
    RectFrame* dial = frame("Dial", &panel->object(), {0.5f, 0.5f}, {220, 220}, {-200, -60});
    dial->object().AddBehaviour<Image>()->sprite = "circle";
    dial->object().Get<Image>()->color = {0.85f, 0.8f, 0.72f, 1};
    // Same size and centre as the dial, so the orange part covers 65% of the pale circle. The
    // percentage is plain text and must be changed together with fillAmount.
    RectFrame* fill = frame("Fill", &dial->object(), {0.5f, 0.5f}, {220, 220}, {0, 0});
    auto* fi = fill->object().AddBehaviour<Image>();
    fi->sprite = "circle";
    fi->color = {1.0f, 0.62f, 0.15f, 1};
    fi->fill = Image::Fill::Radial360;
    fi->fillAmount = 0.65f;
    text("Percent", &dial->object(), {0, 0}, {220, 220}, 56, "65%", glm::vec4(1.0f));
    RectFrame* star = frame("Star", &panel->object(), {0.5f, 0.5f}, {160, 160}, {200, -60});
    star->rotation = 12.0f;
    auto* si = star->object().AddBehaviour<Image>();
    si->sprite = "star";
    si->color = {1.0f, 0.82f, 0.2f, 1};
    for (int b = 0; b < 2; ++b) {
        RectFrame* btn = frame(b ? "VideoButton" : "CashButton", &panel->object(), {0.5f, 0.5f}, {340, 130},
                               {b ? 190.0f : -190.0f, -320});
        auto* bi = btn->object().AddBehaviour<Image>();
        bi->sprite = "panel";
        bi->color = b ? glm::vec4(0.4f, 0.75f, 0.3f, 1) : glm::vec4(1.0f, 0.7f, 0.15f, 1);
        btn->object().AddBehaviour<Button>();
        text("Label", &btn->object(), {0, 4}, {340, 130}, 50,
             b ? "Free <sprite index=3>" : "24<sprite index=2>", glm::vec4(1.0f));
    }
}

// One of the game's screens on its own over the sea, from its template, opened as the game opens
// it; the buy buttons show one cash face and one video face.
bool BuildScreen(Scene& s, const std::string& view, std::string* error) {
    MakeCamera(s, {0, 40, -28}, {55, 0, 0}, 40);
    MakeSea(s, {0, 0, 0}, 80);
    // Done before the template is loaded and instantiated, so the screens' behaviours are
    // registered by then.
    RegisterScreenBehaviours();
    // Whatever is not one of the first three names falls through to the video popup; Build lets
    // only the four screen names in.
    const char* name = view == "settings" ? "SettingsOverlay"
                       : view == "upgrade" ? "BeeUpgradeScreen"
                       : view == "hive"    ? "HiveUpgradeScreen"
                                           : "NoVideoPopup";
    std::string why;
    const Template t = WorldLoader::LoadTemplate(name, &why);
    // A failed load leaves root null without trying to instantiate, so both kinds of failure end
    // in the one error below.
    SceneObject* root = t ? WorldLoader::Instantiate(s, t) : nullptr;
    if (!root) {
        if (error) *error = std::string("cannot build the screen ") + name + ": " + why;
        return false;
    }
    // Dresses one panel with a sample level and price, and passes over a missing panel. The face
    // and labels are written after Show, so these values are the ones that stay.
    auto price = [](UpgradePanel* p, bool cash, int level, int cost) {
        if (!p) return;
        p->Show();
        p->panelButton->SetupVisibility(cash, p->button.get());
        p->panelButton->SetPriceLabel(GameUtil::FormatNumber(cost) + AssetsLabel::COIN);
        p->levelLabel->text = "Level " + std::to_string(level);
    };
    // Each lookup gives null when the root lacks that behaviour, so one function serves all the
    // screens.
    if (auto* settings = root->Get<SettingsOverlay>()) settings->Show();
    if (auto* screen = root->Get<BeeUpgradeScreen>()) {
        // Run by hand so that the screen's own set-up comes before its panels are opened and
        // filled.
        screen->OnCreate();
        price(screen->beePanel.get(), true, 4, 29);
        price(screen->magnetPanel.get(), false, 3, 56);
    }
    if (auto* hive = root->Get<HiveUpgradeScreen>()) {
        hive->OnCreate();
        // This screen is itself an upgrade panel, so it is passed in directly.
        price(hive, true, 2, 36);
    }
    // The view is checked too, so a popup behaviour on one of the other screens is not opened
    // here.
    if (auto* popup = root->Get<UIPopup>(); popup && view == "novideo") popup->Show();
    return true;
}

}  // namespace

// These names have to match the branches in Build and the list in its error text; a new view needs
// all three.
std::vector<std::string> DemoScene::Views() {
    return {"world", "bee", "flowers", "ui", "settings", "upgrade", "hive", "novideo"};
}

bool DemoScene::Build(Scene& scene, const DemoOptions& o, std::string* error) {
    // The island shadow tint of the default world, as the game manager sets it at start.
    if (Engine* e = scene.engine()) {
        // The shaders are registered before any view is built. Both steps need the renderer, so a
        // scene without an engine goes on without them.
        RegisterGameShaders(e->renderer().shaders());
        e->renderer().SetGlobalColor("Color_8B1F0DCE", IslandMaterials::Get().GetShadowColor(4));
    }
    if (o.view == "world")
        BuildWorld(scene, o);
    else if (o.view == "bee")
        BuildBee(scene);
    else if (o.view == "flowers")
        BuildFlowers(scene, o);
    else if (o.view == "ui")
        BuildUi(scene);
    else if (o.view == "settings" || o.view == "upgrade" || o.view == "hive" || o.view == "novideo")
        return BuildScreen(scene, o.view, error);
    else {
        // The message is written only if the caller gave a string for it; the false result comes
        // either way, and no objects have been added by then.
        if (error) *error = "unknown view \"" + o.view + "\" (world, bee, flowers, ui, settings, upgrade, hive, novideo)";
        return false;
    }
    return true;
}

}  // namespace zumbra::game
