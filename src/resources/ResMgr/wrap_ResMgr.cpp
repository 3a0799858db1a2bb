// ResMgr for scripts. Class-level operations are called with '.', the instance's with ':' on
// ResMgr.Instance (ResMgr.Instance:GetAsset("ui/hero.prefab", "")). Assets arrive as engine
// objects. GetAsset takes the asset type by name as an optional third argument; without it the
// type follows the path's extension. LoadBundleSync answers whether the bundle is open; the
// other bundle operations hand out the engine's AssetBundle objects, and the maps (the open
// bundles, bundleRefs) arrive as tables copied at the call. The stepwise routines (LoadPrefab,
// ScreenShootToTex2d, ...) are started on the launcher's routine host, the frame loop's
// home for routines scripts ask for; they run on without the script holding anything.
// Downloaded images (GetImage, urlTextureList) arrive as the engine textures inside their UI
// textures, and LanguageXml as the installed texts by string name.

#include <pugixml.hpp>

#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/Main.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/LuaError.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/assets/AnimationClip.h"
#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "platform/engine/assets/AssetFormats.h"
#include "platform/engine/assets/AudioClip.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/Material.h"
#include "platform/engine/assets/RuntimeAnimatorController.h"
#include "platform/engine/assets/Sprite.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/scene/Object.h"
#include "platform/ui/NTexture.h"
#include "resources/ISAsset.h"
#include "resources/ResMgr/ResMgr.h"

namespace {

using rook::ResMgr;
namespace engine = rook::engine;

// The asset type a path's extension stands for, by the engine's one table (the one its
// bundles read entries by); "" when it stands for none.
std::string_view TypeOfExtension(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return {};
    std::string ext(path.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return engine::AssetFormats::TypeOfExtension(ext);
}

std::shared_ptr<engine::Object> GetAsset(ResMgr& mgr, const std::string& name, std::optional<std::string> extension,
                                         std::optional<std::string> typeName) {
    const std::string ext = extension.value_or("");
    const std::string type = typeName ? *typeName : std::string(TypeOfExtension(name));
    if (type == "GameObject") return mgr.GetAsset<engine::GameObject>(name, ext);
    if (type == "Texture2D") return mgr.GetAsset<engine::Texture2D>(name, ext);
    if (type == "Material") return mgr.GetAsset<engine::Material>(name, ext);
    if (type == "SpriteAtlas") return mgr.GetAsset<engine::SpriteAtlas>(name, ext);
    if (type == "Sprite") return mgr.GetAsset<engine::Sprite>(name, ext);
    if (type == "TextAsset") return mgr.GetAsset<engine::TextAsset>(name, ext);
    if (type == "AudioClip") return mgr.GetAsset<engine::AudioClip>(name, ext);
    if (type == "AnimationClip") return mgr.GetAsset<engine::AnimationClip>(name, ext);
    if (type == "RuntimeAnimatorController") return mgr.GetAsset<engine::RuntimeAnimatorController>(name, ext);
    if (typeName || !type.empty()) throw rook::lua::LuaError("ResMgr:GetAsset: '" + type + "' is not an asset type");
    throw rook::lua::LuaError("ResMgr:GetAsset: the asset type of '" + name +
                              "' is unknown; name it as the third argument (\"TextAsset\", \"Texture2D\", ...)");
}

void Start(engine::Routine routine) { rook::Main::RoutineHost().StartCoroutine(std::move(routine)); }

std::shared_ptr<engine::Texture2D> NativeTexture(const std::shared_ptr<rook::ui::NTexture>& image) {
    return image ? image->nativeTexture() : nullptr;
}

// The installed language's texts, string name -> text, or nil before a language is installed.
std::optional<std::map<std::string, std::string>> LanguageTexts() {
    auto xml = ResMgr::LanguageXml();
    if (!xml) return std::nullopt;
    std::map<std::string, std::string> texts;
    for (const pugi::xml_node& entry : xml->child("resources").children("string"))
        texts.insert_or_assign(entry.attribute("name").value(), entry.text().get());
    return texts;
}

}  // namespace

ROOK_SCRIPT_FACE(ResMgr) {
    using SV = std::string_view;
    rook::lua::ClassBuilder<ResMgr>(env, "ResMgr")
        .StaticProperty("Instance", &ResMgr::Instance)
        // Search strategy and versions.
        .Function("SetFileSearchStrategy", &ResMgr::SetFileSearchStrategy)
        .Function("IsBiggerThan", &ResMgr::IsBiggerThan)
        .Function("GetLocalVersion", &ResMgr::GetLocalVersion)
        .Function("GetPackageVersion", &ResMgr::GetPackageVersion)
        .Function("GetLocalStage", &ResMgr::GetLocalStage)
        .Function("GetPackageStage", &ResMgr::GetPackageStage)
        .Function("IsReadDirect", &ResMgr::IsReadDirect)
        // Content files.
        .Function("LoadFileBytes", [](SV relPath, std::optional<bool> containDocFiles) {
            return ResMgr::LoadFileBytes(relPath, containDocFiles.value_or(false));
        })
        .Function("LoadInAppFileBytes", &ResMgr::LoadInAppFileBytes)
        .Function("LoadAndUnzipFile", &ResMgr::LoadAndUnzipFile)
        .Function("LoadAndUnzipInAppFile", &ResMgr::LoadAndUnzipInAppFile)
        .Function("CopyFile", &ResMgr::CopyFile)
        .Function("WriteDocFile", &ResMgr::WriteDocFile)
        .Function("GetSteamingAssetPath", &ResMgr::GetSteamingAssetPath)
        // Manifest and bundles.
        .Function("PreloadManifest", &ResMgr::PreloadManifest)
        .Function("GetConfBundle", &ResMgr::GetConfBundle)
        .Function("GetBundleSetting", [] { return ResMgr::GetBundleSetting(); })
        .Function("GetBundlePackStrategy", [](SV relPath) { return ResMgr::GetBundlePackStrategy(relPath); })
        .Function("LoadBundleFromFile", [](SV relPath, std::optional<bool> containDocFiles) {
            return ResMgr::LoadBundleFromFile(relPath, containDocFiles.value_or(false));
        })
        .Function("LoadBundleSync", [](SV relPath, std::optional<bool> isDep) {
            return ResMgr::LoadBundleSync(relPath, isDep.value_or(false)) != nullptr;
        })
        .Function("GetBundleName", &ResMgr::GetBundleName)
        .Function("GetAssetName", [](std::optional<std::string> path) { return ResMgr::GetAssetName(path); })
        .Function("pathToAbName", [](std::optional<std::string> path) { return ResMgr::pathToAbName(path); })
        .Function("GetLoadedBundlesDic", [] {
            const auto& open = ResMgr::GetLoadedBundlesDic();
            return std::map<std::string, std::shared_ptr<engine::AssetBundle>>(open.begin(), open.end());
        })
        .Function("GetRelPathBundle", &ResMgr::GetRelPathBundle)
        .Function("GetRelPathBundleLoaded", &ResMgr::GetRelPathBundleLoaded)
        .Function("GetHeldDependencies", &ResMgr::GetHeldDependencies)
        // The manifest arrives as an engine object (the engine's face has no manifest class).
        .Function("GetManifest", []() -> std::shared_ptr<engine::Object> { return ResMgr::GetManifest(); })
        // Assets.
        .Method("GetAsset", &GetAsset)
        .Method("GetPrefab", &ResMgr::GetPrefab)
        .Method("Instantiate", &ResMgr::Instantiate)
        .Method("GetMaterial", &ResMgr::GetMaterial)
        .Method("GetTexture2D", &ResMgr::GetTexture2D)
        .Method("LoadTextureSync", &ResMgr::LoadTextureSync)
        .Method("GetSingleSprite", &ResMgr::GetSingleSprite)
        .Method("LoadSpriteAtlasSync", &ResMgr::LoadSpriteAtlasSync)
        .Method("GetAnimatorController", &ResMgr::GetAnimatorController)
        .Method("GetAudioClip", &ResMgr::GetAudioClip)
        .Method("GetText", &ResMgr::GetText)
        .Method("LoadBytesFromBundle", &ResMgr::LoadBytesFromBundle)
        .Method("GetSprite", &ResMgr::GetSprite)
        .Method("LoadPrefab", [](ResMgr& m, std::string prefabName) { Start(m.LoadPrefab(std::move(prefabName))); })
        .Method("LoadMaterial",
                [](ResMgr& m, std::string materialName) { Start(m.LoadMaterial(std::move(materialName))); })
        .Method("LoadSpriteAtlas",
                [](ResMgr& m, std::string atlasName) { Start(m.LoadSpriteAtlas(std::move(atlasName))); })
        .Method("SetLanguage", &ResMgr::SetLanguage)
        .Method("ChangeLanguage", &ResMgr::ChangeLanguage)
        .Function("LanguageXml", &LanguageTexts)
        // Images. The UI textures of downloads reach scripts as their engine textures.
        .Method("DownloadImage",
                [](ResMgr& m, std::string userId, std::string url) { Start(m.DownloadImage(std::move(userId), std::move(url))); })
        .Method("GetImage", [](const ResMgr& m, SV key) { return NativeTexture(m.GetImage(key)); })
        .StaticProperty("urlTextureList", [] {
            std::map<std::string, std::shared_ptr<engine::Texture2D>> images;
            for (const auto& [key, image] : ResMgr::urlTextureList())
                if (auto texture = NativeTexture(image)) images.emplace(key, std::move(texture));
            return images;
        })
        .Method("GetTexture2DByFullPath", &ResMgr::GetTexture2DByFullPath)
        .Method("ScreenShootToTex2d", [](ResMgr& m) { Start(m.ScreenShootToTex2d()); })
        .Method("GetScreenShot", &ResMgr::GetScreenShot)
        .Method("GetLinkMultiplePath", &ResMgr::GetLinkMultiplePath)
        .Field("width", &ResMgr::width)
        .Field("height", &ResMgr::height)
        .Field("temp", &ResMgr::temp)
        // Lua content.
        .StaticField("pbFile", &ResMgr::pbFile)
        .Function("GetPbFile", &ResMgr::GetPbFile)
        .Function("GetLuaFile", &ResMgr::GetLuaFile)
        .Method("UpdateNet", &ResMgr::UpdateNet)
        .Function("doPreloadLua", &ResMgr::doPreloadLua)
        .Function("loadLuaZip", &ResMgr::loadLuaZip)
        .Function("loadLuaZipBytes", &ResMgr::loadLuaZipBytes)
        // Reference counts and release.
        .Method("Release", [](ResMgr& m, const std::shared_ptr<engine::GameObject>& o) { return m.Release(o); })
        .Method("Release", [](ResMgr& m, const std::shared_ptr<engine::Texture2D>& o) { return m.Release(o); })
        .Method("Release", [](ResMgr& m, const std::shared_ptr<engine::Material>& o) { return m.Release(o); })
        .Method("Release", [](ResMgr& m, const std::shared_ptr<engine::SpriteAtlas>& o) { return m.Release(o); })
        .Method("Release", [](ResMgr& m, const std::shared_ptr<engine::Sprite>& o) { return m.Release(o); })
        .Method("Release", [](ResMgr& m, const std::shared_ptr<engine::TextAsset>& o) { return m.Release(o); })
        .Method("Release", [](ResMgr& m, const std::shared_ptr<engine::AudioClip>& o) { return m.Release(o); })
        .Method("Release", [](ResMgr& m, const std::shared_ptr<engine::AnimationClip>& o) { return m.Release(o); })
        .Method("Release",
                [](ResMgr& m, const std::shared_ptr<engine::RuntimeAnimatorController>& o) { return m.Release(o); })
        .Method("ReleaseTexture2D", &ResMgr::ReleaseTexture2D)
        .Method("ReleaseGameObject", &ResMgr::ReleaseGameObject)
        .Method("ReleaseMaterial", &ResMgr::ReleaseMaterial)
        .Method("ReleaseSpriteAtlas", &ResMgr::ReleaseSpriteAtlas)
        .Method("ReleaseSprite", &ResMgr::ReleaseSprite)
        .Method("ReleaseTextAsset", &ResMgr::ReleaseTextAsset)
        .Method("ReleaseAudioClip", &ResMgr::ReleaseAudioClip)
        .Method("ReleaseAnimation", &ResMgr::ReleaseAnimation)
        .Method("ReleaseRuntimeAnimatorController", &ResMgr::ReleaseRuntimeAnimatorController)
        .Function("RetainBundle", [](SV relPath, std::optional<std::shared_ptr<rook::ISAsset>> asset) {
            ResMgr::RetainBundle(relPath, asset.value_or(nullptr));
        })
        .Function("ReleaseBundle", &ResMgr::ReleaseBundle)
        .Function("UnloadBundle", &ResMgr::UnloadBundle)
        .Function("UnloadBundleByName", &ResMgr::UnloadBundleByName)
        .Function("UnloadBundleSelf", &ResMgr::UnloadBundleSelf)
        .Function("UnloadBundleSelfReturn", &ResMgr::UnloadBundleSelfReturn)
        .Function("UnloadBundleSelfByName", &ResMgr::UnloadBundleSelfByName)
        .Function("UnloadBundleSelfByNameReturn", &ResMgr::UnloadBundleSelfByNameReturn)
        .Function("UnloadBundleOnlyRes", &ResMgr::UnloadBundleOnlyRes)
        .Function("UnloadBundleOnlyResByName", &ResMgr::UnloadBundleOnlyResByName)
        .Method("AddBundleReleaseMapByRelPath", &ResMgr::AddBundleReleaseMapByRelPath)
        .Method("AddBundleReleaseMapByName", &ResMgr::AddBundleReleaseMapByName)
        .Method("RemoveBundleReleaseMapByRelPath", &ResMgr::RemoveBundleReleaseMapByRelPath)
        .Method("RemoveBundleReleaseMapByName", &ResMgr::RemoveBundleReleaseMapByName)
        .Method("AddBundleSelfReleaseMapByRelPath", &ResMgr::AddBundleSelfReleaseMapByRelPath)
        .Method("AddBundleSelfReleaseMapByName", &ResMgr::AddBundleSelfReleaseMapByName)
        .Method("RemoveBundleSelfReleaseMapByRelPath", &ResMgr::RemoveBundleSelfReleaseMapByRelPath)
        .Method("RemoveBundleSelfReleaseMapByName", &ResMgr::RemoveBundleSelfReleaseMapByName)
        .Method("RealeaseBundleHandle", &ResMgr::RealeaseBundleHandle)
        .Function("DisposeAll", &ResMgr::DisposeAll)
        .StaticProperty("bundleRefs", [] {
            const auto& refs = ResMgr::GetBundleRefs();
            return std::map<std::string, rook::RefInfo>(refs.begin(), refs.end());
        })
        .Function("GetBundleRefs", [] {
            const auto& refs = ResMgr::GetBundleRefs();
            return std::map<std::string, rook::RefInfo>(refs.begin(), refs.end());
        })
        .Field("bundleSelfReleaseMap", &ResMgr::bundleSelfReleaseMap)
        .Field("bundleReleaseMap", &ResMgr::bundleReleaseMap)
        .Field("tempList", &ResMgr::tempList)
        .Field("defeatIntervalTime", &ResMgr::defeatIntervalTime);
}
