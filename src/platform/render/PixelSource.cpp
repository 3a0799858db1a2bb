/*
 * Reads colours straight from a texture's pixels. A source holds a bare pointer to either 8-bit or
 * float pixels, and Texel converts the 8-bit ones, so sampling works the same for both. The pixels
 * must stay alive and in place for as long as the source is used.
 */
#include "platform/render/PixelSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/assets/Texture2D.h"
#include "platform/render/RenderTexture.h"

namespace rook::render {

PixelSource::PixelSource(const engine::Texture2D& texture)
    : width_(texture.width()), height_(texture.height()), bytes_(texture.GetPixels32().data()) {}

PixelSource::PixelSource(const RenderTexture& texture)
    : width_(texture.width()), height_(texture.height()), floats_(texture.pixels().data()) {}

engine::Color PixelSource::Texel(int x, int y) const {
    if (empty()) return {0, 0, 0, 0};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    return floats_ ? floats_[i] : engine::Color::From(bytes_[i]);
}

engine::Color PixelSource::Sample(float x, float y) const {
    return Sample(x, y, {0, 0, static_cast<float>(width_), static_cast<float>(height_)});
}

engine::Color PixelSource::Sample(float x, float y, const engine::Rect& bounds) const {
    if (empty()) return {0, 0, 0, 0};
    // Centres of the outermost texels of the bounds.
    const float lowX = bounds.x + 0.5f, highX = std::max(lowX, bounds.xMax() - 0.5f);
    // The max keeps low from passing high when the bounds are narrower than a texel, which
    // std::clamp requires.
    const float lowY = bounds.y + 0.5f, highY = std::max(lowY, bounds.yMax() - 0.5f);
    // After the half is taken off, whole numbers are texel centres. In bounds from 0 to 4, x = 0.2
    // is raised to 0.5 and gives texel 0 alone; x = 2.25 gives 1.75, a quarter of texel 1 and
    // three quarters of texel 2.
    const float sx = std::clamp(x, lowX, highX) - 0.5f;
    const float sy = std::clamp(y, lowY, highY) - 0.5f;
    const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
    const float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
    // At the upper limit of whole-texel bounds, x0 + 1 lies just outside them, but fx is 0 there
    // and that texel adds nothing.
    const engine::Color a = Texel(x0, y0), b = Texel(x0 + 1, y0), c = Texel(x0, y0 + 1), d = Texel(x0 + 1, y0 + 1);
    auto mix = [&](float pa, float pb, float pc, float pd) {
        return (pa * (1 - fx) + pb * fx) * (1 - fy) + (pc * (1 - fx) + pd * fx) * fy;
    };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
}

}  // namespace rook::render
