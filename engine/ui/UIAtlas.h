#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/ui/RichText.h"

namespace zumbra {

// A picture in the UI atlas. uv = (u0, v0, u1, v1); border = 9-slice margins in pixels
// (left, bottom, right, top), zero for a plain stretch.
struct Sprite {
    glm::vec4 uv{0.0f};
    glm::vec2 size{0.0f};
    glm::vec4 border{0.0f};
};

struct Glyph {
    glm::vec4 uv{0.0f};
    glm::vec2 offset{0.0f};  // bottom-left corner from the pen position on the baseline, y up (baked pixels)
    glm::vec2 size{0.0f};    // baked pixels
    float advance = 0.0f;
};

// One glyph or icon placed by the text layout, in font-size units with y up and the first
// line's top at 0.
struct LaidQuad {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec4 uv{0.0f};
    bool icon = false;
};

struct TextBlock {
    std::vector<LaidQuad> quads;
    glm::vec2 size{0.0f};  // width of the widest line, height of all lines
    int lines = 0;
    // Each line's width and first quad, kept between layouts so a changing label reuses them.
    std::vector<float> lineWidths;
    std::vector<std::size_t> lineStarts;
};

// The one texture all UI draws from: the TrueType font (content/fonts/DejaVuSans-Bold.ttf) baked
// once, the inline icons of rich text (0 honey, 1 diamond, 2 coin, 3 video) and a few shapes
// ("white", "circle", "ring", "rounded", "panel", "gear", "star", "lock", "hex"). Built on first use:
// from the copy baked when the program was built (tools/bake_assets) when that was made from the
// same font file, else painted.
class UIAtlas {
public:
    static UIAtlas& Get();
    // The baked copy a program links in (kept, not copied); called before the first Get.
    static void RegisterBaked(const unsigned char* data, std::size_t size);
    // A freshly painted atlas from the font in the content folder, packed as RegisterBaked takes it.
    static std::vector<unsigned char> Bake();
    static std::vector<unsigned char> BakedCopy();  // what RegisterBaked was given
    bool fromBaked() const { return fromBaked_; }

    const Sprite* FindSprite(std::string_view name) const;  // null when unknown
    const Sprite* Icon(int index) const;                    // null when out of range
    const Glyph* FindGlyph(char32_t c) const;               // '?' for characters the font lacks
    bool fontLoaded() const { return fontLoaded_; }

    // Lays out rich text at `fontSize` (pixels of the em). align: 0 left, 1 centre, 2 right.
    void Layout(std::string_view richText, float fontSize, int align, float lineSpacing,
                TextBlock& out) const;

    std::shared_ptr<Texture> texture;
    std::shared_ptr<Material> uiMaterial;    // screen-space canvases
    std::shared_ptr<Material> textMaterial;  // world-space labels facing the camera
    static constexpr int kSize = 1024;
    static constexpr float kBakedSize = 64.0f;
    float ascent = 0, descent = 0, lineGap = 0;  // baked pixels, descent negative

private:
    explicit UIAtlas(bool useBaked);
    void BakeFont(const std::vector<unsigned char>& ttf);
    void PaintSprites();
    std::vector<unsigned char> Pack(std::uint64_t fontKey) const;
    bool Unpack(const unsigned char* data, std::size_t size, std::uint64_t fontKey);
    std::unordered_map<std::string, Sprite> sprites_;
    std::vector<Sprite> icons_;
    std::unordered_map<char32_t, Glyph> glyphs_;
    bool fontLoaded_ = false;
    bool fromBaked_ = false;
};

}  // namespace zumbra
