#include "platform/engine/scene/SpriteRenderer.h"

#include "platform/engine/assets/Sprite.h"
#include "platform/engine/scene/ComponentRegistry.h"

namespace rook::engine {

ROOK_REGISTER_COMPONENT(SpriteRenderer);

void SpriteRenderer::CopyTo(Component& clone) const {
    auto& r = static_cast<SpriteRenderer&>(clone);
    r.sprite_ = sprite_;
    r.color_ = color_;
    r.flipX = flipX;
    r.flipY = flipY;
}

}  // namespace rook::engine
