// Material property blocks for scripts: textures and floats by property name.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/RenderTexture.h"

ROOK_SCRIPT_FACE(MaterialPropertyBlock) {
    using rook::render::MaterialPropertyBlock;
    using rook::render::RenderTexture;
    rook::lua::ClassBuilder<MaterialPropertyBlock>(env, "MaterialPropertyBlock")
        .Constructor<>()
        .Method("SetTexture", [](MaterialPropertyBlock& b, std::string name, std::shared_ptr<RenderTexture> t) {
            b.SetTexture(std::move(name), std::move(t));
        })
        .Method("GetTexture", [](const MaterialPropertyBlock& b, const std::string& name) { return b.GetTexture(name); })
        .Method("SetFloat", [](MaterialPropertyBlock& b, std::string name, float v) { b.SetFloat(std::move(name), v); })
        .Method("GetFloat", [](const MaterialPropertyBlock& b, const std::string& name) { return b.GetFloat(name); })
        .Method("Clear", &MaterialPropertyBlock::Clear)
        .Property("isEmpty", &MaterialPropertyBlock::isEmpty);
}
