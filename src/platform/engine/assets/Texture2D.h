#pragma once
// A texture in memory: width x height RGBA8 pixels, addressed from the bottom left as game
// scripts expect. Headless, nothing is uploaded: Apply only marks the pixels as final.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/scene/Object.h"

namespace rook::engine {

class Texture2D final : public Object {
public:
    static constexpr std::string_view kTypeName = "Texture2D";
    static constexpr int kMaxSize = 16384;

    // Transparent black. A size outside [0, kMaxSize] is refused with an error and 0 taken.
    Texture2D(int width, int height, std::string name = "");

    std::string_view TypeName() const override { return kTypeName; }

    int width() const;
    int height() const;

    // Replaces size and pixels with the decoded PNG or JPEG. Damaged or other data: false, an
    // error on the console, and the texture unchanged.
    bool LoadImage(std::string_view bytes);
    // An RGBA PNG of the pixels; "" for an empty texture.
    std::string EncodeToPNG() const;

    // Coordinates outside the texture are clamped to its edge; an empty texture answers
    // transparent black.
    Color GetPixel(int x, int y) const;
    // Outside the texture: ignored.
    void SetPixel(int x, int y, const Color& color);
    // Row by row from the bottom left.
    std::vector<Color> GetPixels() const;
    const std::vector<Color32>& GetPixels32() const;
    // Exactly width * height colours, else an error and false.
    bool SetPixels(const std::vector<Color>& colors);
    bool SetPixels32(const std::vector<Color32>& colors);

    // A new size with transparent black pixels; refused (false, error) outside [0, kMaxSize].
    bool Resize(int width, int height);
    void Apply();

protected:
    void DestroyNow() override;

private:
    bool AcceptSize(int width, int height, std::string_view operation) const;
    std::size_t Index(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<Color32> pixels_;
};

}  // namespace rook::engine
