#pragma once
// The packaged-asset bridge: the three static calls that the Java class of the app's Android
// layer offers for reading the package's "assets/" folder, here over the app package at
// engine::Platform::InAppPath() (see AppPackage for what may stand in for it). The package is
// opened on first use and kept open; when the in-app path changes it is opened afresh.

#include <optional>
#include <string>
#include <string_view>

#include "platform/android/AppPackage.h"

namespace rook::android {

class AssetBridge {
public:
    // The bridge's fully qualified Java class name, which the shell names when the bridge is
    // missing. A configuration value: it moves to the package's settings file when that exists.
    static constexpr std::string_view ClassName = "com.rook.client.AssetBridge";

    // Each `path` is relative to the package's "assets/" folder.
    static bool isAssetExists(const std::string& path);
    // nullopt (Java's null) when there is no such asset.
    static std::optional<std::string> getAssetBytes(const std::string& path);
    // The asset's bytes as a text, unchanged: texts are UTF-8 and the caller decodes them.
    static std::optional<std::string> getAssetString(const std::string& path);

    // The open package. Throws AppPackageError when it cannot be opened; the next call tries
    // again.
    static const AppPackage& Package();
};

}  // namespace rook::android
