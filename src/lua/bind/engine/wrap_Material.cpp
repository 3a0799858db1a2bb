// Materials for scripts: the shader, the render queue and the float and texture properties.

#include <string_view>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/Texture2D.h"

ROOK_SCRIPT_FACE(Material) {
    using rook::engine::Material;
    rook::lua::ClassBuilder<Material>(env, "Material")
        .Base<rook::engine::Object>()
        .Property("shader", &Material::shader)
        .Property("renderQueue", &Material::renderQueue)
        .Property("mainTexture", &Material::mainTexture)
        .Method("HasProperty", [](const Material& m, std::string_view p) { return m.HasProperty(p); })
        .Method("GetFloat", [](const Material& m, std::string_view p) { return m.GetFloat(p); })
        .Method("GetTexture", [](const Material& m, std::string_view p) { return m.GetTexture(p); })
        .Method("GetTexturePropertyNames", &Material::GetTexturePropertyNames);
}
