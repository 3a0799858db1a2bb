// ResMgr's timed releases: deadlines on the release clock and the periodic pass.

#include <string>

#include "resources/ReleaseClock.h"
#include "resources/ResMgr/ResMgr.h"

namespace rook {

void ResMgr::AddBundleReleaseMapByRelPath(std::string_view relPath) {
    bundleReleaseMap.insert_or_assign(std::string(relPath),
                                      ReleaseClock::currentTimer + static_cast<float>(defeatIntervalTime));
}
void ResMgr::AddBundleReleaseMapByName(std::string_view name) { AddBundleReleaseMapByRelPath(GetBundleName(name)); }
void ResMgr::RemoveBundleReleaseMapByRelPath(std::string_view relPath) {
    if (auto it = bundleReleaseMap.find(relPath); it != bundleReleaseMap.end()) bundleReleaseMap.erase(it);
}
void ResMgr::RemoveBundleReleaseMapByName(std::string_view name) {
    RemoveBundleReleaseMapByRelPath(GetBundleName(name));
}

void ResMgr::AddBundleSelfReleaseMapByRelPath(std::string_view relPath) {
    bundleSelfReleaseMap.insert_or_assign(std::string(relPath),
                                          ReleaseClock::currentTimer + static_cast<float>(defeatIntervalTime));
}
void ResMgr::AddBundleSelfReleaseMapByName(std::string_view name) {
    AddBundleSelfReleaseMapByRelPath(GetBundleName(name));
}
void ResMgr::RemoveBundleSelfReleaseMapByRelPath(std::string_view relPath) {
    if (auto it = bundleSelfReleaseMap.find(relPath); it != bundleSelfReleaseMap.end()) bundleSelfReleaseMap.erase(it);
}
void ResMgr::RemoveBundleSelfReleaseMapByName(std::string_view name) {
    RemoveBundleSelfReleaseMapByRelPath(GetBundleName(name));
}

void ResMgr::RealeaseBundleHandle(float currentTime) {
    // Entries leave the maps only after each walk; the walks go over copies.
    tempList.clear();
    for (const auto& [path, deadline] : DeadlineMap(bundleReleaseMap)) {
        if (deadline < currentTime) {
            tempList.push_back(path);
            UnloadBundle(path);
        }
    }
    for (const auto& path : tempList) {
        RemoveBundleReleaseMapByRelPath(path);
        RemoveBundleSelfReleaseMapByRelPath(path);
    }
    tempList.clear();
    for (const auto& [path, deadline] : DeadlineMap(bundleSelfReleaseMap)) {
        if (deadline < currentTime) {
            tempList.push_back(path);
            UnloadBundleSelf(path);
        }
    }
    for (const auto& path : tempList) RemoveBundleSelfReleaseMapByRelPath(path);
    tempList.clear();
}

}  // namespace rook
