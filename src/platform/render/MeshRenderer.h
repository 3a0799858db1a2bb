#pragma once
// Draws a quad on its object: one unit square centred on the object's position, sized by its
// scale, facing the camera. It shows the main texture ("_MainTex") of its property block, else
// of its material, tinted by the material's colour. A disabled renderer draws nothing.

#include <memory>

#include "platform/engine/scene/Behaviour.h"
#include "platform/render/MaterialPropertyBlock.h"

namespace rook::engine {
class Material;
}

namespace rook::render {

class MeshRenderer final : public engine::Behaviour {
    ROOK_COMPONENT(MeshRenderer)

public:
    const std::shared_ptr<engine::Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<engine::Material> material) { material_ = std::move(material); }
    // Copies the block in; GetPropertyBlock copies it out.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }

protected:
    bool TakesFixedUpdate() const override { return false; }
    bool TakesUpdate() const override { return false; }
    bool TakesLateUpdate() const override { return false; }
    void CopyTo(engine::Component& clone) const override;

private:
    std::shared_ptr<engine::Material> material_;
    MaterialPropertyBlock block_;
};

}  // namespace rook::render
