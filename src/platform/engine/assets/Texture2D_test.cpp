/*
 * Checks textures through their public methods: decoding PNG and JPEG, refusing damaged or
 * oversized data, encoding, pixel access, resizing and use after destruction. Images are built in
 * memory by EncodeImage from rows listed top first, so the decoding tests also pin the vertical
 * flip to a bottom-left origin. Refusals are checked twice, by the return value and by the errors
 * counted on the console.
 */
#include "platform/engine/assets/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/BundleTest.h"

namespace rook::engine {
namespace {

using Texture2DTest = EngineTest;

// A 3x2 image as files store it, top row first: red green blue / white black transparent.
const std::vector<Color32> kTopFirst = {{255, 0, 0, 255},     {0, 255, 0, 255}, {0, 0, 255, 255},
                                        {255, 255, 255, 255}, {0, 0, 0, 255},   {0, 0, 0, 0}};

TEST_F(Texture2DTest, DecodesPngWithTheOriginAtTheBottomLeft) {
    Texture2D texture(1200, 1200, "avatar");
    // The texture starts at 1200x1200, so the 3x2 size below can only come from the image.
    ASSERT_TRUE(texture.LoadImage(EncodeImage(3, 2, kTopFirst, false)));

    EXPECT_EQ(texture.width(), 3);
    EXPECT_EQ(texture.height(), 2);
    EXPECT_EQ(texture.GetPixel(0, 1), (Color{1, 0, 0, 1}));  // the file's top left
    EXPECT_EQ(texture.GetPixel(2, 1), (Color{0, 0, 1, 1}));
    EXPECT_EQ(texture.GetPixel(0, 0), (Color{1, 1, 1, 1}));
    EXPECT_EQ(texture.GetPixel(2, 0), (Color{0, 0, 0, 0}));
    // Outside the texture, the nearest edge pixel.
    EXPECT_EQ(texture.GetPixel(-5, 9), texture.GetPixel(0, 1));
    // Index 1 is (1, 0), the middle of the bottom row: black, the fifth entry of kTopFirst.
    EXPECT_EQ(texture.GetPixels32()[1], (Color32{0, 0, 0, 255}));
}

TEST_F(Texture2DTest, DecodesJpeg) {
    std::vector<Color32> pixels(16 * 16, Color32{200, 40, 40, 255});
    // One blue row on a red image shows which way up it was decoded: file row 0 must become y =
    // 15.
    for (int x = 0; x < 16; ++x) pixels[x] = Color32{40, 40, 200, 255};  // the file's top row
    Texture2D texture(2, 2);
    ASSERT_TRUE(texture.LoadImage(EncodeImage(16, 16, pixels, true)));
    ASSERT_EQ(texture.width(), 16);
    // JPEG is lossy, so each colour channel may be off by up to 23; alpha must be exactly 255.
    auto near = [](Color32 got, Color32 want) {
        return std::abs(got.r - want.r) < 24 && std::abs(got.g - want.g) < 24 && std::abs(got.b - want.b) < 24 &&
               got.a == 255;
    };
    EXPECT_TRUE(near(texture.GetPixel(8, 15).To32(), {40, 40, 200, 255}));
    EXPECT_TRUE(near(texture.GetPixel(8, 4).To32(), {200, 40, 40, 255}));
}

// The header's bit depth (byte 24) set to one PNG does not have.
std::string BadBitDepth(std::string png) {
    png[24] = 7;
    return png;
}

TEST_F(Texture2DTest, RefusesWhatIsNotAnImageAndKeepsItsPixels) {
    const std::string png = EncodeImage(3, 2, kTopFirst, false);
    // In order: nothing, text, a PNG cut in half, the 8-byte PNG signature alone, and a wrong bit
    // depth.
    const std::string cases[] = {"", "plain text", png.substr(0, png.size() / 2), png.substr(0, 8), BadBitDepth(png)};
    Texture2D texture(1, 1, "keep");
    texture.SetPixel(0, 0, Color{0, 1, 0, 1});
    for (const std::string& bytes : cases) {
        EXPECT_FALSE(texture.LoadImage(bytes));
        EXPECT_EQ(texture.width(), 1);
        EXPECT_EQ(texture.GetPixel(0, 0), (Color{0, 1, 0, 1}));
    }
    // One error for each of the five cases, naming the texture.
    EXPECT_EQ(CountLogged(LogType::Error, "Texture2D.LoadImage: Texture2D 'keep'"), 5);
}

TEST_F(Texture2DTest, RefusesImagesLargerThanATexture) {
    // A PNG header that claims 20000 x 1 pixels: refused before anything is decoded.
    std::string png = EncodeImage(1, 1, {Color32{}}, false);
    // Bytes 16 to 19 of a PNG hold its width, high byte first: 0x4E20 is 20000, above the cap of
    // 16384.
    png[16] = 0, png[17] = 0, png[18] = 0x4E, png[19] = 0x20;
    Texture2D texture(1, 1);
    EXPECT_FALSE(texture.LoadImage(png));
    EXPECT_EQ(CountLogged(LogType::Error, "the image is 20000x1, beyond the largest texture"), 1);
}

TEST_F(Texture2DTest, EncodesToPngThatDecodesToTheSamePixels) {
    Texture2D source(3, 2);
    ASSERT_TRUE(source.LoadImage(EncodeImage(3, 2, kTopFirst, false)));
    // Starting from 0x0 shows that an empty texture can take on a decoded image's size.
    Texture2D copy(0, 0);
    ASSERT_TRUE(copy.LoadImage(source.EncodeToPNG()));
    EXPECT_EQ(copy.GetPixels32(), source.GetPixels32());
    EXPECT_EQ(Texture2D(0, 0).EncodeToPNG(), "");
}

TEST_F(Texture2DTest, PixelsAreSetWithinTheTextureOnly) {
    Texture2D texture(2, 2);
    EXPECT_EQ(texture.GetPixel(1, 1), (Color{0, 0, 0, 0}));
    texture.SetPixel(1, 0, Color{1, 0.5f, 0, 1});
    texture.SetPixel(2, 0, Color{1, 1, 1, 1});  // outside: ignored
    // Index 1 is (1, 0). The half channel is 0.5 * 255 = 127.5, stored as 128.
    EXPECT_EQ(texture.GetPixels32()[1], (Color32{255, 128, 0, 255}));
    // Without the bounds check, (2, 0) would land on index 0 * 2 + 2 = 2, which is the first pixel
    // of the next row.
    EXPECT_EQ(texture.GetPixels32()[2], Color32{});

    EXPECT_FALSE(texture.SetPixels(std::vector<Color>(3)));
    EXPECT_EQ(CountLogged(LogType::Error, "3 colours for the 4 pixels"), 1);
    EXPECT_TRUE(texture.SetPixels(std::vector<Color>(4, Color{0, 0, 1, 1})));
    texture.Apply();
    EXPECT_EQ(texture.GetPixel(0, 0), (Color{0, 0, 1, 1}));

    EXPECT_FALSE(texture.Resize(-1, 4));
    EXPECT_FALSE(texture.Resize(4, Texture2D::kMaxSize + 1));
    // Both refused sizes, one negative and one a single step past the cap, must leave the old
    // size.
    EXPECT_EQ(texture.width(), 2);
    EXPECT_TRUE(texture.Resize(5, 1));
    EXPECT_EQ(texture.GetPixels().size(), 5u);
    // The blue set earlier is gone: Resize refills the pixels and does not carry old ones over.
    EXPECT_EQ(texture.GetPixel(4, 0), (Color{0, 0, 0, 0}));
}

TEST_F(Texture2DTest, ADestroyedTextureRefusesUse) {
    auto texture = std::make_shared<Texture2D>(64, 64, "big");
    Object::DestroyImmediate(texture);
    // The shared_ptr still owns the object here, so the call reaches a live C++ object that is
    // marked destroyed, and throws.
    EXPECT_THROW(texture->width(), MissingReferenceError);
    EXPECT_THROW(texture->GetPixel(0, 0), MissingReferenceError);
}

}  // namespace
}  // namespace rook::engine
