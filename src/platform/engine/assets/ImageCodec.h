#pragma once
// PNG and JPEG in, PNG out, through stb_image. Rows are stored bottom row first, as the
// engine's textures address pixels from the bottom left.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Color.h"

namespace rook::engine {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // width * height, bottom row first
};

class ImageCodec {
public:
    static constexpr int kMaxSize = 16384;

    // The image, or nullopt with `error` saying why (not an image, damaged, too large).
    static std::optional<DecodedImage> Decode(std::string_view bytes, std::string& error);
    // An RGBA PNG file; "" when the size does not match the pixels or encoding fails.
    static std::string EncodePng(int width, int height, const std::vector<Color32>& pixels);
};

}  // namespace rook::engine
