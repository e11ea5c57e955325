/*
 * Builds one-colour test images in memory: an opaque RGBA buffer is filled and given to the stb
 * PNG writer, whose callback appends the encoded bytes to the returned string, so no file is
 * needed.
 */
#include "CrossPromoFixture.h"

#include <stb/stb_image_write.h>

namespace vornix::testing {

std::string SolidPng(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> pixels(std::size_t(w) * std::size_t(h) * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
        },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

}  // namespace vornix::testing
