/*
 * Turns a rich-text string into a mesh of textured quads and draws it at the object's position.
 * Both Draw and mesh() go through Rebuild, which lays the text out at one unit per em and refills
 * the mesh only when its inputs have changed. Font size and object scale enter through the matrix
 * in Draw, so animating them costs no new layout.
 */
#include "engine/ui/WorldText.h"

#include "engine/render/Renderer.h"

namespace zumbra {

void WorldText::Rebuild() {
    // Anything new that affects the quads must join both this test and the copies below, or the
    // mesh goes stale.
    if (built_ == text && builtColor_ == color && builtOutline_ == outlineColor && builtAlign_ == alignment)
        return;
    built_ = text;
    builtColor_ = color;
    builtOutline_ = outlineColor;
    builtAlign_ = alignment;
    const UIAtlas& atlas = UIAtlas::Get();
    atlas.Layout(text, 1.0f, alignment, 1.0f, block_);
    mesh_.positions.clear();
    mesh_.uvs.clear();
    mesh_.colors.clear();
    mesh_.indices.clear();
    // Centres the block on the origin: with a height of 1, the top moves from y 0 to 0.5 and the
    // bottom from -1 to -0.5.
    const glm::vec2 shift(-block_.size.x * 0.5f, block_.size.y * 0.5f);
    auto quad = [&](glm::vec2 mn, glm::vec2 mx, glm::vec4 uv, glm::vec4 c, float z) {
        // Taken before the insert, so it is the index of this quad's first corner: the second quad
        // gets 4 and the triangles 4, 5, 6 and 4, 6, 7.
        const auto base = std::uint32_t(mesh_.positions.size());
        mesh_.positions.insert(mesh_.positions.end(),
                               {{mn.x, mn.y, z}, {mx.x, mn.y, z}, {mx.x, mx.y, z}, {mn.x, mx.y, z}});
        mesh_.uvs.insert(mesh_.uvs.end(), {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}});
        mesh_.colors.insert(mesh_.colors.end(), {c, c, c, c});
        mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    // A thin dark rim under the letters keeps them readable over grass and water.
    if (outlineColor.a > 0) {
        // In em units, so at font size 2 and object scale 1 the rim is shifted by 0.09 world
        // units.
        const float o = 0.045f;
        const glm::vec2 offs[8] = {{o, 0}, {-o, 0}, {0, o}, {0, -o}, {o, o}, {-o, o}, {o, -o}, {-o, -o}};
        for (const glm::vec2& d : offs)
            for (const LaidQuad& q : block_.quads)
                if (!q.icon) quad(q.min + shift + d, q.max + shift + d, q.uv, outlineColor, 0);
    }
    // Added after the rim copies because all quads share z 0. Icons keep their own colours and
    // take only the label's alpha, so they fade with it.
    for (const LaidQuad& q : block_.quads)
        quad(q.min + shift, q.max + shift, q.uv, q.icon ? glm::vec4(1.0f, 1.0f, 1.0f, color.a) : color, 0);
    mesh_.RecalculateBounds();
    mesh_.MarkChanged();
}

void WorldText::Draw(IRenderer& r) {
    if (!visible || text.empty()) return;
    Rebuild();
    if (mesh_.indices.empty()) return;
    if (r.isNull()) {  // it only counts the draw: no placement to work out
        r.DrawMesh(mesh_, *UIAtlas::Get().textMaterial, glm::mat4(1.0f));
        return;
    }
    // The matrix carries scale and position only; the object's rotation is left out.
    const glm::vec3 s = object().lossyScale() * fontSize;
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(s.x, 0, 0, 0);
    m[1] = glm::vec4(0, s.y, 0, 0);
    m[2] = glm::vec4(0, 0, s.z, 0);
    m[3] = glm::vec4(object().position(), 1.0f);
    r.DrawMesh(mesh_, *UIAtlas::Get().textMaterial, m);
}

}  // namespace zumbra
