#include "app/VIRiro.h"

#include <optional>
#include <string>

#include "app/BootProgress.h"
#include "lua/LuaModule.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/assets/Resources.h"
#include "platform/engine/assets/SpriteAtlas.h"
#include "platform/engine/assets/SpriteAtlasManager.h"
#include "platform/ui/DynamicFont.h"
#include "platform/ui/FontManager.h"
#include "resources/ResMgr/ResMgr.h"
#include "sdk/InitSdk.h"
#include "util/Log.h"

namespace rook {
namespace {

// A built-in font resource, its file named with or without a font file's extension.
std::optional<std::string> LoadFont(const std::string& path) {
    for (const char* extension : {"", ".ttf", ".otf"}) {
        if (auto bytes = engine::Resources::Load(path + extension)) return bytes;
    }
    return std::nullopt;
}

}  // namespace

void VIRiro::Awake() {
    Instance = SelfAs<VIRiro>();
    if (auto object = gameObject(); !object->transform()->parent()) object->DontDestroyOnLoad();
    LuaModule::Instance();
    engine::SpriteAtlasManager::SetAtlasRequested([](const std::string& name) {
        return ResMgr::Instance().GetAsset<engine::SpriteAtlas>("atlas/" + name, "");
    });
    ResMgr::PreloadManifest();
    InitSdk::trackGameEventVq("LuaEnvPreloadManifest", "", "");
    RegisterFonts();
    InitSdk::trackGameEventVq("LuaEnvInit", "", "");
    try {
        LuaModule::Instance().CallScript("Init");
    } catch (...) {
        BootProgress::initState = BootProgress::InitState::Failed;
        throw;
    }
    BootProgress::initState = BootProgress::InitState::Ran;
    Log::Warning("重新初始化 init");
}

void VIRiro::RegisterFonts() {
    for (const auto& [path, name] : fontDict) {
        auto bytes = LoadFont(path);
        if (!bytes) {
            // The UI then draws that name with a system font.
            Log::Warning("VIRiro: no built-in font resource {0}; the font {1} is not registered", path, name);
            continue;
        }
        ui::FontManager::RegisterFont(std::make_shared<ui::DynamicFont>(name, std::move(*bytes)), name);
    }
}

}  // namespace rook
