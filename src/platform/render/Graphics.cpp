/*
 * Draws a whole source over a whole target, either by the bilinear copy or by the kernel that a
 * material's shader names for the pass. Both lookups finish before the kernel runs, so a refused
 * blit writes no pixel.
 */
#include "platform/render/Graphics.h"

#include "platform/engine/assets/Material.h"
#include "platform/engine/device/Console.h"
#include "platform/render/Kernels.h"
#include "platform/render/Shader.h"

namespace rook::render {

void Graphics::Blit(const PixelSource& src, RenderTexture& dst) { kernels::Copy(src, dst); }

bool Graphics::Blit(const PixelSource& src, RenderTexture& dst, const engine::Material& material, int pass) {
    auto shader = Shader::Find(material.shader());
    if (!shader) return false;
    const Kernel* kernel = Shader::FindKernel(shader->passKernel(pass));
    if (!kernel) {
        engine::Console::Error("Graphics.Blit: shader '" + shader->name() + "' has no pass " + std::to_string(pass));
        return false;
    }
    (*kernel)(src, dst);
    return true;
}

}  // namespace rook::render
