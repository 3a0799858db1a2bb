#pragma once
// Draws into a render texture: axis-aligned quads filled with a colour or with a bilinear
// sample of an image, nine-slice images and coverage masks (glyphs), blended "over" with
// straight alpha, inside a clip rectangle. Coordinates are pixels from the bottom left; a pixel
// is drawn when its centre lies inside the quad and the clip.

#include <cstdint>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"
#include "platform/render/PixelSource.h"

namespace rook::render {

class RenderTexture;

// Borders of a nine-slice image, in texels of the source rectangle.
struct NineSlice {
    float left = 0, right = 0, bottom = 0, top = 0;
};

class Canvas {
public:
    explicit Canvas(RenderTexture& target);

    RenderTexture& target() { return target_; }
    const engine::Rect& clip() const { return clip_; }
    // Always kept inside the target.
    void SetClip(const engine::Rect& clip);
    void ResetClip();

    void FillRect(const engine::Rect& dst, const engine::Color& color);
    // `src` in texels of `image`; the flips mirror the picture inside `dst`.
    void DrawImage(const PixelSource& image, const engine::Rect& src, const engine::Rect& dst,
                   const engine::Color& tint = {1, 1, 1, 1}, bool flipX = false, bool flipY = false);
    // The corners keep their size (shrunk in proportion when `dst` is smaller than the two
    // borders), the edges stretch along one axis, the centre along both. On `dst` a border is
    // `borderScale` pixels a texel.
    void DrawNineSlice(const PixelSource& image, const engine::Rect& src, const NineSlice& borders,
                       const engine::Rect& dst, const engine::Color& tint = {1, 1, 1, 1}, float borderScale = 1);
    // A coverage mask (0..255, `width` x `height`, top row first, as glyph rasterisers give it)
    // whose top-left texel lands at pixel (left, top) counted from the top of the target.
    void DrawMask(const std::vector<std::uint8_t>& coverage, int width, int height, int left, int top,
                  const engine::Color& color);

    // Straight-alpha "over".
    static engine::Color Over(const engine::Color& dst, const engine::Color& src);

private:
    void Blend(int x, int y, const engine::Color& color);

    RenderTexture& target_;
    engine::Rect clip_;
};

}  // namespace rook::render
