// Render textures for scripts: size and format, the temporary pool, reading the pixels back
// into a Texture2D, the sampling settings; the formats as the enumeration RenderTextureFormat,
// the sampling ones as FilterMode and TextureWrapMode.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaError.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/render/RenderTexture.h"

namespace {

// A script's number as one of the enumeration's values 0..last.
template <class E>
E ToEnum(int value, int last, const char* what) {
    if (value < 0 || value > last)
        throw rook::lua::LuaError(std::string("RenderTexture.") + what + ": " + std::to_string(value) +
                                  " is no value of it");
    return static_cast<E>(value);
}

}  // namespace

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
    using rook::render::FilterMode;
    using rook::render::TextureWrapMode;
    rook::lua::ExposeEnum(env, "FilterMode",
                          {{"Point", static_cast<int>(FilterMode::Point)},
                           {"Bilinear", static_cast<int>(FilterMode::Bilinear)},
                           {"Trilinear", static_cast<int>(FilterMode::Trilinear)}});
    rook::lua::ExposeEnum(env, "TextureWrapMode",
                          {{"Repeat", static_cast<int>(TextureWrapMode::Repeat)},
                           {"Clamp", static_cast<int>(TextureWrapMode::Clamp)},
                           {"Mirror", static_cast<int>(TextureWrapMode::Mirror)},
                           {"MirrorOnce", static_cast<int>(TextureWrapMode::MirrorOnce)}});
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
        .Property("depth", &RenderTexture::depth, &RenderTexture::SetDepth)
        .Property("filterMode", [](const RenderTexture& t) { return static_cast<int>(t.filterMode()); },
                  [](RenderTexture& t, int mode) { t.SetFilterMode(ToEnum<FilterMode>(mode, 2, "filterMode")); })
        .Property("wrapMode", [](const RenderTexture& t) { return static_cast<int>(t.wrapMode()); },
                  [](RenderTexture& t, int mode) { t.SetWrapMode(ToEnum<TextureWrapMode>(mode, 3, "wrapMode")); })
        .Property("useMipMap", &RenderTexture::useMipMap, &RenderTexture::SetUseMipMap)
        .Method("ToTexture2D", [](const RenderTexture& t) { return t.ToTexture2D(true); });
}
