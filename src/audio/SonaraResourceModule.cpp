#include "audio/SonaraResourceModule.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/device/Platform.h"
#include "resources/ResMgr/ResMgr.h"
#include "util/Log.h"

namespace rook {
namespace {

namespace fs = std::filesystem;
using engine::Platform;
using engine::RuntimePlatform;

std::shared_ptr<SonaraResourceModule>& Held() {
    static std::shared_ptr<SonaraResourceModule> instance;
    return instance;
}

bool IsDesktopEditor(RuntimePlatform p) {
    return p == RuntimePlatform::WindowsEditor || p == RuntimePlatform::OSXEditor || p == RuntimePlatform::LinuxEditor;
}

}  // namespace

SonaraResourceModule& SonaraResourceModule::Instance() { return *InstancePtr(); }

std::shared_ptr<SonaraResourceModule> SonaraResourceModule::InstancePtr() {
    if (!Held()) Held() = std::make_shared<SonaraResourceModule>();
    return Held();
}

void SonaraResourceModule::Reset() { Held().reset(); }

std::string SonaraResourceModule::EditorDataPath() {
    // The editor's in-app root is the project's "Product" folder (rook run --editor).
    fs::path product = fs::path(Platform::InAppPath()).lexically_normal();
    if (!product.has_filename()) product = product.parent_path();
    return (product.parent_path() / "Assets").generic_string();
}

SonaraResourceModule::SonaraResourceModule() {
    const RuntimePlatform platform = Platform::Current();
    if (IsDesktopEditor(platform)) {
        const std::string data = EditorDataPath();
        const std::string root = data.substr(0, data.rfind('/'));
        Sonara_Config_Path = root + "/SonaraOutput/Android/";
        Sonara_SoundBank_Dynamic = Sonara_Config_Path;
    } else if (platform == RuntimePlatform::IPhonePlayer) {
        Sonara_Config_Path = "SonaraInfo/iOS/SoundbanksInfo";
        Sonara_SoundBank_Dynamic = Platform::PersistentDataPath();
    } else if (platform == RuntimePlatform::Android) {
        Sonara_Config_Path = "SonaraInfo/Android/SoundbanksInfo";
        Sonara_SoundBank_Dynamic = Platform::PersistentDataPath();
    }
}

std::string SonaraResourceModule::LoadSoundbanksInfo() {
    if (IsDesktopEditor(Platform::Current())) {
        const fs::path file = Sonara_Config_Path + std::string(SoundbanksInfo_Name);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            Log::Error("LoadSoundbanksInfo: {0} is not there", file.string());
            return "";
        }
        if (fs::file_size(file, ec) > kMaxDescriptionBytes) {
            Log::Error("LoadSoundbanksInfo: {0} is larger than {1} bytes", file.string(), kMaxDescriptionBytes);
            return "";
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::shared_ptr<engine::TextAsset> asset;
    try {
        asset = ResMgr::Instance().GetAsset<engine::TextAsset>(Sonara_Config_Path);
    } catch (const std::exception& e) {
        // Sound is not worth the run: a resource layer that cannot read is logged and no sound plays.
        Log::Error("LoadSoundbanksInfo: {0} cannot be read: {1}", Sonara_Config_Path, e.what());
        return "";
    }
    if (!engine::IsAlive(asset)) return "";
    std::string text = asset->text();
    // The text is copied out; the bundle need not stay for it.
    ResMgr::Instance().Release(asset);
    if (text.size() > kMaxDescriptionBytes) {
        Log::Error("LoadSoundbanksInfo: {0} is larger than {1} bytes", Sonara_Config_Path, kMaxDescriptionBytes);
        return "";
    }
    return text;
}

}  // namespace rook
