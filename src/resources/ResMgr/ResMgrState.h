#pragma once
// The class-wide state of ResMgr's bundle operations, shared by its source files.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "platform/engine/assets/Texture2D.h"
#include "resources/ResMgr/ResMgr.h"

namespace pugi {
class xml_document;
}

namespace rook {

struct ResMgr::State {
    BundleMap loadedBundles;
    RefMap bundleRefs;
    // Bundle path -> the dependencies retained on its behalf when it was first opened.
    HeldDependencies depsHeld;
    std::shared_ptr<engine::AssetBundle> mainAssetBundle;
    std::shared_ptr<engine::AssetBundleManifest> assetBundleManifest;
    std::shared_ptr<engine::AssetBundle> confBundle;
    std::optional<std::vector<BundleSetting>> bundleSettings;
    std::map<std::string, std::shared_ptr<engine::Texture2D>> avatarFile;
    std::shared_ptr<pugi::xml_document> languageXml;
    ImageMap urlTextureList;
};

}  // namespace rook
