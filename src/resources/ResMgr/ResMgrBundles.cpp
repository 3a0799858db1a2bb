// ResMgr's bundle files: opening past the name offset, and loading with dependencies.

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "resources/KResourceModule.h"
#include "resources/PathGuard.h"
#include "resources/ResMgr/ResMgr.h"
#include "resources/ResMgr/ResMgrState.h"
#include "util/AsciiCase.h"
#include "util/Log.h"

namespace rook {
namespace {


std::uint64_t OffsetOf(std::string_view relPath) {
    return static_cast<std::uint64_t>(std::max<int32_t>(0, Util::Offset(relPath)));
}

}  // namespace

std::shared_ptr<engine::AssetBundle> ResMgr::OpenBundle(const std::string& fullPath, std::string_view relPath) {
    auto bundle = engine::AssetBundle::LoadFromFile(fullPath, OffsetOf(relPath));
    if (!bundle)
        Log::Error("LoadBundleFromFile failed, not a bundle at its name offset, relPath: {0}, fullPath: {1}", relPath,
                   fullPath);
    return bundle;
}

std::shared_ptr<engine::AssetBundle> ResMgr::LoadBundleFromFile(std::string_view relPath, bool containDocFiles) {
    const std::string path = KResourceModule::BundlesPathRelative() + std::string(relPath);
    if (IsReadDirect()) {
        if (!PathGuard::Check(relPath, "LoadBundleFromFile")) return nullptr;
        return OpenBundle(KResourceModule::ProductPath() + path, relPath);
    }
    const auto found = KResourceModule::GetResourceFullPath(path, false, containDocFiles);
    if (!found.fullPath) {
        Log::Error("LoadBundleFromFile failed, file not exists!, relPath: {0}", relPath);
        return nullptr;
    }
    return OpenBundle(*found.fullPath, relPath);
}

std::shared_ptr<engine::AssetBundle> ResMgr::LoadBundleSync(std::string_view relPath, bool isDep) {
    auto& s = S();
    if (auto it = s.loadedBundles.find(relPath); it != s.loadedBundles.end()) {
        if (engine::IsAlive(it->second)) return it->second;
        s.loadedBundles.erase(it);
    }
    const std::string path(relPath);
    const bool containDocFiles = path.starts_with("dynamicres/");
    std::shared_ptr<engine::AssetBundle> bundle;
    if (IsReadDirect() && containDocFiles) {
        if (PathGuard::Check(path, "LoadBundleSync"))
            bundle = OpenBundle(KResourceModule::ProductPath() + KResourceModule::BundlesPathRelative() + path, path);
    } else {
        bundle = LoadBundleFromFile(path, containDocFiles);
    }
    if (!bundle) return nullptr;
    s.loadedBundles.emplace(path, bundle);
    Instance().bundleReleaseMap.erase(path);
    if (isDep) RetainBundle(path, nullptr);
    loadDepsSync(path);
    return bundle;
}

void ResMgr::loadDepsSync(const std::string& relPath) {
    auto& s = S();
    if (!s.assetBundleManifest) return;
    if (auto held = s.depsHeld.find(relPath); held != s.depsHeld.end()) {
        // Reopened after a self-release: its dependencies are counted for it already; reopen
        // any that were self-released too, uncounted.
        const auto deps = held->second;
        for (const auto& dep : deps)
            if (!GetRelPathBundleLoaded(dep)) LoadBundleSync(dep, false);
        return;
    }
    const std::string lower = AsciiLower(relPath);
    std::vector<std::string> held;
    for (const auto& dep : s.assetBundleManifest->GetAllDependencies(lower)) {
        if (dep == lower) continue;
        if (GetRelPathBundleLoaded(dep)) {
            RetainBundle(dep, nullptr);
            held.push_back(dep);
        } else if (LoadBundleSync(dep, true)) {
            held.push_back(dep);
        }
    }
    s.depsHeld[relPath] = std::move(held);
}

ResMgr::BundleMap& ResMgr::GetLoadedBundlesDic() { return S().loadedBundles; }

std::shared_ptr<engine::AssetBundle> ResMgr::GetRelPathBundle(std::string_view relPath) {
    const auto& loaded = S().loadedBundles;
    auto it = loaded.find(relPath);
    return it != loaded.end() && engine::IsAlive(it->second) ? it->second : nullptr;
}

bool ResMgr::GetRelPathBundleLoaded(std::string_view relPath) { return GetRelPathBundle(relPath) != nullptr; }

}  // namespace rook
