/*
 * Decodes image files into RGBA pixels stored bottom row first, and encodes such pixels as PNG.
 * Decode reads the header, checks the dimensions, decodes the pixels and then flips them;
 * EncodePng flips a copy back before writing. Both directions share FlipRows, because stb_image
 * and stb_image_write put the top row first. No state is kept between calls, and stb's buffer is
 * released before Decode returns.
 */
#include "platform/engine/assets/ImageCodec.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

// The one definition of stb_image and stb_image_write for the whole program; only the
// formats the engine accepts (PNG, JPEG, TGA) are compiled in.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace rook::engine {
namespace {

static_assert(sizeof(Color32) == 4, "pixels are copied as RGBA bytes");

// Swaps rows in place from the outside in. With a height of 5, rows 0 and 4 swap, then 1 and 3,
// and row 2 stays put. Flipping twice restores the original order.
void FlipRows(std::vector<Color32>& pixels, int width, int height) {
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top) * width,
                         pixels.begin() + static_cast<std::ptrdiff_t>(top + 1) * width,
                         pixels.begin() + static_cast<std::ptrdiff_t>(bottom) * width);
    }
}

}  // namespace

std::optional<DecodedImage> ImageCodec::Decode(std::string_view bytes, std::string& error) {
    if (bytes.empty()) {
        error = "no image data";
        return std::nullopt;
    }
    // stb_image takes the length as an int, so a longer input must be refused before the cast
    // below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "the image data is too large";
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // Only the header is parsed here, so the size can be refused before memory for the pixels is
    // allocated.
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
        error = std::string("not a PNG, JPEG or TGA image (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxSize || h > kMaxSize) {
        error = "the image is " + std::to_string(w) + "x" + std::to_string(h) + ", beyond the largest texture of " +
                std::to_string(kMaxSize) + "x" + std::to_string(kMaxSize);
        return std::nullopt;
    }
    // The final 4 makes stb_image expand the pixels to RGBA whatever the file holds; channels
    // still reports the file's own count. The unique_ptr frees the buffer on both ways out.
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(stbi_load_from_memory(data, length, &w, &h, &channels, 4),
                                                      stbi_image_free);
    if (!decoded) {
        error = std::string("the image is damaged (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    DecodedImage image{w, h, std::vector<Color32>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    std::memcpy(image.pixels.data(), decoded.get(), image.pixels.size() * sizeof(Color32));
    FlipRows(image.pixels, w, h);
    return image;
}

std::string ImageCodec::EncodePng(int width, int height, const std::vector<Color32>& pixels) {
    // Sizes of zero or less are refused first, since a negative int would become a huge value in
    // the size_t product.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {};
    }
    std::vector<Color32> topFirst = pixels;
    FlipRows(topFirst, width, height);
    std::string out;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &out, width, height, 4, topFirst.data(), width * 4)) return {};
    return out;
}

}  // namespace rook::engine
