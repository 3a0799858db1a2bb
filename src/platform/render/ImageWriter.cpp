/*
 * Turns bottom-row-first pixels into PNG or JPEG bytes held in a string. The encoders check the
 * size, repack the pixels into a tight top-row-first buffer and let stb_image_write hand its
 * output to Append; the texture overloads first convert to 8-bit colours and then take the same
 * path.
 */
#include "platform/render/ImageWriter.h"

#include <algorithm>
#include <cstdint>

#include <stb/stb_image_write.h>  // defined once, in engine/assets/ImageCodec.cpp

#include "platform/render/RenderTexture.h"

namespace rook::render {
namespace {

// Top row first, `channels` bytes a pixel (3: the alpha is dropped).
std::vector<std::uint8_t> Rows(int width, int height, const std::vector<engine::Color32>& pixels, int channels) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                  static_cast<std::size_t>(channels));
    std::size_t o = 0;
    // Walking the source from its last row down flips it: for 3 x 2 pixels the output starts with
    // source pixel 3 and comes to pixel 0 after one row.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const auto& p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            out[o++] = p.r;
            out[o++] = p.g;
            out[o++] = p.b;
            if (channels == 4) out[o++] = p.a;
        }
    }
    return out;
}

// Rows indexes without a check, so the count must match exactly. Widening before the
// multiplication keeps a large product from overflowing int.
bool Fits(int width, int height, const std::vector<engine::Color32>& pixels) {
    return width > 0 && height > 0 && pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// stb_image_write may call this several times for one image, so each piece goes at the end of the
// string passed as context.
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string ImageWriter::EncodePng(int width, int height, const std::vector<engine::Color32>& pixels, bool withAlpha) {
    if (!Fits(width, height, pixels)) return {};
    const int channels = withAlpha ? 4 : 3;
    const auto rows = Rows(width, height, pixels, channels);
    std::string out;
    // The stride is width * channels because Rows leaves no padding between rows.
    if (!stbi_write_png_to_func(Append, &out, width, height, channels, rows.data(), width * channels)) return {};
    return out;
}

std::string ImageWriter::EncodeJpg(int width, int height, const std::vector<engine::Color32>& pixels, int quality) {
    if (!Fits(width, height, pixels)) return {};
    const auto rows = Rows(width, height, pixels, 3);
    std::string out;
    // JPEG has no alpha, hence three channels. A quality of 0 becomes 1, and 150 becomes 100.
    if (!stbi_write_jpg_to_func(Append, &out, width, height, 3, rows.data(), std::clamp(quality, 1, 100))) return {};
    return out;
}

std::string ImageWriter::EncodePng(const RenderTexture& texture, bool withAlpha) {
    return EncodePng(texture.width(), texture.height(), texture.ToColor32(), withAlpha);
}

std::string ImageWriter::EncodeJpg(const RenderTexture& texture, int quality) {
    return EncodeJpg(texture.width(), texture.height(), texture.ToColor32(), quality);
}

}  // namespace rook::render
