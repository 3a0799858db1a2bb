/*
 * Turns UTF-8 into positioned glyph masks and inline pictures. Draw decodes the text, splits it
 * into ranges of code points by summing advances, narrows the canvas clip to the box, then walks
 * the ranges from the top with a pen and a baseline. Layout counts y downwards from the top of the
 * target, while clip and picture rectangles count upwards from the bottom, so these are flipped
 * with the target's height. The clip is shared canvas state and is put back at the end.
 */
#include "platform/render/TextPainter.h"

#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/RenderTexture.h"

namespace rook::render {

std::vector<char32_t> TextPainter::Decode(std::string_view text) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < text.size() && out.size() < kMaxCodePoints) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow: 0xE9 >> 4 is 14, so two. A byte
        // that cannot lead, such as 0x80, gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For a multi-byte lead the last continuation byte must lie inside the text: with size 3,
        // i = 1 and extra = 2, 3 >= 3 makes it a broken sequence. Plain ASCII passes this test.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three extra
        // bytes. E9 87 8D starts at 9, becomes 0x247, then 0x91CD.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (n & 0x3F);
        }
        if (!ok || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            // Only the lead is skipped, so the bytes after it are read afresh and a good character
            // among them survives.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

void TextPainter::Draw(Canvas& canvas, Font& font, std::string_view text, float size, const TextBox& box,
                       const engine::Color& color, const InlinePictures* pictures) {
    if (box.width <= 0 || box.height <= 0 || size <= 0) return;
    const std::vector<char32_t> cps = Decode(text);
    // Descent is subtracted, so it is taken as negative: ascent 15, descent -4 and gap 1 make 20.
    const float lineHeight = font.ascent(size) - font.descent(size) + font.lineGap(size);
    // Per code point: the picture's width, or nothing for a glyph.
    std::vector<std::optional<float>> picture(cps.size());
    if (pictures) {
        // Asked once per code point and kept, since breaking, measuring and drawing all need the
        // answer.
        for (std::size_t i = 0; i < cps.size(); ++i) picture[i] = pictures->Width(cps[i], lineHeight);
    }
    auto advanceOf = [&](std::size_t i) { return picture[i] ? *picture[i] : font.GetGlyph(cps[i], size).advance; };
    // Lines as ranges of code points.
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::size_t start = 0, lastSpace = std::string::npos;
    float pen = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == U'\n') {
            lines.emplace_back(start, i);
            start = i + 1;
            pen = 0;
            lastSpace = std::string::npos;
            continue;
        }
        const float advance = advanceOf(i);
        // A line always keeps its first code point, however wide; without i > start an empty line
        // would come before it.
        if (pen + advance > box.width && i > start) {
            // The space the line breaks at belongs to neither line: at the start of the next it
            // would push that line off its alignment.
            if (cps[i] == U' ') {
                lines.emplace_back(start, i);
                start = i + 1;
                pen = 0;
                lastSpace = std::string::npos;
                continue;
            }
            std::size_t cut = lastSpace != std::string::npos ? lastSpace : i;
            lines.emplace_back(start, cut);
            start = lastSpace != std::string::npos ? lastSpace + 1 : i;
            pen = 0;
            // The code points carried over to the new line are measured again. With advances of 10
            // and a width of 40, "ab cd" overflows at d: the first line is "ab", start moves to c
            // and pen restarts at 10.
            for (std::size_t k = start; k < i; ++k) pen += advanceOf(k);
            lastSpace = std::string::npos;
        }
        if (cps[i] == U' ') lastSpace = i;
        pen += advance;
    }
    // Closes the last line even when it is empty, so there is at least one line and lines.size() -
    // 1 below cannot wrap round.
    lines.emplace_back(start, cps.size());

    const engine::Rect old = canvas.clip();
    const float targetHeight = static_cast<float>(canvas.target().height());
    // On a target 80 high, a box with top 10 and height 20 gets y = 50.
    const engine::Rect boxRect{box.left, targetHeight - (box.top + box.height), box.width, box.height};
    const float x0 = std::max(old.x, boxRect.x), y0 = std::max(old.y, boxRect.y);
    const float x1 = std::min(old.xMax(), boxRect.xMax()), y1 = std::min(old.yMax(), boxRect.yMax());
    // Intersected with the caller's clip, so text cannot escape an outer clip; boxes that do not
    // meet give a size of zero, not a negative one.
    canvas.SetClip({x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)});

    // What is left of the box past the content, shared out by the alignment; never negative.
    auto offset = [](float room, int share) { return room > 0 ? room * static_cast<float>(share) / 2 : 0.0f; };
    // Shares are halves of the room: with 40 pixels left, 1 moves the line by 20 and 2 by 40.
    const int shareX = box.align == ui::AlignType::Center ? 1 : box.align == ui::AlignType::Right ? 2 : 0;
    const int shareY = box.verticalAlign == ui::VertAlignType::Middle   ? 1
                       : box.verticalAlign == ui::VertAlignType::Bottom ? 2
                                                                        : 0;
    // The last line ends at its descent: the gap below a line only separates it from the next.
    const float blockHeight =
        static_cast<float>(lines.size() - 1) * lineHeight + font.ascent(size) - font.descent(size);
    // Kerning counts only between two neighbouring glyphs, not beside a picture. The drawing loop
    // must follow the same rule, or centred and right-aligned lines miss their place.
    auto lineWidth = [&](std::size_t first, std::size_t end) {
        float width = 0;
        for (std::size_t i = first; i < end; ++i) {
            width += advanceOf(i);
            if (i + 1 < end && !picture[i] && !picture[i + 1]) width += font.Kerning(cps[i], cps[i + 1], size);
        }
        return width;
    };

    float baseline = box.top + offset(box.height - blockHeight, shareY) + font.ascent(size);
    for (const auto& [first, end] : lines) {
        // Later lines start lower still, so nothing more can show; break, unlike return, still
        // reaches the clip's restoring.
        if (baseline - font.ascent(size) > box.top + box.height) break;
        float x = box.left + (shareX == 0 ? 0.0f : offset(box.width - lineWidth(first, end), shareX));
        for (std::size_t i = first; i < end; ++i) {
            if (picture[i]) {
                const float lineTop = baseline - font.ascent(size);
                pictures->Draw(canvas, cps[i], {x, targetHeight - (lineTop + lineHeight), *picture[i], lineHeight});
                x += *picture[i];
                continue;
            }
            const Glyph& g = font.GetGlyph(cps[i], size);
            // Only the drawn position is rounded; x keeps its fraction, so rounding errors do not
            // add up along the line.
            canvas.DrawMask(g.coverage, g.width, g.height, static_cast<int>(std::lround(x)) + g.left,
                            static_cast<int>(std::lround(baseline)) - g.top, color);
            x += g.advance;
            if (i + 1 < end && !picture[i + 1]) x += font.Kerning(cps[i], cps[i + 1], size);
        }
        baseline += lineHeight;
    }
    canvas.SetClip(old);
}

}  // namespace rook::render
