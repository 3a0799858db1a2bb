// CustomGLoader for scripts: the provider's answer, the cache and its disposal, the waiting
// loaders. Its instances are the UI's loaders, so GLoader's members serve them too.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "lua/ui/CustomGLoader.h"

ROOK_SCRIPT_FACE(CustomGLoader) {
    using rook::CustomGLoader;
    rook::lua::ClassBuilder<CustomGLoader>(env, "CustomGLoader")
        .Base<rook::ui::GLoader>()
        .StaticProperty("callbacks",
                        [] {
                            std::map<std::string, std::vector<std::shared_ptr<CustomGLoader>>> live;
                            for (const auto& [url, list] : CustomGLoader::callbacks) live[url] = CustomGLoader::Waiting(url);
                            return live;
                        })
        .StaticProperty("cached", [] { return CustomGLoader::cached; })
        .StaticProperty("_luaTable", [] { return CustomGLoader::_luaTable; })
        .StaticProperty("_texLoader", [] { return CustomGLoader::_texLoader; })
        .Function("GetTexture2D", &CustomGLoader::GetTexture2D)
        .Function("OnGetTexutre2D",
                  [](const std::string& url, std::shared_ptr<rook::engine::Texture2D> tex) {
                      CustomGLoader::OnGetTexutre2D(url, tex);
                  })
        .Function("DisposeTextureByName", &CustomGLoader::DisposeTextureByName)
        .Function("DisposeTexture", &CustomGLoader::DisposeTexture)
        .Function("DisposeTextureByBundleName", &CustomGLoader::DisposeTextureByBundleName)
        .Function("DisposeLuaTable", &CustomGLoader::DisposeLuaTable);
}
