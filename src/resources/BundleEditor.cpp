#include "resources/BundleEditor.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/device/Platform.h"
#include "platform/engine/assets/TextAsset.h"
#include "resources/BundleConfig.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Log.h"

namespace rook {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadEditorConf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("pack configuration: the editor file {0} cannot be read", path);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

std::optional<std::string> ReadBundleConf() {
    auto conf = ResMgr::GetConfBundle();
    if (!conf) {
        Log::Error("pack configuration: the config bundle \"confs\" is missing");
        return std::nullopt;
    }
    auto text = conf->LoadAsset<engine::TextAsset>("bundle");
    if (!text) {
        Log::Error("pack configuration: the config bundle \"confs\" has no text asset \"bundle\"");
        return std::nullopt;
    }
    return text->text();
}

}  // namespace

std::string BundleEditor::EditorConfPath() {
    const fs::path project = fs::path(KResourceModule::EditorProductFullPath()).parent_path();
    return (project / BundleConfig::BaseDir / "confs" / "bundle.txt").generic_string();
}

const std::vector<BundleSetting>& BundleEditor::GetConf() {
    if (const auto* cached = BundleConfig::Cached()) return *cached;
    const bool editor = engine::Platform::IsEditor();
    const std::string source = editor ? EditorConfPath() : std::string("bundle");
    std::vector<BundleSetting> packs;
    if (const auto text = editor ? ReadEditorConf(source) : ReadBundleConf()) {
        try {
            packs = BundleConfig::ParsePacks(*text, source);
        } catch (const std::invalid_argument& e) {
            Log::Error("{0}; every asset path falls back to the default pack setting", e.what());
        }
    }
    BundleConfig::SetCached(std::move(packs));
    return *BundleConfig::Cached();
}

}  // namespace rook
