/*
 * Checks the pool, size limits, rounding, read-back and depth settings of a render texture through
 * its public calls. Refusals are logged, not thrown, so a test looks both at the value the texture
 * ends up with and at the number of log lines the fixture counted. The pool is class-wide, so the
 * exact counts below need it empty when a test starts.
 */
#include "platform/render/RenderTexture.h"

#include <gtest/gtest.h>

#include "platform/engine/assets/Texture2D.h"
#include "testing/RenderTest.h"

namespace rook::render {
namespace {

using engine::Color;
using engine::Color32;

class RenderTextureTest : public RenderTest {};

TEST_F(RenderTextureTest, ThePoolHandsBackAFreeTextureOfTheSameSizeAndFormatOnly) {
    auto a = RenderTexture::GetTemporary(8, 4, RenderTextureFormat::ARGBHalf);
    EXPECT_EQ(RenderTexture::temporariesInUse(), 1);
    EXPECT_NE(RenderTexture::GetTemporary(8, 4, RenderTextureFormat::ARGBHalf), a) << "a texture in use is not shared";
    // Only now is it free. The next two requests differ from it in one respect each, and 4 x 8 has
    // the same number of pixels, so matching by area would not do.
    RenderTexture::ReleaseTemporary(a);
    EXPECT_NE(RenderTexture::GetTemporary(8, 4, RenderTextureFormat::ARGB32), a) << "another format";
    EXPECT_NE(RenderTexture::GetTemporary(4, 8, RenderTextureFormat::ARGBHalf), a) << "another size";
    EXPECT_EQ(RenderTexture::GetTemporary(8, 4, RenderTextureFormat::ARGBHalf), a);
}

TEST_F(RenderTextureTest, ReleasingTwiceOrReleasingOwnTexturesDoesNothing) {
    auto a = RenderTexture::GetTemporary(2, 2);
    RenderTexture::ReleaseTemporary(a);
    auto b = RenderTexture::GetTemporary(2, 2);  // the same texture, now someone else's
    ASSERT_EQ(a, b);
    auto own = std::make_shared<RenderTexture>(2, 2);
    RenderTexture::ReleaseTemporary(own);
    RenderTexture::ReleaseTemporary(nullptr);
    // The texture went out again as b, so one is in use; releasing own and null changed neither
    // count.
    EXPECT_EQ(RenderTexture::temporariesInUse(), 1);
    EXPECT_EQ(RenderTexture::temporariesFree(), 0) << "a texture of its own never joins the pool";
}

TEST_F(RenderTextureTest, SizesOutsideTheRangeBecomeOnePixelWithAnError) {
    struct Case {
        int w, h, expectW, expectH;
    };
    // 8192 x 4096 passes both side limits, but its 33,554,432 pixels are twice kMaxPixels, so the
    // height alone drops to 1.
    for (const Case& c : {Case{0, 5, 1, 5}, Case{-3, 2, 1, 2}, Case{3, RenderTexture::kMaxSize + 1, 3, 1},
                          Case{8192, 4096, 8192, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        RenderTexture t(c.w, c.h);
        EXPECT_EQ(t.width(), c.expectW);
        EXPECT_EQ(t.height(), c.expectH);
    }
    EXPECT_EQ(CountLogged(engine::LogType::Error, "is outside [1, 16384]"), 3);
    EXPECT_EQ(CountLogged(engine::LogType::Error, "8192x4096 is larger than"), 1) << "a quarter of a GiB at most";
}

TEST_F(RenderTextureTest, EightBitFormatsRoundWhatIsWrittenAndFloatFormatsKeepIt) {
    RenderTexture bytes(1, 1, RenderTextureFormat::ARGB32), half(1, 1, RenderTextureFormat::ARGBHalf);
    // 0.3001 * 255 is 76.53, which rounds to 77. Green and blue lie outside 0 to 1 to show that
    // the half format clamps though it does not round.
    const Color c{0.3001f, 2.0f, -1.0f, 0.5f};
    bytes.SetPixel(0, 0, c);
    half.SetPixel(0, 0, c);
    EXPECT_FLOAT_EQ(bytes.Texel(0, 0).r, 77.0f / 255.0f);
    EXPECT_FLOAT_EQ(half.Texel(0, 0).r, 0.3001f);
    EXPECT_FLOAT_EQ(half.Texel(0, 0).g, 1.0f) << "clamped";
    EXPECT_FLOAT_EQ(half.Texel(0, 0).b, 0.0f);
}

TEST_F(RenderTextureTest, ReadingBackGivesATextureOfTheSamePixelsBottomRowFirst) {
    RenderTexture t(2, 2);
    t.Clear({0, 0, 0, 0.5f});
    // Pixel (1, 0) has index 1; the cleared alpha of 0.5 is 127.5 of 255 and reads back as 128.
    t.SetPixel(1, 0, {1, 0, 0, 1});
    auto rgba = t.ToTexture2D(true);
    auto rgb = t.ToTexture2D(false);
    ASSERT_EQ(rgba->width(), 2);
    EXPECT_EQ(rgba->GetPixels32()[1], (Color32{255, 0, 0, 255}));
    EXPECT_EQ(rgba->GetPixels32()[0].a, 128);
    EXPECT_EQ(rgb->GetPixels32()[0].a, 255) << "a 24-bit copy is opaque";
}

TEST_F(RenderTextureTest, ADepthIsOneOfTheBufferSizesOrRefused) {
    RenderTexture t(2, 2);
    EXPECT_EQ(t.depth(), 0);
    EXPECT_FALSE(t.hasStencil());
    for (int bits : {16, 24, 32, 0}) {
        t.SetDepth(bits);
        EXPECT_EQ(t.depth(), bits);
        EXPECT_EQ(t.hasStencil(), bits >= 24);
    }
    // Starting from 24 tells a refusal from a fall back to 0.
    t.SetDepth(24);
    t.SetDepth(8);
    t.SetDepth(-24);
    EXPECT_EQ(t.depth(), 24) << "refused values leave it as it was";
    EXPECT_EQ(CountLogged(engine::LogType::Error, "none of 0, 16, 24 and 32"), 2);
}

}  // namespace
}  // namespace rook::render
