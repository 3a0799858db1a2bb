// Mesh renderers (the quad of an object) for scripts: on or off, the material, the property
// block copied in and out.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/Material.h"
#include "platform/render/MeshRenderer.h"

ROOK_SCRIPT_FACE(MeshRenderer) {
    using rook::render::MaterialPropertyBlock;
    using rook::render::MeshRenderer;
    rook::lua::ClassBuilder<MeshRenderer>(env, "MeshRenderer")
        .Base<rook::engine::Component>()
        .Property("enabled", &MeshRenderer::enabled, &MeshRenderer::SetEnabled)
        .Property("material", &MeshRenderer::material, &MeshRenderer::SetMaterial)
        .Method("SetPropertyBlock", [](MeshRenderer& r, const std::shared_ptr<MaterialPropertyBlock>& b) {
            r.SetPropertyBlock(b ? *b : MaterialPropertyBlock{});
        })
        .Method("GetPropertyBlock", [](const MeshRenderer& r, const std::shared_ptr<MaterialPropertyBlock>& b) {
            if (b) r.GetPropertyBlock(*b);
        });
}
