#pragma once
// The picture of a UI component in painting mode (the toolkit's GComponent::EnterPaintingMode):
// drawn by itself at the UI's scale, as a texture of its own.

#include <memory>

namespace rook::ui {
class GObject;
}

namespace rook::render {

class RenderTexture;

class PaintingMode {
public:
    // A request on the component (nothing for an object that is not a component).
    static void Enter(const std::shared_ptr<ui::GObject>& object, int requesterId);
    static void Leave(const std::shared_ptr<ui::GObject>& object, int requesterId);
    static bool IsPainting(const ui::GObject& object);
    // The component's picture now; null when it is not in painting mode or is disposed.
    static std::shared_ptr<RenderTexture> Texture(const ui::GObject& object);
};

}  // namespace rook::render
