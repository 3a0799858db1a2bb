#include "platform/render/UIPainter.h"

#include <algorithm>

#include "platform/engine/assets/Texture2D.h"
#include "platform/render/Canvas.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/TextPainter.h"
#include "platform/render/UIImages.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GImage.h"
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
            DrawTexture(canvas, *texture->nativeTexture(), rect, alpha);
        } else if (loader->url().starts_with("ui://")) {
            if (auto item = ui::UIPackage::GetItemByURL(loader->url())) {
                if (auto picture = UIImages::Get(*item)) DrawTexture(canvas, *picture, rect, alpha);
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
        TextPainter::Draw(canvas, *font, text->text(), size, {left, top, w, h}, color);
        return;
    }
    if (const auto* component = dynamic_cast<const ui::GComponent*>(&object)) {
        const engine::Rect old = canvas.clip();
        const float x0 = std::max(old.x, rect.x), y0 = std::max(old.y, rect.y);
        const float x1 = std::min(old.xMax(), rect.xMax()), y1 = std::min(old.yMax(), rect.yMax());
        if (x1 <= x0 || y1 <= y0) return;
        canvas.SetClip({x0, y0, x1 - x0, y1 - y0});
        for (const auto& child : component->children()) {
            PaintAt(canvas, *child, left + child->x() * scale, top + child->y() * scale, scale, alpha, depth + 1);
        }
        canvas.SetClip(old);
        return;
    }
    if (object.objectType() == ui::ObjectType::Image) {
        const auto& item = object.packageItem();
        if (item) {
            if (auto picture = UIImages::Get(*item)) DrawTexture(canvas, *picture, rect, alpha);
        }
    }
}

}  // namespace

void UIPainter::Paint(Canvas& canvas, const ui::GObject& object, float left, float top, float scale, float alpha) {
    PaintAt(canvas, object, left, top, scale, alpha, 0);
}

}  // namespace rook::render
