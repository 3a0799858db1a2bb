// ResMgr's instance and class-wide state, the manifest preload and the config bundle.

#include <exception>
#include <string>

#include "app/LossTrack.h"
#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "resources/ResMgr/ResMgrState.h"
#include "update/GameVersion.h"
#include "util/Format.h"
#include "util/Log.h"

namespace rook {
namespace {

std::string PathTypeName(GetResourceFullPathType type) {
    switch (type) {
        case GetResourceFullPathType::InApp: return "InApp";
        case GetResourceFullPathType::InDocument: return "InDocument";
        case GetResourceFullPathType::Invalid: break;
    }
    return "Invalid";
}

// The clean-up before the second try; a broken installation is reported by the final error.
void ResetContentState() {
    try {
        GameVersion::CleanHotUpdateStatus();
    } catch (const std::exception& e) {
        Log::Error("PreloadManifest: clearing the hot-update status failed: {0}", e.what());
    }
    try {
        ResMgr::SetFileSearchStrategy();
    } catch (const std::exception& e) {
        Log::Error("PreloadManifest: the search strategy failed: {0}", e.what());
    }
}

}  // namespace

ResMgr& ResMgr::Instance() {
    static auto* instance = new ResMgr();
    return *instance;
}

ResMgr::State& ResMgr::S() {
    static auto* state = new State();
    return *state;
}

const ResMgr::RefMap& ResMgr::GetBundleRefs() { return S().bundleRefs; }
const ResMgr::HeldDependencies& ResMgr::GetHeldDependencies() { return S().depsHeld; }

void ResMgr::PreloadManifest() {
    auto& s = S();
    if (engine::IsAlive(s.mainAssetBundle) || IsReadDirect()) return;
    const std::string platform = KResourceModule::GetBuildPlatformName();
    const std::string fullRelPath = KResourceModule::BundlesPathRelative() + platform;
    s.mainAssetBundle = LoadBundleFromFile(platform, false);
    if (!s.mainAssetBundle) {
        Log::Warning("PreloadManifest: the manifest bundle {0} cannot be opened; clearing the hot-update status",
                     fullRelPath);
        ResetContentState();
        s.mainAssetBundle = LoadBundleFromFile(platform, false);
    }
    if (!s.mainAssetBundle) {
        const auto found = KResourceModule::GetResourceFullPath(fullRelPath, false, false);
        const std::string value = Format("path: {0}, fullPath: {1}, pathType: {2}", fullRelPath,
                                         found.fullPath.value_or(""), PathTypeName(found.type));
        Log::Error("PreloadManifest: {0}", value);
        LossTrack::AddEvent("PreloadManifest", "PreloadManifest", value);
        throw FileError("PreloadManifest: the manifest bundle " + fullRelPath + " cannot be loaded");
    }
    s.assetBundleManifest = s.mainAssetBundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    if (!s.assetBundleManifest)
        Log::Warning("PreloadManifest: the manifest bundle {0} holds no manifest; bundles open without dependencies",
                     fullRelPath);
}

std::shared_ptr<engine::AssetBundleManifest> ResMgr::GetManifest() { return S().assetBundleManifest; }

std::shared_ptr<engine::AssetBundle> ResMgr::GetConfBundle() {
    auto& s = S();
    if (!engine::IsAlive(s.confBundle)) {
        Log::Debug("{0}", KResourceModule::BundlesPathRelative() + "confs");
        s.confBundle = LoadBundleFromFile("confs", false);
    }
    return s.confBundle;
}

}  // namespace rook
