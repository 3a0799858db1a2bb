// Emoji in UI text: a code point the toolkit's emoji table maps to an image item is drawn as
// that picture, a line high, in the glyph's place.

#include <gtest/gtest.h>

#include <memory>

#include "platform/render/Canvas.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/UIPainter.h"
#include "platform/ui/EmojiTable.h"
#include "platform/ui/GTextField.h"
#include "testing/BundleTest.h"
#include "testing/RenderTest.h"

namespace rook::render {
namespace {

constexpr const char* kEmojiPackage = R"({"id": "em01", "name": "Emoji", "items": [
    {"id": "s1", "name": "1f600", "type": "image", "file": "smile.png", "width": 4, "height": 4},
    {"id": "w1", "name": "1f4a9", "type": "image", "file": "wide.png", "width": 8, "height": 4}
]})";

class EmojiTextTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Serve("Emoji", kEmojiPackage);
        Picture("smile.png", engine::SolidPng(4, 4, {0, 0, 255, 255}));
        Picture("wide.png", engine::SolidPng(8, 4, {0, 255, 0, 255}));
        ASSERT_TRUE(ui::UIPackage::AddPackage("Emoji"));
    }
    void TearDown() override {
        ui::EmojiTable::Shared().clear();
        RenderTest::TearDown();
    }

    // The text drawn white on black in a 64 x 30 field (glyphs of the default size); the box of the pixels of `key`.
    struct Box {
        int count = 0, left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    };
    static Box Draw(const std::string& text, char key) {
        RenderTexture target(64, 32);
        target.Clear({0, 0, 0, 1});
        Canvas canvas(target);
        auto field = std::make_shared<ui::GTextField>();
        field->SetSize(64, 30);
        field->SetText(text);
        UIPainter::Paint(canvas, *field, 0, 0, 1);
        Box box;
        const auto rows = Rows(target, PixelKey);
        for (int y = 0; y < static_cast<int>(rows.size()); ++y)
            for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
                if (rows[y][x] != key) continue;
                ++box.count;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        return box;
    }
};

TEST_F(EmojiTextTest, AnEmojiOfTheTableIsDrawnAsItsPictureALineHigh) {
    auto font = FontLibrary::Get("");
    ASSERT_TRUE(font) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    EXPECT_EQ(Draw("a\xF0\x9F\x98\x80", 'B').count, 0) << "not in the table: a glyph";

    ui::EmojiTable::Shared()[0x1F600] = {ui::UIPackage::GetItemURL("Emoji", "1f600")};
    const Box smile = Draw("a\xF0\x9F\x98\x80", 'B');
    ASSERT_GT(smile.count, 0);
    const float size = UIPainter::kDefaultFontSize;
    const float lineHeight = font->ascent(size) - font->descent(size) + font->lineGap(size);
    EXPECT_EQ(smile.top, 0) << "from the top of the line";
    EXPECT_NEAR(smile.bottom - smile.top + 1, lineHeight, 1.0);
    EXPECT_NEAR(smile.right - smile.left + 1, lineHeight, 1.0) << "a square picture is as wide as high";
    EXPECT_NEAR(smile.left, font->GetGlyph('a', size).advance, 1.0) << "after the 'a'";
    EXPECT_EQ(smile.count, (smile.right - smile.left + 1) * (smile.bottom - smile.top + 1)) << "one solid block";
}

TEST_F(EmojiTextTest, APictureKeepsItsProportionsAndTheTextAfterItMovesOn) {
    auto font = FontLibrary::Get("");
    ASSERT_TRUE(font);
    ui::EmojiTable::Shared()[0x1F4A9] = {ui::UIPackage::GetItemURL("Emoji", "1f4a9")};
    const Box wide = Draw("\xF0\x9F\x92\xA9", 'G');
    ASSERT_GT(wide.count, 0);
    EXPECT_NEAR(wide.right - wide.left + 1, 2 * (wide.bottom - wide.top + 1), 2.0);
    // The text after it starts past the picture: no ink left of its right edge but the picture.
    RenderTexture target(64, 32);
    target.Clear({0, 0, 0, 1});
    Canvas canvas(target);
    auto field = std::make_shared<ui::GTextField>();
    field->SetSize(64, 30);
    field->SetText("\xF0\x9F\x92\xA9l");
    UIPainter::Paint(canvas, *field, 0, 0, 1);
    int whiteBeforeEdge = 0, whiteAfter = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto c = target.Texel(x, y).To32();
            if (c.g > 0 && c.r > 0) (x <= wide.right ? whiteBeforeEdge : whiteAfter)++;
        }
    EXPECT_EQ(whiteBeforeEdge, 0);
    EXPECT_GT(whiteAfter, 0);
}

TEST_F(EmojiTextTest, AnEmojiWhoseItemIsGoneIsItsGlyph) {
    ASSERT_TRUE(FontLibrary::Get(""));
    ui::EmojiTable::Shared()[0x1F600] = {"ui://em01nothere"};
    EXPECT_EQ(Draw("\xF0\x9F\x98\x80", 'B').count, 0);
    ui::EmojiTable::Shared()[0x1F600] = {ui::UIPackage::GetItemURL("Emoji", "1f600")};
    ui::UIPackage::RemovePackage("Emoji");
    EXPECT_EQ(Draw("\xF0\x9F\x98\x80", 'B').count, 0);
}

}  // namespace
}  // namespace rook::render
