// ResMgr's assets by asset path: the registry first, else the asset's bundle.

#include <exception>
#include <string>

#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AudioClip.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/RuntimeAnimatorController.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "resources/LoadedSAssets.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/AsciiCase.h"
#include "util/Log.h"

namespace rook {
namespace {


// Bundles of downloaded and atlas content close their files soon after use.
bool SelfReleased(std::string_view bundlePath) {
    return bundlePath.starts_with("dynamicres/") || bundlePath.starts_with("atlas/");
}

}  // namespace

template <class T>
std::shared_ptr<T> ResMgr::GetAsset(std::string_view name, std::string_view /*extension*/) {
    const std::string key = AsciiLower(name);
    if (LoadedSAssets::Contains<T>(key)) {
        if (auto registered = LoadedSAssets::Get<T>(key); engine::IsAlive(registered)) return registered;
    }
    const std::string bundlePath = GetBundleName(key);
    auto bundle = LoadBundleSync(bundlePath, false);
    if (!bundle) {
        Log::Error("GetAsset: the bundle is missing\nbundle: {0}\nname: {1}", bundlePath, key);
        return nullptr;
    }
    auto asset = bundle->LoadAsset<T>(*GetAssetName(key));
    if (!asset) return nullptr;
    try {
        if (LoadedSAssets::Contains<T>(key)) {
            Log::Error("{0}", "该资源已经加载过  name   " + key + "   BundleName " + bundlePath);
            return asset;
        }
        if (SelfReleased(bundlePath)) AddBundleSelfReleaseMapByRelPath(bundlePath);
        LoadedSAssets::Add<T>(key, asset, bundlePath);
    } catch (const std::exception& e) {
        Log::Error("{0}", e.what());
        Log::Debug("{0}", "name   " + key + "   bundleName  " + bundlePath);
    }
    return asset;
}

template std::shared_ptr<engine::GameObject> ResMgr::GetAsset(std::string_view, std::string_view);
template std::shared_ptr<engine::Texture2D> ResMgr::GetAsset(std::string_view, std::string_view);
template std::shared_ptr<engine::Material> ResMgr::GetAsset(std::string_view, std::string_view);
template std::shared_ptr<engine::SpriteAtlas> ResMgr::GetAsset(std::string_view, std::string_view);
template std::shared_ptr<engine::Sprite> ResMgr::GetAsset(std::string_view, std::string_view);
template std::shared_ptr<engine::TextAsset> ResMgr::GetAsset(std::string_view, std::string_view);
template std::shared_ptr<engine::AudioClip> ResMgr::GetAsset(std::string_view, std::string_view);
template std::shared_ptr<engine::AnimationClip> ResMgr::GetAsset(std::string_view, std::string_view);
template std::shared_ptr<engine::RuntimeAnimatorController> ResMgr::GetAsset(std::string_view, std::string_view);

std::shared_ptr<engine::GameObject> ResMgr::GetPrefab(std::string_view prefabName) {
    return GetAsset<engine::GameObject>(prefabName);
}

std::shared_ptr<engine::GameObject> ResMgr::Instantiate(std::string_view prefabName) {
    auto prefab = GetPrefab(prefabName);
    return prefab ? engine::GameObject::Instantiate(prefab) : nullptr;
}

std::shared_ptr<engine::Material> ResMgr::GetMaterial(std::string_view materialName) {
    return GetAsset<engine::Material>(materialName);
}
std::shared_ptr<engine::Texture2D> ResMgr::GetTexture2D(std::string_view relPath) {
    return GetAsset<engine::Texture2D>(relPath);
}
std::shared_ptr<engine::Texture2D> ResMgr::LoadTextureSync(std::string_view relPath) {
    return GetAsset<engine::Texture2D>(relPath);
}
std::shared_ptr<engine::Sprite> ResMgr::GetSingleSprite(std::string_view sprite) {
    return GetAsset<engine::Sprite>(sprite);
}
std::shared_ptr<engine::SpriteAtlas> ResMgr::LoadSpriteAtlasSync(std::string_view atlasName) {
    return GetAsset<engine::SpriteAtlas>(atlasName);
}
std::shared_ptr<engine::RuntimeAnimatorController> ResMgr::GetAnimatorController(std::string_view resName) {
    return GetAsset<engine::RuntimeAnimatorController>(resName);
}
std::shared_ptr<engine::AudioClip> ResMgr::GetAudioClip(std::string_view relPath) {
    return GetAsset<engine::AudioClip>(relPath);
}

std::optional<std::string> ResMgr::GetText(std::string_view relPath) {
    auto text = GetAsset<engine::TextAsset>(relPath);
    if (!text) return std::nullopt;
    return text->text();
}

std::optional<Util::Bytes> ResMgr::LoadBytesFromBundle(std::string_view relPath) {
    auto text = GetAsset<engine::TextAsset>(relPath);
    if (!text) return std::nullopt;
    return text->bytes();
}

engine::Routine ResMgr::LoadPrefab(std::string prefabName) {
    GetPrefab(prefabName);
    co_return;
}
engine::Routine ResMgr::LoadMaterial(std::string materialName) {
    GetMaterial(materialName);
    co_return;
}
engine::Routine ResMgr::LoadSpriteAtlas(std::string atlasName) {
    LoadSpriteAtlasSync(atlasName);
    co_return;
}

std::shared_ptr<engine::Sprite> ResMgr::GetSprite(std::string_view atlasName, std::string_view spriteName) {
    const std::string key = std::string(atlasName) + std::string(spriteName);
    if (LoadedSAssets::Contains<engine::Sprite>(key)) return LoadedSAssets::Get<engine::Sprite>(key);
    const std::string where = "atlasName---" + std::string(atlasName) + "spriteName----" + std::string(spriteName);
    auto atlas = LoadSpriteAtlasSync(atlasName);
    if (!atlas) {
        engine::Console::Error("atlas is nil , " + where);
        return nullptr;
    }
    auto sprite = atlas->GetSprite(spriteName);
    if (!sprite) {
        engine::Console::Error("sprite is nil , " + where);
        return nullptr;
    }
    try {
        LoadedSAssets::Add<engine::Sprite>(key, sprite, GetBundleName(atlasName));
    } catch (const std::exception& e) {
        Log::Error("GetSprite: {0}", e.what());
    }
    return sprite;
}

}  // namespace rook
