// SonaraResourceModule for scripts: SonaraResourceModule.Instance, the platform names and the
// description's file name, the two paths and LoadSoundbanksInfo.

#include <string>

#include "audio/SonaraResourceModule.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"

ROOK_SCRIPT_FACE(SonaraResourceModule) {
    using R = rook::SonaraResourceModule;
    rook::lua::ClassBuilder<R>(env, "SonaraResourceModule")
        .StaticProperty("Instance", [] { return R::InstancePtr(); })
        .StaticProperty("PlatName_iOS", [] { return std::string(R::PlatName_iOS); })
        .StaticProperty("PlatName_Android", [] { return std::string(R::PlatName_Android); })
        .StaticProperty("SoundbanksInfo_Name", [] { return std::string(R::SoundbanksInfo_Name); })
        .Field("Sonara_Config_Path", &R::Sonara_Config_Path)
        .Field("Sonara_SoundBank_Dynamic", &R::Sonara_SoundBank_Dynamic)
        .Method("LoadSoundbanksInfo", &R::LoadSoundbanksInfo);
}
