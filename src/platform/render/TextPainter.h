#pragma once
// Lays text out and draws its glyphs: UTF-8, lines broken at "\n" and, when a line would run past
// the box, at the last space (or anywhere in a word longer than the box), clipped to the box.
// Each line sits left, centred or right by its own width; the block of lines sits at the top,
// middle or bottom by its height. A line wider (a block taller) than the box starts at its left
// (top) edge whatever the alignment, so the start of the text is what stays in view. Code points
// that stand for pictures (emoji) take the place of their glyphs, as high as a line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Rect.h"
#include "platform/ui/ListLayout.h"

namespace rook::render {

class Canvas;
class Font;

struct TextBox {
    float left = 0, top = 0;  // pixels, from the top-left corner of the target
    float width = 0, height = 0;
    ui::AlignType align = ui::AlignType::Left;
    ui::VertAlignType verticalAlign = ui::VertAlignType::Top;
};

// The pictures that some code points of a text stand for.
class InlinePictures {
public:
    virtual ~InlinePictures() = default;
    // The width of the picture of `cp` drawn `height` pixels high; nothing for a plain character.
    virtual std::optional<float> Width(char32_t cp, float height) const = 0;
    // `dst` in pixels from the bottom left of the canvas's target.
    virtual void Draw(Canvas& canvas, char32_t cp, const engine::Rect& dst) const = 0;
};

class TextPainter {
public:
    static constexpr std::size_t kMaxCodePoints = 20000;

    // Code points of UTF-8 text; a broken sequence reads as U+FFFD. At most kMaxCodePoints.
    static std::vector<char32_t> Decode(std::string_view text);
    static void Draw(Canvas& canvas, Font& font, std::string_view text, float size, const TextBox& box,
                     const engine::Color& color, const InlinePictures* pictures = nullptr);
};

}  // namespace rook::render
