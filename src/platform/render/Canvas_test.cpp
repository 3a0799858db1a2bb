#include "platform/render/Canvas.h"

#include <gtest/gtest.h>

#include "platform/engine/assets/Texture2D.h"
#include "platform/render/RenderTexture.h"
#include "testing/RenderTest.h"

namespace rook::render {
namespace {

using engine::Color;
using engine::Color32;
using engine::Rect;

class CanvasTest : public RenderTest {
protected:
    RenderTexture target{6, 4};
    void SetUp() override {
        RenderTest::SetUp();
        target.Clear({0, 0, 0, 1});
    }
};

TEST_F(CanvasTest, QuadsCoverThePixelsWhoseCentresTheyHoldInsideTheClip) {
    struct Case {
        const char* name;
        Rect quad;
        std::optional<Rect> clip;
        Color color;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"whole pixels", {1, 1, 2, 2}, std::nullopt, {1, 0, 0, 1}, {"......", ".RR...", ".RR...", "......"}},
        {"half pixels round to centres", {0.6f, 0.4f, 1.0f, 1.2f}, std::nullopt, {1, 0, 0, 1}, {"......", "......", ".R....", ".R...."}},
        {"clipped", {0, 0, 6, 4}, Rect{2, 1, 2, 2}, {0, 0, 1, 1}, {"......", "..BB..", "..BB..", "......"}},
        {"off the target", {-5, -5, 7, 6}, std::nullopt, {1, 1, 1, 1}, {"......", "......", "......", "WW...."}},
        {"half alpha blends over", {0, 3, 6, 1}, std::nullopt, {1, 0, 0, 0.5f}, {"rrrrrr", "......", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.Clear({0, 0, 0, 1});
        Canvas canvas(target);
        if (c.clip) canvas.SetClip(*c.clip);
        canvas.FillRect(c.quad, c.color);
        EXPECT_EQ(Rows(target, PixelKey), c.expected);
    }
}

TEST_F(CanvasTest, ImagesAreSampledIntoTheQuadAndMirroredByTheFlips) {
    engine::Texture2D image(2, 1);
    image.SetPixels32({{255, 0, 0, 255}, {0, 255, 0, 255}});
    const PixelSource source(image);
    struct Case {
        bool flipX;
        std::string row;
    };
    for (const Case& c : {Case{false, ".RRGG."}, Case{true, ".GGRR."}}) {
        target.Clear({0, 0, 0, 1});
        Canvas canvas(target);
        canvas.DrawImage(source, {0, 0, 2, 1}, {1, 1, 4, 1}, {1, 1, 1, 1}, c.flipX);
        // Bilinear between the two texel centres: the inner pixels mix, the outer keep their colour.
        const auto rows = Rows(target, PixelKey);
        EXPECT_EQ(rows[2][0], '.');
        EXPECT_EQ(rows[2][1], c.row[1]);
        EXPECT_EQ(rows[2][4], c.row[4]);
        EXPECT_EQ(rows[2][5], '.');
        const Color mid = target.Texel(2, 1);
        EXPECT_NEAR(mid.r + mid.g, 1.0f, 0.01f) << "a mix of the two texels";
    }
}

TEST_F(CanvasTest, ASpriteOfAnAtlasNeverSamplesItsNeighbour) {
    engine::Texture2D atlas(4, 1);
    atlas.SetPixels32({{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}});
    Canvas canvas(target);
    canvas.DrawImage(PixelSource(atlas), {0, 0, 2, 1}, {0, 0, 6, 4});
    for (const auto& row : Rows(target, PixelKey)) EXPECT_EQ(row, "RRRRRR");
}

TEST_F(CanvasTest, NineSliceCornersKeepTheirSizeWhileTheMiddleStretches) {
    // A 3 x 3 picture: red corners, green edges, blue centre; borders of one texel.
    engine::Texture2D image(3, 3);
    const Color32 R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255};
    image.SetPixels32({R, G, R, G, B, G, R, G, R});
    RenderTexture wide(7, 4);
    Canvas canvas(wide);
    canvas.DrawNineSlice(PixelSource(image), {0, 0, 3, 3}, {1, 1, 1, 1}, {0, 0, 7, 4});
    const std::vector<std::string> expected = {"RGGGGGR", "GBBBBBG", "GBBBBBG", "RGGGGGR"};
    EXPECT_EQ(Rows(wide, PixelKey), expected);
}

TEST_F(CanvasTest, CoverageMasksBlendFromTheTopLeftAndStayInsideTheTarget) {
    Canvas canvas(target);
    // A 2 x 2 mask placed so that one column falls off the right edge.
    canvas.DrawMask({255, 255, 255, 0}, 2, 2, 5, 1, {1, 1, 1, 1});
    const std::vector<std::string> expected = {"......", ".....W", ".....W", "......"};
    EXPECT_EQ(Rows(target, PixelKey), expected);
    canvas.DrawMask({255}, 5, 5, 0, 0, {1, 1, 1, 1});  // too little coverage for its size: ignored
    EXPECT_EQ(Rows(target, PixelKey), expected);
}

}  // namespace
}  // namespace rook::render
