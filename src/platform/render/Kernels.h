#pragma once
// The CPU kernels that stand in for shader passes. Each reads the whole source and writes every
// pixel of the destination, whatever the two sizes are.

#include "platform/render/PixelSource.h"
#include "platform/render/RenderTexture.h"

namespace rook::render::kernels {

// Bilinear resampling: a plain copy at the same size.
void Copy(const PixelSource& src, RenderTexture& dst);
// The mean of the source texels whose centres fall in each destination pixel (at least the
// nearest one): an exact 2 x 2 average when halving.
void BoxHalve(const PixelSource& src, RenderTexture& dst);
// A 3 x 3 tent of bilinear taps half a destination pixel apart, weights 1 2 1: when halving,
// the 4 x 4 binomial 1 3 3 1 of the source, a small Gaussian.
void GaussianHalve(const PixelSource& src, RenderTexture& dst);
// Bilinear enlargement, smoothing the halved image back up.
void BilinearDouble(const PixelSource& src, RenderTexture& dst);

}  // namespace rook::render::kernels
