// GameVersion for scripts: the versions of the update check (copies: assign a new Version to
// change one), the device flags and the content addresses (nil when unknown).

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "update/GameVersion.h"

ROOK_SCRIPT_FACE(GameVersion) {
    using rook::GameVersion;
    rook::lua::ClassBuilder<GameVersion>(env, "GameVersion")
        .StaticField("LocalVersion", &GameVersion::LocalVersion)
        .StaticField("RemoteVersion", &GameVersion::RemoteVersion)
        .StaticField("IsWhiteDevice", &GameVersion::IsWhiteDevice)
        .StaticField("Country", &GameVersion::Country)
        .Function("IsWindows", &GameVersion::IsWindows)
        .Function("VersionHost", &GameVersion::VersionHost)
        .Function("VersionHostUrl", &GameVersion::VersionHostUrl)
        .Function("VersionListUrl", &GameVersion::VersionListUrl)
        .Function("DynamicResVersion", &GameVersion::DynamicResVersion)
        .Function("setTransferVersion", &GameVersion::setTransferVersion)
        .Function("CleanHotUpdateStatus", &GameVersion::CleanHotUpdateStatus);
}
