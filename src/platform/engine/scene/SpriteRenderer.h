#pragma once
// Draws a sprite on its object: it holds the sprite, a colour and its flips, which scripts set
// and the renderer (platform/render) reads when a camera's picture is made.

#include <memory>

#include "platform/engine/math/Color.h"
#include "platform/engine/scene/Component.h"

namespace rook::engine {

class Sprite;

class SpriteRenderer : public Component {
    ROOK_COMPONENT(SpriteRenderer)

public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    const Color& color() const { return color_; }
    void SetColor(const Color& color) { color_ = color; }
    bool flipX = false;
    bool flipY = false;

protected:
    void CopyTo(Component& clone) const override;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace rook::engine
