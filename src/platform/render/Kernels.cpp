/*
 * Resamples a source into a destination of another size on the CPU. The kernels take the ratio of
 * source to destination size on each axis, map a destination pixel through it into source texels
 * and write with SetPixel, so the destination's format decides clamping and rounding. The source
 * must not view the destination's own pixels, since they would be overwritten while still being
 * read.
 */
#include "platform/render/Kernels.h"

#include <algorithm>
#include <cmath>

namespace rook::render::kernels {
namespace {

template <typename F>
void EachPixel(RenderTexture& dst, F f) {
    for (int y = 0; y < dst.height(); ++y)
        for (int x = 0; x < dst.width(); ++x) dst.SetPixel(x, y, f(x, y));
}

}  // namespace

void Copy(const PixelSource& src, RenderTexture& dst) {
    const float sx = static_cast<float>(src.width()) / static_cast<float>(dst.width());
    const float sy = static_cast<float>(src.height()) / static_cast<float>(dst.height());
    // The half moves from a pixel's corner to its centre. Going from 4 to 2, pixel 0 samples at
    // 0.5 * 2 = 1, midway between texels 0 and 1; at equal sizes it lands on the texel's own
    // centre.
    EachPixel(dst, [&](int x, int y) {
        return src.Sample((static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy);
    });
}

void BilinearDouble(const PixelSource& src, RenderTexture& dst) { Copy(src, dst); }

void BoxHalve(const PixelSource& src, RenderTexture& dst) {
    const float sx = static_cast<float>(src.width()) / static_cast<float>(dst.width());
    const float sy = static_cast<float>(src.height()) / static_cast<float>(dst.height());
    // Neighbouring pixels share a boundary, so no texel is counted twice when shrinking. With a
    // scale of 1.5, pixel 0 takes texel 0 (ceil(-0.5) to ceil(1)) and pixel 1 takes texels 1 and 2
    // (ceil(1) to ceil(2.5)).
    auto range = [](int i, float scale, int limit, int& first, int& end) {
        first = static_cast<int>(std::ceil(static_cast<float>(i) * scale - 0.5f));
        end = static_cast<int>(std::ceil(static_cast<float>(i + 1) * scale - 0.5f));
        first = std::clamp(first, 0, limit - 1);
        // When enlarging, a pixel may cover no texel centre; one texel is still taken, which also
        // keeps the divisor n above zero.
        end = std::clamp(end, first + 1, limit);
    };
    EachPixel(dst, [&](int x, int y) {
        int x0, x1, y0, y1;
        range(x, sx, src.width(), x0, x1);
        range(y, sy, src.height(), y0, y1);
        engine::Color sum{0, 0, 0, 0};
        for (int j = y0; j < y1; ++j)
            for (int i = x0; i < x1; ++i) {
                const engine::Color c = src.Texel(i, j);
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
            }
        const float n = static_cast<float>((x1 - x0) * (y1 - y0));
        return engine::Color{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
    });
}

void GaussianHalve(const PixelSource& src, RenderTexture& dst) {
    const float sx = static_cast<float>(src.width()) / static_cast<float>(dst.width());
    const float sy = static_cast<float>(src.height()) / static_cast<float>(dst.height());
    // The weights add up to 1 on each axis, so the sum needs no division and a flat colour stays
    // as it is.
    static constexpr float kWeight[3] = {0.25f, 0.5f, 0.25f};
    EachPixel(dst, [&](int x, int y) {
        const float cx = (static_cast<float>(x) + 0.5f) * sx, cy = (static_cast<float>(y) + 0.5f) * sy;
        engine::Color sum{0, 0, 0, 0};
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const float w = kWeight[i + 1] * kWeight[j + 1];
                // When halving, sx * 0.5 is one texel. Pixel 1 has its centre at 3 and taps at 2,
                // 3 and 4, each midway between two texels, so texels 1 to 4 get 1/8, 3/8, 3/8 and
                // 1/8.
                const engine::Color c = src.Sample(cx + static_cast<float>(i) * sx * 0.5f,
                                                   cy + static_cast<float>(j) * sy * 0.5f);
                sum = {sum.r + w * c.r, sum.g + w * c.g, sum.b + w * c.b, sum.a + w * c.a};
            }
        return sum;
    });
}

}  // namespace rook::render::kernels
