/*
 * Draws short white texts on black and judges them by where the lit pixels lie, which lets the
 * layout checks take their expected numbers from the metrics of the installed font. One test
 * compares with a stored picture instead, and others check decoding, the fallback font and the
 * logged errors. InkOf reduces a target to the bounds of its ink and turns its bottom-up rows into
 * rows from the top, the direction TextBox uses. The tests of text fields go through GRoot and
 * Renderer::CaptureScreen rather than calling TextPainter directly.
 */
#include "platform/render/TextPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// White on opaque black makes the red channel a measure of glyph coverage. Without a font the
// target stays black, so the caller asserts the font first.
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
        // The temporary stream closes at the end of this statement, so the read below sees the
        // whole file. An update run therefore compares the drawing with what it has just written.
        std::ofstream(kReference, std::ios::binary) << ImageWriter::EncodePng(drawn);
    }
    std::ifstream in(kReference, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string error;
    auto reference = engine::ImageCodec::Decode(bytes.str(), error);
    ASSERT_TRUE(reference) << kReference << ": " << error;
    // Equal sizes are required before the loop, which uses one index for both pixel arrays.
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
    // Guards against two blank pictures agreeing with each other.
    EXPECT_GT(ink, 60) << "the glyphs have ink";
    // For 80 x 24 = 1920 pixels the limit is 38, so at most 37 may differ by more than 96 levels.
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
            // Texel counts rows from the bottom: y = 39 is the top row, 0.
            const int row = 39 - y;
            if (!lit) continue;
            // The box from 5 with a size of 30 covers columns and rows 5 to 34.
            EXPECT_TRUE(x >= 5 && x < 35 && row >= 5 && row < 35) << x << "," << row;
            (row < 5 + 13 ? topInk : bottomInk)++;
        }
    EXPECT_GT(topInk, 0);
    EXPECT_GT(bottomInk, 0) << "the second word went to a second line";
}

// The bounding box of the lit pixels, rows counted from the top; empty when nothing is lit.
struct Ink {
    // The starting values are inside out, so the first lit pixel sets all four edges and an
    // untouched Ink has right < left.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    bool empty() const { return right < left; }
};

// Both row limits are inclusive, which lets a caller measure one line of a wrapped text; the
// defaults take in the whole picture.
Ink InkOf(const RenderTexture& t, int fromRow = 0, int toRow = 1 << 30) {
    Ink ink;
    for (int y = 0; y < t.height(); ++y) {
        const int row = t.height() - 1 - y;
        if (row < fromRow || row > toRow) continue;
        for (int x = 0; x < t.width(); ++x) {
            // A lower threshold than half, so that the softened edges of glyphs count towards the
            // bounds.
            if (t.Texel(x, y).r <= 0.25f) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, row);
            ink.bottom = std::max(ink.bottom, row);
        }
    }
    return ink;
}

// The target is larger than the boxes the tests pass in, so ink that strays outside a box would
// show up in the bounds.
RenderTexture DrawAligned(Font& font, std::string_view text, float size, TextBox box) {
    RenderTexture target(120, 80);
    target.Clear({0, 0, 0, 1});
    Canvas canvas(target);
    TextPainter::Draw(canvas, font, text, size, box, {1, 1, 1, 1});
    return target;
}

TEST_F(TextTest, EachAlignmentMovesTheInkByTheRoomLeftInTheBox) {
    auto font = FontLibrary::Get("");
    ASSERT_TRUE(font);
    using ui::AlignType;
    using ui::VertAlignType;
    const float size = 20;
    const TextBox box{10, 6, 100, 60};
    // The top-left drawing is the origin for the other cases: comparing ink with ink cancels out
    // the glyphs' own bearings.
    const Ink home = InkOf(DrawAligned(*font, "HH", size, box));
    ASSERT_FALSE(home.empty());
    // The same sum Draw makes for a line: two advances and the one kerning between them.
    const float lineWidth = 2 * font->GetGlyph(U'H', size).advance + font->Kerning(U'H', U'H', size);
    // No line gap, because a single line is also the last one and ends at its descent.
    const float blockHeight = font->ascent(size) - font->descent(size);
    const float roomX = box.width - lineWidth, roomY = box.height - blockHeight;
    struct Case {
        AlignType align;
        VertAlignType verticalAlign;
        float shareX, shareY;  // of the room, where the ink moves from top left
    };
    const std::vector<Case> cases = {
        {AlignType::Left, VertAlignType::Top, 0, 0},          {AlignType::Center, VertAlignType::Top, 0.5f, 0},
        {AlignType::Right, VertAlignType::Top, 1, 0},         {AlignType::Left, VertAlignType::Middle, 0, 0.5f},
        {AlignType::Center, VertAlignType::Middle, 0.5f, 0.5f}, {AlignType::Right, VertAlignType::Middle, 1, 0.5f},
        {AlignType::Left, VertAlignType::Bottom, 0, 1},       {AlignType::Center, VertAlignType::Bottom, 0.5f, 1},
        {AlignType::Right, VertAlignType::Bottom, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << static_cast<int>(c.align) << ", verticalAlign "
                                        << static_cast<int>(c.verticalAlign));
        TextBox aligned = box;
        aligned.align = c.align;
        aligned.verticalAlign = c.verticalAlign;
        const Ink ink = InkOf(DrawAligned(*font, "HH", size, aligned));
        ASSERT_FALSE(ink.empty());
        // If the line were 30 wide, roomX would be 70 and centring would move the ink by 35.
        const float dx = c.shareX * roomX, dy = c.shareY * roomY;
        // Draw rounds each glyph to a whole pixel, so either drawing may be half a pixel off and
        // their distance up to one.
        EXPECT_NEAR(ink.left, home.left + dx, 1.0);
        EXPECT_NEAR(ink.right, home.right + dx, 1.0);
        EXPECT_NEAR(ink.top, home.top + dy, 1.0);
        EXPECT_NEAR(ink.bottom, home.bottom + dy, 1.0);
        // Still inside the box.
        EXPECT_GE(ink.left, 10);
        EXPECT_LT(ink.right, 110);
        EXPECT_GE(ink.top, 6);
        EXPECT_LT(ink.bottom, 66);
    }
}

TEST_F(TextTest, WrappedLinesAreAlignedEachByItsOwnWidth) {
    auto font = FontLibrary::Get("");
    ASSERT_TRUE(font);
    const float size = 16;
    const float lineHeight = font->ascent(size) - font->descent(size) + font->lineGap(size);
    // "HHHH HH" wraps in a box narrower than the whole: a long first line, a short second.
    const float wide = 4 * font->GetGlyph(U'H', size).advance + 3 * font->Kerning(U'H', U'H', size);
    // Four pixels more than "HHHH" needs. Whether or not the space still fits, the second word
    // does not, and the space at the break belongs to neither line.
    const TextBox base{10, 4, wide + 4, 70};
    for (const auto align : {ui::AlignType::Center, ui::AlignType::Right}) {
        SCOPED_TRACE(static_cast<int>(align));
        TextBox box = base;
        box.align = align;
        const RenderTexture drawn = DrawAligned(*font, "HHHH HH", size, box);
        // The second line's top row: with a line height of 19 it is 4 + 19 = 23. That row still
        // counts as the first line, as capitals begin lower than the top of their line.
        const int split = static_cast<int>(base.top + lineHeight);
        const Ink first = InkOf(drawn, 0, split), second = InkOf(drawn, split + 1);
        ASSERT_FALSE(first.empty());
        ASSERT_FALSE(second.empty());
        EXPECT_LT(second.right - second.left, first.right - first.left) << "the second line is the shorter";
        if (align == ui::AlignType::Right) {
            // Both lines end in the same letter, so its bearing cancels out and the right edges
            // can be compared directly.
            EXPECT_NEAR(second.right, first.right, 1.0);
        } else {
            // The sum of the edges is twice the middle, so a tolerance of 2 lets the middles
            // differ by one pixel.
            EXPECT_NEAR(second.left + second.right, first.left + first.right, 2.0);
        }
    }
}

TEST_F(TextTest, TextLargerThanItsBoxKeepsItsStartInView) {
    auto font = FontLibrary::Get("");
    ASSERT_TRUE(font);
    // Lines that do not fit the height: bottom alignment still shows the first line at the
    // top; a glyph wider than the box still starts at its left edge.
    TextBox tall{10, 10, 100, 20, ui::AlignType::Left, ui::VertAlignType::Bottom};
    // Three lines of size 16 are taller than the 20 pixels of the box, so the room is negative and
    // the offset falls to zero.
    const Ink home = InkOf(DrawAligned(*font, "H\nH\nH", 16, {10, 10, 100, 20}));
    const Ink bottom = InkOf(DrawAligned(*font, "H\nH\nH", 16, tall));
    // Exact equality holds here: with a zero offset both drawings use the same baseline, so no
    // rounding difference can arise.
    EXPECT_EQ(bottom.top, home.top);
    EXPECT_EQ(bottom.bottom, home.bottom);
    TextBox narrow{10, 10, 6, 30, ui::AlignType::Right, ui::VertAlignType::Top};
    // The glyph is wider than the 6 pixels, yet stays on the first line because a line always
    // takes its first code point.
    const Ink clipped = InkOf(DrawAligned(*font, "W", 24, narrow));
    ASSERT_FALSE(clipped.empty());
    EXPECT_LE(clipped.left, 11) << "the glyph starts at the box's left edge";
    // The clip ends at 10 + 6 = 16, which is the first column that must stay dark.
    EXPECT_LT(clipped.right, 16) << "and is clipped at its right edge";
}

TEST_F(TextTest, ATextFieldOnScreenIsDrawnByItsAlignment) {
    ASSERT_TRUE(FontLibrary::Get(""));
    // The field placed below leaves a margin of 10 on each side of this screen, so its middle is
    // (60, 40), the point the centred ink is held to.
    engine::Screen::SetResolution(120, 80);
    auto text = std::make_shared<ui::GTextField>();
    text->SetXY(10, 10);
    text->SetSize(100, 60);
    text->SetText("OK");
    ui::GRoot::inst()->AddChild(text);
    // Captured before any alignment is set, so this also pins the default to the top left.
    const Ink home = InkOf(*Renderer::CaptureScreen());
    text->SetAlign(ui::AlignType::Center);
    text->SetVerticalAlign(ui::VertAlignType::Middle);
    const Ink centred = InkOf(*Renderer::CaptureScreen());
    ASSERT_FALSE(home.empty());
    ASSERT_FALSE(centred.empty());
    EXPECT_LE(home.left, 12);
    EXPECT_LE(home.top, 16);
    // The middle of the ink near the middle of the field (glyphs sit a little off their line's
    // middle: more room above capitals than below them).
    EXPECT_NEAR((centred.left + centred.right) / 2.0, 60, 2.0);
    EXPECT_NEAR((centred.top + centred.bottom) / 2.0, 40, 4.0);
}

TEST_F(TextTest, Utf8IsReadSafely) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> expected;
    };
    // In the last case F7 announces three more bytes and the value comes to 0x1FFFFF, above
    // 0x10FFFF. Only F7 is skipped, and each BF left is then a stray continuation, which makes
    // four replacements. The cut-short case gives two for the same reason.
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
    // The ten characters past the limit are dropped without any mark in the result.
    EXPECT_EQ(TextPainter::Decode(std::string(TextPainter::kMaxCodePoints + 10, 'x')).size(), TextPainter::kMaxCodePoints);
}

TEST_F(TextTest, CharactersTheFontLacksComeFromTheFallbackFont) {
    auto font = FontLibrary::Get("");
    ASSERT_TRUE(font);
    // What is installed differs between machines, so the test skips when the default font has the
    // character itself or when no fallback supplies any coverage.
    if (font->HasGlyph(U'\u91cd')) GTEST_SKIP() << "the default font has Chinese itself";
    const Glyph& g = font->GetGlyph(U'\u91cd', 16);
    if (g.coverage.empty()) GTEST_SKIP() << "no fallback font installed (fonts-droid-fallback)";
    int ink = 0;
    // Counts the pixels more than half covered, so a blank glyph would not pass.
    for (auto k : g.coverage) ink += k > 128;
    EXPECT_GT(ink, 20);
}

TEST_F(TextTest, AMissingFontIsReportedOnceAndTheTextIsLeftEmpty) {
    const fs::path empty = fs::path(::testing::TempDir()) / "no-fonts-here";
    fs::create_directories(empty);
    // Pointing the search at an empty folder makes the default font impossible to find, whatever
    // the machine has.
    FontLibrary::SetSearchPaths({empty.string()});
    engine::Screen::SetResolution(32, 16);
    auto text = std::make_shared<ui::GTextField>();
    text->SetSize(32, 16);
    text->SetText("hello");
    ui::GRoot::inst()->AddChild(text);
    // Two captures, because one could not show that the second failure stays silent.
    for (int i = 0; i < 2; ++i) {
        auto screen = Renderer::CaptureScreen();
        // Opaque black everywhere means the field drew nothing, not even placeholder boxes.
        for (const auto& p : screen->ToColor32()) ASSERT_EQ(p, (engine::Color32{0, 0, 0, 255}));
    }
    EXPECT_EQ(CountLogged(engine::LogType::Error, "Text: no font file for 'default'"), 1);
    // A registered font whose bytes are not a font.
    ui::FontManager::RegisterFont(std::make_shared<ui::DynamicFont>("Broken", "not a font"), "Broken");
    // The same field stays on screen, so the next capture has to pick up the new font and report
    // its error separately.
    text->SetFont("Broken");
    Renderer::CaptureScreen();
    EXPECT_EQ(CountLogged(engine::LogType::Error, "Text: the font 'Broken' cannot be read: not a TrueType font"), 1);
}

}  // namespace
}  // namespace rook::render
