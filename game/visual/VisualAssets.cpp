/*
 * Builds the shared meshes and materials in code, in one constructor that runs at the first Get().
 * The helpers shape single petals and stems; petals are stored z up, and BuildFlowerModels turns
 * them back to y up while joining them into heads of 1 to n petals, so the petals must exist
 * first. Users share the results through shared_ptr and pick a currency's mesh or a flower type's
 * set by number.
 */
#include "game/visual/VisualAssets.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/MeshBuilder.h"

namespace zumbra::game {

namespace {

std::shared_ptr<Material> MakeMaterial(const std::string& name, const std::string& shader, glm::vec4 color,
                                       bool transparent = false) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->SetShader(shader);
    m->SetTransparent(transparent);
    m->SetColor("_Color", color);
    return m;
}

glm::vec4 Rgb(float r, float g, float b, float a = 1.0f) {
    return {r, g, b, a};
}

// Engine axes (y up) to the modelling tool's axes (z up): (x, y, z) → (x, -z, y).
const glm::mat4 kToModelling = glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(1, 0, 0));

// Within one matrix product the rightmost step acts first: the petal is tilted about z, then
// shifted, and the second Transform turns it z up. It reaches towards -x, so the -14° tilt raises
// its far end; a point at x = -1 gains sin 14°, about 0.24.
std::shared_ptr<Mesh> BuildPetal(const std::string& name, float length, float width, glm::vec4 base,
                                 glm::vec4 tip, int steps = 4) {
    MeshBuilder b;
    b.Petal(length, width, 0.22f, base, tip, steps);
    // Lift the tip a little and start clear of the flower's centre.
    b.Transform(glm::translate(glm::mat4(1.0f), glm::vec3(-0.3f, 0.08f, 0)) *
                    glm::rotate(glm::mat4(1.0f), glm::radians(-14.0f), glm::vec3(0, 0, 1)),
                true);
    // BuildFlowerModels and petalOrientation both undo this turn, so it can't be changed alone.
    b.Transform(kToModelling, true);
    return b.Build(name);
}

// The centre sits at `height`, which the constructor also stores as headHeight, so the stem's top
// and the flower head meet.
std::shared_ptr<Mesh> BuildStem(float height, float radius, glm::vec4 centerColor) {
    const glm::vec4 green = Rgb(0.33f, 0.66f, 0.24f), dark = Rgb(0.25f, 0.52f, 0.2f);
    MeshBuilder b;
    b.Cylinder({0, 0, 0}, radius * 1.2f, radius, height, 6, green);
    // Two leaves low on the stem.
    b.Mark().Petal(1.0f, 0.55f, 0.15f, dark, green);
    b.Transform(glm::translate(glm::mat4(1.0f), glm::vec3(-0.1f, height * 0.3f, 0)) *
                glm::rotate(glm::mat4(1.0f), glm::radians(-25.0f), glm::vec3(0, 0, 1)));
    // A fresh Mark() keeps the next transform off the stem and the first leaf. The half turn about
    // y sends this leaf to the opposite side; for a height of 2.2 the leaves are shifted up by
    // 0.66 and 0.99.
    b.Mark().Petal(0.9f, 0.5f, 0.15f, dark, green);
    b.Transform(glm::translate(glm::mat4(1.0f), glm::vec3(0.1f, height * 0.45f, 0)) *
                glm::rotate(glm::mat4(1.0f), glm::pi<float>(), glm::vec3(0, 1, 0)) *
                glm::rotate(glm::mat4(1.0f), glm::radians(-25.0f), glm::vec3(0, 0, 1)));
    b.Ellipsoid({0, height, 0}, {0.45f, 0.22f, 0.45f}, 8, 4, centerColor);
    return b.Build("FlowerStem");
}

}  // namespace

// Model l keeps petals 0 to l at the spacing of the full flower, so lost petals leave a gap
// instead of the rest closing up. With n = 5, model 2 has petals A, B, A at 0°, 72° and 144°. A
// flower with k petals left matches models[k - 1]; there is no model for 0 petals, and n = 0 gives
// an empty list.
std::vector<std::shared_ptr<Mesh>> VisualAssets::BuildFlowerModels(const Mesh& petalA, const Mesh& petalB,
                                                                   int n) {
    std::vector<std::shared_ptr<Mesh>> models;
    for (int l = 0; l < n; ++l) {
        auto m = std::make_shared<Mesh>();
        m->name = "FlowerModel" + std::to_string(l + 1);
        for (int i = 0; i <= l; ++i) {
            const Mesh& p = (i % 2 == 0) ? petalA : petalB;
            const float th = glm::two_pi<float>() * float(i) / float(n);
            const float c = std::cos(th), s = std::sin(th);
            auto place = [&](const glm::vec3& q) {
                // Undoes kToModelling: a vertex stored as (x, -z, y) comes back as (x, y, z). The
                // turn about y follows; both are pure rotations, so the same function serves
                // normals without rescaling them.
                const glm::vec3 v(q.x, q.z, -q.y);
                return glm::vec3(v.x * c - v.z * s, v.y, v.x * s + v.z * c);
            };
            // Taken before this petal's vertices go in, as its indices count from 0: after 80
            // earlier vertices, index 3 becomes 83.
            const auto base = std::uint32_t(m->positions.size());
            for (std::size_t k = 0; k < p.positions.size(); ++k) {
                m->positions.push_back(place(p.positions[k]));
                // Missing attributes get defaults, so normals, uvs and colours stay as long as
                // positions.
                m->normals.push_back(k < p.normals.size() ? place(p.normals[k]) : glm::vec3(0, 1, 0));
                m->uvs.push_back(k < p.uvs.size() ? p.uvs[k] : glm::vec2(0.0f));
                m->colors.push_back(k < p.colors.size() ? p.colors[k] : glm::vec4(1.0f));
            }
            for (auto idx : p.indices) m->indices.push_back(base + idx);
        }
        m->RecalculateBounds();
        m->MarkChanged();
        models.push_back(std::move(m));
    }
    return models;
}

// The const covers only the pointers: a Material can still be changed through them, as SeaVisual
// does with the water's _Color, and each user of it sees the change. Don't call this while globals
// of other sources are being set up, as kToModelling may not be ready yet.
const VisualAssets& VisualAssets::Get() {
    static VisualAssets assets;
    return assets;
}

VisualAssets::VisualAssets() {
    lit = MakeMaterial("Lit", "lit", glm::vec4(1.0f));
    litTwoSided = MakeMaterial("LitTwoSided", "lit", glm::vec4(1.0f));
    litTwoSided->SetFloat("_Cull", 0);
    // The ground is a backdrop: drawn after what stands on it (but before the sea), so the pixels
    // those cover fail the depth test instead of being shaded twice.
    islandGround = MakeMaterial("IslandGround", "lit", glm::vec4(1.0f));
    islandGround->SetFloat("_IslandShadow", 1);
    islandGround->SetFloat("_Queue", 0.5f);
    // The bee's shadow is worked out per pixel: only the islands it can fall on pay for it.
    islandGroundUnderBee = MakeMaterial("IslandGroundUnderBee", "lit", glm::vec4(1.0f));
    islandGroundUnderBee->SetFloat("_ReceiveBeeShadow", 1);
    islandGroundUnderBee->SetFloat("_IslandShadow", 1);
    islandGroundUnderBee->SetFloat("_Queue", 0.5f);
    flowers = MakeMaterial("Flowers", "lit", glm::vec4(1.0f));  // petals carry both faces
    honey = MakeMaterial("Honey", "lit", glm::vec4(1.0f));
    honey->SetColor("_EmissionColor", Rgb(0.08f, 0.05f, 0.0f, 0.0f));
    water = MakeMaterial("Water", "water", Rgb(0.16f, 0.58f, 0.78f));
    water->SetFloat("_Queue", 1);  // after the other opaque draws: most of it is covered
    shadow = MakeMaterial("RoundShadow", "unlit", glm::vec4(1.0f), true);
    shadow->SetFloat("_Cull", 0);
    wings = MakeMaterial("Wings", "unlit", Rgb(0.92f, 0.97f, 1.0f, 0.6f), true);
    wings->SetFloat("_Cull", 0);
    trail = MakeMaterial("Trail", "particle", Rgb(1.0f, 1.0f, 1.0f, 0.7f), true);
    lockedOutline = MakeMaterial("LockedOutline", "unlit", Rgb(1.0f, 1.0f, 1.0f, 0.55f), true);
    lockedOutline->SetFloat("_Cull", 0);
    pricePanel = MakeMaterial("PricePanel", "lit", glm::vec4(1.0f));

    const glm::vec4 honeySide = Rgb(0.98f, 0.66f, 0.08f), honeyCap = Rgb(1.0f, 0.8f, 0.22f);
    honeyHex = MeshBuilder().HexPrism({0, 0, 0}, 0.74f, 0.55f, 2, honeySide, honeyCap).Build("HoneyHex");
    {
        MeshBuilder b;
        b.Cylinder({0, -0.12f, 0}, 0.7f, 0.7f, 0.24f, 14, Rgb(1.0f, 0.78f, 0.15f));
        b.Cylinder({0, 0.12f, 0}, 0.45f, 0.45f, 0.03f, 14, Rgb(1.0f, 0.88f, 0.4f));
        b.Transform(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(1, 0, 0)), true);
        coin = b.Build("Coin");
    }
    {
        MeshBuilder b;
        b.Cylinder({0, 0.1f, 0}, 0.7f, 0.4f, 0.3f, 8, Rgb(0.55f, 0.92f, 1.0f));
        b.Cylinder({0, 0.1f, 0}, 0.7f, 0.0f, -0.95f, 8, Rgb(0.25f, 0.7f, 0.98f));
        diamond = b.Build("Diamond");
    }
    roundShadow =
        MeshBuilder().Disc({0, 0, 0}, 0.9f, 6, Rgb(0, 0, 0, 0.32f), Rgb(0, 0, 0, 0)).Build("RoundShadow");
    {
        // Shared vertices: the sea is coloured per vertex, so it needs no per-face copies. One
        // tile of kSeaTiles × kSeaTiles, so the tiles out of view are not drawn.
        constexpr int kN = 64 / kSeaTiles;
        // With 8 tiles a side, each tile has 64 / 8 = 8 cells a side and spans -0.125 to 0.125.
        // SeaVisual puts the first one's centre at -0.875, so it covers -1 to -0.75 and shares its
        // edge with the next.
        constexpr float kHalf = 1.0f / float(kSeaTiles);
        auto m = std::make_shared<Mesh>();
        m->name = "SeaGrid";
        for (int z = 0; z <= kN; ++z)
            for (int x = 0; x <= kN; ++x) {
                m->positions.push_back({kHalf * (-1.0f + 2.0f * float(x) / kN), 0, kHalf * (-1.0f + 2.0f * float(z) / kN)});
                m->normals.push_back({0, 1, 0});
                m->uvs.push_back({float(x) / kN, float(z) / kN});
                m->colors.push_back(glm::vec4(1.0f));
            }
        for (int z = 0; z < kN; ++z)
            for (int x = 0; x < kN; ++x) {
                // Rows hold kN + 1 vertices, so c lies one row on from a; for x = 2, z = 1 the
                // corners a, b, c, d are 11, 12, 20 and 21. The order a, c, d and a, d, b makes
                // both triangles face up.
                const auto a = std::uint32_t(z * (kN + 1) + x), b = a + 1, c = a + kN + 1, d = c + 1;
                m->indices.insert(m->indices.end(), {a, c, d, a, d, b});
            }
        // Must come before the height is set by hand, as it works from the flat grid and would
        // overwrite it.
        m->RecalculateBounds();
        m->bounds.extents.y = 0.5f;  // the waves lift and lower it
        m->MarkChanged();
        seaGrid = m;
    }
    {
        MeshBuilder b;
        b.Box({0, 0.15f, 0}, {7.0f, 0.3f, 3.0f}, Rgb(0.55f, 0.36f, 0.2f), Rgb(0.62f, 0.42f, 0.24f));
        b.Box({0, 0.32f, 0}, {6.4f, 0.06f, 2.4f}, Rgb(0.98f, 0.94f, 0.84f));
        pricePanelMesh = b.Build("PricePanel");
    }

    struct TypeDef {
        int petals;
        float length, width, headHeight;
        glm::vec4 a0, a1, b0, b1, center;
    };
    const TypeDef defs[3] = {
        {5, 1.15f, 0.85f, 2.2f, Rgb(1.0f, 0.5f, 0.68f), Rgb(1.0f, 0.74f, 0.84f), Rgb(0.93f, 0.38f, 0.58f),
         Rgb(1.0f, 0.6f, 0.74f), Rgb(1.0f, 0.85f, 0.25f)},
        {6, 1.35f, 0.8f, 2.7f, Rgb(1.0f, 0.8f, 0.2f), Rgb(1.0f, 0.92f, 0.45f), Rgb(1.0f, 0.6f, 0.14f),
         Rgb(1.0f, 0.76f, 0.3f), Rgb(0.55f, 0.32f, 0.16f)},
        {8, 1.55f, 0.75f, 3.2f, Rgb(0.66f, 0.42f, 0.95f), Rgb(0.82f, 0.66f, 1.0f), Rgb(0.92f, 0.88f, 1.0f),
         Rgb(1.0f, 1.0f, 1.0f), Rgb(1.0f, 0.78f, 0.2f)},
    };
    for (int t = 0; t < 3; ++t) {
        const TypeDef& d = defs[t];
        FlowerTypeLook& f = flowers_[t];
        f.petalsCount = d.petals;
        f.headHeight = d.headHeight;
        f.petalA = BuildPetal("PetalA" + std::to_string(t), d.length, d.width, d.a0, d.a1);
        f.petalB = BuildPetal("PetalB" + std::to_string(t), d.length * 0.92f, d.width * 0.95f, d.b0, d.b1);
        f.fallingA = BuildPetal("FallingPetalA" + std::to_string(t), d.length, d.width, d.a0, d.a1, 3);
        f.fallingB =
            BuildPetal("FallingPetalB" + std::to_string(t), d.length * 0.92f, d.width * 0.95f, d.b0, d.b1, 3);
        f.models = BuildFlowerModels(*f.petalA, *f.petalB, d.petals);
        f.stem = BuildStem(d.headHeight, 0.13f, d.center);
        for (int i = 0; i < d.petals; ++i) {
            const float th = glm::two_pi<float>() * float(i) / float(d.petals);
            // The same turns as in BuildFlowerModels, as a matrix: a loose petal drawn with r lies
            // where petal i does in the head.
            const glm::mat4 r = glm::rotate(glm::mat4(1.0f), -th, glm::vec3(0, 1, 0)) *
                                glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1, 0, 0));
            f.petalOrientation.push_back(r);
            f.petalDirection.push_back({-std::cos(th), 0, -std::sin(th)});
        }
    }
}

// Numbers other than 1 and 2 give honey. The reference is to a member, so it stays valid as long
// as the shared assets.
const std::shared_ptr<Mesh>& VisualAssets::CurrencyMesh(int currency) const {
    return currency == 1 ? coin : currency == 2 ? diamond : honeyHex;
}

const FlowerTypeLook& VisualAssets::Flower(int flowerType) const {
    return flowers_[(flowerType == 1 || flowerType == 2) ? flowerType : 0];
}

}  // namespace zumbra::game
