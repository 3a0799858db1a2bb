/*
 * Forwards painting requests to UI components and renders the picture of one that is in painting
 * mode.
 */
#include "platform/render/PaintingMode.h"

#include "platform/render/Renderer.h"
#include "platform/ui/GComponent.h"

namespace rook::render {

void PaintingMode::Enter(const std::shared_ptr<ui::GObject>& object, int requesterId) {
    // The cast gives null both for a null pointer and for an object that is not a component, so
    // either is ignored.
    if (auto component = std::dynamic_pointer_cast<ui::GComponent>(object)) component->EnterPaintingMode(requesterId);
}

void PaintingMode::Leave(const std::shared_ptr<ui::GObject>& object, int requesterId) {
    if (auto component = std::dynamic_pointer_cast<ui::GComponent>(object)) component->LeavePaintingMode(requesterId);
}

bool PaintingMode::IsPainting(const ui::GObject& object) {
    // The pointer form of dynamic_cast gives null instead of throwing, and that counts as not
    // painting.
    const auto* component = dynamic_cast<const ui::GComponent*>(&object);
    return component && !component->isDisposed() && component->paintingMode();
}

std::shared_ptr<RenderTexture> PaintingMode::Texture(const ui::GObject& object) {
    if (!IsPainting(object)) return nullptr;
    return Renderer::RenderObject(object, 0);
}

}  // namespace rook::render
