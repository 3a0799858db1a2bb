#pragma once
// Lays text out and draws its glyphs: UTF-8, lines broken at "\n" and, when a line would run past
// the box, at the last space (or anywhere in a word longer than the box), left-aligned from the
// top of the box, clipped to it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Color.h"

namespace rook::render {

class Canvas;
class Font;

struct TextBox {
    float left = 0, top = 0;  // pixels, from the top-left corner of the target
    float width = 0, height = 0;
};

class TextPainter {
public:
    static constexpr std::size_t kMaxCodePoints = 20000;

    // Code points of UTF-8 text; a broken sequence reads as U+FFFD. At most kMaxCodePoints.
    static std::vector<char32_t> Decode(std::string_view text);
    static void Draw(Canvas& canvas, Font& font, std::string_view text, float size, const TextBox& box,
                     const engine::Color& color);
};

}  // namespace rook::render
