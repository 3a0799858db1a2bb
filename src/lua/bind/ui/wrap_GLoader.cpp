// Loaders for scripts: the URL, what the loader shows (a texture or a component), whether the
// load failed, how much of it shows; and the UI's textures.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/ui/GComponent.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/NTexture.h"

ROOK_SCRIPT_FACE(GLoader) {
    using rook::ui::GLoader;
    using rook::ui::NTexture;
    rook::lua::ClassBuilder<GLoader>(env, "GLoader")
        .Base<rook::ui::GObject>()
        .Property("url", &GLoader::url, [](GLoader& l, std::string url) { l.SetUrl(std::move(url)); })
        .Property("texture", &GLoader::texture)
        .Property("component", &GLoader::component)
        .Property("loadFailed", &GLoader::loadFailed)
        .Property("fillAmount", &GLoader::fillAmount, &GLoader::SetFillAmount);
    rook::lua::ClassBuilder<NTexture>(env, "NTexture")
        .Property("nativeTexture", &NTexture::nativeTexture)
        .Property("width", &NTexture::width)
        .Property("height", &NTexture::height)
        .Property("isDisposed", &NTexture::isDisposed)
        .Method("Dispose", &NTexture::Dispose);
}
