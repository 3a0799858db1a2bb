#pragma once
// A render texture: width x height RGBA pixels a camera or a blit draws into, addressed from the
// bottom left like Texture2D. Pixels are kept as floats whatever the format; a format of 8 bits
// a channel rounds what is written to it, so what a picture shows does not depend on the
// storage. Temporaries come from a class-wide pool and go back to it.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math/Color.h"

namespace rook::engine {
class Texture2D;
}

namespace rook::render {

enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, Default = 7, RGB565 = 4, ARGBFloat = 11 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class RenderTexture {
public:
    static constexpr int kMaxSize = 16384;
    // 16 bytes a pixel: 256 MiB at most for one texture.
    static constexpr long long kMaxPixels = 16LL << 20;

    // A size outside [1, kMaxSize] is taken as 1 with an error, so no pass ever meets an
    // empty target; so is a height that would make the texture larger than kMaxPixels.
    RenderTexture(int width, int height, RenderTextureFormat format = RenderTextureFormat::ARGB32);

    int width() const { return width_; }
    int height() const { return height_; }
    RenderTextureFormat format() const { return format_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The sampling settings a drawing engine reads; the software renderer keeps them and samples
    // bilinearly, clamped, whatever they say. Depth: bits of the depth buffer, 0 (none), 16, or
    // 24 and 32 (each with an 8-bit stencil); other values are refused with an error.
    int depth() const { return depth_; }
    void SetDepth(int bits);
    bool hasStencil() const { return depth_ >= 24; }
    FilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(FilterMode mode) { filterMode_ = mode; }
    TextureWrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }
    bool useMipMap() const { return useMipMap_; }
    void SetUseMipMap(bool use) { useMipMap_ = use; }

    // Coordinates outside are clamped to the edge.
    const engine::Color& Texel(int x, int y) const;
    // Outside the texture: ignored. Rounded to the format's precision.
    void SetPixel(int x, int y, const engine::Color& color);
    void Clear(const engine::Color& color);
    const std::vector<engine::Color>& pixels() const { return pixels_; }

    // The pixels as an 8-bit texture of the same size (what reading the target back gives).
    std::shared_ptr<engine::Texture2D> ToTexture2D(bool withAlpha = true) const;
    std::vector<engine::Color32> ToColor32() const;

    // The device's formats. Every format is supported unless a device profile says otherwise.
    static bool SupportsFormat(RenderTextureFormat format);
    static void SetFormatSupported(RenderTextureFormat format, bool supported);
    static void ResetSupportedFormats();

    // A pooled texture of that size and format: a free one when the pool has it, else a new one.
    // Its pixels are whatever it held last.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height,
                                                       RenderTextureFormat format = RenderTextureFormat::ARGB32);
    // Back to the pool. Null, a texture not from the pool, or one already returned: nothing.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Textures in use and free in the pool.
    static int temporariesInUse();
    static int temporariesFree();
    // Forgets every pooled texture (a fresh world).
    static void ClearPool();

private:
    std::size_t Index(int x, int y) const;

    int width_;
    int height_;
    RenderTextureFormat format_;
    std::string name_;
    std::vector<engine::Color> pixels_;
    int depth_ = 0;
    FilterMode filterMode_ = FilterMode::Bilinear;
    TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
    bool useMipMap_ = false;
    bool temporary_ = false;
    bool inUse_ = false;
};

const char* FormatName(RenderTextureFormat format);

}  // namespace rook::render
