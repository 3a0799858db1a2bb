/*
 * Holds an image of float colours in memory and lends out temporary ones from a shared pool.
 * SetPixel and Clear pass colours through Quantise, which imitates the limits of the texture's
 * format. GetTemporary lends a free pooled texture of the same size and format or adds a new one,
 * and ReleaseTemporary only marks it free for the next borrower. The pool and the set of
 * unsupported formats are shared by the whole process and take no lock, so calls must not overlap
 * between threads.
 */
#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/device/Console.h"

namespace rook::render {
namespace {

struct Pool {
    std::vector<std::shared_ptr<RenderTexture>> textures;
    // A format counts as supported unless it is listed here, so an empty set is the default state.
    std::set<RenderTextureFormat> unsupported;
};

Pool& ThePool() {
    // Built at the first call, so the pool can be used whatever the order in which other static
    // objects are set up.
    static Pool pool;
    return pool;
}

bool EightBit(RenderTextureFormat format) {
    return format == RenderTextureFormat::ARGB32 || format == RenderTextureFormat::Default ||
           format == RenderTextureFormat::RGB565;
}

float Quantise(float v, bool eightBit) {
    // NaN and both infinities become 0. The test has to come before the clamp, which would let NaN
    // through. The float formats are limited to 0 to 1 as well.
    v = std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
    // The value snaps to the nearest of 256 steps: 0.5 gives 127.5, which rounds to 128 and is
    // stored as 128 / 255, about 0.502.
    return eightBit ? std::round(v * 255.0f) / 255.0f : v;
}

// A side out of range becomes 1 rather than the nearest limit, so the caller still gets a valid,
// if tiny, texture.
int Accept(int size, const char* what) {
    if (size >= 1 && size <= RenderTexture::kMaxSize) return size;
    engine::Console::Error(std::string("RenderTexture: a ") + what + " of " + std::to_string(size) +
                           " is outside [1, " + std::to_string(RenderTexture::kMaxSize) + "]; 1 is taken");
    return 1;
}

// The height, or 1 with an error when width x height is past the largest texture.
int AcceptArea(int width, int height) {
    // The product is taken as long long, since two accepted sides could together overflow a
    // smaller type.
    if (static_cast<long long>(width) * height <= RenderTexture::kMaxPixels) return height;
    engine::Console::Error("RenderTexture: " + std::to_string(width) + "x" + std::to_string(height) +
                           " is larger than " + std::to_string(RenderTexture::kMaxPixels) + " pixels; a height of 1 is taken");
    return 1;
}

}  // namespace

void RenderTexture::SetDepth(int bits) {
    if (bits == 0 || bits == 16 || bits == 24 || bits == 32) {
        depth_ = bits;
        return;
    }
    engine::Console::Error("RenderTexture '" + name_ + "': a depth of " + std::to_string(bits) +
                           " bits is none of 0, 16, 24 and 32; it stays " + std::to_string(depth_));
}

const char* FormatName(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::ARGB32: return "ARGB32";
        case RenderTextureFormat::Depth: return "Depth";
        case RenderTextureFormat::ARGBHalf: return "ARGBHalf";
        case RenderTextureFormat::Default: return "Default";
        case RenderTextureFormat::RGB565: return "RGB565";
        case RenderTextureFormat::ARGBFloat: return "ARGBFloat";
    }
    return "?";
}

// Members are set in the order of their declaration, so width_ has to be declared before height_,
// whose area check reads it, and both before pixels_, which is sized from them. A new texture is
// transparent black.
RenderTexture::RenderTexture(int width, int height, RenderTextureFormat format)
    : width_(Accept(width, "width")), height_(AcceptArea(width_, Accept(height, "height"))), format_(format),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), engine::Color{0, 0, 0, 0}) {}

std::size_t RenderTexture::Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
}

const engine::Color& RenderTexture::Texel(int x, int y) const {
    // Both sides are at least 1, so the clamp ranges are valid and there is a texel to return for
    // whatever position is asked.
    return pixels_[Index(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1))];
}

void RenderTexture::SetPixel(int x, int y, const engine::Color& c) {
    // Writes outside the texture are dropped, while reads outside take the edge texel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const bool eight = EightBit(format_);
    pixels_[Index(x, y)] = {Quantise(c.r, eight), Quantise(c.g, eight), Quantise(c.b, eight), Quantise(c.a, eight)};
}

void RenderTexture::Clear(const engine::Color& c) {
    const bool eight = EightBit(format_);
    std::fill(pixels_.begin(), pixels_.end(),
              engine::Color{Quantise(c.r, eight), Quantise(c.g, eight), Quantise(c.b, eight), Quantise(c.a, eight)});
}

std::vector<engine::Color32> RenderTexture::ToColor32() const {
    std::vector<engine::Color32> out;
    out.reserve(pixels_.size());
    for (const auto& c : pixels_) out.push_back(c.To32());
    return out;
}

std::shared_ptr<engine::Texture2D> RenderTexture::ToTexture2D(bool withAlpha) const {
    auto texture = std::make_shared<engine::Texture2D>(width_, height_);
    std::vector<engine::Color32> pixels = ToColor32();
    if (!withAlpha) {
        // Alpha is made opaque in the converted copy only; this texture keeps its own.
        for (auto& p : pixels) p.a = 255;
    }
    texture->SetPixels32(pixels);
    texture->Apply();
    return texture;
}

bool RenderTexture::SupportsFormat(RenderTextureFormat format) { return !ThePool().unsupported.count(format); }

void RenderTexture::SetFormatSupported(RenderTextureFormat format, bool supported) {
    if (supported) ThePool().unsupported.erase(format);
    else ThePool().unsupported.insert(format);
}

void RenderTexture::ResetSupportedFormats() { ThePool().unsupported.clear(); }

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, RenderTextureFormat format) {
    // Sizes are corrected before the search because pooled textures have corrected sizes. A
    // request for 0 x 64 looks for 1 x 64; searching for 0 would never match and would add a
    // texture at each call.
    width = Accept(width, "width");
    height = AcceptArea(width, Accept(height, "height"));
    for (const auto& t : ThePool().textures) {
        if (!t->inUse_ && t->width_ == width && t->height_ == height && t->format_ == format) {
            // A reused texture still has the pixels and depth of its last borrower, so a caller
            // that does not overwrite the whole of it must Clear it first.
            t->inUse_ = true;
            return t;
        }
    }
    auto t = std::make_shared<RenderTexture>(width, height, format);
    t->temporary_ = true;
    t->inUse_ = true;
    ThePool().textures.push_back(t);
    return t;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    // Textures made directly, or dropped by ClearPool, are ignored. After a release the caller
    // must let go of the texture: the next GetTemporary may lend it out, and a second release
    // would then free it under its new borrower.
    if (texture && texture->temporary_) texture->inUse_ = false;
}

int RenderTexture::temporariesInUse() {
    return static_cast<int>(std::count_if(ThePool().textures.begin(), ThePool().textures.end(),
                                          [](const auto& t) { return t->inUse_; }));
}

int RenderTexture::temporariesFree() {
    return static_cast<int>(ThePool().textures.size()) - temporariesInUse();
}

void RenderTexture::ClearPool() {
    // Textures still on loan live on through their borrowers' pointers. Taking the mark away first
    // makes their later release do nothing, as they no longer belong to the pool.
    for (const auto& t : ThePool().textures) t->temporary_ = false;
    ThePool().textures.clear();
}

}  // namespace rook::render
