#pragma once
// What a draw reads from: the pixels of a Texture2D or a RenderTexture, with bilinear sampling
// in texel coordinates (texel x covers [x, x + 1), its centre is x + 0.5), bottom row first.

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"

namespace rook::engine {
class Texture2D;
}

namespace rook::render {

class RenderTexture;

class PixelSource {
public:
    PixelSource() = default;
    explicit PixelSource(const engine::Texture2D& texture);
    explicit PixelSource(const RenderTexture& texture);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    // Clamped to the edge.
    engine::Color Texel(int x, int y) const;
    // Bilinear between the four nearest texel centres, kept inside `bounds` (texels) so that
    // a sprite of an atlas never picks up its neighbour.
    engine::Color Sample(float x, float y, const engine::Rect& bounds) const;
    engine::Color Sample(float x, float y) const;

private:
    int width_ = 0, height_ = 0;
    const engine::Color32* bytes_ = nullptr;
    const engine::Color* floats_ = nullptr;
};

}  // namespace rook::render
