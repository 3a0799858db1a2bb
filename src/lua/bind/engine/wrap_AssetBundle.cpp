// Asset bundles for scripts: loads by name and type, the asset names, unload. Scripts mostly
// reach bundles through ResMgr; this face is for the ones ResMgr hands back.

#include <optional>
#include <string>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/AssetBundle.h"

ROOK_SCRIPT_FACE(AssetBundle) {
    using rook::engine::AssetBundle;
    rook::lua::ClassBuilder<AssetBundle>(env, "AssetBundle")
        .Base<rook::engine::Object>()
        .Method("LoadAsset",
                [](AssetBundle& bundle, const std::string& name, std::optional<std::string> type) {
                    return type ? bundle.LoadAsset(name, *type) : bundle.LoadAsset(name);
                })
        .Method("LoadAllAssets",
                [](AssetBundle& bundle, std::optional<std::string> type) {
                    return type ? bundle.LoadAllAssets(*type) : bundle.LoadAllAssets();
                })
        .Method("Contains", [](const AssetBundle& bundle, const std::string& name) { return bundle.Contains(name); })
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("Unload", &AssetBundle::Unload)
        .Function("GetAllLoadedAssetBundles", &AssetBundle::GetAllLoadedAssetBundles)
        .Function("UnloadAllAssetBundles", &AssetBundle::UnloadAllAssetBundles);
}
