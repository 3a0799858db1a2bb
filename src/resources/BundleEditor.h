#pragma once
// Where the pack configuration comes from at run time: in the editor the content project's
// "Assets/BundleResources/confs/bundle.txt", elsewhere the text asset "bundle" of the config
// bundle. Read once and cached in BundleConfig until BundleConfig::Reset (ResMgr::DisposeAll).

#include <string>
#include <vector>

#include "resources/BundleSetting.h"

namespace rook {

class BundleEditor {
public:
    // The project file the editor reads, below the project of KResourceModule's editor paths.
    static std::string EditorConfPath();
    // The pack settings, deeper folders first. A configuration that is missing or is not a
    // JSON array is logged as an error and gives no settings (every path falls back to
    // BundleConfig::Default).
    static const std::vector<BundleSetting>& GetConf();
    static const std::vector<BundleSetting>& Packs() { return GetConf(); }
};

}  // namespace rook
