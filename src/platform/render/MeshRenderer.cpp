/*
 * Registers the quad renderer as a component and lets a clone share its material while getting its
 * own property block.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/engine/scene/ComponentRegistry.h"

namespace rook::render {

ROOK_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::CopyTo(engine::Component& clone) const {
    engine::Behaviour::CopyTo(clone);
    auto& r = static_cast<MeshRenderer&>(clone);
    r.material_ = material_;
    r.block_ = block_;
}

}  // namespace rook::render
