/*
 * Checks the resampling kernels, called directly and through material blits, and the refusal of
 * unknown shaders, passes and kernels. The kernel tests draw into ARGBHalf textures, whose values
 * are clamped to 0 to 1 but not rounded to 8 bits, so results can be compared closely with numbers
 * worked out by hand.
 */
#include "platform/render/Kernels.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/assets/Material.h"
#include "platform/render/Graphics.h"
#include "platform/render/Shader.h"
#include "testing/RenderTest.h"

namespace rook::render {
namespace {

// Cells of `cell` pixels, black and white.
RenderTexture Checkerboard(int size, int cell) {
    RenderTexture t(size, size, RenderTextureFormat::ARGBHalf);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Integer division groups pixels into cells. With cells of 2, pixel (2, 0) gives 1 + 0
            // and is white, while (2, 2) gives 1 + 1 and is black again.
            const float v = ((x / cell + y / cell) % 2) ? 1.0f : 0.0f;
            t.SetPixel(x, y, {v, v, v, 1});
        }
    return t;
}

// Only red is read, which is enough for grey images. The sum is a double so that thousands of
// small additions do not lose precision.
float Mean(const RenderTexture& t) {
    double sum = 0;
    for (const auto& c : t.pixels()) sum += c.r;
    return static_cast<float>(sum / static_cast<double>(t.pixels().size()));
}

// The largest step between neighbours, across and down.
float Roughness(const RenderTexture& t) {
    float worst = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            // Looking only towards higher x and y compares each pair once. The last column and row
            // have no such neighbour.
            if (x + 1 < t.width()) worst = std::max(worst, std::fabs(t.Texel(x, y).r - t.Texel(x + 1, y).r));
            if (y + 1 < t.height()) worst = std::max(worst, std::fabs(t.Texel(x, y).r - t.Texel(x, y + 1).r));
        }
    return worst;
}

class KernelsTest : public RenderTest {};

TEST_F(KernelsTest, TheBlurOfACheckerboardIsSmoothAndKeepsTheMeanColour) {
    // What the blur layer does with three steps: halve three times, double back three times.
    for (const char* shader : {"UI/GaussianBlur", "UI/BoxBlur"}) {
        SCOPED_TRACE(shader);
        const RenderTexture board = Checkerboard(64, 2);
        // The input must start with the largest possible step, or the bound at the end would say
        // nothing about the blur.
        ASSERT_FLOAT_EQ(Roughness(board), 1.0f);
        engine::Material material(shader);
        // PixelSource holds only a pointer into the texture, so current has to keep the source
        // alive through each blit. Each step draws into a new texture because a kernel cannot read
        // and write the same one.
        std::shared_ptr<RenderTexture> current = std::make_shared<RenderTexture>(board);
        // One halving is not enough: BoxHalve turns cells of 2 into cells of 1 at full contrast,
        // and only its second run averages them to 0.5.
        for (int size : {32, 16, 8}) {
            auto next = std::make_shared<RenderTexture>(size, size, RenderTextureFormat::ARGBHalf);
            ASSERT_TRUE(Graphics::Blit(PixelSource(*current), *next, material, 0));
            current = next;
        }
        for (int size : {16, 32, 64}) {
            auto next = std::make_shared<RenderTexture>(size, size, RenderTextureFormat::ARGBHalf);
            ASSERT_TRUE(Graphics::Blit(PixelSource(*current), *next, material, 1));
            current = next;
        }
        // Half of the cells are white, so the board's mean is exactly 0.5. The tolerance leaves
        // room for clamping at the edges.
        EXPECT_NEAR(Mean(*current), 0.5f, 0.02f);
        EXPECT_LT(Roughness(*current), 0.05f);
    }
}

TEST_F(KernelsTest, HalvingAveragesEachTwoByTwoBlock) {
    RenderTexture src(4, 2, RenderTextureFormat::ARGBHalf);
    // The left block holds 0, 1, 1, 0 and the right one 0.5, 0.5, 0.25, 0.75. Both add up to 2, so
    // both means are 0.5.
    const float values[2][4] = {{0, 1, 0.5f, 0.5f}, {1, 0, 0.25f, 0.75f}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) src.SetPixel(x, y, {values[y][x], 0, 0, 1});
    RenderTexture dst(2, 1, RenderTextureFormat::ARGBHalf);
    kernels::BoxHalve(PixelSource(src), dst);
    EXPECT_FLOAT_EQ(dst.Texel(0, 0).r, 0.5f);
    EXPECT_FLOAT_EQ(dst.Texel(1, 0).r, 0.5f);
    // The Gaussian halving weighs the block most (1 3 3 1): a lone bright texel spreads less
    // than a box of twice the size would, but reaches the next pixel.
    RenderTexture dot(8, 8, RenderTextureFormat::ARGBHalf);
    dot.Clear({0, 0, 0, 1});
    dot.SetPixel(3, 3, {1, 1, 1, 1});
    RenderTexture half(4, 4, RenderTextureFormat::ARGBHalf);
    kernels::GaussianHalve(PixelSource(dot), half);
    // Destination pixel 1 covers source texels 1 to 4, where texel 3 weighs 3/8, giving 3/8 * 3/8
    // = 9/64. Pixel 2 covers texels 3 to 6, where it weighs 1/8, giving 1/8 * 3/8 = 3/64. Pixel 3
    // starts at texel 5 and misses the dot.
    EXPECT_NEAR(half.Texel(1, 1).r, 9.0f / 64.0f, 1e-5f);
    EXPECT_NEAR(half.Texel(2, 1).r, 3.0f / 64.0f, 1e-5f);
    EXPECT_FLOAT_EQ(half.Texel(3, 3).r, 0.0f);
}

TEST_F(KernelsTest, ABlitThroughAPassTheShaderLacksIsRefusedAndLeavesTheTarget) {
    RenderTexture src(2, 2), dst(2, 2);
    src.Clear({1, 1, 1, 1});
    // A black target under a white source makes a stray write visible as a red value of 1.
    dst.Clear({0, 0, 0, 1});
    struct Case {
        const char* shader;
        int pass;
        const char* error;
    };
    // The blur uses passes 0 and 1, so 2 is the first past the end and -1 the first before the
    // start. The third case already fails at the shader lookup.
    for (const Case& c : {Case{"UI/GaussianBlur", 2, "has no pass 2"}, Case{"UI/GaussianBlur", -1, "has no pass -1"},
                          Case{"Nope/Missing", 0, "no shader named 'Nope/Missing'"}}) {
        SCOPED_TRACE(c.error);
        engine::Material material(c.shader);
        EXPECT_FALSE(Graphics::Blit(PixelSource(src), dst, material, c.pass));
        // A count of exactly 1 also rules out the same failure being reported twice on its way up.
        EXPECT_EQ(CountLogged(engine::LogType::Error, c.error), 1);
        EXPECT_FLOAT_EQ(dst.Texel(0, 0).r, 0.0f);
    }
}

// One unknown kernel refuses the whole shader, and the next registration under the same name
// succeeds, so the refused one did not take the name. The third is refused although its kernel
// exists, because the name is now in use; pass 0 still being BoxHalve shows that the earlier
// shader was kept.
TEST_F(KernelsTest, ContentShadersMayOnlyNameKernelsThatExist) {
    EXPECT_FALSE(Shader::Register(std::make_shared<Shader>("Game/Blur", std::vector<std::string>{"Copy", "Sharpen"})));
    EXPECT_EQ(CountLogged(engine::LogType::Error, "no kernel named 'Sharpen'"), 1);
    EXPECT_TRUE(Shader::Register(std::make_shared<Shader>("Game/Blur", std::vector<std::string>{"BoxHalve", "Copy"})));
    EXPECT_FALSE(Shader::Register(std::make_shared<Shader>("Game/Blur", std::vector<std::string>{"Copy"})));
    ASSERT_TRUE(Shader::Find("Game/Blur"));
    EXPECT_EQ(Shader::Find("Game/Blur")->passKernel(0), "BoxHalve");
}

}  // namespace
}  // namespace rook::render
