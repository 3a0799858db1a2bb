// ResMgr's reference counts: asset releases, bundle records, full releases and self-releases.
//
// Dependencies are counted per dependent bundle: when a bundle is first opened, each bundle of
// its manifest dependencies is retained once on its behalf (ResMgr::loadDepsSync), and its full
// release gives exactly those counts back. A dependency therefore stays open while any open
// bundle that needs it does, and a self-release followed by a reopen counts nothing twice.

#include <string>

#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AudioClip.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/RuntimeAnimatorController.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "resources/BundleConfig.h"
#include "resources/LoadedSAssets.h"
#include "resources/ResMgr/ResMgr.h"
#include "resources/ResMgr/ResMgrState.h"
#include "util/Log.h"

namespace rook {
namespace {

template <class T>
void UnloadFromMemory(std::string_view name) {
    if (auto obj = LoadedSAssets::UnloadAsset<T>(name)) engine::Object::DestroyImmediate(obj);
}

}  // namespace

bool ResMgr::Release(const std::shared_ptr<engine::GameObject>& obj) { return LoadedSAssets::Release(obj); }
bool ResMgr::Release(const std::shared_ptr<engine::Texture2D>& obj) { return LoadedSAssets::Release(obj); }
bool ResMgr::Release(const std::shared_ptr<engine::Material>& obj) { return LoadedSAssets::Release(obj); }
bool ResMgr::Release(const std::shared_ptr<engine::SpriteAtlas>& obj) { return LoadedSAssets::Release(obj); }
bool ResMgr::Release(const std::shared_ptr<engine::Sprite>& obj) { return LoadedSAssets::Release(obj); }
bool ResMgr::Release(const std::shared_ptr<engine::TextAsset>& obj) { return LoadedSAssets::Release(obj); }
bool ResMgr::Release(const std::shared_ptr<engine::AudioClip>& obj) { return LoadedSAssets::Release(obj); }
bool ResMgr::Release(const std::shared_ptr<engine::AnimationClip>& obj) { return LoadedSAssets::Release(obj); }
bool ResMgr::Release(const std::shared_ptr<engine::RuntimeAnimatorController>& obj) {
    return LoadedSAssets::Release(obj);
}

void ResMgr::ReleaseTexture2D(std::string_view name) { UnloadFromMemory<engine::Texture2D>(name); }
// Templates are never unloaded on their own: instantiated objects may still use their parts.
void ResMgr::ReleaseGameObject(std::string_view name) { LoadedSAssets::UnloadAsset<engine::GameObject>(name); }
void ResMgr::ReleaseMaterial(std::string_view name) { UnloadFromMemory<engine::Material>(name); }
void ResMgr::ReleaseSpriteAtlas(std::string_view name) { UnloadFromMemory<engine::SpriteAtlas>(name); }
void ResMgr::ReleaseSprite(std::string_view name) { UnloadFromMemory<engine::Sprite>(name); }
void ResMgr::ReleaseTextAsset(std::string_view name) { UnloadFromMemory<engine::TextAsset>(name); }
void ResMgr::ReleaseAudioClip(std::string_view name) { UnloadFromMemory<engine::AudioClip>(name); }
void ResMgr::ReleaseAnimation(std::string_view name) { UnloadFromMemory<engine::AnimationClip>(name); }
void ResMgr::ReleaseRuntimeAnimatorController(std::string_view name) {
    UnloadFromMemory<engine::RuntimeAnimatorController>(name);
}

void ResMgr::RetainBundle(std::string_view relPath, const std::shared_ptr<ISAsset>& asset) {
    auto& refs = S().bundleRefs;
    auto it = refs.find(relPath);
    if (it == refs.end()) {
        it = refs.emplace(std::string(relPath), RefInfo{std::string(relPath), 0, 0, {}}).first;
    }
    ++it->second.RefCount;
    it->second.UsedAt = Util::GetTimestamp();
    if (asset) it->second.Assets.insert(asset);
}

void ResMgr::ReleaseBundle(std::string_view relPath) {
    auto& refs = S().bundleRefs;
    auto it = refs.find(relPath);
    if (it == refs.end()) {
        Log::Debug("ReleaseBundle failed: {0} not exist!", relPath);
        return;
    }
    if (it->second.RefCount == 0) {
        Log::Debug("ReleaseBundle failed: {0} refCount is zero!", relPath);
        return;
    }
    if (--it->second.RefCount == 0) UnloadBundle(std::string(relPath));
}

void ResMgr::UnloadBundle(std::string_view relPath) {
    auto& s = S();
    const std::string path(relPath);  // `relPath` may be a key of a map changed below
    if (auto it = s.bundleRefs.find(path); it != s.bundleRefs.end()) {
        const auto assets = it->second.Assets;  // Del() drops entries from the record
        for (const auto& asset : assets) asset->Del();
        s.bundleRefs.erase(path);
    }
    if (auto it = s.loadedBundles.find(path); it != s.loadedBundles.end()) {
        auto bundle = it->second;
        s.loadedBundles.erase(it);
        if (engine::IsAlive(bundle)) bundle->Unload(true);
    }
    releaseDeps(path);
}

void ResMgr::releaseDeps(const std::string& relPath) {
    auto& s = S();
    auto held = s.depsHeld.find(relPath);
    if (held == s.depsHeld.end()) return;
    const auto deps = std::move(held->second);
    s.depsHeld.erase(held);
    for (const auto& dep : deps) {
        auto it = s.bundleRefs.find(dep);
        if (it == s.bundleRefs.end() || it->second.RefCount == 0) continue;
        if (--it->second.RefCount == 0) UnloadBundle(dep);
    }
}

void ResMgr::ForgetAsset(const std::string& bundlePath, const std::shared_ptr<ISAsset>& asset) {
    auto& refs = S().bundleRefs;
    if (auto it = refs.find(bundlePath); it != refs.end()) it->second.Assets.erase(asset);
}

void ResMgr::UnloadBundleByName(std::string_view name) { UnloadBundle(GetBundleName(name)); }

bool ResMgr::UnloadBundleSelfReturn(std::string_view relPath) {
    auto bundle = GetRelPathBundle(relPath);
    if (!bundle) return false;
    bundle->Unload(false);
    return true;
}
void ResMgr::UnloadBundleSelf(std::string_view relPath) { UnloadBundleSelfReturn(relPath); }
void ResMgr::UnloadBundleSelfByName(std::string_view name) { UnloadBundleSelfReturn(GetBundleName(name)); }
bool ResMgr::UnloadBundleSelfByNameReturn(std::string_view name) { return UnloadBundleSelfReturn(GetBundleName(name)); }
void ResMgr::UnloadBundleOnlyRes(std::string_view relPath) { UnloadBundleSelfReturn(relPath); }
void ResMgr::UnloadBundleOnlyResByName(std::string_view name) { UnloadBundleSelfReturn(GetBundleName(name)); }

void ResMgr::DisposeAll() {
    auto& s = S();
    s.loadedBundles.clear();
    LoadedSAssets::Clean<engine::GameObject>();
    LoadedSAssets::Clean<engine::Texture2D>();
    LoadedSAssets::Clean<engine::Material>();
    LoadedSAssets::Clean<engine::SpriteAtlas>();
    LoadedSAssets::Clean<engine::Sprite>();
    LoadedSAssets::Clean<engine::TextAsset>();
    LoadedSAssets::Clean<engine::AudioClip>();
    LoadedSAssets::Clean<engine::AnimationClip>();
    LoadedSAssets::Clean<engine::RuntimeAnimatorController>();
    s.bundleRefs.clear();
    s.depsHeld.clear();
    s.mainAssetBundle.reset();
    s.assetBundleManifest.reset();
    s.confBundle.reset();
    engine::AssetBundle::UnloadAllAssetBundles(true);
    Util::ResourcesUnloadUnusedAssets();
    s.bundleSettings.reset();
    BundleConfig::Reset();
}

}  // namespace rook
