#include "platform/render/UIPainter.h"

#include <algorithm>
#include <optional>

#include "platform/engine/assets/Texture2D.h"
#include "platform/render/Canvas.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TextPainter.h"
#include "platform/render/UIImages.h"
#include "platform/ui/EmojiTable.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GImage.h"
#include "platform/ui/GList.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/GTextField.h"
#include "platform/ui/PackageItem.h"
#include "platform/ui/UIPackage.h"

namespace rook::render {
namespace {

void DrawTexture(Canvas& canvas, const engine::Texture2D& texture, const engine::Rect& dst, float alpha) {
    const PixelSource source(texture);
    canvas.DrawImage(source, {0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())}, dst,
                     {1, 1, 1, alpha});
}

// The part of `rect` a fill leaves showing.
engine::Rect Filled(const engine::Rect& rect, const ui::Fill& fill) {
    const float w = rect.width * fill.amount, h = rect.height * fill.amount;
    switch (fill.method) {
        case ui::FillMethod::None: return rect;
        case ui::FillMethod::Horizontal:
            return fill.origin == ui::FillOrigin::Right ? engine::Rect{rect.xMax() - w, rect.y, w, rect.height}
                                                        : engine::Rect{rect.x, rect.y, w, rect.height};
        case ui::FillMethod::Vertical:
            // Canvas rows count from the bottom.
            return fill.origin == ui::FillOrigin::Bottom ? engine::Rect{rect.x, rect.y, rect.width, h}
                                                         : engine::Rect{rect.x, rect.yMax() - h, rect.width, h};
    }
    return rect;
}

std::optional<engine::Rect> Intersect(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return engine::Rect{x0, y0, x1 - x0, y1 - y0};
}

// An image item: its picture, or its rectangle of an atlas picture, plain or nine-slice.
void DrawItem(Canvas& canvas, const ui::PackageItem& item, const engine::Rect& dst, float scale, float alpha,
              const ui::Fill& fill) {
    auto picture = UIImages::Get(item);
    if (!picture) return;
    const float texW = static_cast<float>(picture->width()), texH = static_cast<float>(picture->height());
    engine::Rect src{0, 0, texW, texH};
    if (item.rect) {
        // The rectangle counts from the top of the picture, texels from its bottom; a rectangle
        // reaching past the picture is cut to it.
        const ui::ItemRect& r = *item.rect;
        auto cut = Intersect({r.x, texH - r.y - r.height, r.width, r.height}, src);
        if (!cut) return;
        src = *cut;
    }
    const auto shown = Intersect(Filled(dst, fill), canvas.clip());
    if (!shown || fill.amount <= 0) return;
    const engine::Rect old = canvas.clip();
    canvas.SetClip(*shown);
    const PixelSource source(*picture);
    if (item.scale9Grid) {
        const ui::ItemRect& g = *item.scale9Grid;
        const NineSlice borders{g.x, std::max(0.0f, src.width - g.x - g.width),
                                std::max(0.0f, src.height - g.y - g.height), g.y};
        canvas.DrawNineSlice(source, src, borders, dst, {1, 1, 1, alpha}, scale);
    } else {
        canvas.DrawImage(source, src, dst, {1, 1, 1, alpha});
    }
    canvas.SetClip(old);
}

// The toolkit's emoji in a text: each as its image item, as wide as the item's proportions give
// at the line's height. An emoji whose item is no longer among the packages is its glyph.
class EmojiPictures final : public InlinePictures {
public:
    explicit EmojiPictures(float alpha) : alpha_(alpha) {}

    std::optional<float> Width(char32_t cp, float height) const override {
        const auto item = Find(cp);
        if (!item) return std::nullopt;
        return item->width > 0 && item->height > 0 ? height * item->width / item->height : height;
    }

    void Draw(Canvas& canvas, char32_t cp, const engine::Rect& dst) const override {
        const auto item = Find(cp);
        if (!item) return;
        DrawItem(canvas, *item, dst, item->height > 0 ? dst.height / item->height : 1, alpha_, ui::Fill{});
    }

private:
    static std::shared_ptr<const ui::PackageItem> Find(char32_t cp) {
        const ui::EmojiMap& table = ui::EmojiTable::Shared();
        const auto it = table.find(static_cast<std::uint32_t>(cp));
        if (it == table.end()) return nullptr;
        auto item = ui::UIPackage::GetItemByURL(it->second.url);
        return item && item->type == ui::PackageItemType::Image ? item : nullptr;
    }

    float alpha_;
};

void PaintAt(Canvas& canvas, const ui::GObject& object, float left, float top, float scale, float alpha, int depth) {
    if (!object.visible() || object.isDisposed() || depth > UIPainter::kMaxDepth) return;
    alpha *= std::clamp(object.alpha(), 0.0f, 1.0f);
    if (alpha <= 0) return;
    const float w = object.width() * scale, h = object.height() * scale;
    const float H = static_cast<float>(canvas.target().height());
    const engine::Rect rect{left, H - (top + h), w, h};

    if (const auto* loader = dynamic_cast<const ui::GLoader*>(&object)) {
        if (const auto& component = loader->component()) {
            PaintAt(canvas, *component, left, top, scale, alpha, depth + 1);
        } else if (const auto& texture = loader->texture(); texture && texture->nativeTexture()) {
            if (const auto shown = Intersect(Filled(rect, loader->fill()), canvas.clip());
                shown && loader->fill().amount > 0) {
                const engine::Rect old = canvas.clip();
                canvas.SetClip(*shown);
                DrawTexture(canvas, *texture->nativeTexture(), rect, alpha);
                canvas.SetClip(old);
            }
        } else if (loader->url().starts_with("ui://")) {
            if (auto item = ui::UIPackage::GetItemByURL(loader->url())) {
                DrawItem(canvas, *item, rect, scale, alpha, loader->fill());
            }
        }
        return;
    }
    if (const auto* text = dynamic_cast<const ui::GTextField*>(&object)) {
        if (text->text().empty()) return;
        auto font = FontLibrary::Get(text->font());
        if (!font) return;
        const float size = (object.height() > 0 ? std::min(UIPainter::kDefaultFontSize, object.height())
                                                : UIPainter::kDefaultFontSize) * scale;
        engine::Color color = UIPainter::TextColor();
        color.a *= alpha;
        const EmojiPictures emoji(alpha);
        const TextBox box{left, top, w, h, text->align(), text->verticalAlign()};
        TextPainter::Draw(canvas, *font, text->text(), size, box, color,
                          ui::EmojiTable::Shared().empty() ? nullptr : &emoji);
        return;
    }
    if (const auto* component = dynamic_cast<const ui::GComponent*>(&object)) {
        const engine::Rect old = canvas.clip();
        const float x0 = std::max(old.x, rect.x), y0 = std::max(old.y, rect.y);
        const float x1 = std::min(old.xMax(), rect.xMax()), y1 = std::min(old.yMax(), rect.yMax());
        if (x1 <= x0 || y1 <= y0) return;
        canvas.SetClip({x0, y0, x1 - x0, y1 - y0});
        // A list's items stand in its content, which its scroll position moves under the view.
        float scrollX = 0, scrollY = 0;
        if (const auto* list = dynamic_cast<const ui::GList*>(component)) {
            scrollX = list->scrollPane().posX();
            scrollY = list->scrollPane().posY();
        }
        for (const auto& child : component->children()) {
            PaintAt(canvas, *child, left + (child->x() - scrollX) * scale, top + (child->y() - scrollY) * scale, scale,
                    alpha, depth + 1);
        }
        canvas.SetClip(old);
        return;
    }
    if (const auto* image = dynamic_cast<const ui::GImage*>(&object)) {
        if (const auto& item = object.packageItem()) DrawItem(canvas, *item, rect, scale, alpha, image->fill());
    }
}

}  // namespace

void UIPainter::Paint(Canvas& canvas, const ui::GObject& object, float left, float top, float scale, float alpha) {
    PaintAt(canvas, object, left, top, scale, alpha, 0);
}

}  // namespace rook::render
