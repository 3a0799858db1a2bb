#pragma once
// PNG and JPEG files of render textures and textures, through stb_image_write. Rows are written
// top row first, as image files have them; the pixels are bottom row first.

#include <string>
#include <vector>

#include "platform/engine/math/Color.h"

namespace rook::render {

class RenderTexture;

class ImageWriter {
public:
    // The engine's default JPEG quality.
    static constexpr int kDefaultJpegQuality = 75;

    // "" when the size does not match the pixels or encoding fails.
    static std::string EncodePng(int width, int height, const std::vector<engine::Color32>& pixels, bool withAlpha);
    static std::string EncodeJpg(int width, int height, const std::vector<engine::Color32>& pixels,
                                 int quality = kDefaultJpegQuality);
    static std::string EncodePng(const RenderTexture& texture, bool withAlpha = false);
    static std::string EncodeJpg(const RenderTexture& texture, int quality = kDefaultJpegQuality);
};

}  // namespace rook::render
