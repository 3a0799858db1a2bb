// ResMgr's pack settings and the names derived from asset paths.

#include <string>

#include "resources/BundleConfig.h"
#include "resources/BundleEditor.h"
#include "resources/ResMgr/ResMgr.h"
#include "resources/ResMgr/ResMgrState.h"

namespace rook {

const std::vector<BundleSetting>& ResMgr::GetBundleSetting() {
    auto& settings = S().bundleSettings;
    if (!settings) settings = BundleConfig::ToRuntime(BundleEditor::Packs());
    return *settings;
}

const BundleSetting& ResMgr::GetBundlePackStrategy(std::string_view relPath) {
    return BundleConfig::Match(GetBundleSetting(), relPath);
}

std::string ResMgr::GetBundleName(std::string_view path) {
    return BundleConfig::BundleNameFor(GetBundleSetting(), path,
                                       [](const std::string& p) { return Util::MD5Path(p); });
}

std::optional<std::string> ResMgr::GetAssetName(std::optional<std::string_view> path) {
    if (!path) return std::nullopt;
    std::string_view name = *path;
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace rook
