/*
 * Holds a texture's pixels as one flat row-major vector and answers reads and writes on it. The
 * rule that ties it together is pixels_.size() == width_ * height_: Resize and LoadImage set all
 * three members, while the bulk setters refuse input of another length. Sizes given by callers
 * pass AcceptSize, and decoded sizes come from ImageCodec. The public methods start with
 * CheckAlive, so a destroyed texture fails before its emptied storage is touched.
 */
#include "platform/engine/assets/Texture2D.h"

#include <algorithm>
#include <utility>

#include "platform/engine/device/Console.h"
#include "platform/engine/assets/ImageCodec.h"

namespace rook::engine {

// LoadImage takes the decoded size without calling AcceptSize, so both caps must stay equal or a
// decoded image could exceed the texture limit.
static_assert(Texture2D::kMaxSize == ImageCodec::kMaxSize);

Texture2D::Texture2D(int width, int height, std::string name) : Object(std::move(name)) {
    // A refused size leaves the member defaults in place: 0x0 and no pixels.
    if (AcceptSize(width, height, "new Texture2D")) Resize(width, height);
}

bool Texture2D::AcceptSize(int width, int height, std::string_view operation) const {
    if (width >= 0 && height >= 0 && width <= kMaxSize && height <= kMaxSize) return true;
    Console::Error(std::string(operation) + ": " + std::to_string(width) + "x" + std::to_string(height) +
                   " refused for " + Describe() + "; each side must be within 0.." + std::to_string(kMaxSize));
    return false;
}

int Texture2D::width() const {
    CheckAlive();
    return width_;
}

int Texture2D::height() const {
    CheckAlive();
    return height_;
}

bool Texture2D::LoadImage(std::string_view bytes) {
    CheckAlive();
    std::string error;
    auto image = ImageCodec::Decode(bytes, error);
    if (!image) {
        Console::Error("Texture2D.LoadImage: " + Describe() + ": " + error);
        return false;
    }
    // Nothing is written until decoding has succeeded, which is how a failed load keeps the old
    // size and pixels.
    width_ = image->width;
    height_ = image->height;
    pixels_ = std::move(image->pixels);
    return true;
}

std::string Texture2D::EncodeToPNG() const {
    CheckAlive();
    return ImageCodec::EncodePng(width_, height_, pixels_);
}

std::size_t Texture2D::Index(int x, int y) const {
    // In a texture 3 wide, (2, 1) gives 1 * 3 + 2 = 5. Callers bring x and y into range first.
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
}

Color Texture2D::GetPixel(int x, int y) const {
    CheckAlive();
    // With a side of 0 the clamp below would get an upper bound of -1, under its lower bound,
    // which std::clamp does not allow.
    if (pixels_.empty()) return Color{0, 0, 0, 0};
    return Color::From(pixels_[Index(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1))]);
}

void Texture2D::SetPixel(int x, int y, const Color& color) {
    CheckAlive();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[Index(x, y)] = color.To32();
}

std::vector<Color> Texture2D::GetPixels() const {
    CheckAlive();
    std::vector<Color> out;
    out.reserve(pixels_.size());
    for (Color32 p : pixels_) out.push_back(Color::From(p));
    return out;
}

// The reference is to the live storage, so Resize, LoadImage or destruction changes what a caller
// holding it sees.
const std::vector<Color32>& Texture2D::GetPixels32() const {
    CheckAlive();
    return pixels_;
}

bool Texture2D::SetPixels(const std::vector<Color>& colors) {
    CheckAlive();
    if (colors.size() != pixels_.size()) {
        Console::Error("Texture2D.SetPixels: " + std::to_string(colors.size()) + " colours for the " +
                       std::to_string(pixels_.size()) + " pixels of " + Describe());
        return false;
    }
    std::transform(colors.begin(), colors.end(), pixels_.begin(), [](const Color& c) { return c.To32(); });
    return true;
}

bool Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    CheckAlive();
    if (colors.size() != pixels_.size()) {
        Console::Error("Texture2D.SetPixels32: " + std::to_string(colors.size()) + " colours for the " +
                       std::to_string(pixels_.size()) + " pixels of " + Describe());
        return false;
    }
    pixels_ = colors;
    return true;
}

bool Texture2D::Resize(int width, int height) {
    CheckAlive();
    if (!AcceptSize(width, height, "Texture2D.Resize")) return false;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Color32{});
    return true;
}

void Texture2D::Apply() { CheckAlive(); }

void Texture2D::DestroyNow() {
    // Swapping with a temporary gives the memory back even while handles keep the object itself
    // alive; clear() would keep the capacity.
    std::vector<Color32>().swap(pixels_);
    MarkDestroyed();
}

}  // namespace rook::engine
