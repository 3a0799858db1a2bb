#include "platform/render/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderTexture.h"

namespace rook::render {
namespace {

// The pixels whose centres lie in [low, high).
void Span(float low, float high, int limit, int& first, int& end) {
    first = std::max(0, static_cast<int>(std::ceil(low - 0.5f)));
    end = std::min(limit, static_cast<int>(std::ceil(high - 0.5f)));
}

engine::Rect Intersect(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

Canvas::Canvas(RenderTexture& target) : target_(target) { ResetClip(); }

void Canvas::ResetClip() {
    clip_ = {0, 0, static_cast<float>(target_.width()), static_cast<float>(target_.height())};
}

void Canvas::SetClip(const engine::Rect& clip) {
    ResetClip();
    clip_ = Intersect(clip_, clip);
}

engine::Color Canvas::Over(const engine::Color& d, const engine::Color& s) {
    const float a = std::clamp(s.a, 0.0f, 1.0f);
    const float outA = a + d.a * (1 - a);
    if (outA <= 0) return {0, 0, 0, 0};
    auto ch = [&](float sc, float dc) { return (sc * a + dc * d.a * (1 - a)) / outA; };
    return {ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), outA};
}

void Canvas::Blend(int x, int y, const engine::Color& color) {
    if (color.a <= 0) return;
    target_.SetPixel(x, y, Over(target_.Texel(x, y), color));
}

void Canvas::FillRect(const engine::Rect& dst, const engine::Color& color) {
    const engine::Rect r = Intersect(dst, clip_);
    int x0, x1, y0, y1;
    Span(r.x, r.xMax(), target_.width(), x0, x1);
    Span(r.y, r.yMax(), target_.height(), y0, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Blend(x, y, color);
}

void Canvas::DrawImage(const PixelSource& image, const engine::Rect& src, const engine::Rect& dst,
                       const engine::Color& tint, bool flipX, bool flipY) {
    if (image.empty() || dst.width <= 0 || dst.height <= 0 || src.width <= 0 || src.height <= 0) return;
    const engine::Rect r = Intersect(dst, clip_);
    int x0, x1, y0, y1;
    Span(r.x, r.xMax(), target_.width(), x0, x1);
    Span(r.y, r.yMax(), target_.height(), y0, y1);
    for (int y = y0; y < y1; ++y) {
        float fy = (static_cast<float>(y) + 0.5f - dst.y) / dst.height;
        if (flipY) fy = 1 - fy;
        const float v = src.y + fy * src.height;
        for (int x = x0; x < x1; ++x) {
            float fx = (static_cast<float>(x) + 0.5f - dst.x) / dst.width;
            if (flipX) fx = 1 - fx;
            engine::Color c = image.Sample(src.x + fx * src.width, v, src);
            c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
            Blend(x, y, c);
        }
    }
}

void Canvas::DrawNineSlice(const PixelSource& image, const engine::Rect& src, const NineSlice& b,
                           const engine::Rect& dst, const engine::Color& tint, float borderScale) {
    // Borders that do not fit the destination shrink in proportion.
    auto fit = [](float first, float second, float room) {
        const float sum = first + second;
        const float k = sum > room && sum > 0 ? room / sum : 1.0f;
        return std::pair{first * k, second * k};
    };
    const auto [dl, dr] = fit(b.left * borderScale, b.right * borderScale, dst.width);
    const auto [db, dt] = fit(b.bottom * borderScale, b.top * borderScale, dst.height);
    const float sx[4] = {src.x, src.x + b.left, src.xMax() - b.right, src.xMax()};
    const float sy[4] = {src.y, src.y + b.bottom, src.yMax() - b.top, src.yMax()};
    const float dx[4] = {dst.x, dst.x + dl, dst.xMax() - dr, dst.xMax()};
    const float dy[4] = {dst.y, dst.y + db, dst.yMax() - dt, dst.yMax()};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const engine::Rect s{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            const engine::Rect d{dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]};
            DrawImage(image, s, d, tint);
        }
    }
}

void Canvas::DrawMask(const std::vector<std::uint8_t>& coverage, int width, int height, int left, int top,
                      const engine::Color& color) {
    if (width <= 0 || height <= 0 || coverage.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    int cx0, cx1, cy0, cy1;
    Span(clip_.x, clip_.xMax(), target_.width(), cx0, cx1);
    Span(clip_.y, clip_.yMax(), target_.height(), cy0, cy1);
    for (int row = 0; row < height; ++row) {
        const int y = target_.height() - 1 - (top + row);
        if (y < cy0 || y >= cy1) continue;
        for (int col = 0; col < width; ++col) {
            const int x = left + col;
            if (x < cx0 || x >= cx1) continue;
            const std::uint8_t k = coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                            static_cast<std::size_t>(col)];
            if (k) Blend(x, y, {color.r, color.g, color.b, color.a * (static_cast<float>(k) / 255.0f)});
        }
    }
}

}  // namespace rook::render
