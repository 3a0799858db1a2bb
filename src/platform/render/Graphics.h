#pragma once
// Blits: a whole source drawn into a whole render texture, plainly (a bilinear copy) or through
// one pass of a material's shader.

#include "platform/render/PixelSource.h"

namespace rook::engine {
class Material;
}

namespace rook::render {

class RenderTexture;

class Graphics {
public:
    static void Blit(const PixelSource& src, RenderTexture& dst);
    // A material whose shader is not registered, or a pass it does not have: an error, and
    // `dst` left as it was.
    static bool Blit(const PixelSource& src, RenderTexture& dst, const engine::Material& material, int pass = 0);
};

}  // namespace rook::render
