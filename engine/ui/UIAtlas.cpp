/*
 * Builds the one texture that holds the UI's glyphs and shapes, with the tables that locate them,
 * and lays out rich text from those tables. The first Get constructs the atlas: it tries the
 * registered baked blob and, if that is absent or does not match the font, rasterises the font and
 * paints the shapes. RegisterBaked therefore has to run before the first Get to have an effect.
 * Pack and Unpack are the two halves of the blob format. Afterwards the tables are only read,
 * which is what lets callers keep pointers to their entries.
 */
#include "engine/ui/UIAtlas.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <fmt/core.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <iterator>

#include "engine/core/Paths.h"

namespace zumbra {

namespace {

constexpr int kS = UIAtlas::kSize;
constexpr int kGlyphRows = 640;  // the font takes the first rows, the shapes the rest

using Paint = std::function<glm::vec4(glm::vec2)>;  // (x, y) in 0..1 with y up → colour with alpha

// Even-odd test: counts the edges crossed by a ray going right from p, and an odd count means
// inside.
bool InPolygon(glm::vec2 p, const std::vector<glm::vec2>& poly) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const glm::vec2 a = poly[i], b = poly[j];
        // One strict comparison per end counts a shared vertex once, and it rejects level edges
        // before the division by b.y - a.y.
        if (((a.y > p.y) != (b.y > p.y)) && (p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x))
            inside = !inside;
    }
    return inside;
}

// The clamp finds the nearest point of the box shrunk by r, which near a corner is the centre of
// its arc. In the unit box with r 0.4, the point (0, 0) clamps to (0.4, 0.4), 0.57 away, and is
// outside. r may be at most half the shorter side, or the clamp's bounds cross.
bool InRoundRect(glm::vec2 p, glm::vec2 mn, glm::vec2 mx, float r) {
    const glm::vec2 c = glm::clamp(p, mn + r, mx - r);
    return glm::length(p - c) <= r && p.x >= mn.x && p.y >= mn.y && p.x <= mx.x && p.y <= mx.y;
}

bool InHex(glm::vec2 p, glm::vec2 c, float r) {  // pointy top
    const glm::vec2 q = glm::abs(p - c);
    // abs folds the shape into one quadrant, leaving an upright side at cos 30 degrees times r and
    // a sloping one that falls by tan 30 degrees.
    return q.x <= r * 0.8660254f && q.y + q.x * 0.5773503f <= r;
}

// Takes and returns colours not multiplied by alpha, hence the division by a. White at 0.75 over
// an opaque colour gives 0.75 white plus 0.25 of that colour, with alpha 1.
glm::vec4 Over(glm::vec4 under, glm::vec4 over) {
    const float a = over.a + under.a * (1 - over.a);
    if (a <= 0) return glm::vec4(0.0f);
    const glm::vec3 c = (glm::vec3(over) * over.a + glm::vec3(under) * under.a * (1 - over.a)) / a;
    return {c, a};
}

// Only points at the bytes. Whoever registers them must keep them alive while the atlas can still
// be built or BakedCopy called.
struct BakedBlob {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};
// A static inside a function exists from the first call, so registering works even during static
// initialisation.
BakedBlob& Baked() {
    static BakedBlob baked;
    return baked;
}

// A hash of the font file, eight bytes a step (a byte at a time took milliseconds of every start):
// the baked copy is used only with the font it was made from.
std::uint64_t FontKey(const std::vector<unsigned char>& ttf) {
    std::uint64_t h = 1469598103934665603ull ^ ttf.size();
    std::size_t i = 0;
    for (; i + 8 <= ttf.size(); i += 8) {
        std::uint64_t w;
        // memcpy because the bytes need not be aligned for a 64-bit read. The word follows the
        // machine's byte order, and so does the key.
        std::memcpy(&w, ttf.data() + i, 8);
        h = (h ^ w) * 1099511628211ull;
        // Multiplication carries changes only towards higher bits; this brings them back down.
        h ^= h >> 32;
    }
    // The last 0 to 7 bytes. A missing font hashes as an empty one, so it matches a blob that was
    // also made without a font.
    for (; i < ttf.size(); ++i) h = (h ^ ttf[i]) * 1099511628211ull;
    return h;
}

// Opens at the end so that tellg gives the size. A missing, empty or partly read file comes back
// as an empty vector, which BakeFont takes as having no font.
std::vector<unsigned char> ReadFont() {
    std::ifstream f(Paths::ContentDir() / "fonts" / "DejaVuSans-Bold.ttf", std::ios::binary | std::ios::ate);
    std::vector<unsigned char> ttf;
    const std::streamoff size = f ? std::streamoff(f.tellg()) : 0;
    if (size <= 0) return ttf;
    ttf.resize(std::size_t(size));
    f.seekg(0);
    if (!f.read(reinterpret_cast<char*>(ttf.data()), size)) ttf.clear();
    return ttf;
}

// Pack writes this first and Unpack compares it first. Change it together with the blob's layout,
// or old blobs are read with the wrong one.
constexpr char kMagic[8] = {'Z', 'B', 'A', 'T', 'L', 'S', '0', '1'};

// Appends values as their raw memory, so the blob depends on byte order and struct layout, and Put
// suits only types that can be copied byte by byte.
class Writer {
public:
    std::vector<unsigned char> out;
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        out.insert(out.end(), b, b + n);
    }
    template <class T>
    void Put(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Text(const std::string& t) {
        Put(std::uint32_t(t.size()));
        Bytes(t.data(), t.size());
    }
};

// Reads in place from memory it doesn't own. at_ never passes n_, so n_ - at_ can't wrap, and
// comparing n with that remainder avoids the overflow that at_ + n could have.
class Reader {
public:
    Reader(const unsigned char* d, std::size_t n) : d_(d), n_(n) {}
    bool Bytes(void* p, std::size_t n) {
        if (n > n_ - at_) return false;
        std::memcpy(p, d_ + at_, n);
        at_ += n;
        return true;
    }
    template <class T>
    bool Get(T& v) {
        return Bytes(&v, sizeof v);
    }
    bool Text(std::string& t) {
        std::uint32_t n = 0;
        // The length is checked against what is left before the string allocates anything.
        if (!Get(n) || n > n_ - at_) return false;
        t.assign(reinterpret_cast<const char*>(d_ + at_), n);
        at_ += n;
        return true;
    }
    bool done() const { return at_ == n_; }
    // The next `n` bytes in place, or null when fewer are left.
    const unsigned char* Take(std::size_t n) {
        if (n > n_ - at_) return nullptr;
        const unsigned char* p = d_ + at_;
        at_ += n;
        return p;
    }

private:
    const unsigned char* d_;
    std::size_t n_, at_ = 0;
};

}  // namespace

UIAtlas& UIAtlas::Get() {
    static UIAtlas atlas(true);
    return atlas;
}

void UIAtlas::RegisterBaked(const unsigned char* data, std::size_t size) { Baked() = {data, size}; }

std::vector<unsigned char> UIAtlas::BakedCopy() {
    const BakedBlob& b = Baked();
    return b.data ? std::vector<unsigned char>(b.data, b.data + b.size) : std::vector<unsigned char>();
}

// Passes false so that the pixels are really painted, not taken from a registered blob. The font
// is read a second time here for its key.
std::vector<unsigned char> UIAtlas::Bake() {
    const UIAtlas fresh(false);
    return fresh.Pack(FontKey(ReadFont()));
}

UIAtlas::UIAtlas(bool useBaked) {
    texture = std::make_shared<Texture>();
    texture->name = "UIAtlas";
    texture->width = kS;
    texture->height = kS;
    const std::vector<unsigned char> ttf = ReadFont();
    const BakedBlob& baked = Baked();
    fromBaked_ = useBaked && baked.data && Unpack(baked.data, baked.size, FontKey(ttf));
    if (!fromBaked_) {
        // Unpack may have filled some tables before it gave up. Leftover icons would be the worst,
        // as PaintSprites appends and the indices would shift.
        sprites_.clear();
        icons_.clear();
        glyphs_.clear();
        // All zero, so whatever is not painted later stays transparent.
        texture->rgba.assign(std::size_t(kS) * kS * 4, 0);
        BakeFont(ttf);
        PaintSprites();
    }
    texture->version = 1;
    uiMaterial = std::make_shared<Material>();
    uiMaterial->name = "UI";
    uiMaterial->SetShader("ui");
    uiMaterial->SetTransparent(true);
    // Both materials sample this one texture; they differ in shader and settings.
    uiMaterial->SetTexture("_MainTex", texture);
    textMaterial = std::make_shared<Material>();
    textMaterial->name = "WorldText";
    textMaterial->SetShader("text");
    textMaterial->SetTransparent(true);
    textMaterial->SetTexture("_MainTex", texture);
    textMaterial->SetFloat("_FogOff", 1);
}

// Unpack reads these fields in exactly this order, so any change has to be made in both. Sprite
// and Glyph go in as raw structs, which makes their members part of the format too.
std::vector<unsigned char> UIAtlas::Pack(std::uint64_t fontKey) const {
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.Put(fontKey);
    w.Put(std::uint8_t(fontLoaded_));
    w.Put(ascent);
    w.Put(descent);
    w.Put(lineGap);
    w.Put(std::uint32_t(texture->rgba.size()));
    w.Bytes(texture->rgba.data(), texture->rgba.size());
    w.Put(std::uint32_t(sprites_.size()));
    for (const auto& [name, sprite] : sprites_) {
        w.Text(name);
        w.Put(sprite);
    }
    w.Put(std::uint32_t(icons_.size()));
    for (const Sprite& icon : icons_) w.Put(icon);
    w.Put(std::uint32_t(glyphs_.size()));
    for (const auto& [c, glyph] : glyphs_) {
        w.Put(std::uint32_t(c));
        w.Put(glyph);
    }
    return std::move(w.out);
}

// Stops at the first mismatch and returns false, possibly with the members half filled; the
// constructor then resets the tables and paints.
bool UIAtlas::Unpack(const unsigned char* data, std::size_t size, std::uint64_t fontKey) {
    Reader r(data, size);
    char magic[sizeof kMagic] = {};
    std::uint64_t key = 0;
    std::uint8_t loaded = 0;
    std::uint32_t bytes = 0, n = 0;
    if (!r.Bytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) return false;
    // A different font file means different glyph boxes, so the blob is of no use even if well
    // formed.
    if (!r.Get(key) || key != fontKey) return false;
    // The pixel count must match the current kSize, as uvs and texture size are built on it.
    if (!r.Get(loaded) || !r.Get(ascent) || !r.Get(descent) || !r.Get(lineGap) || !r.Get(bytes) ||
        bytes != std::size_t(kS) * kS * 4)
        return false;
    const unsigned char* pixels = r.Take(bytes);
    if (!pixels) return false;
    texture->rgba.assign(pixels, pixels + bytes);  // copied once, not zeroed first
    if (!r.Get(n)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string name;
        Sprite sprite;
        if (!r.Text(name) || !r.Get(sprite)) return false;
        sprites_[name] = sprite;
    }
    if (!r.Get(n)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        Sprite icon;
        if (!r.Get(icon)) return false;
        icons_.push_back(icon);
    }
    if (!r.Get(n)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t c = 0;
        Glyph glyph;
        if (!r.Get(c) || !r.Get(glyph)) return false;
        glyphs_[char32_t(c)] = glyph;
    }
    fontLoaded_ = loaded != 0;
    // Leftover bytes mean that writer and reader disagree about the layout, so the values read so
    // far can't be relied on either.
    if (!r.done()) {
        fmt::print(stderr, "ui: the baked atlas has bytes past its end; painting it\n");
        return false;
    }
    return true;
}

void UIAtlas::BakeFont(const std::vector<unsigned char>& ttf) {
    const auto path = Paths::ContentDir() / "fonts" / "DejaVuSans-Bold.ttf";
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        fmt::print(stderr, "ui: no font at {}; text is drawn as boxes\n", path.string());
        ascent = kBakedSize * 0.8f;
        descent = -kBakedSize * 0.2f;
        // Without a font, printable ASCII gets one fixed advance. The range includes '?', so
        // FindGlyph still has its fallback.
        for (char32_t c = 32; c < 127; ++c) {
            Glyph g;
            g.advance = kBakedSize * 0.6f;
            // The space keeps size 0: Layout moves the pen for it and emits no quad.
            if (c != ' ') {
                g.offset = {kBakedSize * 0.08f, 0};
                g.size = {kBakedSize * 0.44f, kBakedSize * 0.7f};
                g.uv = {2.0f / kS, 6.0f / kS, 6.0f / kS, 2.0f / kS};  // the white block
            }
            glyphs_[c] = g;
        }
        return;
    }
    // One byte of coverage per texel, for the glyph rows only; it is expanded to RGBA at the end.
    std::vector<unsigned char> bitmap(std::size_t(kS) * kGlyphRows, 0);
    stbtt_pack_context pc;
    // The 0 means rows without gaps. The 2 is the padding in texels, which keeps linear filtering
    // from picking up a neighbouring glyph.
    stbtt_PackBegin(&pc, bitmap.data(), kS, kGlyphRows, 0, 2, nullptr);
    // U+FFFD is included because NextCodePoint returns it for bad bytes, which then show as a
    // glyph of their own.
    std::vector<int> extra = {0x2026, 0x2022, 0x20AC, 0xFFFD};
    // 95 characters cover 32 to 126 and 96 cover 160 to 255. The ranges below hold pointers into
    // these vectors, so they must not be resized before packing is done.
    std::vector<stbtt_packedchar> ascii(95), latin(96), more(extra.size());
    stbtt_pack_range ranges[3] = {};
    ranges[0].font_size = kBakedSize;
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 95;
    ranges[0].chardata_for_range = ascii.data();
    ranges[1].font_size = kBakedSize;
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = 96;
    ranges[1].chardata_for_range = latin.data();
    ranges[2].font_size = kBakedSize;
    ranges[2].array_of_unicode_codepoints = extra.data();
    ranges[2].num_chars = int(extra.size());
    ranges[2].chardata_for_range = more.data();
    // A failure is only reported; the tables are still filled from what the packer returned.
    if (!stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges, 3))
        fmt::print(stderr, "ui: some glyphs did not fit the atlas\n");
    stbtt_PackEnd(&pc);
    // This scale makes ascent minus descent equal kBakedSize, with descent negative. The branch
    // without a font keeps the same sum, so one line is as high as the font size either way.
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakedSize);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    ascent = float(a) * scale;
    descent = float(d) * scale;
    lineGap = float(g) * scale;
    auto add = [&](char32_t c, const stbtt_packedchar& p) {
        Glyph gl;
        gl.advance = p.xadvance;
        // stb measures y downwards from the baseline while Layout measures upwards, so the glyph's
        // bottom is -yoff2. With yoff -30 and yoff2 8 the quad starts at -8, is 38 high and ends
        // at 30.
        gl.offset = {p.xoff, -p.yoff2};
        gl.size = {p.xoff2 - p.xoff, p.yoff2 - p.yoff};
        // Texture rows run downwards, so the larger row y1 is the bottom v.
        gl.uv = {float(p.x0) / kS, float(p.y1) / kS, float(p.x1) / kS, float(p.y0) / kS};
        glyphs_[c] = gl;
    };
    for (int i = 0; i < 95; ++i) add(char32_t(32 + i), ascii[std::size_t(i)]);
    for (int i = 0; i < 96; ++i) add(char32_t(160 + i), latin[std::size_t(i)]);
    for (std::size_t i = 0; i < extra.size(); ++i) add(char32_t(extra[i]), more[i]);
    for (int y = 0; y < kGlyphRows; ++y)
        for (int x = 0; x < kS; ++x) {
            const std::size_t o = (std::size_t(y) * kS + std::size_t(x)) * 4;
            // White everywhere with the coverage in alpha: the text colour can simply multiply it,
            // and filtering at the edges mixes in no dark colour.
            texture->rgba[o] = texture->rgba[o + 1] = texture->rgba[o + 2] = 255;
            texture->rgba[o + 3] = bitmap[std::size_t(y) * kS + std::size_t(x)];
        }
    fontLoaded_ = true;
}

void UIAtlas::PaintSprites() {
    auto& px = texture->rgba;
    // Cells of 128 px below the glyphs; the white block sits in the first glyph-free corner.
    int cellX = 0, cellY = kGlyphRows;
    // Fills cells from left to right and starts a new row when the width runs out. Rows are 128 px
    // apart, so no shape may be taller than that.
    auto paint = [&](const std::string& name, int w, int h, const Paint& fn,
                     glm::vec4 border = glm::vec4(0.0f)) {
        if (cellX + w > kS) {
            cellX = 0;
            cellY += 128;
        }
        const int x0 = cellX, y0 = cellY;
        cellX += w;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Averages 4 x 4 samples per texel to smooth the edges. Colours are weighted by
                // alpha so that clear samples don't darken them: with 8 of 16 samples white, the
                // texel stays white and its alpha is 0.5, stored as 128.
                glm::vec3 sum(0.0f);
                float alpha = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        // The 1 minus flips y: paint functions see y up, while row 0 is the top.
                        const glm::vec2 p((float(x) + (float(sx) + 0.5f) / 4.0f) / float(w),
                                          1.0f - (float(y) + (float(sy) + 0.5f) / 4.0f) / float(h));
                        const glm::vec4 c = fn(p);
                        sum += glm::vec3(c) * c.a;
                        alpha += c.a;
                    }
                // A fully clear texel becomes white, which also avoids division by 0 and dark
                // fringes under filtering.
                const glm::vec3 col = alpha > 0 ? sum / alpha : glm::vec3(1.0f);
                const std::size_t o = (std::size_t(y0 + y) * kS + std::size_t(x0 + x)) * 4;
                px[o] = std::uint8_t(std::clamp(col.r, 0.0f, 1.0f) * 255.0f + 0.5f);
                px[o + 1] = std::uint8_t(std::clamp(col.g, 0.0f, 1.0f) * 255.0f + 0.5f);
                px[o + 2] = std::uint8_t(std::clamp(col.b, 0.0f, 1.0f) * 255.0f + 0.5f);
                px[o + 3] = std::uint8_t(std::clamp(alpha / 16.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        Sprite s;
        s.size = {float(w), float(h)};
        s.border = border;
        // Half a texel in so linear filtering never reaches the neighbour cell.
        s.uv = {(float(x0) + 0.5f) / kS, (float(y0 + h) - 0.5f) / kS, (float(x0 + w) - 0.5f) / kS,
                (float(y0) + 0.5f) / kS};
        sprites_[name] = s;
        return s;
    };
    const glm::vec4 none(0.0f);
    const glm::vec4 white(1.0f);

    paint("white", 8, 8, [&](glm::vec2) { return white; });
    {  // the white block: sample its middle only
        Sprite& s = sprites_["white"];
        const float u = (s.uv.x + s.uv.z) * 0.5f, v = (s.uv.y + s.uv.w) * 0.5f;
        // All corners share one point, the centre of a solid 8 x 8 block, so a box of any size
        // samples plain white and no edge.
        s.uv = {u, v, u, v};
    }
    // The radius is 0.4 * 64 = 25.6 px and the border 26, so the whole curve lies in the corner
    // slices and never gets stretched.
    paint("rounded", 64, 64,
          [&](glm::vec2 p) {
              return InRoundRect(p, {0, 0}, {1, 1}, 0.4f) ? white : none;
          },
          {26, 26, 26, 26});
    paint("panel", 64, 64,
          [&](glm::vec2 p) {
              if (!InRoundRect(p, {0, 0}, {1, 1}, 0.4f)) return none;
              // The second shape starts 0.1 higher, leaving a grey lip of about 6 px along the
              // bottom.
              return InRoundRect(p, {0, 0.1f}, {1, 1}, 0.4f) ? white : glm::vec4(0.72f, 0.72f, 0.76f, 1.0f);
          },
          {26, 26, 26, 26});
    paint("circle", 128, 128, [&](glm::vec2 p) { return glm::length(p - 0.5f) <= 0.48f ? white : none; });
    paint("ring", 128, 128, [&](glm::vec2 p) {
        const float r = glm::length(p - 0.5f);
        return (r <= 0.48f && r >= 0.40f) ? white : none;
    });
    paint("softcircle", 128, 128, [&](glm::vec2 p) {
        const float r = glm::length(p - 0.5f) * 2.0f;
        // Alpha falls in a straight line from 1 at the centre to 0 at radius 0.5, so at 0.25 it is
        // 0.5.
        return glm::vec4(1, 1, 1, std::clamp(1.0f - r, 0.0f, 1.0f));
    });

    // Rich-text icons, in index order: honey, diamond, coin, video.
    icons_.push_back(paint("honey", 128, 128, [&](glm::vec2 p) {
        glm::vec4 c = none;
        // Later tests overwrite earlier ones, so the shapes must go from the largest to the
        // smallest.
        if (InHex(p, {0.5f, 0.5f}, 0.47f)) c = {0.86f, 0.5f, 0.04f, 1};
        if (InHex(p, {0.5f, 0.5f}, 0.39f)) c = {1.0f, 0.72f, 0.12f, 1};
        if (InHex(p, {0.5f, 0.52f}, 0.26f)) c = {1.0f, 0.83f, 0.3f, 1};
        // Stretching y by 1.6 before measuring turns the circle into a flat ellipse, 0.09 by 0.056
        // in half axes.
        if (c.a > 0 && glm::length((p - glm::vec2(0.36f, 0.68f)) * glm::vec2(1.0f, 1.6f)) < 0.09f)
            c = Over(c, {1, 1, 1, 0.75f});
        return c;
    }));
    icons_.push_back(paint("diamond", 128, 128, [&](glm::vec2 p) {
        const std::vector<glm::vec2> outline = {
            {0.28f, 0.84f}, {0.72f, 0.84f}, {0.94f, 0.6f}, {0.5f, 0.08f}, {0.06f, 0.6f}};
        if (!InPolygon(p, outline)) return none;
        glm::vec4 c{0.2f, 0.62f, 0.98f, 1};
        if (p.y > 0.6f) c = {0.62f, 0.92f, 1.0f, 1};
        if (InPolygon(p, {{0.32f, 0.6f}, {0.68f, 0.6f}, {0.5f, 0.12f}})) c = {0.38f, 0.8f, 1.0f, 1};
        if (InPolygon(p, {{0.36f, 0.84f}, {0.5f, 0.84f}, {0.42f, 0.6f}, {0.3f, 0.6f}}))
            c = {0.9f, 0.98f, 1.0f, 1};
        return c;
    }));
    icons_.push_back(paint("coin", 128, 128, [&](glm::vec2 p) {
        const float r = glm::length(p - 0.5f);
        if (r > 0.47f) return none;
        glm::vec4 c{0.9f, 0.58f, 0.05f, 1};
        if (r < 0.41f) c = {1.0f, 0.8f, 0.16f, 1};
        if (r < 0.3f) c = {1.0f, 0.86f, 0.34f, 1};
        if (InRoundRect(p, {0.44f, 0.3f}, {0.56f, 0.7f}, 0.05f)) c = {0.9f, 0.6f, 0.08f, 1};
        return c;
    }));
    icons_.push_back(paint("video", 128, 128, [&](glm::vec2 p) {
        glm::vec4 c = none;
        if (InRoundRect(p, {0.06f, 0.24f}, {0.7f, 0.76f}, 0.1f)) c = {0.93f, 0.27f, 0.33f, 1};
        if (InPolygon(p, {{0.68f, 0.5f}, {0.94f, 0.72f}, {0.94f, 0.28f}})) c = {0.93f, 0.27f, 0.33f, 1};
        if (InPolygon(p, {{0.28f, 0.36f}, {0.28f, 0.64f}, {0.5f, 0.5f}})) c = white;
        return c;
    }));
    paint("gear", 128, 128, [&](glm::vec2 p) {
        const glm::vec2 d = p - 0.5f;
        const float r = glm::length(d), a = std::atan2(d.y, d.x);
        // cos(8a) peaks eight times a turn, giving eight teeth that reach 0.46 from a body of
        // 0.36.
        const float teeth = std::cos(a * 8.0f) > 0.2f ? 0.46f : 0.36f;
        return (r <= teeth && r >= 0.15f) ? white : none;
    });
    paint("star", 128, 128, [&](glm::vec2 p) {
        std::vector<glm::vec2> star;
        // Ten corners 36 degrees apart, starting straight up, alternate between the outer and
        // inner radius and make five points.
        for (int i = 0; i < 10; ++i) {
            const float a = glm::half_pi<float>() + glm::two_pi<float>() * float(i) / 10.0f;
            const float r = i % 2 == 0 ? 0.48f : 0.2f;
            star.push_back(glm::vec2(0.5f) + r * glm::vec2(std::cos(a), std::sin(a)));
        }
        return InPolygon(p, star) ? white : none;
    });
    paint("lock", 128, 128, [&](glm::vec2 p) {
        // The body is tested first, so it covers the lower ends of the ring that follows.
        if (InRoundRect(p, {0.18f, 0.06f}, {0.82f, 0.56f}, 0.08f)) {
            if (glm::length(p - glm::vec2(0.5f, 0.36f)) < 0.07f) return glm::vec4(0.3f, 0.3f, 0.35f, 1);
            return white;
        }
        const float r = glm::length(p - glm::vec2(0.5f, 0.56f));
        return (p.y > 0.5f && r <= 0.28f && r >= 0.17f) ? white : none;
    });
    paint("hex", 128, 128, [&](glm::vec2 p) { return InHex(p, {0.5f, 0.5f}, 0.48f) ? white : none; });
}

// Null for an unknown name. Image::Build keeps the returned pointer, so sprites_ must not be
// altered once the atlas is built.
const Sprite* UIAtlas::FindSprite(std::string_view name) const {
    auto it = sprites_.find(std::string(name));
    return it == sprites_.end() ? nullptr : &it->second;
}

const Sprite* UIAtlas::Icon(int index) const {
    return (index >= 0 && index < int(icons_.size())) ? &icons_[std::size_t(index)] : nullptr;
}

// Unknown characters show as '?'; null comes back only if that is missing too.
const Glyph* UIAtlas::FindGlyph(char32_t c) const {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return &it->second;
    it = glyphs_.find(U'?');
    return it == glyphs_.end() ? nullptr : &it->second;
}

// The block's origin is its top left corner with y up, so the lines go into negative y. Every
// measure is in the units of fontSize, and Text::Build adds the position.
void UIAtlas::Layout(std::string_view richText, float fontSize, int align, float lineSpacing,
                     TextBlock& out) const {
    // Clearing keeps the capacity, so a block used again needs no new memory unless it grows.
    out.quads.clear();
    out.lineWidths.clear();
    out.lineStarts.clear();
    out.size = {0, 0};
    out.lines = 1;
    // Walks the text in place: a label whose text changes every frame lays out without the heap.
    struct Pen final : RichTextVisitor {
        const UIAtlas& atlas;
        TextBlock& out;
        float fontSize, s, lineHeight;
        float pen = 0, baseline = 0;
        std::size_t lineStart = 0;
        // The first baseline lies one ascent below 0, which puts the top of the first line at y =
        // 0.
        Pen(const UIAtlas& a, TextBlock& o, float size, float scale, float height)
            : atlas(a), out(o), fontSize(size), s(scale), lineHeight(height), baseline(-a.ascent * scale) {}
        // Stores the line's width and the index of its first quad, which the alignment pass at the
        // end needs to find its quads.
        void EndLine() {
            out.lineWidths.push_back(pen);
            out.lineStarts.push_back(lineStart);
            out.size.x = std::max(out.size.x, pen);
            lineStart = out.quads.size();
        }
        void LineBreak() override {
            EndLine();
            pen = 0;
            baseline -= lineHeight;
            ++out.lines;
        }
        void Sprite(int index) override {
            // The qualified name is needed because the method Sprite hides the type here.
            const zumbra::Sprite* icon = atlas.Icon(index);
            const float size = fontSize * 1.15f;
            if (icon) {
                LaidQuad q;
                // At font size 40 an icon is 46 square, reaches 9.6 below the baseline and has 1.6
                // of space on either side, so the pen moves 49.2.
                q.min = {pen + fontSize * 0.04f, baseline - fontSize * 0.24f};
                q.max = q.min + glm::vec2(size);
                q.uv = icon->uv;
                q.icon = true;
                out.quads.push_back(q);
            }
            // Moves on even when the index is unknown, leaving a gap of an icon's width.
            pen += size + fontSize * 0.08f;
        }
        void Text(std::string_view utf8) override {
            for (std::size_t i = 0; i < utf8.size();) {
                const Glyph* g = atlas.FindGlyph(NextCodePoint(utf8, i));
                if (!g) continue;
                if (g->size.x > 0 && g->size.y > 0) {
                    LaidQuad q;
                    q.min = {pen + g->offset.x * s, baseline + g->offset.y * s};
                    q.max = q.min + g->size * s;
                    q.uv = g->uv;
                    out.quads.push_back(q);
                }
                pen += g->advance * s;
            }
        }
    };
    const float s = fontSize / kBakedSize;
    const float lineHeight = (ascent - descent + lineGap) * s * lineSpacing;
    Pen lay(*this, out, fontSize, s, lineHeight);
    VisitRichText(richText, lay);
    // No break follows the last line, so it is closed here. Even an empty text gets one entry, and
    // lineWidths stays as long as out.lines.
    lay.EndLine();
    const std::vector<float>& widths = out.lineWidths;
    const std::vector<std::size_t>& starts = out.lineStarts;
    // Line spacing counts only between lines. Two lines at size 40 with no line gap and spacing 1
    // are 40 + 40 = 80 high.
    out.size.y = (ascent - descent) * s + float(out.lines - 1) * lineHeight;
    if (align == 1 || align == 2) {
        for (std::size_t l = 0; l < widths.size(); ++l) {
            // Has to wait until the widest line is known. For widths 100 and 60 the second line
            // moves by 20 when centred and by 40 when aligned right.
            const float shift = (out.size.x - widths[l]) * (align == 1 ? 0.5f : 1.0f);
            // A line's quads end where the next line's begin; an empty line has equal bounds and
            // moves nothing.
            const std::size_t end = l + 1 < starts.size() ? starts[l + 1] : out.quads.size();
            for (std::size_t i = starts[l]; i < end; ++i) {
                out.quads[i].min.x += shift;
                out.quads[i].max.x += shift;
            }
        }
    }
}

}  // namespace zumbra
