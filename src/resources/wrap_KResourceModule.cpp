// KResourceModule for scripts: the roots, the platform names and the lookups. The roots and
// the editor paths are properties, read as plain fields (KResourceModule.DocumentPath .. "x").
// Lookups that answer a pair give two values: GetResourceFullPath(url, withProtocol) answers
// the GetResourceFullPathType and the full path (nil when found nowhere); the Try lookups
// answer whether the file exists and the candidate path.

#include <optional>
#include <string>
#include <tuple>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "resources/KResourceModule.h"

ROOK_SCRIPT_FACE(KResourceModule) {
    using rook::KResourceModule;
    using Pair = std::tuple<bool, std::string>;
    rook::lua::ClassBuilder<KResourceModule>(env, "KResourceModule")
        .StaticField("VersionFileName", &KResourceModule::VersionFileName)
        .StaticField("StageFileName", &KResourceModule::StageFileName)
        .StaticField("BundlesDirName", &KResourceModule::BundlesDirName)
        .StaticField("BundlesBuildRelPath", &KResourceModule::BundlesBuildRelPath)
        .StaticField("ProductRelPath", &KResourceModule::ProductRelPath)
        .StaticField("ToolsPath", &KResourceModule::ToolsPath)
        .StaticField("UseDocFiles", &KResourceModule::UseDocFiles)
        .StaticField("DocumentPathWithProtocol", &KResourceModule::DocumentPathWithProtocol)
        .Function("Instance",
                  [](std::optional<bool> simulate) { return KResourceModule::Instance(simulate.value_or(false)).shared_from_this(); })
        .StaticProperty("simulateGameUpdate", &KResourceModule::simulateGameUpdate)
        .Function("GetIsSimulateHotUpdate", &KResourceModule::GetIsSimulateHotUpdate)
        .StaticProperty("ProductPath", &KResourceModule::ProductPath)
        .StaticProperty("ProductPathWithProtocol", &KResourceModule::ProductPathWithProtocol)
        .StaticProperty("ApplicationPath", &KResourceModule::ApplicationPath)
        .StaticProperty("BundlesPathRelative", &KResourceModule::BundlesPathRelative)
        .StaticProperty("BuildPlatformName", &KResourceModule::BuildPlatformName)
        .Function("GetBuildPlatformName", &KResourceModule::GetBuildPlatformName)
        .Function("GetFileProtocol", &KResourceModule::GetFileProtocol)
        .StaticProperty("DocumentPath", &KResourceModule::DocumentPath)
        .Function("GetAppDataPath", &KResourceModule::GetAppDataPath)
        .Function("GetResourceFullPath",
                  [](const std::string& url, bool withFileProtocol, std::optional<bool> containDocFiles) {
                      auto found = KResourceModule::GetResourceFullPath(url, withFileProtocol, containDocFiles.value_or(false));
                      return std::make_tuple(found.type, found.fullPath);
                  })
        .Function("GetResourceFullPath", [](const std::string& filename) { return KResourceModule::GetResourceFullPath(filename); })
        .Function("TryGetDocumentResourceUrl", [](const std::string& url, bool withFileProtocol) {
            auto found = KResourceModule::TryGetDocumentResourceUrl(url, withFileProtocol);
            return Pair(found.exists, found.newUrl);
        })
        .Function("TryGetInAppStreamingUrl", [](const std::string& url, bool withFileProtocol) {
            auto found = KResourceModule::TryGetInAppStreamingUrl(url, withFileProtocol);
            return Pair(found.exists, found.newUrl);
        })
        .Function("IsStreamingAssetsExists", &KResourceModule::IsStreamingAssetsExists)
        .Function("LoadSyncFromStreamingAssets", &KResourceModule::LoadSyncFromStreamingAssets)
        .Function("ReadAllBytes", &KResourceModule::ReadAllBytes)
        .Function("EditorActiveBuildTarget", &KResourceModule::EditorActiveBuildTarget)
        .StaticProperty("EditorProductFullPath", &KResourceModule::EditorProductFullPath)
        .StaticProperty("EditorToolsFullPath", &KResourceModule::EditorToolsFullPath);
}
