// Render textures for scripts: size and format, the temporary pool, reading the pixels back
// into a Texture2D; the formats as the enumeration RenderTextureFormat.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/render/RenderTexture.h"

ROOK_SCRIPT_FACE(RenderTexture) {
    using rook::render::RenderTexture;
    using rook::render::RenderTextureFormat;
    rook::lua::ExposeEnum(env, "RenderTextureFormat",
                          {{"ARGB32", static_cast<int>(RenderTextureFormat::ARGB32)},
                           {"Depth", static_cast<int>(RenderTextureFormat::Depth)},
                           {"ARGBHalf", static_cast<int>(RenderTextureFormat::ARGBHalf)},
                           {"RGB565", static_cast<int>(RenderTextureFormat::RGB565)},
                           {"Default", static_cast<int>(RenderTextureFormat::Default)},
                           {"ARGBFloat", static_cast<int>(RenderTextureFormat::ARGBFloat)}});
    rook::lua::ClassBuilder<RenderTexture>(env, "RenderTexture")
        .Constructor([](int w, int h, std::optional<int> format) {
            return std::make_shared<RenderTexture>(w, h, static_cast<RenderTextureFormat>(format.value_or(0)));
        })
        .Function("GetTemporary",
                  [](int w, int h, std::optional<int> format) {
                      return RenderTexture::GetTemporary(w, h, static_cast<RenderTextureFormat>(format.value_or(0)));
                  })
        .Function("ReleaseTemporary", &RenderTexture::ReleaseTemporary)
        .Function("SupportsFormat", [](int format) { return RenderTexture::SupportsFormat(static_cast<RenderTextureFormat>(format)); })
        .Property("width", &RenderTexture::width)
        .Property("height", &RenderTexture::height)
        .Property("format", [](const RenderTexture& t) { return static_cast<int>(t.format()); })
        .Method("ToTexture2D", [](const RenderTexture& t) { return t.ToTexture2D(true); });
}
