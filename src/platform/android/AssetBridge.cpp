/*
 * Answers the asset calls from one process-wide package, opened for the current in-app path when a
 * call first needs it.
 */
#include "platform/android/AssetBridge.h"

#include <memory>

#include "platform/engine/device/Platform.h"

namespace rook::android {
namespace {

std::unique_ptr<AppPackage>& Opened() {
    static std::unique_ptr<AppPackage> package;
    return package;
}

}  // namespace

const AppPackage& AssetBridge::Package() {
    auto& package = Opened();
    const std::string& path = engine::Platform::InAppPath();
    // The old package is dropped before the new one is opened, so a throwing Open leaves the slot
    // empty and the next call tries again. References returned earlier dangle from then on.
    if (!package || package->Path() != path) {
        package.reset();
        package = AppPackage::Open(path);
    }
    return *package;
}

bool AssetBridge::isAssetExists(const std::string& path) { return Package().HasAsset(path); }

std::optional<std::string> AssetBridge::getAssetBytes(const std::string& path) { return Package().ReadAsset(path); }

std::optional<std::string> AssetBridge::getAssetString(const std::string& path) { return Package().ReadAsset(path); }

}  // namespace rook::android
