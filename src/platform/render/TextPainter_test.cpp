#include "platform/render/TextPainter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/assets/ImageCodec.h"
#include "platform/render/Canvas.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/ImageWriter.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/GRoot.h"
#include "platform/ui/GTextField.h"
#include "testing/RenderTest.h"

namespace rook::render {
namespace {

namespace fs = std::filesystem;

// The reference picture of the known text; ROOK_UPDATE_REFERENCES=1 writes it anew.
const fs::path kReference = fs::path(ROOK_SOURCE_DIR) / "src/platform/render/testdata/text_rook42.png";

RenderTexture DrawKnownText() {
    RenderTexture target(80, 24);
    target.Clear({0, 0, 0, 1});
    Canvas canvas(target);
    auto font = FontLibrary::Get("");
    if (font) TextPainter::Draw(canvas, *font, "Rook 42", 16, {4, 2, 74, 20}, {1, 1, 1, 1});
    return target;
}

class TextTest : public RenderTest {};

TEST_F(TextTest, AKnownTextMatchesItsReferencePicture) {
    ASSERT_TRUE(FontLibrary::Get("")) << "DejaVu Sans is not installed (fonts-dejavu-core)";
    const RenderTexture drawn = DrawKnownText();
    if (std::getenv("ROOK_UPDATE_REFERENCES")) {
        std::ofstream(kReference, std::ios::binary) << ImageWriter::EncodePng(drawn);
    }
    std::ifstream in(kReference, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string error;
    auto reference = engine::ImageCodec::Decode(bytes.str(), error);
    ASSERT_TRUE(reference) << kReference << ": " << error;
    ASSERT_EQ(reference->width, drawn.width());
    ASSERT_EQ(reference->height, drawn.height());
    // Another build of the font may move an edge: a small difference is allowed, missing or
    // misplaced glyphs are not.
    const auto pixels = drawn.ToColor32();
    int ink = 0, far = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        ink += pixels[i].r > 128;
        far += std::abs(static_cast<int>(pixels[i].r) - static_cast<int>(reference->pixels[i].r)) > 96;
    }
    EXPECT_GT(ink, 60) << "the glyphs have ink";
    EXPECT_LT(far, static_cast<int>(pixels.size()) / 50);
}

TEST_F(TextTest, GlyphsStayInsideTheirBoxAndWrapAtItsWidth) {
    auto font = FontLibrary::Get("");
    ASSERT_TRUE(font);
    RenderTexture target(40, 40);
    target.Clear({0, 0, 0, 1});
    Canvas canvas(target);
    // Two words that do not fit one line of 30 pixels, in a box from (5, 5).
    TextPainter::Draw(canvas, *font, "ab cd", 12, {5, 5, 30, 30}, {1, 1, 1, 1});
    int topInk = 0, bottomInk = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool lit = target.Texel(x, y).r > 0.5f;
            const int row = 39 - y;
            if (!lit) continue;
            EXPECT_TRUE(x >= 5 && x < 35 && row >= 5 && row < 35) << x << "," << row;
            (row < 5 + 13 ? topInk : bottomInk)++;
        }
    EXPECT_GT(topInk, 0);
    EXPECT_GT(bottomInk, 0) << "the second word went to a second line";
}

TEST_F(TextTest, Utf8IsReadSafely) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> expected;
    };
    const std::vector<Case> cases = {
        {"ascii", "Ab", {U'A', U'b'}},
        {"chinese", "\xe9\x87\x8d", {U'\u91cd'}},
        {"cut short", "a\xe9\x87", {U'a', 0xFFFD, 0xFFFD}},
        {"stray continuation", "\x80z", {0xFFFD, U'z'}},
        {"past the last code point", "\xf7\xbf\xbf\xbf", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextPainter::Decode(c.text), c.expected);
    }
    EXPECT_EQ(TextPainter::Decode(std::string(TextPainter::kMaxCodePoints + 10, 'x')).size(), TextPainter::kMaxCodePoints);
}

TEST_F(TextTest, CharactersTheFontLacksComeFromTheFallbackFont) {
    auto font = FontLibrary::Get("");
    ASSERT_TRUE(font);
    if (font->HasGlyph(U'\u91cd')) GTEST_SKIP() << "the default font has Chinese itself";
    const Glyph& g = font->GetGlyph(U'\u91cd', 16);
    if (g.coverage.empty()) GTEST_SKIP() << "no fallback font installed (fonts-droid-fallback)";
    int ink = 0;
    for (auto k : g.coverage) ink += k > 128;
    EXPECT_GT(ink, 20);
}

TEST_F(TextTest, AMissingFontIsReportedOnceAndTheTextIsLeftEmpty) {
    const fs::path empty = fs::path(::testing::TempDir()) / "no-fonts-here";
    fs::create_directories(empty);
    FontLibrary::SetSearchPaths({empty.string()});
    engine::Screen::SetResolution(32, 16);
    auto text = std::make_shared<ui::GTextField>();
    text->SetSize(32, 16);
    text->SetText("hello");
    ui::GRoot::inst()->AddChild(text);
    for (int i = 0; i < 2; ++i) {
        auto screen = Renderer::CaptureScreen();
        for (const auto& p : screen->ToColor32()) ASSERT_EQ(p, (engine::Color32{0, 0, 0, 255}));
    }
    EXPECT_EQ(CountLogged(engine::LogType::Error, "Text: no font file for 'default'"), 1);
    // A registered font whose bytes are not a font.
    ui::FontManager::RegisterFont(std::make_shared<ui::DynamicFont>("Broken", "not a font"), "Broken");
    text->SetFont("Broken");
    Renderer::CaptureScreen();
    EXPECT_EQ(CountLogged(engine::LogType::Error, "Text: the font 'Broken' cannot be read: not a TrueType font"), 1);
}

}  // namespace
}  // namespace rook::render
